/*
 * Turns what a notifier's build() returns, or what setState() passes in, into the provider's
 * value. The provider only holds a factory; a container asks it for an element, which creates the
 * notifier on its first build and reuses it on later ones. The notifier reaches back through its
 * host pointer, so outside a build state() and setState() first bring the element up to date, then
 * let the container finish queued work.
 */
#pragma once

// NotifierProvider<N>: a provider whose state is held by a Notifier (see notifier.h). Readers get the
// state; container.notifier(p) / ref.notifier(p) give the notifier itself.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/reactive/notifier.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace detail {

template <typename N>
class NotifierElement : public ProviderElement<typename N::State>, public NotifierHost<typename N::State> {
public:
  using S = typename N::State;
  using Factory = std::function<std::unique_ptr<N>()>;

  NotifierElement(ProviderContainer& container, const ProviderBase& provider, Factory factory)
      : ProviderElement<S>(container, provider), factory_(std::move(factory)) {}

  // The notifier is null until the factory has succeeded, so callers build the element first; a
  // failed factory's error is rethrown here. When only build() failed, the notifier exists and is
  // still returned.
  N& notifier() {
    if (!notifier_) {
      if (this->error_) std::rethrow_exception(this->error_);
      throw ProviderError(this->name() + QStringLiteral(" has no notifier"));
    }
    return *notifier_;
  }

  const S& hostState() override {
    // A read from inside build() can't start another build, so it gets the value still held from
    // before, or throws when there is none.
    if (this->building()) {
      if (this->value_) return *this->value_;
      throw ProviderError(this->name() + QStringLiteral(": state read before the first build finished"));
    }
    Failures failures;
    this->ensureBuilt(failures);
    this->finishOperation(failures);
    if (this->error_) std::rethrow_exception(this->error_);
    return *this->value_;
  }

  void hostSetState(S next) override {
    if (this->building()) {
      throw ProviderError(this->name() + QStringLiteral(": setState inside build(); return the state instead"));
    }
    Failures failures;
    // Build first: on a dirty provider the next read would otherwise run build() and replace the
    // state set here.
    this->ensureBuilt(failures);
    this->setValue(std::move(next), failures);
    this->finishOperation(failures);
  }

  Ref hostRef() const override { return this->currentRef(); }

protected:
  void performBuild(Ref& ref, Failures& failures) override {
    std::optional<S> state;
    try {
      if (!notifier_) {
        notifier_ = factory_();
        // Must precede build(), which may already call ref() or state(); both throw without a
        // host.
        notifier_->host_ = this;
      }
      state.emplace(notifier_->build(ref));
    } catch (...) {
      this->setError(std::current_exception());
      return;
    }
    this->setValue(std::move(*state), failures);
  }

private:
  Factory factory_;
  std::unique_ptr<N> notifier_;
};

}  // namespace detail

template <typename N>
class NotifierProvider : public ValueProvider<typename N::State> {
public:
  using NotifierType = N;
  using State = typename N::State;
  using Element = detail::NotifierElement<N>;
  using Factory = std::function<std::unique_ptr<N>()>;

  explicit NotifierProvider(ProviderOptions options = {})
    requires std::is_default_constructible_v<N>
      : NotifierProvider([] { return std::make_unique<N>(); }, std::move(options)) {}

  explicit NotifierProvider(Factory factory, ProviderOptions options = {})
      : ValueProvider<State>(std::move(options)), factory_(std::move(factory)) {}

  std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<Element>(container, *this, factory_);
  }

  // In the container this override goes to, the notifier comes from `factory` (e.g. a test double
  // derived from N).
  ProviderOverride overrideWith(Factory factory) const {
    // Keeps the provider's address, so the provider has to outlive the override and the containers
    // made with it.
    return ProviderOverride(*this, [this, factory = std::move(factory)](ProviderContainer& container) {
      return std::make_unique<Element>(container, *this, factory);
    });
  }

private:
  Factory factory_;
};

}  // namespace orvo
