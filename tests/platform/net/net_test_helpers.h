#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <optional>

#include "platform/net/http_client.h"
#include "platform/net/http_error.h"
#include <qcoro/qcorotask.h>

#include <stdexcept>
#include <string>

namespace orvo::net::test {

using namespace std::chrono_literals;

// How a task ended.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::optional<HttpError> error;
  std::string otherError;
};

template <typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task) {
  Outcome<T> out;
  try {
    out.value = co_await std::move(task);
  } catch (const HttpError& error) {
    out.error = error;
  } catch (const std::exception& error) {
    out.otherError = error.what();
  }
  co_return out;
}

// Runs a task to its end in the event loop (catching inside, so a failure cannot leave the wait
// hanging) and gives its outcome.
template <typename T>
Outcome<T> outcomeOf(QCoro::Task<T>&& task) {
  return QCoro::waitFor(settle(std::move(task)));
}

// Runs a task that must succeed; a failure is rethrown (and fails the test).
template <typename T>
T runTask(QCoro::Task<T>&& task) {
  Outcome<T> out = outcomeOf(std::move(task));
  if (out.error) throw *out.error;
  if (!out.otherError.empty()) throw std::runtime_error(out.otherError);
  return std::move(*out.value);
}

// Runs a request that should fail and gives the HttpError it failed with (nothing when it
// succeeded; any other exception is rethrown).
template <typename T>
std::optional<HttpError> failureOf(QCoro::Task<T>&& task) {
  Outcome<T> out = outcomeOf(std::move(task));
  if (!out.otherError.empty()) throw std::runtime_error(out.otherError);
  return out.error;
}

// Client options against a test server: a base URL under its origin and limits that keep a
// broken test from hanging.
inline HttpClientOptions optionsFor(const QString& baseUrl) {
  HttpClientOptions options;
  options.baseUrl = [baseUrl] { return baseUrl; };
  options.timeouts.connect = 3s;
  options.timeouts.receive = 3s;
  return options;
}

}  // namespace orvo::net::test
