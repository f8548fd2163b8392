#pragma once

#include <QObject>
#include <coroutine>

#include "platform/async/task_chain.h"

namespace orvo::detail {

// Resumes a suspended coroutine on the thread that created the resumer, through that thread's event loop.
// post() may be called from any thread, once; the resumer deletes itself after resuming. The coroutine is
// resumed only while the owners of its chain live (see task_chain.h).
class CallerResumer final : public QObject {
 public:
  explicit CallerResumer(std::coroutine_handle<> awaiting) : awaiting_(awaiting) {}

  void post();

 protected:
  bool event(QEvent* event) override;

 private:
  SuspendedCoroutine awaiting_;
};

}  // namespace orvo::detail
