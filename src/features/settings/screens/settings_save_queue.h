#pragma once

// The settings page's stores, one write at a time: a write queued later runs after every earlier one has
// ended, so that the stored record follows the order of the user's changes (never an older job list
// last), and Cancel can wait until nothing is being written before it reloads the stored record. A write
// reports its own failures; whatever still escapes is logged, never thrown out of the detached run.
#include <QCoreApplication>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "platform/async/completer.h"
#include "platform/async/spawn.h"

namespace orvo {

class SettingsSaveQueue : public std::enable_shared_from_this<SettingsSaveQueue> {
public:
  using Write = std::function<QCoro::Task<>()>;

  static std::shared_ptr<SettingsSaveQueue> create() { return std::shared_ptr<SettingsSaveQueue>(new SettingsSaveQueue()); }

  void enqueue(Write write) {
    Completer<bool> previous = tail_;
    Completer<bool> mine;
    tail_ = mine;
    ++pending_;
    // A save outlives the page that asked for it (the queue keeps itself alive until its writes end): it
    // belongs to the program.
    spawn(QCoreApplication::instance(), [&] { return run(shared_from_this(), previous, mine, std::move(write)); }, "settings save");
  }

  // Completes once every write queued so far has ended.
  QCoro::Task<> idle() const {
    Completer<bool> last = tail_;
    auto waiting = last.future();
    co_await std::move(waiting);
  }
  int pending() const { return pending_; }

private:
  SettingsSaveQueue() { tail_.complete(true); }

  static QCoro::Task<> run(std::shared_ptr<SettingsSaveQueue> self, Completer<bool> previous, Completer<bool> mine,
                           Write write) {
    auto waiting = previous.future();
    co_await std::move(waiting);
    try {
      auto writing = write();
      co_await std::move(writing);
    } catch (...) {
      mine.complete(true);
      --self->pending_;
      throw;
    }
    mine.complete(true);
    --self->pending_;
  }

  Completer<bool> tail_;
  int pending_ = 0;
};

}  // namespace orvo
