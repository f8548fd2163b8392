/*
 * Shares one cancelled flag and a map of callbacks between the copies of a token, which own that
 * state through a shared_ptr, while a subscription watches it through a weak_ptr and takes its
 * callback out by id when it ends.
 */
#include "platform/net/cancel_token.h"

#include <vector>

namespace orvo::net {

struct CancelToken::Subscription::State {
  bool cancelled = false;
  int nextId = 1;
  std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : state_(std::make_shared<Subscription::State>()) {}

void CancelToken::cancel() {
  if (state_->cancelled) return;
  state_->cancelled = true;
  // A callback may end other subscriptions; run from a copy and skip the ones already gone.
  std::vector<int> ids;
  // Only ids are collected, so a callback registered while the loop runs is not called.
  for (const auto& entry : state_->callbacks) ids.push_back(entry.first);
  // A callback may destroy this token; `keep` holds the state alive, so the loop must not go back
  // to state_.
  const std::shared_ptr<Subscription::State> keep = state_;
  for (int id : ids) {
    auto it = keep->callbacks.find(id);
    if (it == keep->callbacks.end()) continue;
    // Out of the map before the call: a callback that ends its own subscription then finds nothing
    // to erase, and the function stays alive while it runs.
    std::function<void()> callback = std::move(it->second);
    keep->callbacks.erase(it);
    if (callback) callback();
  }
}

bool CancelToken::isCancelled() const { return state_->cancelled; }

CancelToken::Subscription CancelToken::onCancel(std::function<void()> callback) const {
  const int id = state_->nextId++;
  state_->callbacks.emplace(id, std::move(callback));
  return Subscription(state_, id);
}

CancelToken::Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
  // Ids start at 1, so 0 matches no entry.
  other.id_ = 0;
}

CancelToken::Subscription& CancelToken::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

CancelToken::Subscription::~Subscription() { release(); }

void CancelToken::Subscription::release() {
  if (auto state = state_.lock()) state->callbacks.erase(id_);
  state_.reset();
  id_ = 0;
}

}  // namespace orvo::net
