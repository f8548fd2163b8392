/*
 * Checks that one run of a coroutine can serve several awaiters through copyable handles. The
 * coroutines count their starts and mark their end in a probe, and the awaiters append what they
 * got to a shared list, so a test can compare the number of runs with the number of outcomes.
 * Values, exceptions, void work, dropped handles, finished work and empty handles are covered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/delay.h"
#include "platform/async/shared_task.h"
#include "platform/async/spawn.h"
#include "support/event_loop.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

struct Probe {
  int runs = 0;
  bool finished = false;
};

// The probe is taken by value so that the coroutine frame owns a share of it; a reference could
// dangle once the coroutine has suspended.
QCoro::Task<int> load(std::shared_ptr<Probe> probe, std::chrono::milliseconds wait, bool fail) {
  ++probe->runs;
  co_await delay(wait);
  // Set before the throw, so a failing run counts as finished too.
  probe->finished = true;
  if (fail) throw std::runtime_error("catalogue unavailable");
  co_return 42;
}

QCoro::Task<> loadNothing(std::shared_ptr<Probe> probe) {
  ++probe->runs;
  co_await delay(5ms);
  probe->finished = true;
}

// One awaiter: records what it got.
QCoro::Task<> awaitInto(SharedTask<int> shared, std::shared_ptr<std::vector<test::TaskOutcome<int>>> seen) {
  seen->push_back(co_await test::capture<int>(shared));
}

struct OutcomeCase {
  const char* name;
  bool fail;
};

class SharedTaskOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(SharedTaskOutcomeTest, EveryAwaiterEarlyOrLateGetsTheOneRunsOutcome) {
  const OutcomeCase c = GetParam();
  auto probe = std::make_shared<Probe>();
  auto seen = std::make_shared<std::vector<test::TaskOutcome<int>>>();

  SharedTask<int> shared(load(probe, 10ms, c.fail));
  const SharedTask<int> copy = shared;
  spawn(Lifetime::unowned(), [&] { return awaitInto(shared, seen); }, "test awaiter");
  spawn(Lifetime::unowned(), [&] { return awaitInto(copy, seen); }, "test awaiter");
  // The 10 ms delay needs the event loop, which has not turned yet, so both awaiters are suspended
  // here and the list is still empty.
  EXPECT_FALSE(copy.isDone());
  EXPECT_TRUE(seen->empty());

  ASSERT_TRUE(test::waitUntil([&] { return seen->size() == 2; }));
  EXPECT_TRUE(shared.isDone());
  EXPECT_TRUE(copy.isDone());

  // A late awaiter gets the stored outcome at once, without the work running again.
  spawn(Lifetime::unowned(), [&] { return awaitInto(copy, seen); }, "test awaiter");
  // No event loop turn happens between the spawn and this check, so a third entry can only have
  // been added inside the spawn call itself.
  ASSERT_EQ(seen->size(), 3u) << "a finished shared task must not suspend its awaiter";
  EXPECT_EQ(probe->runs, 1);

  for (const auto& outcome : *seen) {
    if (c.fail) {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error, seen->front().error) << "all awaiters see the very same exception";
      try {
        outcome.rethrow();
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "catalogue unavailable");
      }
    } else {
      ASSERT_FALSE(outcome.error);
      EXPECT_EQ(outcome.value, 42);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SharedTaskOutcomeTest,
                         ::testing::Values(OutcomeCase{"Value", false}, OutcomeCase{"Exception", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SharedTaskTest, VoidWorkIsSharedToo) {
  auto probe = std::make_shared<Probe>();
  SharedTask<> shared(loadNothing(probe));
  const auto first = test::runTask(test::capture<void>(shared));
  // The work has ended by now, so this await reads the stored completion while the first one had
  // to wait for it.
  const auto second = test::runTask(test::capture<void>(shared));
  EXPECT_TRUE(first.value && second.value);
  EXPECT_FALSE(first.error || second.error);
  EXPECT_EQ(probe->runs, 1);
}

TEST(SharedTaskTest, WorkRunsToItsEndWhenEveryHandleIsGone) {
  auto probe = std::make_shared<Probe>();
  {
    SharedTask<int> shared(load(probe, 10ms, true));
    SharedTask<int> copy = shared;
  }
  // Both handles died at the brace above while the work was still in its delay, so only the work
  // itself can carry on to set this flag.
  EXPECT_FALSE(probe->finished);
  ASSERT_TRUE(test::waitUntil([&] { return probe->finished; }));
  EXPECT_TRUE(test::runUntilIdle());  // the unobserved exception is dropped without ending the process
}

TEST(SharedTaskTest, AlreadyFinishedWorkIsDoneAtOnce) {
  // There is no co_await in the body, so the task has finished before the shared handle is built
  // around it.
  auto ready = [](int v) -> QCoro::Task<int> { co_return v; };
  SharedTask<int> shared(ready(7));
  EXPECT_TRUE(shared.isDone());
  EXPECT_EQ(test::runTask(test::capture<int>(shared)).value, 7);
}

TEST(SharedTaskTest, AwaitingAnEmptyHandleIsAnError) {
  SharedTask<int> empty;
  EXPECT_FALSE(empty.isValid());
  // An empty handle is not done either, so a false isDone does not by itself mean that work is
  // under way.
  EXPECT_FALSE(empty.isDone());
  EXPECT_THROW(test::runTask(test::capture<int>(empty)).rethrow(), std::logic_error);
}

}  // namespace
}  // namespace orvo
