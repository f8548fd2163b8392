/*
 * Checks that delay resumes its awaiter from the event loop once the time is up, the shortest wait
 * first, and never inside the call itself.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <vector>

#include "platform/async/delay.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

QCoro::Task<> recordAfter(std::chrono::milliseconds wait, int id, std::vector<int>* order) {
  co_await delay(wait);
  order->push_back(id);
}

TEST(DelayTest, ResumesAfterTheDurationAndInDeadlineOrder) {
  std::vector<int> order;
  QElapsedTimer elapsed;
  elapsed.start();
  // The longer wait starts first, so the expected order 1, 2 can come only from the deadlines.
  auto slow = recordAfter(40ms, 2, &order);
  auto fast = recordAfter(10ms, 1, &order);
  ASSERT_TRUE(test::waitUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // elapsed() gives whole milliseconds, so the bound sits one below the 40 ms wait.
  EXPECT_GE(elapsed.elapsed(), 39);
}

TEST(DelayTest, ZeroOrNegativeWaitsForTheNextTurnNeverInline) {
  for (auto wait : {0ms, -5ms}) {
    std::vector<int> order;
    auto task = recordAfter(wait, 1, &order);
    EXPECT_TRUE(order.empty()) << wait.count() << " ms resumed synchronously";
    EXPECT_FALSE(task.isReady());
    ASSERT_TRUE(test::waitUntil([&] { return !order.empty(); }, 500ms)) << wait.count() << " ms";
  }
}

}  // namespace
}  // namespace orvo
