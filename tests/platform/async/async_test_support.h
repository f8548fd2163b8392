#pragma once

// Capturing the outcome of an awaitable without letting an exception leave the coroutine; the event-loop
// waits come from the shared support.
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "support/event_loop.h"

namespace orvo::test {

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
