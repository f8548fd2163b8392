// The worker lane of template layouts: jobs run off the UI thread one at a time, a caller stops waiting
// once its job has run past its budget (counted from the job's start, not from its place in the queue),
// and a job whose caller is gone before its turn is never started.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/printing/template_layout_lane.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/async/spawn.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using std::chrono::milliseconds;

// A job that runs until the test opens its gate.
struct Gate {
  std::promise<void> opening;
  std::shared_future<void> opened = opening.get_future().share();
  void open() { opening.set_value(); }
};

// The outcome of one run, filled in by a detached caller.
struct Outcome {
  bool settled = false;
  std::optional<int> value;
  QString error;
};

QCoro::Task<> callLane(TemplateLayoutLane* lane, std::function<int()> job, milliseconds budget,
                       std::shared_ptr<Outcome> outcome) {
  try {
    auto running = lane->run(std::move(job), budget);
    outcome->value = co_await std::move(running);
  } catch (const std::exception& error) {
    outcome->error = QString::fromUtf8(error.what());
  }
  outcome->settled = true;
}

std::shared_ptr<Outcome> start(QObject* owner, TemplateLayoutLane& lane, std::function<int()> job, milliseconds budget) {
  auto outcome = std::make_shared<Outcome>();
  spawn(owner, [&] { return callLane(&lane, std::move(job), budget, outcome); }, "lane test");
  return outcome;
}

TEST(TemplateLayoutLaneTest, AJobRunsOffTheCallersThreadAndAnswersOrThrows) {
  TemplateLayoutLane lane;
  QObject owner;
  QThread* const caller = QThread::currentThread();
  std::atomic<bool> offThread = false;
  const auto answered = start(&owner, lane, [&] {
    offThread = QThread::currentThread() != caller;
    return 42;
  }, milliseconds(60000));
  const auto thrown = start(&owner, lane, []() -> int { throw std::runtime_error("no page"); }, milliseconds(60000));
  ORVO_WAIT_TRUE(answered->settled && thrown->settled);
  EXPECT_EQ(answered->value, 42);
  EXPECT_TRUE(offThread);
  EXPECT_FALSE(thrown->value.has_value());
  EXPECT_EQ(thrown->error, QStringLiteral("no page"));
}

TEST(TemplateLayoutLaneTest, TheCallerStopsWaitingOnceTheJobRunsPastItsBudgetCountedFromItsStart) {
  FakeClock clock;
  ScopedClockOverride useClock(clock);
  TemplateLayoutLane lane;
  QObject owner;
  Gate first;
  Gate second;
  const auto slow = start(&owner, lane, [gate = first.opened] { gate.wait(); return 1; }, milliseconds(500));
  const auto queued = start(&owner, lane, [gate = second.opened] { gate.wait(); return 2; }, milliseconds(500));
  // The budget's timer starts once the caller hears the job started.
  ORVO_WAIT_TRUE(clock.nextTimerIn().has_value());
  EXPECT_TRUE(lane.busy());
  clock.advance(milliseconds(499));
  QCoreApplication::processEvents();
  EXPECT_FALSE(slow->settled);
  clock.advance(milliseconds(1));
  // Given up on while the job still runs: the caller goes on without it.
  ORVO_WAIT_TRUE(slow->settled);
  EXPECT_FALSE(slow->value.has_value());
  EXPECT_TRUE(slow->error.isEmpty());
  EXPECT_TRUE(lane.busy());
  // The job queued behind it was not charged for the wait.
  clock.advance(milliseconds(5000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(queued->settled);
  first.open();
  second.open();
  ORVO_WAIT_TRUE(queued->settled);
  EXPECT_EQ(queued->value, 2);
}

TEST(TemplateLayoutLaneTest, AJobWhoseCallerIsGoneBeforeItsTurnIsNotStarted) {
  TemplateLayoutLane lane;
  QObject keeper;
  Gate gate;
  const auto holding = start(&keeper, lane, [opened = gate.opened] { opened.wait(); return 1; }, milliseconds(60000));
  ORVO_WAIT_TRUE(lane.busy());
  std::atomic<bool> ran = false;
  auto* leaving = new QObject;
  const auto abandoned = start(leaving, lane, [&ran] { ran = true; return 2; }, milliseconds(60000));
  delete leaving;
  gate.open();
  ORVO_WAIT_TRUE(holding->settled);
  // One more job behind the abandoned one: once it answered, the abandoned one had its turn.
  const auto after = start(&keeper, lane, [] { return 3; }, milliseconds(60000));
  ORVO_WAIT_TRUE(after->settled);
  EXPECT_EQ(after->value, 3);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(abandoned->settled);
}

}  // namespace
}  // namespace orvo
