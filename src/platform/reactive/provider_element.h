#pragma once

// The state of one provider inside one container: its value (or build error), its listeners, the
// providers it watches and is watched by, and what its current build registered for disposal.
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/reactive/provider_base.h"
#include "platform/reactive/provider_error.h"
#include "platform/reactive/provider_subscription.h"
#include "platform/reactive/ref.h"

namespace orvo::detail {

using Failures = std::vector<ProviderFailure>;

template <typename V>
bool sameValue(const V& a, const V& b) {
  if constexpr (std::equality_comparable<V>) {
    return a == b;
  } else {
    return false;  // without operator== every new value counts as a change
  }
}

class ProviderElementBase {
public:
  ProviderElementBase(ProviderContainer& container, const ProviderBase& provider);
  virtual ~ProviderElementBase();
  ProviderElementBase(const ProviderElementBase&) = delete;
  ProviderElementBase& operator=(const ProviderElementBase&) = delete;

  const ProviderBase& provider() const { return *provider_; }
  const QString& name() const { return provider_->name(); }
  ProviderContainer& container() const { return *container_; }

  // Called by ProviderSubscription::close.
  void removeListener(ListenerEntryBase& entry) { eraseListener(entry); }

protected:
  // Produces the value for `ref`'s build. Build errors are kept in the element, never thrown.
  virtual void performBuild(Ref& ref, Failures& failures) = 0;
  // The error the last synchronous build ended with, if any.
  virtual std::exception_ptr buildError() const { return nullptr; }
  // Someone is told of changes (a listener, or an awaiter of an asynchronous load): such a provider
  // is rebuilt at once when invalidated.
  virtual bool hasListeners() const = 0;
  virtual void eraseListener(ListenerEntryBase& entry) = 0;
  // The container is going away: settle whatever still waits on this element.
  virtual void containerDisposing() {}

  bool building() const { return phase_ == Phase::Building; }
  // The current build's ref (unmounted while the element waits for a rebuild).
  Ref currentRef() const { return ref_; }

  // Builds the element when it is invalidated (throws ProviderCycleError during its own build).
  void ensureBuilt(Failures& failures);
  // The value changed: dependents are invalidated and `deliver` is queued to tell the listeners.
  void publishChange(std::function<void(Failures&)> deliver, Failures& failures);
  // Ends an operation started from outside: runs the queued rebuilds and notifications, then
  // rethrows the first failure.
  void finishOperation(Failures& failures);
  // Same, for work with nobody to report to (a load landing later): failures are logged by name.
  void finishDetached(Failures& failures);

private:
  friend class orvo::ProviderContainer;
  friend class orvo::Ref;

  enum class Phase { Dirty, Building, Built };

  ProviderContainer* container_;
  const ProviderBase* provider_;
  Phase phase_ = Phase::Dirty;
  bool staleBuild_ = false;  // invalidated during its own build: rebuild right after
  Ref ref_;
  std::vector<ProviderElementBase*> dependencies_;  // what the current build watches
  std::vector<ProviderElementBase*> dependents_;    // who watches this
  std::vector<std::function<void()>> onDispose_;
  std::vector<ProviderSubscription> ownedSubscriptions_;  // ref.listen of the current build
};

template <typename V>
struct ListenerEntry : ListenerEntryBase {
  ListenCallback<V> callback;
};

// An element whose readers get a V.
template <typename V>
class ProviderElement : public ProviderElementBase {
public:
  using ProviderElementBase::ProviderElementBase;

  ~ProviderElement() override {
    for (auto& entry : listeners_) {
      entry->element = nullptr;
      entry->active = false;
    }
  }

  // A copy of the value, or the build error rethrown.
  V readValue() const {
    if (error_) std::rethrow_exception(error_);
    if (!value_) throw ProviderError(name() + QStringLiteral(" has no value yet"));
    return *value_;
  }

  // The value when there is one and the last build did not fail, else nullptr. Valid until the next
  // change of this provider.
  const V* currentValue() const { return (value_ && !error_) ? &*value_ : nullptr; }

  ProviderSubscription addListener(ListenCallback<V> callback) {
    auto entry = std::make_shared<ListenerEntry<V>>();
    entry->element = this;
    entry->callback = std::move(callback);
    listeners_.push_back(entry);
    return ProviderSubscription(std::move(entry));
  }

protected:
  // Sets a new value; when it differs from the old one the listeners get (old, new) and the dependents
  // are invalidated.
  void setValue(V next, Failures& failures) {
    if (!value_) {
      value_.emplace(std::move(next));
      error_ = nullptr;
      announceChange(std::nullopt, failures);
      return;
    }
    // The old value is held as a plain value (not an optional moved out of value_), which also keeps
    // GCC's -O2 flow analysis from seeing a disengaged optional's payload as read.
    V previous = std::move(*value_);
    value_.emplace(std::move(next));
    error_ = nullptr;
    if (sameValue(previous, *value_)) return;
    announceChange(std::optional<V>(std::move(previous)), failures);
  }

  // The current value replaced `previous`: the listeners get (previous, current) and the dependents are
  // invalidated.
  void announceChange(std::optional<V> previous, Failures& failures) {
    std::function<void(Failures&)> deliver;
    if (!listeners_.empty()) {
      struct Change {
        std::optional<V> previous;
        V next;
      };
      auto change = std::make_shared<Change>(Change{std::move(previous), *value_});
      deliver = [change, targets = listeners_, provider = name()](Failures& failures) {
        for (const auto& target : targets) {
          if (!target->active) continue;
          try {
            target->callback(change->previous, change->next);
          } catch (...) {
            failures.push_back({provider, std::current_exception()});
          }
        }
      };
    }
    publishChange(std::move(deliver), failures);
  }

  // The build failed; readers get `error` until the next successful build. Listeners are not told.
  void setError(std::exception_ptr error) { error_ = std::move(error); }

  std::exception_ptr buildError() const override { return error_; }
  bool hasListeners() const override { return !listeners_.empty() || hasOtherListeners(); }
  virtual bool hasOtherListeners() const { return false; }

  void eraseListener(ListenerEntryBase& entry) override {
    std::erase_if(listeners_, [&entry](const auto& candidate) { return candidate.get() == &entry; });
  }

  std::optional<V> value_;
  std::exception_ptr error_;

private:
  std::vector<std::shared_ptr<ListenerEntry<V>>> listeners_;
};

}  // namespace orvo::detail
