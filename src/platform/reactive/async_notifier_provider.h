/*
 * Ties a notifier object to the asynchronous state machine of AsyncElement. The provider holds
 * just a factory; the element made from it creates the notifier, starts its build() and acts as
 * the host through which the notifier reads and sets its state. Results of build() arrive by
 * drive(), those of setState() by hostSetState(), and both end in setAsyncState.
 */
#pragma once

// AsyncNotifierProvider<N>: a provider whose AsyncValue state is held by an AsyncNotifier (see
// async_notifier.h). Readers get the AsyncValue; container.notifier(p) gives the notifier,
// container.future(p) the result of its current load.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/reactive/async_element.h"
#include "platform/reactive/async_notifier.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace detail {

template <typename N>
class AsyncNotifierElement : public AsyncElement<typename N::ValueType>,
                             public AsyncNotifierHost<typename N::ValueType> {
public:
  using T = typename N::ValueType;
  using Factory = std::function<std::unique_ptr<N>()>;

  AsyncNotifierElement(ProviderContainer& container, const ProviderBase& provider, Factory factory)
      : AsyncElement<T>(container, provider), factory_(std::move(factory)) {}

  N& notifier() {
    // The notifier is missing when the factory threw: performBuild turned that exception into the
    // error state, so it is rethrown here.
    if (!notifier_) {
      if (const AsyncValue<T>* state = this->currentValue(); state && state->hasError()) {
        std::rethrow_exception(state->error());
      }
      throw ProviderError(this->name() + QStringLiteral(" has no notifier"));
    }
    return *notifier_;
  }

  const AsyncValue<T>& hostState() override {
    // During a build, value_ already holds the loading state that performBuild sets before
    // startLoad, so build() can read it without starting another build.
    if (!this->building()) {
      Failures failures;
      this->ensureBuilt(failures);
      this->finishOperation(failures);
    }
    return *this->value_;
  }

  void hostSetState(AsyncValue<T> next) override {
    Failures failures;
    // A due build starts before the new state is set; started later, it would put its loading
    // state over `next`.
    if (!this->building()) this->ensureBuilt(failures);
    this->setAsyncState(std::move(next), failures);
    this->finishOperation(failures);
  }

  Ref hostRef() const override { return this->currentRef(); }

protected:
  void startLoad(Ref& ref) override {
    // Later builds reuse the notifier, so its own fields survive a rebuild. If the factory throws,
    // notifier_ stays null and the next build calls it again. The factory must not return null.
    if (!notifier_) {
      notifier_ = factory_();
      notifier_->host_ = this;
    }
    detail::runDetached(
        this->drive(ref, [notifier = notifier_.get()](Ref& buildRef) { return notifier->build(buildRef); }));
  }

private:
  Factory factory_;
  std::unique_ptr<N> notifier_;
};

}  // namespace detail

template <typename N>
class AsyncNotifierProvider : public AsyncProviderBase<typename N::ValueType> {
public:
  using NotifierType = N;
  using ValueType = typename N::ValueType;
  using Element = detail::AsyncNotifierElement<N>;
  using Factory = std::function<std::unique_ptr<N>()>;

  explicit AsyncNotifierProvider(ProviderOptions options = {})
    requires std::is_default_constructible_v<N>
      : AsyncNotifierProvider([] { return std::make_unique<N>(); }, std::move(options)) {}

  explicit AsyncNotifierProvider(Factory factory, ProviderOptions options = {})
      : AsyncProviderBase<ValueType>(std::move(options)), factory_(std::move(factory)) {}

  std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<Element>(container, *this, factory_);
  }

  // In the container this override goes to, the notifier comes from `factory` (e.g. a test double
  // derived from N).
  ProviderOverride overrideWith(Factory factory) const {
    // The override refers to this provider by address, so the provider must outlive it. The
    // element keeps the provider's identity; the factory alone differs.
    return ProviderOverride(*this, [this, factory = std::move(factory)](ProviderContainer& container) {
      return std::make_unique<Element>(container, *this, factory);
    });
  }

private:
  Factory factory_;
};

}  // namespace orvo
