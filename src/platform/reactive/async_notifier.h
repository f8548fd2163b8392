#pragma once

// AsyncNotifier<T>: state loaded asynchronously, as AsyncValue<T>, with methods that change it.
//
//   class AuthNotifier : public AsyncNotifier<std::optional<AuthState>> {
//   public:
//     QCoro::Task<std::optional<AuthState>> build(Ref& ref) override;
//     QCoro::Task<void> logout();   // may setState(AsyncValue<...>::loading()), then data or error
//   };
//   inline const AsyncNotifierProvider<AuthNotifier> authProvider{{.name = "authProvider"}};
//
// While build() runs the state is loading (keeping earlier data); its result or exception becomes
// data or error, unless the provider was invalidated or rebuilt meanwhile, in which case the late
// result is dropped. A setState while the build is still loading does not cancel it: the build's
// result still lands when it finishes (so a build may show cached data first and fresh data after).
// One notifier object lives per provider and container, until the container goes.
// A build() or method that awaits must test ref.mounted() after each await before it touches the
// notifier, and drop its result when the ref is no longer mounted (see ref.h).
#include <qcoro/qcorotask.h>

#include <utility>

#include "platform/reactive/async_value.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace detail {

template <typename T>
class AsyncNotifierHost {
public:
  virtual const AsyncValue<T>& hostState() = 0;
  virtual void hostSetState(AsyncValue<T> next) = 0;
  virtual Ref hostRef() const = 0;

protected:
  ~AsyncNotifierHost() = default;
};

template <typename N>
class AsyncNotifierElement;

}  // namespace detail

template <typename T>
class AsyncNotifier {
public:
  using ValueType = T;

  AsyncNotifier() = default;
  virtual ~AsyncNotifier() = default;
  AsyncNotifier(const AsyncNotifier&) = delete;
  AsyncNotifier& operator=(const AsyncNotifier&) = delete;

  // Loads the data of each build.
  virtual QCoro::Task<T> build(Ref& ref) = 0;

  // The current state; an invalidated provider is rebuilt first. The reference stays valid until
  // the next change of the state.
  const AsyncValue<T>& state() { return host().hostState(); }

  // Replaces the state. Loading and error keep the previous data; data and error also complete what
  // awaits the provider's future. Listeners and dependents are told when it differs.
  void setState(AsyncValue<T> next) { host().hostSetState(std::move(next)); }

protected:
  // The ref of the current build (a copy: it keeps telling whether that build is still current).
  Ref ref() const { return host().hostRef(); }

private:
  template <typename>
  friend class detail::AsyncNotifierElement;

  detail::AsyncNotifierHost<T>& host() const {
    if (!host_) throw ProviderError(QStringLiteral("This notifier is not held by a provider container"));
    return *host_;
  }

  detail::AsyncNotifierHost<T>* host_ = nullptr;
};

}  // namespace orvo
