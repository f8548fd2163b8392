#pragma once

// The text a user would see for the failure of a client call.
#include <QString>

#include <utility>

#include "core/models/api_exception.h"
#include "support/qcoro_test.h"

namespace orvo::test {

// Runs the task; the display text of the ApiException it fails with, or "no failure".
template <typename T>
QString failureText(QCoro::Task<T>&& task) {
  try {
    runTask(std::move(task));
  } catch (const ApiException& e) {
    return e.displayMessage();
  }
  return QStringLiteral("no failure");
}

}  // namespace orvo::test
