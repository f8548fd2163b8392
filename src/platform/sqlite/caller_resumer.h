#pragma once

#include <QObject>

#include <coroutine>

namespace orvo::detail {

// Resumes a suspended coroutine on the thread that created the resumer, through that thread's event loop.
// post() may be called from any thread, once; the resumer deletes itself after resuming.
class CallerResumer final : public QObject {
 public:
  explicit CallerResumer(std::coroutine_handle<> awaiting) : awaiting_(awaiting) {}

  void post();

 protected:
  bool event(QEvent* event) override;

 private:
  std::coroutine_handle<> awaiting_;
};

}  // namespace orvo::detail
