#pragma once

// withTimeout(awaitable, limit, what): the awaitable's result if it comes within `limit`, else a
// TimeoutException. withTimeout(awaitable, limit, what, clock) measures the limit on `clock` (a FakeClock in
// tests); without one the limit is real time. Only the waiting stops: the work goes on, and whatever it produces after the time-out
// (a value or an exception) is dropped quietly.
//
// Accepts anything awaitable by value: a QCoro::Task<T> (moved in), a SharedTask<T> (copied; other
// awaiters of the same work are not affected), or another awaitable object.
//
// The caller's coroutine is never registered with the work directly. A detached relay awaits the work and
// reports to a small shared "race" record; the caller waits on that record or on a timer, whichever comes
// first. Everything happens on the caller's thread and event loop. A QCoro task resumes every coroutine that ever awaited it, so awaiting the work directly and
// walking away on time-out would have the work resume the caller a second time when it ends.
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/async/clock.h"
#include "platform/async/task_chain.h"
#include "platform/async/timeout_exception.h"
#include "platform/async/work_abandoned_error.h"

namespace orvo {

namespace detail {

template <typename A>
decltype(auto) awaiterOf(A& awaitable) {
  if constexpr (requires { awaitable.operator co_await(); }) {
    return awaitable.operator co_await();
  } else if constexpr (requires { operator co_await(awaitable); }) {
    return operator co_await(awaitable);
  } else {
    return (awaitable);
  }
}

template <typename A>
using AwaitResult = std::remove_cvref_t<decltype(awaiterOf(std::declval<A&>()).await_resume())>;

template <typename T>
struct TimeoutRace {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  std::optional<Stored> value;
  std::exception_ptr error;
  bool settled = false;   // the work answered, or the caller gave up
  bool timedOut = false;
  SuspendedCoroutine waiter;

  void wake() {
    if (waiter) std::exchange(waiter, {}).resume();
  }

  struct Wait {
    TimeoutRace* race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> awaiting) { race->waiter = SuspendedCoroutine(awaiting); }
    void await_resume() const noexcept {}
  };
};

// Lives in the relay's frame: a relay dropped before the work answered (its owner went) wakes the caller on
// the next turn of the loop, whose chain, having the same owners, is then dropped too.
template <typename T>
struct RelayAbandonGuard {
  std::shared_ptr<TimeoutRace<T>> race;
  ~RelayAbandonGuard() {
    if (race->settled) return;
    race->settled = true;
    race->error = std::make_exception_ptr(WorkAbandonedError());
    QMetaObject::invokeMethod(QCoreApplication::instance(), [race = race] { race->wake(); }, Qt::QueuedConnection);
  }
};

// Awaits the work on behalf of the caller. Runs detached and never lets anything escape.
template <typename T, typename A>
QCoro::Task<> relayOutcome(std::shared_ptr<TimeoutRace<T>> race, A awaitable) {
  const RelayAbandonGuard<T> abandon{race};
  std::optional<typename TimeoutRace<T>::Stored> value;
  std::exception_ptr error;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(awaitable);
      value.emplace();
    } else {
      value.emplace(co_await std::move(awaitable));
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (race->settled) co_return;  // the caller gave up waiting: the late outcome goes nowhere
  race->value = std::move(value);
  race->error = error;
  race->settled = true;
  race->wake();
}

}  // namespace detail

template <typename A>
  requires std::is_move_constructible_v<A>
auto withTimeout(A awaitable, std::chrono::milliseconds limit, QString what, const Clock& clock)
    -> QCoro::Task<detail::AwaitResult<A>> {
  using T = detail::AwaitResult<A>;
  auto race = std::make_shared<detail::TimeoutRace<T>>();
  detail::runDetached(detail::relayOutcome<T>(race, std::move(awaitable)));  // may settle right away

  if (!race->settled) {
    const std::unique_ptr<ClockTimer> timer = clock.startTimer(std::max(limit, std::chrono::milliseconds{0}), [raw = race.get()] {
      if (raw->settled) return;
      raw->settled = true;
      raw->timedOut = true;
      raw->wake();
    });
    co_await typename detail::TimeoutRace<T>::Wait{race.get()};
  }

  if (race->timedOut) throw TimeoutException(limit, std::move(what));
  if (race->error) std::rethrow_exception(race->error);
  if constexpr (!std::is_void_v<T>) co_return std::move(*race->value);
}

template <typename A>
  requires std::is_move_constructible_v<A>
auto withTimeout(A awaitable, std::chrono::milliseconds limit, QString what) -> QCoro::Task<detail::AwaitResult<A>> {
  return withTimeout(std::move(awaitable), limit, std::move(what), detail::realTimeClock());
}

}  // namespace orvo
