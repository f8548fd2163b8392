#pragma once

// Runs a task detached. Whatever escapes it is caught and logged as one warning line (category
// "orvo.async") naming `eventName` and the exception's message; nothing is rethrown.
#include <qcoro/qcorotask.h>

#include <utility>

namespace orvo {

void spawn(QCoro::Task<> task, const char* eventName);

namespace detail {
template <typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
  co_await std::move(task);
}
}  // namespace detail

// The result of a value task is dropped.
template <typename T>
void spawn(QCoro::Task<T> task, const char* eventName) {
  spawn(detail::discardResult(std::move(task)), eventName);
}

}  // namespace orvo
