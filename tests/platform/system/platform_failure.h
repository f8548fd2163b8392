#pragma once

// Awaits a task to its end and answers the message of the PlatformError it failed with, or nothing
// when it succeeded.
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

#include "platform/system/platform_error.h"

namespace orvo::test {

template <typename T>
QCoro::Task<std::optional<QString>> settlePlatformFailure(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (const PlatformError& error) {
    co_return error.message();
  }
  co_return std::nullopt;
}

template <typename T>
std::optional<QString> platformFailureOf(QCoro::Task<T>&& task) {
  return QCoro::waitFor(settlePlatformFailure(std::move(task)));
}

}  // namespace orvo::test
