#pragma once

// The bookkeeping that keeps asynchronous work from outliving its owners.
//
// A chain is the coroutines that await one another from a detached start (spawn, a provider's load)
// down to the innermost co_await. Every chain has a context: the lifetimes of its owners. The context of
// the chain that is running is "current" on its thread. An awaiter of this library (worker calls,
// replies, timers, shared loads, dialogs' completers) keeps the current context when it suspends, as a
// SuspendedCoroutine, and resumes through it: while every owner lives the chain goes on, with its
// context current again; once one is gone the chain is dropped, its coroutine frames destroyed from the
// outermost inwards, so nothing after a pending co_await runs and what the frames hold is released.
//
// Work started outside any chain (a test's top level) has no context and is always resumed.
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/async/lifetime.h"

namespace orvo::detail {

class ChainContext {
 public:
  explicit ChainContext(Lifetime owner) { owners_.push_back(std::move(owner)); }

  bool alive() const {
    for (const Lifetime& owner : owners_) {
      if (!owner.alive()) return false;
    }
    return true;
  }

  // Calls `ended` (once for each owner) when an owner of the chain goes, while the subscriptions are kept.
  std::vector<LifetimeSubscription> onOwnerEnd(const std::function<void()>& ended) const {
    std::vector<LifetimeSubscription> subscriptions;
    for (const Lifetime& owner : owners_) subscriptions.push_back(owner.onEnd(ended));
    return subscriptions;
  }

  // Binds the chain to one more owner (a container whose notifier it runs).
  void addOwner(const Lifetime& owner) {
    for (const Lifetime& known : owners_) {
      if (known == owner) return;
    }
    owners_.push_back(owner);
  }

 private:
  std::vector<Lifetime> owners_;
};

using ChainContextPtr = std::shared_ptr<ChainContext>;

// The context of the chain running on this thread, or null.
const ChainContextPtr& currentChain();

// Binds the chain running on this thread (if any) to `owner` as well.
void bindCurrentChain(const Lifetime& owner);

// Makes `context` current until the scope ends (a null context: no chain is current).
class ChainScope {
 public:
  explicit ChainScope(ChainContextPtr context);
  ~ChainScope();
  ChainScope(const ChainScope&) = delete;
  ChainScope& operator=(const ChainScope&) = delete;

 private:
  ChainContextPtr previous_;
};

// Destroys the chain whose innermost frame is `innermost` (suspended, never to be resumed), from the
// outermost frame inwards. A chain whose outermost task is still held by someone is not destroyed under
// the holder: it stays suspended, never resumed, and is destroyed once the holder lets the task go (at
// the next drop, or soon after on the application's thread).
void dropChain(std::coroutine_handle<> innermost);

// How many dropped chains on this thread still wait for their outermost task to be let go.
std::size_t parkedChainCount();

// Lets a started task run on with nobody holding it: its frame frees itself when it ends. For the drivers of
// this library and of the providers only, whose chain and owners are already set; the program starts
// detached work with spawn (scripts/check_async_owners keeps it so).
template <typename T>
void runDetached(QCoro::Task<T>&& task) {
  const QCoro::Task<T> released = std::move(task);
}

// A suspended coroutine together with the context of its chain.
class SuspendedCoroutine {
 public:
  SuspendedCoroutine() = default;
  // Keeps the current context.
  explicit SuspendedCoroutine(std::coroutine_handle<> handle) : handle_(handle), context_(currentChain()) {}

  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Resumes the coroutine with its context current while every owner of its chain lives, else drops the
  // chain. The object may be gone afterwards (it often lives in the frame it resumes): callers keep
  // nothing of it.
  void resume() const;

  // Destroys the chain without resuming it: what it waits for can no longer come.
  void drop() const { dropChain(handle_); }

  // Whether resuming would go on (every owner alive).
  bool ownersAlive() const { return !context_ || context_->alive(); }

 private:
  std::coroutine_handle<> handle_;
  ChainContextPtr context_;
};

}  // namespace orvo::detail
