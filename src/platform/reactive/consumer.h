#pragma once

// Consumer: the provider subscriptions of one widget. Keep it as a member so that it goes before the
// rest of the widget does:
//
//   Consumer consumer_{this, container};
//   ...
//   consumer_.watch(cartProvider, [this](const CartState& cart) { cartPanel_->show(cart); });
//
// watch() calls back at once with the current value, then after changes: coalesced, on the next
// event-loop turn, with the latest value (several changes in one turn give one call). listen() calls
// back synchronously with (previous, next) for every change, for side effects such as a toast.
// Nothing is called once the Consumer is destroyed; its subscriptions end with it.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/reactive/provider_container.h"

namespace orvo {

class Consumer : public QObject {
  Q_OBJECT

public:
  // `owner` becomes the parent (a Consumer created with new goes with its owner). The container must
  // outlive the calls to watch() and listen().
  Consumer(QObject* owner, ProviderContainer& container);
  ~Consumer() override;

  ProviderContainer& container() const { return *container_; }

  // Calls `callback` now with the current value (rethrows a synchronous build error, after
  // subscribing), then with the latest value on the event-loop turn after changes.
  template <typename V>
  void watch(const ValueProvider<V>& provider, std::type_identity_t<std::function<void(const V&)>> callback);

  // Calls `callback(previous, next)` on each change until this Consumer goes.
  template <typename V>
  void listen(const ValueProvider<V>& provider, std::type_identity_t<ListenCallback<V>> callback);

private:
  struct Slot {
    virtual ~Slot() = default;
    // Calls back with the pending value, if any; false when there was none.
    virtual bool deliver() = 0;
  };

  template <typename V>
  struct WatchSlot : Slot {
    std::function<void(const V&)> callback;
    std::optional<V> pending;
    bool deliver() override {
      if (!pending) return false;
      V value = std::move(*pending);
      pending.reset();
      callback(value);
      return true;
    }
  };

  void scheduleFlush();
  void flush();

  ProviderContainer* container_;
  std::vector<ProviderSubscription> subscriptions_;
  std::vector<std::shared_ptr<Slot>> slots_;
  bool flushScheduled_ = false;
};

template <typename V>
void Consumer::watch(const ValueProvider<V>& provider, std::type_identity_t<std::function<void(const V&)>> callback) {
  auto slot = std::make_shared<WatchSlot<V>>();
  slot->callback = std::move(callback);
  subscriptions_.push_back(container_->listen(provider, [this, slot](const std::optional<V>&, const V& next) {
    slot->pending = next;
    scheduleFlush();
  }));
  slots_.push_back(slot);
  const V current = container_->read(provider);
  slot->callback(current);
}

template <typename V>
void Consumer::listen(const ValueProvider<V>& provider, std::type_identity_t<ListenCallback<V>> callback) {
  subscriptions_.push_back(container_->listen(provider, std::move(callback)));
}

}  // namespace orvo
