#pragma once

// Awaits a task to its end and answers the message of the PlatformError it failed with, or nothing
// when it succeeded (any other failure is rethrown).
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

#include "platform/system/platform_error.h"
#include "support/qcoro_test.h"

namespace orvo::test {

template <typename T>
std::optional<QString> platformFailureOf(QCoro::Task<T>&& task) {
  const std::optional<PlatformError> failure = failureOf<PlatformError>(std::move(task));
  return failure ? std::optional<QString>(failure->message()) : std::nullopt;
}

}  // namespace orvo::test
