#pragma once

// Notifier<S>: synchronous state with methods that change it.
//
//   class CartNotifier : public Notifier<CartState> {
//   public:
//     CartState build(Ref& ref) override { return CartState{}; }
//     void clear() { setState(CartState{}); }
//   };
//   inline const NotifierProvider<CartNotifier> cartProvider{{.name = "cartProvider"}};
//
//   container.notifier(cartProvider).clear();
//
// One notifier object lives per provider and container, until the container goes; build() runs
// again on each rebuild and its result becomes the state. For work that awaits, keep a copy of ref()
// and drop the result when it is no longer mounted() (see ref.h).
#include <utility>

#include "platform/reactive/provider_container.h"

namespace orvo {

namespace detail {

template <typename S>
class NotifierHost {
public:
  virtual const S& hostState() = 0;
  virtual void hostSetState(S next) = 0;
  virtual Ref hostRef() const = 0;

protected:
  ~NotifierHost() = default;
};

template <typename N>
class NotifierElement;

}  // namespace detail

template <typename S>
class Notifier {
public:
  using State = S;

  Notifier() = default;
  virtual ~Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // The first state of each build. Use the ref to watch and read other providers.
  virtual S build(Ref& ref) = 0;

  // The current state; an invalidated provider is rebuilt first, a failed build's error is
  // rethrown. The reference stays valid until the next change of the state: copy it before
  // calling anything that may change it.
  const S& state() { return host().hostState(); }

  // Replaces the state; listeners and dependents are told when it differs (operator==, when S has
  // one; otherwise always). Callable from outside too. Not allowed inside build(): return the state
  // instead.
  void setState(S next) { host().hostSetState(std::move(next)); }

protected:
  // The ref of the current build (a copy: it keeps telling whether that build is still current).
  Ref ref() const { return host().hostRef(); }

private:
  template <typename>
  friend class detail::NotifierElement;

  detail::NotifierHost<S>& host() const {
    if (!host_) throw ProviderError(QStringLiteral("This notifier is not held by a provider container"));
    return *host_;
  }

  detail::NotifierHost<S>* host_ = nullptr;
};

}  // namespace orvo
