/*
 * Simulates time for code that reads a clock or waits on timers. The clock and its timer handles
 * meet in one shared State: startTimer adds an entry, advance takes due entries out and calls
 * them, and destroying a handle erases its entry by id. Handles hold the State weakly, so they may
 * outlive the clock.
 */
#include "platform/async/fake_clock.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace orvo {

namespace {
constexpr qint64 _defaultStartMs = 1704067200000;  // 2024-01-01T00:00:00Z
}  // namespace

struct FakeClock::State {
  struct Pending {
    quint64 id;
    qint64 dueMs;
    std::function<void()> fire;
  };

  qint64 ms = _defaultStartMs;
  quint64 nextId = 0;
  std::vector<Pending> pending;

  // The pending timer that fires first, or the end.
  std::vector<Pending>::iterator earliest() {
    return std::min_element(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
      // Ids grow with each start, so timers due at the same millisecond fire in start order.
      return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.id < b.id;
    });
  }
};

namespace {

class _FakeClockTimer final : public ClockTimer {
public:
  _FakeClockTimer(std::weak_ptr<FakeClock::State> state, quint64 id) : state_(std::move(state)), id_(id) {}
  ~_FakeClockTimer() override {
    if (auto state = state_.lock()) {
      std::erase_if(state->pending, [this](const FakeClock::State::Pending& p) { return p.id == id_; });
    }
  }

private:
  std::weak_ptr<FakeClock::State> state_;
  quint64 id_;
};

}  // namespace

FakeClock::FakeClock() : state_(std::make_shared<State>()) {}

FakeClock::FakeClock(const QDateTime& start) : state_(std::make_shared<State>()) { set(start); }

FakeClock::~FakeClock() = default;

qint64 FakeClock::nowMs() const { return state_->ms; }

void FakeClock::setMs(qint64 msSinceEpoch) { state_->ms = msSinceEpoch; }

QDateTime FakeClock::now() const { return QDateTime::fromMSecsSinceEpoch(state_->ms, Qt::UTC); }

void FakeClock::set(const QDateTime& instant) {
  if (!instant.isValid()) throw std::invalid_argument("FakeClock: invalid instant");
  state_->ms = instant.toMSecsSinceEpoch();
}

void FakeClock::advance(std::chrono::milliseconds by) {
  const std::shared_ptr<State> state = state_;  // a fired timer may end the clock's owner
  const qint64 target = state->ms + by.count();
  if (by.count() < 0) {  // back in time: nothing comes due
    state->ms = target;
    return;
  }
  // Looked up afresh each round, as a callback may add timers: advancing 100 ms with a timer at 30
  // that starts one of 50 fires at 30 and 80, then stops at 100.
  for (;;) {
    auto next = state->earliest();
    if (next == state->pending.end() || next->dueMs > target) break;
    // Taken out before the call, because the callback may start or cancel timers and so invalidate
    // `next`.
    State::Pending due = std::move(*next);
    state->pending.erase(next);
    // After setMs jumped ahead a timer can be overdue; firing it must not turn the clock back.
    state->ms = std::max(state->ms, due.dueMs);
    due.fire();
  }
  state->ms = std::max(state->ms, target);
}

std::unique_ptr<ClockTimer> FakeClock::startTimer(std::chrono::milliseconds after, std::function<void()> fire) const {
  const quint64 id = ++state_->nextId;
  // A negative wait counts as zero, yet still fires only in advance().
  state_->pending.push_back({id, state_->ms + std::max<qint64>(after.count(), 0), std::move(fire)});
  return std::make_unique<_FakeClockTimer>(state_, id);
}

std::optional<std::chrono::milliseconds> FakeClock::nextTimerIn() const {
  auto next = state_->earliest();
  if (next == state_->pending.end()) return std::nullopt;
  return std::chrono::milliseconds(std::max<qint64>(next->dueMs - state_->ms, 0));
}

}  // namespace orvo
