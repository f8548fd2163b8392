#pragma once

// AsyncOwner: who a piece of asynchronous work belongs to. Work is never resumed once its owner is gone:
// nothing after its pending co_await runs, and its coroutine frames are destroyed instead (see spawn.h).
// An owner is a QObject (a screen, a dialog), or anything that has a lifetime() (the provider container;
// a notifier through it), or a Lifetime itself.
#include <QObject>
#include <concepts>

#include "platform/async/lifetime.h"

namespace orvo {

template <typename T>
concept HasLifetime = requires(const T& owner) {
  { owner.lifetime() } -> std::convertible_to<Lifetime>;
};

class AsyncOwner {
 public:
  AsyncOwner(Lifetime lifetime) : lifetime_(std::move(lifetime)) {}  // NOLINT(google-explicit-constructor)
  AsyncOwner(QObject* object) : lifetime_(lifetimeOf(object)) {}     // NOLINT(google-explicit-constructor)
  template <HasLifetime T>
  AsyncOwner(const T& owner) : lifetime_(owner.lifetime()) {}  // NOLINT(google-explicit-constructor)
  template <HasLifetime T>
  AsyncOwner(const T* owner) : lifetime_(owner->lifetime()) {}  // NOLINT(google-explicit-constructor)
  template <HasLifetime T>
  AsyncOwner(T* owner) : lifetime_(owner->lifetime()) {}  // NOLINT(google-explicit-constructor)

  const Lifetime& lifetime() const { return lifetime_; }

 private:
  Lifetime lifetime_;
};

}  // namespace orvo
