#pragma once

// Lifetime: whether an owner of asynchronous work still exists. An owner keeps a LifetimeSource and ends it
// when it goes (its destructor does); any number of Lifetime copies read it afterwards, from the same
// thread. There is no default Lifetime: work names its owner. Work that truly belongs to nothing says so
// with Lifetime::unowned() and a comment "unowned: <why>" beside it (scripts/check_async_owners looks).
//
// Work that holds something outside the program (a request on the network) subscribes to the end of its
// owners with onEnd, so that it is let go as soon as they are gone rather than when it comes back.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;

namespace orvo {

class LifetimeSubscription;

class Lifetime {
 public:
  // The lifetime of nothing: always alive, so work under it is never dropped.
  static Lifetime unowned() { return Lifetime(nullptr); }
  // A lifetime that has already ended: nothing under it starts or goes on.
  static Lifetime ended();

  bool alive() const { return !state_ || state_->alive; }
  // Whether it belongs to an owner (an unowned one does not).
  bool owned() const { return state_ != nullptr; }

  // Calls `ended` once when the lifetime ends, from the owner's end (often inside its destructor: post
  // anything more than setting a flag). Nothing is called once the subscription is gone, nor for a
  // lifetime that belongs to nothing or has already ended.
  [[nodiscard]] LifetimeSubscription onEnd(std::function<void()> ended) const;

  friend bool operator==(const Lifetime&, const Lifetime&) = default;

 private:
  friend class LifetimeSource;
  friend class LifetimeSubscription;
  struct State {
    bool alive = true;
    int lastSubscription = 0;
    std::vector<std::pair<int, std::function<void()>>> endSubscribers;
  };
  explicit Lifetime(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// Keeps an onEnd call wanted; destroying it (or the lifetime's end) lets it go.
class LifetimeSubscription {
 public:
  LifetimeSubscription() = default;
  ~LifetimeSubscription() { reset(); }
  LifetimeSubscription(LifetimeSubscription&& other) noexcept
      : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}
  LifetimeSubscription& operator=(LifetimeSubscription&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  LifetimeSubscription(const LifetimeSubscription&) = delete;
  LifetimeSubscription& operator=(const LifetimeSubscription&) = delete;

  void reset();

 private:
  friend class Lifetime;
  LifetimeSubscription(std::weak_ptr<Lifetime::State> state, int id) : state_(std::move(state)), id_(id) {}

  std::weak_ptr<Lifetime::State> state_;
  int id_ = 0;
};

// Held by an owner: its lifetime ends when end() is called or the source is destroyed.
class LifetimeSource {
 public:
  LifetimeSource() : state_(std::make_shared<Lifetime::State>()) {}
  ~LifetimeSource() { end(); }
  LifetimeSource(const LifetimeSource&) = delete;
  LifetimeSource& operator=(const LifetimeSource&) = delete;

  Lifetime lifetime() const { return Lifetime(state_); }
  // Ends the lifetime and calls what subscribed to its end (once).
  void end();

 private:
  std::shared_ptr<Lifetime::State> state_;
};

// The lifetime of a QObject: it ends when the object is destroyed. Made on first use and kept by the
// object (one per object); a null object gives an ended lifetime.
Lifetime lifetimeOf(QObject* object);

}  // namespace orvo
