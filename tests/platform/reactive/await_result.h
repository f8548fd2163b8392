#pragma once

// Runs a task to its end in a local event loop and returns its value or rethrows its exception
// (QCoro::waitFor alone does not return when the task throws).
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace orvo::test {

template <typename T>
struct Settled {
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<Settled<T>> settleTask(QCoro::Task<T> task) {
  Settled<T> settled;
  try {
    settled.value.emplace(co_await std::move(task));
  } catch (...) {
    settled.error = std::current_exception();
  }
  co_return settled;
}

template <typename T>
T awaitResult(QCoro::Task<T>&& task) {
  Settled<T> settled = QCoro::waitFor(settleTask(std::move(task)));
  if (settled.error) std::rethrow_exception(settled.error);
  return std::move(*settled.value);
}

}  // namespace orvo::test
