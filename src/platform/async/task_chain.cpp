#include "platform/async/task_chain.h"

#include <qcoro/qcorotask.h>

#include <QLoggingCategory>
#include <atomic>

namespace orvo::detail {

namespace {

Q_LOGGING_CATEGORY(_chainLog, "orvo.async")

thread_local ChainContextPtr _current;

// QCoro keeps, in each task's promise, the coroutines awaiting it and whether its Task object is gone. A
// dropped chain needs both, and QCoro offers no accessor: the standard way to name a private member
// through an explicit instantiation gives read access to exactly these two.
using Promise = QCoro::detail::TaskPromiseBase;
using AwaitingMember = std::vector<std::coroutine_handle<>> Promise::*;
using DestroyFlagMember = std::atomic<bool> Promise::*;

struct AwaitingTag {
  friend AwaitingMember memberOf(AwaitingTag);
};
struct DestroyFlagTag {
  friend DestroyFlagMember memberOf(DestroyFlagTag);
};

template <typename Tag, auto Member>
struct PrivateMember {
  friend decltype(Member) memberOf(Tag) { return Member; }
};

template struct PrivateMember<AwaitingTag, &Promise::mAwaitingCoroutines>;
template struct PrivateMember<DestroyFlagTag, &Promise::mDestroyHandle>;

// Every coroutine of this program is a QCoro task, whose promise begins with TaskPromiseBase; a task's
// result type never asks for more than 16-byte alignment, so the promise sits where this handle type
// puts it.
Promise& promiseOf(std::coroutine_handle<> frame) {
  return std::coroutine_handle<Promise>::from_address(frame.address()).promise();
}

}  // namespace

const ChainContextPtr& currentChain() { return _current; }

void bindCurrentChain(const Lifetime& owner) {
  if (_current) _current->addOwner(owner);
}

ChainScope::ChainScope(ChainContextPtr context) : previous_(std::exchange(_current, std::move(context))) {}

ChainScope::~ChainScope() { _current = std::move(previous_); }

void dropChain(std::coroutine_handle<> innermost) {
  if (!innermost) return;
  // Innermost first, then each awaiting coroutine outwards.
  std::vector<std::coroutine_handle<>> frames{innermost};
  for (;;) {
    const auto& awaiting = promiseOf(frames.back()).*memberOf(AwaitingTag{});
    if (awaiting.size() != 1) break;
    frames.push_back(awaiting.front());
  }
  Promise& outermost = promiseOf(frames.back());
  auto& taskGone = outermost.*memberOf(DestroyFlagTag{});
  if (!(outermost.*memberOf(AwaitingTag{})).empty() || !taskGone.load(std::memory_order_acquire)) {
    // Someone still holds the outermost task (or several await it): leave the chain suspended; it is
    // never resumed, and the holder's task never finishes.
    qCDebug(_chainLog) << "a chain whose owner is gone stays suspended: its outermost task is still held";
    return;
  }
  // Outermost first: destroying a frame destroys the Task it was awaiting, which only marks the inner frame
  // as free to destroy; then that frame goes, and so on inwards.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) it->destroy();
}

void SuspendedCoroutine::resume() const {
  const std::coroutine_handle<> handle = handle_;
  if (!handle) return;
  if (context_ && !context_->alive()) {
    dropChain(handle);
    return;
  }
  ChainScope scope(context_);
  handle.resume();
}

}  // namespace orvo::detail
