#pragma once

#include <functional>
#include <map>
#include <memory>

namespace orvo::net {

// A shared cancellation flag: copies of a token share it. Cancelling aborts every request that
// carries the token and is still in flight (it fails with HttpError Cancel); a request started with
// an already cancelled token fails the same way without being sent.
class CancelToken {
public:
  CancelToken();

  void cancel();
  bool isCancelled() const;

  // Calls `callback` once when the token is cancelled, as long as the subscription lives.
  class Subscription {
  public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

  private:
    friend class CancelToken;
    struct State;
    Subscription(std::weak_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
    void release();
    std::weak_ptr<State> state_;
    int id_ = 0;
  };
  [[nodiscard]] Subscription onCancel(std::function<void()> callback) const;

private:
  std::shared_ptr<Subscription::State> state_;
};

}  // namespace orvo::net
