/*
 * Checks that work posted to an object's event loop runs later, in posting order, and is dropped
 * when that object is gone or was never given.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <vector>

#include "platform/async/post_to_event_loop.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

TEST(PostToEventLoopTest, RunsOnTheNextTurnInOrder) {
  QObject context;
  std::vector<int> order;
  postToEventLoop(&context, [&] { order.push_back(1); });
  postToEventLoop(&context, [&] { order.push_back(2); });
  EXPECT_TRUE(order.empty()) << "must not run inline";
  ASSERT_TRUE(test::waitUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(PostToEventLoopTest, SkipsWhenTheContextIsGone) {
  int calls = 0;
  auto context = std::make_unique<QObject>();
  postToEventLoop(context.get(), [&] { ++calls; });
  // The first call is already queued when its context dies, so this covers an object lost between
  // posting and running.
  context.reset();
  postToEventLoop(nullptr, [&] { ++calls; });
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace orvo
