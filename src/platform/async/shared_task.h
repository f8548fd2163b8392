#pragma once

// Work that several callers await. The work runs once; every awaiter, whether it arrives before or after
// the work finished, gets a copy of the same result or the same exception. Copies of a SharedTask share
// one state, and the work runs to its end even when no copy and no awaiter is left. The work belongs to
// the owners of the chain that started it (see task_chain.h): when one of them goes first, the work is
// dropped and the awaiters still waiting get a WorkAbandonedError on the next turn of the event loop.
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/task_chain.h"
#include "platform/async/work_abandoned_error.h"

namespace orvo {

template <typename T = void>
class SharedTask {
  static_assert(std::is_void_v<T> || std::is_copy_constructible_v<T>,
                "every awaiter gets its own copy of the result");

  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  struct State {
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<detail::SuspendedCoroutine> waiters;

    void finish() {
      done = true;
      // Resume from a local list: a resumed awaiter may run arbitrary code, including awaiting again.
      auto ready = std::exchange(waiters, {});
      for (auto& waiter : ready) waiter.resume();
    }
  };

  // Lives in the frame of the work's driver: a driver dropped before it finished fails the awaiters.
  struct AbandonGuard {
    std::shared_ptr<State> state;
    ~AbandonGuard() {
      if (state->done) return;
      state->error = std::make_exception_ptr(WorkAbandonedError());
      state->done = true;
      // Never from inside the frame being destroyed: the awaiters go on at the next turn of the loop.
      for (auto& waiter : std::exchange(state->waiters, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter = std::move(waiter)] { waiter.resume(); }, Qt::QueuedConnection);
      }
    }
  };

public:
  using value_type = T;

  // An empty handle: awaiting it throws std::logic_error.
  SharedTask() = default;

  // Takes over `work` (already started, as every QCoro task is) and shares its outcome.
  explicit SharedTask(QCoro::Task<T> work) : state_(std::make_shared<State>()) {
    detail::runDetached(drive(state_, std::move(work)));  // its frame holds the state until the work is over
  }

  bool isValid() const { return state_ != nullptr; }
  bool isDone() const { return state_ && state_->done; }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<State> state;

      bool await_ready() const noexcept { return !state || state->done; }
      void await_suspend(std::coroutine_handle<> awaiting) { state->waiters.emplace_back(awaiting); }
      T await_resume() const {
        if (!state) throw std::logic_error("awaiting an empty SharedTask");
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return *state->value;
      }
    };
    return Awaiter{state_};
  }

private:
  static QCoro::Task<> drive(std::shared_ptr<State> state, QCoro::Task<T> work) {
    const AbandonGuard abandon{state};
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(work);
        state->value.emplace();
      } else {
        state->value.emplace(co_await std::move(work));
      }
    } catch (...) {
      state->error = std::current_exception();
    }
    state->finish();
  }

  std::shared_ptr<State> state_;
};

}  // namespace orvo
