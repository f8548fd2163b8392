#pragma once

// Lifetime: whether an owner of asynchronous work still exists. An owner keeps a LifetimeSource and ends it
// when it goes (its destructor does); any number of Lifetime copies read it afterwards, from the same
// thread. A default Lifetime belongs to nothing and is always alive.
#include <memory>

class QObject;

namespace orvo {

class Lifetime {
 public:
  Lifetime() = default;

  bool alive() const { return !state_ || state_->alive; }
  // Whether it belongs to an owner (a default Lifetime does not).
  bool owned() const { return state_ != nullptr; }

  friend bool operator==(const Lifetime&, const Lifetime&) = default;

 private:
  friend class LifetimeSource;
  struct State {
    bool alive = true;
  };
  explicit Lifetime(std::shared_ptr<const State> state) : state_(std::move(state)) {}

  std::shared_ptr<const State> state_;
};

// Held by an owner: its lifetime ends when end() is called or the source is destroyed.
class LifetimeSource {
 public:
  LifetimeSource() : state_(std::make_shared<Lifetime::State>()) {}
  ~LifetimeSource() { end(); }
  LifetimeSource(const LifetimeSource&) = delete;
  LifetimeSource& operator=(const LifetimeSource&) = delete;

  Lifetime lifetime() const { return Lifetime(state_); }
  void end() { state_->alive = false; }

 private:
  std::shared_ptr<Lifetime::State> state_;
};

// The lifetime of a QObject: it ends when the object is destroyed. Made on first use and kept by the
// object (one per object); a null object gives an ended lifetime.
Lifetime lifetimeOf(QObject* object);

}  // namespace orvo
