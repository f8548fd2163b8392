#pragma once

// Awaiting in tests. Each way below awaits inside a coroutine that catches what the awaited work throws,
// so a failure is handed to the test instead of leaving the wait hanging (QCoro::waitFor alone never
// returns when the awaited task throws):
// - capture<T>(awaitable): a coroutine that hands back how an awaitable ended (for use inside other
//   coroutines or with runTask);
// - outcomeOf(task): runs a task to its end in the test's event loop and hands back how it ended;
// - runTask(task): its result, or its exception rethrown;
// - errorOf(task): the exception it ended with (null when it succeeded);
// - failureOf<E>(task): the E it failed with (nothing when it succeeded; another exception is rethrown).
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvo::test {

// How awaited work ended: its value (std::monostate for work without one) or its exception.
template <typename T>
struct TaskOutcome {
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
  std::exception_ptr error;

  // Rethrows the captured exception so a test can inspect it with EXPECT_THROW or a catch.
  void rethrow() const {
    if (error) std::rethrow_exception(error);
  }
  // What the exception says (empty when there is none), for failure output.
  std::string errorMessage() const {
    if (!error) return {};
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& failure) {
      return failure.what();
    } catch (...) {
      return "an exception of an unknown type";
    }
  }
  // The exception as an E, when it is one.
  template <typename E>
  std::optional<E> errorAs() const {
    if (!error) return std::nullopt;
    try {
      std::rethrow_exception(error);
    } catch (const E& failure) {
      return failure;
    } catch (...) {
    }
    return std::nullopt;
  }
};

template <typename T, typename A>
QCoro::Task<TaskOutcome<T>> capture(A awaitable) {
  TaskOutcome<T> out;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(awaitable);
      out.value.emplace();
    } else {
      out.value.emplace(co_await std::move(awaitable));
    }
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

template <typename T>
TaskOutcome<T> outcomeOf(QCoro::Task<T>&& task) {
  return QCoro::waitFor(capture<T>(std::move(task)));
}

template <typename T>
T runTask(QCoro::Task<T>&& task) {
  TaskOutcome<T> out = outcomeOf(std::move(task));
  out.rethrow();
  return std::move(*out.value);
}

inline void runTask(QCoro::Task<>&& task) { outcomeOf(std::move(task)).rethrow(); }

template <typename T>
std::exception_ptr errorOf(QCoro::Task<T>&& task) {
  return outcomeOf(std::move(task)).error;
}

template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T>&& task) {
  const TaskOutcome<T> out = outcomeOf(std::move(task));
  if (!out.error) return std::nullopt;
  try {
    std::rethrow_exception(out.error);
  } catch (const E& failure) {
    return failure;
  }
}

}  // namespace orvo::test
