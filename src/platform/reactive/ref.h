#pragma once

// Ref: what a provider's build (and a notifier) uses to reach other providers. It belongs to one
// build of one provider: once that provider is invalidated, rebuilt or disposed, mounted() turns
// false and every other call throws ProviderError. A Ref is a cheap handle; keep a copy across an
// await to test whether the result is still wanted:
//
//   Ref ref = this->ref();
//   auto rows = co_await api->list();
//   if (!ref.mounted()) co_return;  // invalidated meanwhile: drop the late result
//
// The template members are defined in provider_container.h, which every provider header includes.
#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/async/lifetime.h"
#include "platform/reactive/provider_base.h"
#include "platform/reactive/provider_subscription.h"

namespace orvo {

template <typename T>
class AsyncProviderBase;

namespace detail {

class ProviderElementBase;
struct RefAccess;

struct RefState {
  ProviderContainer* container = nullptr;
  ProviderElementBase* element = nullptr;  // cleared when the build it belongs to ends
  // Shared by every ref of one container; false once the container is being destroyed (its notifiers
  // go with it).
  Lifetime containerAlive;
};

}  // namespace detail

// The value a selector picks from V.
template <typename V, typename Selector>
using SelectedType = std::decay_t<std::invoke_result_t<Selector&, const V&>>;

class Ref {
public:
  Ref(const Ref&) = default;
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref&) = default;
  Ref& operator=(Ref&&) noexcept = default;

  // The value of `provider` (a copy); this provider is invalidated whenever `provider` changes or is
  // invalidated. Rethrows the build error of a synchronous provider.
  template <typename V>
  V watch(const ValueProvider<V>& provider);

  // The value of `provider` (a copy), without depending on it.
  template <typename V>
  V read(const ValueProvider<V>& provider);

  // Calls `callback(previous, next)` on each change of `provider` until this build ends.
  template <typename V>
  void listen(const ValueProvider<V>& provider, std::type_identity_t<ListenCallback<V>> callback,
              bool fireImmediately = false);

  // Like listen, on the part `selector` picks: calls back only when that part changes.
  template <typename V, typename Selector>
  void listenSelect(const ValueProvider<V>& provider, Selector selector,
                    std::type_identity_t<ListenCallback<SelectedType<V, Selector>>> callback,
                    bool fireImmediately = false);

  void invalidate(const ProviderBase& provider);
  // Invalidates the provider this ref belongs to (during its build: right after the build).
  void invalidateSelf();
  // Invalidates `provider` and reads it again.
  template <typename V>
  V refresh(const ValueProvider<V>& provider);
  // See ProviderContainer::invalidateTagged.
  void invalidateTagged(const QString& tag);
  void invalidateTagged(const QString& tag, const std::vector<int>& orders);

  // Runs when this build ends (invalidation, rebuild or container disposal); the callbacks of one
  // build run last-registered first, like destructors.
  void onDispose(std::function<void()> callback);

  // The notifier of a NotifierProvider or AsyncNotifierProvider (no dependency).
  template <typename P>
  typename P::NotifierType& notifier(const P& provider);

  // The result of an asynchronous provider's current load (no dependency); see
  // ProviderContainer::future.
  template <typename T>
  QCoro::Task<T> future(const AsyncProviderBase<T>& provider);

  // Still the current build of a live provider.
  bool mounted() const { return state_ && state_->element != nullptr; }
  // The container (and so the provider's notifier) still exists, even if this build has ended. A
  // notifier method that awaits keeps a copy of its ref and tests this before it touches the notifier
  // again: a container destroyed meanwhile took the notifier with it.
  bool containerAlive() const { return state_ && state_->containerAlive.owned() && state_->containerAlive.alive(); }
  // The container's lifetime: a notifier's detached work is spawned with its ref as the owner.
  // A ref of no container has an ended lifetime: nothing starts under it.
  Lifetime lifetime() const { return state_ ? state_->containerAlive : Lifetime::ended(); }

 private:
  friend class ProviderContainer;
  friend class detail::ProviderElementBase;
  friend struct detail::RefAccess;

  Ref() = default;
  explicit Ref(std::shared_ptr<detail::RefState> state) : state_(std::move(state)) {}

  // The element of this build; throws ProviderError once the build has ended.
  detail::ProviderElementBase& element() const;
  ProviderContainer& container() const;

  std::shared_ptr<detail::RefState> state_;
};

namespace detail {

struct RefAccess {
  // The element a ref belongs to, or nullptr once its build ended.
  static ProviderElementBase* element(const Ref& ref) { return ref.state_ ? ref.state_->element : nullptr; }
};

}  // namespace detail

}  // namespace orvo
