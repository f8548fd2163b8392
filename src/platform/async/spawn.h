#pragma once

// spawn(owner, start, eventName): runs the task that `start()` returns, detached, on behalf of `owner`.
//
//   spawn(container_, [&] { return loadBranchesOf(QPointer(this), &container_, company); }, "load branches");
//
// The task belongs to `owner` (a QObject, the provider container or a notifier's ref, a Lifetime): once the
// owner is gone it is never resumed; nothing after its pending co_await runs, and its frames are destroyed
// (see task_chain.h). `start` is called at once, with the new chain current, so the task is owned from its
// first step on (tasks start eagerly). Nothing starts when the owner is already gone.
//
// Whatever escapes the task (or `start`) is caught and logged as one warning line (category "orvo.async")
// naming `eventName` and the exception's message; nothing is rethrown.
#include <qcoro/qcorotask.h>

#include <concepts>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/async/async_owner.h"
#include "platform/async/task_chain.h"

namespace orvo {

namespace detail {

template <typename T>
struct IsQCoroTask : std::false_type {};
template <typename T>
struct IsQCoroTask<QCoro::Task<T>> : std::true_type {};

void guardSpawned(QCoro::Task<> task, const char *eventName);
void logSpawnFailure(const char *eventName, std::exception_ptr error);

template <typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
  co_await std::move(task);
}

}  // namespace detail

template <typename Start>
requires std::invocable<Start &> && detail::IsQCoroTask<std::invoke_result_t<Start &>>::value void spawn(
    const AsyncOwner &owner, Start &&start, const char *eventName) {
  if (!owner.lifetime().alive()) return;
  detail::ChainScope scope(std::make_shared<detail::ChainContext>(owner.lifetime()));
  try {
    auto task = start();
    if constexpr (std::is_same_v<decltype(task), QCoro::Task<>>) {
      detail::guardSpawned(std::move(task), eventName);
    } else {
      detail::guardSpawned(detail::discardResult(std::move(task)), eventName);
    }
  } catch (...) {
    detail::logSpawnFailure(eventName, std::current_exception());
  }
}

// Starts the task that `start()` returns on behalf of `owner` and hands it back to be awaited or shared: for
// work an object keeps for several callers (a notifier's load in flight), which belongs to that object and
// not to whichever caller happened to start it. Once `owner` is gone the task is never resumed.
template <typename Start>
  requires std::invocable<Start&> && detail::IsQCoroTask<std::invoke_result_t<Start&>>::value
auto startOwned(const AsyncOwner& owner, Start&& start) -> std::invoke_result_t<Start&> {
  detail::ChainScope scope(std::make_shared<detail::ChainContext>(owner.lifetime()));
  return start();
}

}  // namespace orvo
