#pragma once

// The global loader: a blocking overlay over the whole window for work that must not be interrupted
// (checkout, back-office section switches). Any code opens and closes it through globalLoaderProvider;
// GlobalLoaderHost shows it. Requests nest: the overlay stays until every open request is closed.
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct GlobalLoaderState {
  int count = 0;                   // open requests, never below 0
  std::optional<QString> message;  // the latest request's message

  bool operator==(const GlobalLoaderState&) const = default;
};

class GlobalLoaderNotifier : public Notifier<GlobalLoaderState> {
public:
  GlobalLoaderState build(Ref&) override { return {}; }

  // Opens one request; its message replaces the shown one, also when it is none.
  void show(std::optional<QString> message = std::nullopt);
  // Closes one request; closing more often than opening leaves the closed state.
  void hide();
  // Closes every request.
  void hideAll();

  // Opens a request with the message, then starts `action` (a callable that returns a QCoro::Task) and
  // closes the request once it has ended, also when it fails (its failure reaches the caller unchanged).
  // Answers the action's result.
  template <typename Action>
  auto during(Action action, std::optional<QString> message = std::nullopt) -> std::invoke_result_t<Action>;
};

extern const NotifierProvider<GlobalLoaderNotifier> globalLoaderProvider;

template <typename Action>
auto GlobalLoaderNotifier::during(Action action, std::optional<QString> message) -> std::invoke_result_t<Action> {
  using T = typename std::invoke_result_t<Action>::value_type;
  show(std::move(message));
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      auto running = action();
      co_await std::move(running);
    } catch (...) {
      failure = std::current_exception();
    }
    hide();
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    try {
      auto running = action();
      result.emplace(co_await std::move(running));
    } catch (...) {
      failure = std::current_exception();
    }
    hide();
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }
}

}  // namespace orvo
