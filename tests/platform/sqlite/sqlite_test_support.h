#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

#include "support/qcoro_test.h"

namespace orvo::test {

// The exception a task ends with (null when it succeeds). Awaiting inside a coroutine keeps a failing task
// from escaping the test's event loop.
struct Failure {
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<Failure> failureOf(QCoro::Task<T> task) {
  Failure failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure.error = std::current_exception();
  }
  co_return failure;
}

template <typename T>
std::exception_ptr runForFailure(QCoro::Task<T>&& task) {
  return runTask(failureOf(std::move(task))).error;
}

// The message of the exception nested in `error`, or an empty string.
inline std::string nestedMessage(const std::exception& error) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    return inner.what();
  }
  return {};
}

}  // namespace orvo::test
