#pragma once

// A listener's handle on a provider: closing it (or destroying it) stops the calls.
#include <functional>
#include <memory>
#include <optional>

namespace orvo {

// Told of each change of a provider's value: `previous` is empty on the first call of a listener
// that fires at once, or when the provider had no value before.
template <typename V>
using ListenCallback = std::function<void(const std::optional<V>& previous, const V& next)>;

namespace detail {

class ProviderElementBase;

// One registered listener. The element clears `element` when it goes away, so a subscription that
// outlives its container closes as a no-op.
struct ListenerEntryBase {
  virtual ~ListenerEntryBase() = default;
  ProviderElementBase* element = nullptr;
  bool active = true;
};

}  // namespace detail

class ProviderSubscription {
public:
  ProviderSubscription() = default;
  explicit ProviderSubscription(std::shared_ptr<detail::ListenerEntryBase> entry) : entry_(std::move(entry)) {}
  ~ProviderSubscription() { close(); }

  ProviderSubscription(ProviderSubscription&& other) noexcept = default;
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
      close();
      entry_ = std::move(other.entry_);
    }
    return *this;
  }
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;

  // Stops the calls at once, also a change already queued for delivery. Safe to call twice and after
  // the container was disposed.
  void close();
  bool active() const { return entry_ && entry_->active; }

private:
  std::shared_ptr<detail::ListenerEntryBase> entry_;
};

}  // namespace orvo
