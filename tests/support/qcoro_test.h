#pragma once

// Runs a coroutine to its end inside the test's event loop and hands back its result, or rethrows
// its exception. (QCoro::waitFor alone never returns when the awaited task throws.)
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace orvo::test {

namespace detail {

template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task) {
  try {
    co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(task), nullptr};
  } catch (...) {
    co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
  }
}

struct VoidOutcome {
  std::exception_ptr error;
};

inline QCoro::Task<VoidOutcome> settleVoid(QCoro::Task<> task) {
  VoidOutcome out;
  try {
    co_await std::move(task);
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T>&& task) {
  auto [value, error] = QCoro::waitFor(detail::settle(std::move(task)));
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

inline void runTask(QCoro::Task<>&& task) {
  const detail::VoidOutcome out = QCoro::waitFor(detail::settleVoid(std::move(task)));
  if (out.error) std::rethrow_exception(out.error);
}

}  // namespace orvo::test
