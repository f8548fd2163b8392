#pragma once

// Runs a coroutine to its end inside the test's event loop and hands back its result (or rethrows).
#include <qcoro/qcorotask.h>

#include <utility>

namespace orvo::test {

template <typename T>
T runTask(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

}  // namespace orvo::test
