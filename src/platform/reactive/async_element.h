#pragma once

// The shared machinery of the asynchronous providers (FutureProvider, AsyncNotifierProvider,
// StreamProvider): state as AsyncValue<T>, previous data kept while reloading, one shared load that
// every `future` awaits, and late results of a replaced build dropped.
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/reactive/async_value.h"
#include "platform/reactive/provider_element.h"
#include "platform/reactive/shared_load.h"

namespace orvo {

// A provider whose state is AsyncValue<T> and whose current load can be awaited.
template <typename T>
class AsyncProviderBase : public ValueProvider<AsyncValue<T>> {
public:
  using ValueType = T;
  using ValueProvider<AsyncValue<T>>::ValueProvider;
};

namespace detail {

template <typename T>
class AsyncElement : public ProviderElement<AsyncValue<T>> {
public:
  using ProviderElement<AsyncValue<T>>::ProviderElement;

  // What ProviderContainer::future awaits: the load in flight while loading, else the settled state.
  std::shared_ptr<SharedLoad<T>> currentLoad() {
    const AsyncValue<T>* state = this->currentValue();
    if (state && !state->isLoading()) {
      auto settled = std::make_shared<SharedLoad<T>>();
      if (state->hasError()) {
        settled->settleError(state->error());
      } else {
        settled->settleValue(state->value());
      }
      return settled;
    }
    if (!pending_) pending_ = std::make_shared<SharedLoad<T>>();
    return pending_;
  }

  // Sets the state. Loading and error keep the previous data (see AsyncValue::copyWithPrevious);
  // data or error settle the load that awaiters wait for.
  void setAsyncState(AsyncValue<T> next, Failures& failures) {
    if (this->value_) next = next.copyWithPrevious(*this->value_);
    std::shared_ptr<SharedLoad<T>> settled;
    if (next.isLoading()) {
      if (!pending_) pending_ = std::make_shared<SharedLoad<T>>();
    } else {
      settled = std::exchange(pending_, nullptr);
    }
    const bool failed = next.hasError();
    std::exception_ptr error = next.error();
    std::optional<T> data = failed ? std::nullopt : next.valueOrNull();
    this->setValue(std::move(next), failures);
    if (settled) {
      if (failed) {
        settled->settleError(error);
      } else {
        settled->settleValue(std::move(*data));
      }
    }
  }

  // Sets the state from outside any container operation (a load landing, a stream pushing): what it
  // causes runs now, and failures are logged since nobody waits for them.
  void pushState(AsyncValue<T> next) {
    Failures failures;
    setAsyncState(std::move(next), failures);
    this->finishDetached(failures);
  }

protected:
  void performBuild(Ref& ref, Failures& failures) final {
    setAsyncState(AsyncValue<T>::loading(), failures);
    try {
      startLoad(ref);
    } catch (...) {
      setAsyncState(AsyncValue<T>::error(std::current_exception()), failures);
    }
  }

  // Starts this build's load; the result is set through setAsyncState (see drive()).
  virtual void startLoad(Ref& ref) = 0;

  bool hasOtherListeners() const override { return pending_ && pending_->hasWaiters(); }

  void containerDisposing() override {
    if (auto pending = std::exchange(pending_, nullptr)) {
      pending->settleError(std::make_exception_ptr(
          ProviderDisposedError(QStringLiteral("The container was disposed while ") + this->name() +
                                QStringLiteral(" was loading"))));
    }
  }

  // Runs `start(ref)` and sets its result or error as the state, unless the build `ref` belongs to
  // has ended meanwhile (invalidated, rebuilt, disposed): then the late result is dropped. The
  // coroutine owns its ref and start function, so the build's `Ref&` stays valid to the end.
  static QCoro::Task<void> drive(Ref ref, std::function<QCoro::Task<T>(Ref&)> start) {
    std::optional<T> result;
    std::exception_ptr error;
    try {
      result.emplace(co_await start(ref));
    } catch (...) {
      error = std::current_exception();
    }
    auto* element = static_cast<AsyncElement*>(RefAccess::element(ref));
    if (!element) co_return;
    element->pushState(error ? AsyncValue<T>::error(error) : AsyncValue<T>::data(std::move(*result)));
  }

private:
  std::shared_ptr<SharedLoad<T>> pending_;
};

}  // namespace detail
}  // namespace orvo
