// Every way the program gives a task an owner: none of these is a finding.
#include <QMetaObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/shared_task.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "probes/probe_panel.h"

namespace probe {

using namespace std::chrono_literals;
using orvo::spawn;

QCoro::Task<> awaitParameter(QCoro::Task<> task) { co_await std::move(task); }

QCoro::Task<> forward(Panel* panel) { return panel->save(); }

QCoro::Task<int> awaitEveryForm(Panel* panel, bool flag) {
  co_await panel->save();
  auto task = panel->save();
  co_await std::move(task);
  auto counted = panel->count();
  const int first = co_await counted;
  QCoro::Task<int> moved = panel->count();
  QCoro::Task<int> target = std::move(moved);
  co_await std::move(target);
  co_await (flag ? panel->save() : saveAll());
  co_await awaitParameter(panel->save());
  co_await orvo::withTimeout(panel->save(), 5s, QStringLiteral("save"));
  orvo::SharedTask<int> shared(panel->count());
  co_await shared;
  co_await orvo::startOwned(panel, [panel] { return panel->save(); });
  QCoro::Task<> assigned = saveAll();
  co_await std::move(assigned);
  co_return first + co_await panel->count();
}

// Started together, awaited in turn.
QCoro::Task<> awaitTogether(Panel* panel, bool both) {
  std::vector<QCoro::Task<int>> running;
  running.push_back(panel->count());
  running.push_back(panel->count());
  for (QCoro::Task<int>& task : running) co_await std::move(task);
  std::optional<QCoro::Task<>> second;
  if (both) second.emplace(panel->save());
  co_await panel->save();
  if (second) co_await std::move(*second);
}

// Callables whose call makes a task: called, stored, or handed to the library.
class Loader {
 public:
  explicit Loader(std::function<QCoro::Task<>()> load) : load_(std::move(load)) {}
  QCoro::Task<> run() { return load_(); }
  void replace(std::function<QCoro::Task<>()> load) { load_ = std::move(load); }

 private:
  std::function<QCoro::Task<>()> load_;
};

template <typename Start>
void later(QObject* owner, Start start) {
  orvo::spawn(owner, std::move(start), "later");
}

class Screen : public QObject {
 public:
  void wire(Panel* panel, QTimer* timer) {
    spawn(this, [panel] { return panel->save(); }, "save");
    // A plain slot that spawns the work is how a signal starts a coroutine.
    connect(timer, &QTimer::timeout, this, [this, panel] { spawn(this, [panel] { return panel->save(); }, "save"); });
    QTimer::singleShot(0, this, [this, panel] { spawn(this, [panel] { return panel->save(); }, "save"); });
    connect(timer, &QTimer::timeout, panel, &Panel::refresh);
    auto save = [panel]() -> QCoro::Task<> { co_await panel->save(); };
    spawn(this, save, "save");
    later(this, [panel] { return panel->save(); });
    loader_ = std::make_unique<Loader>([panel] { return panel->save(); });
    loader_->replace(save);
    spawn(this, [this] { return loader_->run(); }, "load");
    spawn(this, std::bind(&Panel::save, panel), "bound save");
    // unowned: the save outlives the screen on purpose, the panel keeps its own owners
    spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
  }

 private:
  std::unique_ptr<Loader> loader_;
};

QCoro::Task<> callStoredLambda(Panel* panel) {
  auto save = [panel]() -> QCoro::Task<> { co_await panel->save(); };
  co_await save();
  QCoro::Task<> (Panel::*member)() = &Panel::save;
  co_await (panel->*member)();
}

QCoro::Task<> then(Panel* panel) { return panel->count().then([](int) {}); }

}  // namespace probe
