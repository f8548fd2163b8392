#include "platform/async/task_chain.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <vector>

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

namespace {

// The innermost frames of chains dropped while someone still held their outermost task: nothing resumes
// them any more, and they are destroyed as soon as the holder lets the task go (see sweepParked).
thread_local std::vector<std::coroutine_handle<>> _parked;
thread_local bool _sweeping = false;

// How often chains still held are looked at again, on the application's thread, while there are any.
constexpr int kParkedSweepMs = 250;

// The frames of the chain whose innermost frame is `innermost`, innermost first.
std::vector<std::coroutine_handle<>> framesOf(std::coroutine_handle<> innermost) {
  std::vector<std::coroutine_handle<>> frames{innermost};
  for (;;) {
    const auto& awaiting = promiseOf(frames.back()).*memberOf(AwaitingTag{});
    if (awaiting.size() != 1) break;
    frames.push_back(awaiting.front());
  }
  return frames;
}

// Destroys the chain when nobody holds its outermost task any more; false (and nothing done) otherwise.
bool destroyIfReleased(std::coroutine_handle<> innermost) {
  const std::vector<std::coroutine_handle<>> frames = framesOf(innermost);
  Promise& outermost = promiseOf(frames.back());
  const auto& taskGone = outermost.*memberOf(DestroyFlagTag{});
  if (!(outermost.*memberOf(AwaitingTag{})).empty() || !taskGone.load(std::memory_order_acquire)) return false;
  // Outermost first: destroying a frame destroys the Task it was awaiting, which only marks the inner frame
  // as free to destroy; then that frame goes, and so on inwards.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) it->destroy();
  return true;
}

void scheduleSweep();

// Destroys the parked chains whose outermost task was let go. Destroying frames runs their destructors,
// which may let go of further tasks (a frame that held several started tasks), so it goes round until a
// round frees nothing.
void sweepParked() {
  if (_sweeping || _parked.empty()) return;
  _sweeping = true;
  for (bool freed = true; freed;) {
    freed = false;
    std::vector<std::coroutine_handle<>> held;
    for (const std::coroutine_handle<> innermost : std::exchange(_parked, {})) {
      if (destroyIfReleased(innermost)) {
        freed = true;
      } else {
        held.push_back(innermost);
      }
    }
    // Chains parked by the destructors that ran meanwhile stay parked too.
    held.insert(held.end(), _parked.begin(), _parked.end());
    _parked = std::move(held);
  }
  _sweeping = false;
  if (!_parked.empty()) scheduleSweep();
}

// A holder outside any chain (an object keeping a started task) lets go of it without anything of this
// library noticing, so while chains are parked they are looked at again now and then on the application's
// thread. The timer is the application's child: it goes with it.
void scheduleSweep() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(app);
    timer->setSingleShot(true);
    timer->setInterval(kParkedSweepMs);
    QObject::connect(timer, &QTimer::timeout, [] { sweepParked(); });
  }
  if (!timer->isActive()) timer->start();
}

}  // namespace

void dropChain(std::coroutine_handle<> innermost) {
  if (!innermost) return;
  if (destroyIfReleased(innermost)) {
    // The frames just destroyed may have held the outermost tasks of chains parked earlier.
    sweepParked();
    return;
  }
  // Someone still holds the outermost task (or several await it): the chain is never resumed, and is
  // destroyed once its task is let go.
  qCDebug(_chainLog) << "a chain whose owner is gone waits for its outermost task to be let go";
  _parked.push_back(innermost);
  scheduleSweep();
}

std::size_t parkedChainCount() { return _parked.size(); }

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
