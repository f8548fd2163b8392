#pragma once

// Provider<T>: a value computed from other providers.
//
//   inline const Provider<QString> sessionKeyProvider{
//       [](Ref& ref) { return ref.watch(sessionProvider).key(); }, {.name = "sessionKeyProvider"}};
#include <functional>
#include <memory>
#include <utility>

#include "platform/reactive/provider_container.h"

namespace orvo {

namespace detail {

template <typename T>
class ComputedElement : public ProviderElement<T> {
public:
  ComputedElement(ProviderContainer& container, const ProviderBase& provider, std::function<T(Ref&)> compute)
      : ProviderElement<T>(container, provider), compute_(std::move(compute)) {}

protected:
  void performBuild(Ref& ref, Failures& failures) override {
    std::optional<T> value;
    try {
      value.emplace(compute_(ref));
    } catch (...) {
      this->setError(std::current_exception());
      return;
    }
    this->setValue(std::move(*value), failures);
  }

private:
  std::function<T(Ref&)> compute_;
};

}  // namespace detail

template <typename T>
class Provider : public ValueProvider<T> {
public:
  using Compute = std::function<T(Ref&)>;

  explicit Provider(Compute compute, ProviderOptions options = {})
      : ValueProvider<T>(std::move(options)), compute_(std::move(compute)) {}

  std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<detail::ComputedElement<T>>(container, *this, compute_);
  }

  // In the container this override goes to, the provider is `value`.
  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref&) { return value; });
  }

  // In the container this override goes to, the provider is computed by `compute`.
  ProviderOverride overrideWith(Compute compute) const {
    return ProviderOverride(*this, [this, compute = std::move(compute)](ProviderContainer& container) {
      return std::make_unique<detail::ComputedElement<T>>(container, *this, compute);
    });
  }

private:
  Compute compute_;
};

}  // namespace orvo
