#pragma once

// FutureProvider<T>: a value loaded once per build by a coroutine; readers get AsyncValue<T>.
//
//   inline const FutureProvider<QList<Branch>> branchesProvider{
//       [](Ref& ref) -> QCoro::Task<QList<Branch>> { co_return co_await ref.read(apiProvider)->branches(); },
//       {.name = "branchesProvider"}};
//
// The coroutine gets `ref` by reference; it stays valid until the coroutine ends. After an await,
// ref.mounted() tells whether the result is still wanted (a late result is dropped anyway).
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/reactive/async_element.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace detail {

template <typename T>
class FutureElement : public AsyncElement<T> {
public:
  FutureElement(ProviderContainer& container, const ProviderBase& provider,
                std::function<QCoro::Task<T>(Ref&)> load)
      : AsyncElement<T>(container, provider), load_(std::move(load)) {}

protected:
  void startLoad(Ref& ref) override { detail::runDetached(this->drive(ref, load_)); }

private:
  std::function<QCoro::Task<T>(Ref&)> load_;
};

template <typename T>
QCoro::Task<T> readyTask(T value) {
  co_return value;
}

}  // namespace detail

template <typename T>
class FutureProvider : public AsyncProviderBase<T> {
public:
  using Load = std::function<QCoro::Task<T>(Ref&)>;

  explicit FutureProvider(Load load, ProviderOptions options = {})
      : AsyncProviderBase<T>(std::move(options)), load_(std::move(load)) {}

  std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<detail::FutureElement<T>>(container, *this, load_);
  }

  // In the container this override goes to, every build gives `value` at once.
  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref&) { return detail::readyTask(value); });
  }

  // In the container this override goes to, `load` loads the value.
  ProviderOverride overrideWith(Load load) const {
    return ProviderOverride(*this, [this, load = std::move(load)](ProviderContainer& container) {
      return std::make_unique<detail::FutureElement<T>>(container, *this, load);
    });
  }

private:
  Load load_;
};

}  // namespace orvo
