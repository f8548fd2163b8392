#pragma once

// Small event-loop helpers for the async tests: wait for a condition with a deadline, let the loop run
// for a moment, capture the outcome of an awaitable without letting an exception leave the coroutine.
#include <qcoro/qcorotask.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvo::test {

// Runs the event loop until `done()` holds or `limit` passes; returns whether it held.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds{2000}) {
  if (done()) return true;
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  tick.start(1);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Lets the event loop run for `duration`.
inline void spin(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

template <typename T>
struct Outcome {
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
  std::exception_ptr error;

  // Rethrows the captured exception so a test can inspect it with EXPECT_THROW or a catch.
  void rethrow() const {
    if (error) std::rethrow_exception(error);
  }
};

// Awaits `awaitable` and hands back its value or exception (QCoro::waitFor would never return if the
// awaited task threw).
template <typename T, typename A>
QCoro::Task<Outcome<T>> capture(A awaitable) {
  Outcome<T> out;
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

}  // namespace orvo::test
