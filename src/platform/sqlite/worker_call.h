#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "platform/sqlite/caller_resumer.h"
#include "platform/sqlite/sqlite_worker.h"

namespace orvo::detail {

// Awaitable that runs `job` on the worker and resumes the awaiting coroutine on the thread that awaited
// (through that thread's event loop), with the job's result or its exception.
template <typename R>
class WorkerCall {
  static_assert(!std::is_reference_v<R>, "a worker call returns a value, not a reference");

 public:
  WorkerCall(SqliteWorker& worker, std::function<R()> job) : worker_(&worker), job_(std::move(job)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    // Created here, so it belongs to the awaiting thread and resumes the coroutine there.
    auto* resumer = new CallerResumer(awaiting);
    worker_->post([this, resumer] {
      try {
        if constexpr (std::is_void_v<R>) {
          job_();
        } else {
          result_.emplace(job_());
        }
      } catch (...) {
        error_ = std::current_exception();
      }
      resumer->post();
    });
  }

  R await_resume() {
    if (error_) std::rethrow_exception(error_);
    if constexpr (!std::is_void_v<R>) return std::move(*result_);
  }

 private:
  SqliteWorker* worker_;
  std::function<R()> job_;
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result_{};
  std::exception_ptr error_;
};

// Starts the call at once (the task runs eagerly up to its first suspension), so calls reach the worker
// in the order they were made, even before anyone awaits them.
template <typename R>
QCoro::Task<R> startWorkerCall(WorkerCall<R> call) {
  co_return co_await call;
}

}  // namespace orvo::detail
