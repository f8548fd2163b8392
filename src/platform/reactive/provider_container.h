#pragma once

// ProviderContainer: where the state of every provider lives. A provider is built on its first read
// and lives until it is invalidated or the container is destroyed (destroying it disposes every
// provider: their onDispose callbacks run, dependents before what they depend on).
//
// Invalidation disposes a provider's current build (its onDispose callbacks, its ref.listen
// subscriptions), and the providers that watch it follow. Of these, the ones somebody listens to
// (a container or ref listen, a Consumer, an awaiter of `future`) are rebuilt at once, and their
// listeners get (previous, next) when the value changed; the others wait for their next read.
//
// Reads return copies, so a value in hand never changes or dangles when a listener or a notifier
// rebuilds the provider meanwhile. Listeners and rebuilds run at safe points: after the build in
// progress, never in the middle of one. Everything runs on the thread's event loop, no locks.
//
// Failures: a synchronous build that throws keeps the error, and readers get it rethrown;
// asynchronous providers turn it into AsyncValue errors. An operation started from outside
// (invalidate, refresh, a notifier's setState) finishes its work and then rethrows the first failure
// of an onDispose callback, a listener or a rebuild it caused. Called from inside a listener or a
// build, the rebuilds and notifications it causes run once that callback returns, and their failures
// go to the outer operation. Do not destroy the container from a listener or an onDispose callback.
#include <qcoro/qcorotask.h>

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/async/lifetime.h"
#include "platform/async/task_chain.h"
#include "platform/reactive/async_element.h"
#include "platform/reactive/provider_base.h"
#include "platform/reactive/provider_element.h"
#include "platform/reactive/provider_error.h"
#include "platform/reactive/provider_subscription.h"
#include "platform/reactive/ref.h"

namespace orvo {

class ProviderContainer {
public:
  // `overrides` replace how the given providers are built in this container (one override per
  // provider; ProviderError otherwise).
  explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The value of `provider`, built first when needed; a copy. Rethrows a synchronous build's error
  // and throws ProviderCycleError when providers read each other in a circle.
  template <typename V>
  V read(const ValueProvider<V>& provider);

  // Calls `callback(previous, next)` after each change of `provider` (builds it first) until the
  // subscription is closed or destroyed. With `fireImmediately` it is called at once with
  // (nothing, current value) when the provider has a value.
  template <typename V>
  [[nodiscard]] ProviderSubscription listen(const ValueProvider<V>& provider,
                                            std::type_identity_t<ListenCallback<V>> callback,
                                            bool fireImmediately = false);

  // Like listen, on the part `selector` picks from the value (which needs operator==): calls back
  // only when that part changes.
  template <typename V, typename Selector>
  [[nodiscard]] ProviderSubscription listenSelect(
      const ValueProvider<V>& provider, Selector selector,
      std::type_identity_t<ListenCallback<SelectedType<V, Selector>>> callback, bool fireImmediately = false);

  // Invalidates `provider` and everything watching it (nothing happens when it was never built).
  void invalidate(const ProviderBase& provider);

  // Invalidates `provider` and reads it again.
  template <typename V>
  V refresh(const ValueProvider<V>& provider);

  // The notifier of a NotifierProvider or AsyncNotifierProvider (the provider is built first). It
  // lives as long as the container; its build() runs again on each rebuild.
  template <typename P>
  typename P::NotifierType& notifier(const P& provider);

  // The result of an asynchronous provider's current load: at once when it has data or an error
  // (rethrown), else when the load in flight settles. Loads are shared: one build, any number of
  // awaiters. When the provider is invalidated meanwhile it is rebuilt at once and the awaiters get
  // the new build's result; ProviderDisposedError when the container goes away first.
  template <typename T>
  QCoro::Task<T> future(const AsyncProviderBase<T>& provider);

  // Asynchronous work owned by this container is never resumed once it is destroyed: the loads of its
  // providers, and a chain that reached one of its notifiers through notifier() (see
  // platform/async/task_chain.h). Also an owner for spawn().
  Lifetime lifetime() const { return alive_.lifetime(); }

  // Whether `provider` was built in this container (also when it now waits for a rebuild).
  bool exists(const ProviderBase& provider) const;

  // Invalidates every provider built in this container whose tag has this name: by ascending tag
  // order, declaration order on ties, all disposed first and then rebuilt as one batch. A failure
  // does not stop the others; when any failed, throws TaggedInvalidationError naming the failed
  // providers after all were done. Providers never built here are not touched.
  void invalidateTagged(const QString& tag);
  // The same, limited to the providers whose tag order is one of `orders`.
  void invalidateTagged(const QString& tag, const std::vector<int>& orders);

private:
  friend class Ref;
  friend class detail::ProviderElementBase;

  using Element = detail::ProviderElementBase;
  using Failures = detail::Failures;

  Element& elementFor(const ProviderBase& provider);
  Element* existing(const ProviderBase& provider) const;
  void invalidateTaggedWhere(const QString& tag, const std::function<bool(int)>& includes);
  template <typename V>
  detail::ProviderElement<V>& typedElement(const ValueProvider<V>& provider) {
    return static_cast<detail::ProviderElement<V>&>(elementFor(provider));
  }

  void ensureBuilt(Element& element, Failures& failures);
  void build(Element& element, Failures& failures);
  void markDirty(Element& element, Failures& failures);
  void disposeBuild(Element& element, Failures& failures);
  void addDependency(Element& dependent, Element& dependency);
  void elementChanged(Element& element, std::function<void(Failures&)> deliver, Failures& failures);
  QString cycleMessage(const Element& element) const;

  // Runs queued rebuilds (of invalidated providers that have listeners) and then queued
  // notifications, until both queues are empty. Does nothing during a build or inside another drain:
  // the outer one carries on with the new work.
  void drain(Failures& failures);
  void finish(Failures& failures);          // drain, then rethrow the first failure
  void finishDetached(Failures& failures);  // drain, then log the failures by provider name
  static void logFailures(const Failures& failures);

  template <typename V>
  ProviderSubscription listenElement(detail::ProviderElement<V>& element, ListenCallback<V> callback,
                                     bool fireImmediately);

  struct Notification {
    std::function<void(Failures&)> deliver;
  };

  std::unordered_map<const ProviderBase*, ProviderOverride> overrides_;
  std::unordered_map<const ProviderBase*, std::unique_ptr<Element>> elements_;
  std::vector<Element*> creationOrder_;
  std::vector<Element*> buildStack_;
  std::deque<Element*> rebuildQueue_;
  std::deque<Notification> notifications_;
  bool draining_ = false;
  bool disposing_ = false;
  // Ends first thing in the destructor. Read by the refs of this container's builds (Ref::containerAlive)
  // and by the asynchronous work bound to this container (see lifetime()).
  LifetimeSource alive_;
};

// --- ProviderContainer templates ---

template <typename V>
V ProviderContainer::read(const ValueProvider<V>& provider) {
  auto& element = typedElement(provider);
  Failures failures;
  ensureBuilt(element, failures);
  drain(failures);
  logFailures(failures);
  return element.readValue();
}

template <typename V>
ProviderSubscription ProviderContainer::listenElement(detail::ProviderElement<V>& element,
                                                      ListenCallback<V> callback, bool fireImmediately) {
  Failures failures;
  ensureBuilt(element, failures);
  auto subscription = element.addListener(callback);
  drain(failures);
  logFailures(failures);
  if (fireImmediately) {
    if (const V* current = element.currentValue()) {
      const V value = *current;
      callback(std::nullopt, value);
    }
  }
  return subscription;
}

template <typename V>
ProviderSubscription ProviderContainer::listen(const ValueProvider<V>& provider,
                                               std::type_identity_t<ListenCallback<V>> callback,
                                               bool fireImmediately) {
  return listenElement(typedElement(provider), std::move(callback), fireImmediately);
}

template <typename V, typename Selector>
ProviderSubscription ProviderContainer::listenSelect(
    const ValueProvider<V>& provider, Selector selector,
    std::type_identity_t<ListenCallback<SelectedType<V, Selector>>> callback, bool fireImmediately) {
  using S = SelectedType<V, Selector>;
  static_assert(std::equality_comparable<S>, "listenSelect needs a selected value with operator==");
  auto& element = typedElement(provider);
  auto last = std::make_shared<std::optional<S>>();
  auto subscription = listenElement<V>(
      element,
      [selector, callback, last](const std::optional<V>&, const V& next) {
        S selected = std::invoke(selector, next);
        if (last->has_value() && **last == selected) return;
        std::optional<S> previous = std::exchange(*last, selected);
        callback(previous, selected);
      },
      false);
  if (const V* current = element.currentValue()) {
    S selected = std::invoke(selector, *current);
    *last = selected;
    if (fireImmediately) callback(std::nullopt, selected);
  }
  return subscription;
}

template <typename V>
V ProviderContainer::refresh(const ValueProvider<V>& provider) {
  invalidate(provider);
  return read(provider);
}

template <typename P>
typename P::NotifierType& ProviderContainer::notifier(const P& provider) {
  auto& element = static_cast<typename P::Element&>(elementFor(provider));
  Failures failures;
  ensureBuilt(element, failures);
  drain(failures);
  logFailures(failures);
  // The caller is about to run the notifier's code: a chain doing so goes no further than this container.
  detail::bindCurrentChain(lifetime());
  return element.notifier();
}

template <typename T>
QCoro::Task<T> ProviderContainer::future(const AsyncProviderBase<T>& provider) {
  auto& element = static_cast<detail::AsyncElement<T>&>(elementFor(provider));
  Failures failures;
  ensureBuilt(element, failures);
  drain(failures);
  logFailures(failures);
  return detail::awaitLoad(element.currentLoad());
}

// --- Ref templates ---

template <typename V>
V Ref::watch(const ValueProvider<V>& provider) {
  auto& self = element();
  auto& owner = container();
  auto& dependency = owner.typedElement(provider);
  detail::Failures failures;
  owner.ensureBuilt(dependency, failures);
  owner.addDependency(self, dependency);
  owner.drain(failures);
  ProviderContainer::logFailures(failures);
  return dependency.readValue();
}

template <typename V>
V Ref::read(const ValueProvider<V>& provider) {
  element();
  return container().read(provider);
}

template <typename V>
void Ref::listen(const ValueProvider<V>& provider, std::type_identity_t<ListenCallback<V>> callback,
                 bool fireImmediately) {
  element();
  auto subscription = container().listen(provider, std::move(callback), fireImmediately);
  if (auto* self = detail::RefAccess::element(*this)) self->ownedSubscriptions_.push_back(std::move(subscription));
}

template <typename V, typename Selector>
void Ref::listenSelect(const ValueProvider<V>& provider, Selector selector,
                       std::type_identity_t<ListenCallback<SelectedType<V, Selector>>> callback,
                       bool fireImmediately) {
  element();
  auto subscription =
      container().listenSelect(provider, std::move(selector), std::move(callback), fireImmediately);
  if (auto* self = detail::RefAccess::element(*this)) self->ownedSubscriptions_.push_back(std::move(subscription));
}

template <typename V>
V Ref::refresh(const ValueProvider<V>& provider) {
  element();
  return container().refresh(provider);
}

template <typename P>
typename P::NotifierType& Ref::notifier(const P& provider) {
  element();
  return container().notifier(provider);
}

template <typename T>
QCoro::Task<T> Ref::future(const AsyncProviderBase<T>& provider) {
  element();
  return container().future(provider);
}

}  // namespace orvo
