// Timers on a clock: a FakeClock fires them only as it is advanced, in due order and at their due instant;
// the real clock fires them after real time; time-outs and delays measured on a clock follow it.
#include <gtest/gtest.h>

#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/async/clock.h"
#include "platform/async/delay.h"
#include "platform/async/fake_clock.h"
#include "platform/async/timeout_exception.h"
#include "platform/async/with_timeout.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

TEST(FakeClockTimersTest, FireInDueOrderAtTheirDueInstantOnlyWhenAdvanced) {
  FakeClock clock;
  const qint64 start = clock.nowMs();
  std::vector<std::pair<QString, qint64>> fired;
  // Notes the clock's reading inside the callback, which shows that the clock stands at each
  // timer's due instant while it fires, not at the end of the advance.
  auto record = [&](const char* name) {
    return [&fired, &clock, start, name] { fired.emplace_back(QString::fromLatin1(name), clock.nowMs() - start); };
  };
  auto late = clock.startTimer(3000ms, record("late"));
  auto early = clock.startTimer(1000ms, record("early"));
  auto tie = clock.startTimer(1000ms, record("tie"));
  auto cancelled = clock.startTimer(2000ms, record("cancelled"));
  // Letting go of the handle cancels the timer, which is why the other handles are kept in
  // variables although they are not used again.
  cancelled.reset();
  EXPECT_EQ(clock.nextTimerIn(), 1000ms);

  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_TRUE(fired.empty()) << "real time does not fire a fake clock's timers";

  clock.advance(999ms);
  EXPECT_TRUE(fired.empty());
  // Goes from 999 to 3499 ms: early and tie fire at 1000 in the order they were started, late at
  // 3000, though it was started first.
  clock.advance(2500ms);
  const std::vector<std::pair<QString, qint64>> expected{{"early", 1000}, {"tie", 1000}, {"late", 3000}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.nowMs() - start, 3499);
  EXPECT_EQ(clock.nextTimerIn(), std::nullopt);
}

TEST(FakeClockTimersTest, ATimerStartedByAFiredOneFiresWithinTheSameAdvanceWhenDue) {
  FakeClock clock;
  std::unique_ptr<ClockTimer> second;
  int secondFired = 0;
  // The first timer fires at 100 ms, so the second is due at 200 and has 50 ms left once the clock
  // reaches 150. Counted from the end of the advance it would have 100 left.
  auto first = clock.startTimer(100ms, [&] { second = clock.startTimer(100ms, [&] { ++secondFired; }); });
  clock.advance(150ms);
  EXPECT_EQ(secondFired, 0);
  EXPECT_EQ(clock.nextTimerIn(), 50ms);
  clock.advance(50ms);
  EXPECT_EQ(secondFired, 1);
}

TEST(FakeClockTimersTest, ATimeOutAndADelayFollowTheClock) {
  FakeClock clock;
  // These coroutine lambdas take what they need as parameters, which are kept in the coroutine's
  // frame; captures would live in the lambda object instead.
  auto slow = [](std::chrono::milliseconds wait, const Clock* clock) -> QCoro::Task<int> {
    co_await delay(wait, *clock);
    co_return 1;
  };
  bool timedOut = false;
  bool delayed = false;
  auto watch = [](bool* timedOut, QCoro::Task<int> work) -> QCoro::Task<> {
    try {
      (void)co_await std::move(work);
    } catch (const TimeoutException&) {
      *timedOut = true;
    }
  };
  auto sleeper = [](bool* delayed, const Clock* clock) -> QCoro::Task<> {
    co_await delay(5000ms, *clock);
    *delayed = true;
  };
  // QCoro tasks start running when called, so the 60 s work, its 4000 ms limit and the 5000 ms
  // sleep are all measured from the same instant, before the first advance.
  QCoro::Task<> a = watch(&timedOut, withTimeout(slow(60s, &clock), 4000ms, QStringLiteral("lookup"), clock));
  QCoro::Task<> b = sleeper(&delayed, &clock);
  clock.advance(3999ms);
  EXPECT_FALSE(timedOut);
  clock.advance(1ms);
  EXPECT_TRUE(timedOut);
  EXPECT_FALSE(delayed);
  // 3999 + 1 + 1000 ms brings the clock to exactly 5000, when the sleep is due.
  clock.advance(1000ms);
  EXPECT_TRUE(delayed);
  clock.advance(60s);  // the abandoned work ends too
}

TEST(ClockTimersTest, TheRealClockFiresAfterRealTimeAndNotOnceCancelled) {
  int fired = 0;
  int cancelledFired = 0;
  auto timer = systemClock().startTimer(10ms, [&] { ++fired; });
  auto cancelled = systemClock().startTimer(10ms, [&] { ++cancelledFired; });
  cancelled.reset();
  // Due after the cancelled timer and after a second period of the first: once it fired, either would have.
  QObject scope;
  bool laterTimerFired = false;
  QTimer::singleShot(30ms, &scope, [&] { laterTimerFired = true; });
  EXPECT_TRUE(test::waitUntil([&] { return fired == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return laterTimerFired; }));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelledFired, 0);
}

}  // namespace
}  // namespace orvo
