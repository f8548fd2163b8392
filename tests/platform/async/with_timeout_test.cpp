/*
 * Checks that a time limit around a coroutine passes on an outcome that comes in time and
 * otherwise throws a time-out to the caller while the work runs on. Probes record starts and ends,
 * so the tests can tell a caller that stopped waiting from work that stopped running. Most limits
 * run in real time with a wide gap between delay and limit; the last test hands the limit a fake
 * clock. Shared work is covered too, where one caller's time-out must not disturb another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/async/delay.h"
#include "platform/async/fake_clock.h"
#include "platform/async/shared_task.h"
#include "platform/async/timeout_exception.h"
#include "platform/async/with_timeout.h"
#include "support/event_loop.h"
#include "support/message_recorder.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

struct TimeoutProbe {
  int runs = 0;
  bool finished = false;
};

// The probe is held by value because the work can outlive the caller that timed out, and it still
// writes to the probe then.
QCoro::Task<int> work(std::shared_ptr<TimeoutProbe> probe, std::chrono::milliseconds wait, bool fail) {
  ++probe->runs;
  if (wait.count() >= 0) co_await delay(wait);  // a negative wait answers without suspending
  probe->finished = true;
  if (fail) throw std::runtime_error("printer offline");
  co_return 7;
}

QCoro::Task<> voidWork(std::shared_ptr<TimeoutProbe> probe, std::chrono::milliseconds wait) {
  co_await delay(wait);
  probe->finished = true;
}

struct InTimeCase {
  const char* name;
  std::chrono::milliseconds wait;  // negative: the work has already answered
  bool fail;
};

class WithTimeoutInTimeTest : public ::testing::TestWithParam<InTimeCase> {};

TEST_P(WithTimeoutInTimeTest, PassesTheWorksOwnOutcomeThrough) {
  const InTimeCase c = GetParam();
  auto probe = std::make_shared<TimeoutProbe>();
  // The 300 ms limit is far above the longest delay in the table, 5 ms, so a slow machine does not
  // turn these rows into time-outs.
  const auto out = test::runTask(test::capture<int>(withTimeout(work(probe, c.wait, c.fail), 300ms, "lookup")));
  EXPECT_EQ(probe->runs, 1);
  if (c.fail) {
    ASSERT_TRUE(out.error);
    EXPECT_THROW(out.rethrow(), std::runtime_error);
  } else {
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.value, 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WithTimeoutInTimeTest,
                         ::testing::Values(InTimeCase{"Value", 5ms, false}, InTimeCase{"Exception", 5ms, true},
                                           InTimeCase{"AlreadyAnswered", -1ms, false},
                                           InTimeCase{"AlreadyFailed", -1ms, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WithTimeoutTest, TimesOutWhileTheWorkCarriesOn) {
  // Both late endings are tried, since a late exception has nobody left to catch it and could
  // surface as a log line where a late value would not.
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "late exception" : "late value");
    test::MessageRecorder messages;
    auto probe = std::make_shared<TimeoutProbe>();
    const auto out =
        test::runTask(test::capture<int>(withTimeout(work(probe, 60ms, fail), 10ms, "receipt printing")));

    ASSERT_TRUE(out.error);
    try {
      out.rethrow();
      // Reached only if nothing was thrown; without it a missing time-out would skip the checks in
      // the handler unnoticed.
      FAIL() << "expected a time-out";
    } catch (const TimeoutException& e) {
      EXPECT_EQ(e.duration(), 10ms);
      EXPECT_EQ(e.operation(), "receipt printing");
      EXPECT_STREQ(e.what(), "receipt printing timed out after 10 ms");
    }
    EXPECT_FALSE(probe->finished) << "the caller must stop waiting before the work ends";

    // The work goes on; its late outcome is dropped without a trace.
    ASSERT_TRUE(test::waitUntil([&] { return probe->finished; }));
    ASSERT_TRUE(test::runUntilIdle());
    EXPECT_EQ(probe->runs, 1);
    EXPECT_TRUE(test::MessageRecorder::lines().isEmpty()) << test::MessageRecorder::lines().join('\n').toStdString();
  }
}

TEST(WithTimeoutTest, VoidTasksTimeOutToo) {
  auto probe = std::make_shared<TimeoutProbe>();
  const auto out = test::runTask(test::capture<void>(withTimeout(voidWork(probe, 60ms), 5ms, "drawer pulse")));
  EXPECT_THROW(out.rethrow(), TimeoutException);
  // Waits out the first run, because its late write to the shared probe would otherwise fall into
  // the second half of the test.
  ASSERT_TRUE(test::waitUntil([&] { return probe->finished; }));

  const auto inTime = test::runTask(test::capture<void>(withTimeout(voidWork(probe, 1ms), 300ms, "drawer pulse")));
  EXPECT_TRUE(inTime.value.has_value());
  EXPECT_FALSE(inTime.error);
}

TEST(WithTimeoutTest, ATimedOutAwaiterLeavesOtherAwaitersOfSharedWorkAlone) {
  auto probe = std::make_shared<TimeoutProbe>();
  SharedTask<int> shared(work(probe, 40ms, false));

  // A QCoro task starts running when it is created, so this awaiter is already waiting on the
  // shared work before the hasty one joins.
  auto patient = test::capture<int>(shared);
  const auto hasty = test::runTask(test::capture<int>(withTimeout(shared, 5ms, "branch settings")));
  EXPECT_THROW(hasty.rethrow(), TimeoutException);
  // The hasty caller gave up after 5 ms of the 40 ms the work needs, so the work must still be
  // pending for the patient one.
  EXPECT_FALSE(shared.isDone());

  const auto patientOut = test::runTask(std::move(patient));
  EXPECT_EQ(patientOut.value, 7);
  EXPECT_EQ(probe->runs, 1);

  // Once the shared work is done, a time-out wrapper answers at once.
  const auto late = test::runTask(test::capture<int>(withTimeout(shared, 0ms, "branch settings")));
  // Even a limit of 0 ms yields the value, so finished work wins over a limit that has already run
  // out.
  EXPECT_EQ(late.value, 7);
}

TEST(WithTimeoutTest, AnAnswerInTimeLeavesNoTimerBehind) {
  auto probe = std::make_shared<TimeoutProbe>();
  FakeClock clock;
  // Only the limit is timed by the fake clock; the work's own 1 ms delay is real. The limit
  // therefore cannot pass until the clock is advanced by hand.
  const auto out = test::runTask(test::capture<int>(withTimeout(work(probe, 1ms, false), 15ms, "sms", clock)));
  EXPECT_EQ(out.value, 7);
  // No pending timer means the 15 ms limit was taken off the clock when the answer came, rather
  // than left to expire.
  EXPECT_EQ(clock.nextTimerIn(), std::nullopt);
  clock.advance(30ms);  // the limit passes with the caller long gone: nothing may resume it again
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(probe->runs, 1);
}

}  // namespace
}  // namespace orvo
