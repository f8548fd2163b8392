#include <gtest/gtest.h>

#include <memory>

#include "platform/async/completer.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

// Awaits the completer's value and lets go of its copy at once.
QCoro::Task<void> awaitAndDrop(Completer<std::shared_ptr<int>> completer, bool* done) {
  auto waiting = completer.future();
  static_cast<void>(co_await std::move(waiting));
  *done = true;
}

TEST(CompleterTest, TheValueLivesAsLongAsACompleterHoldsIt) {
  auto value = std::make_shared<int>(7);
  const std::weak_ptr<int> watch = value;
  {
    Completer<std::shared_ptr<int>> completer;
    bool done = false;
    {
      QCoro::Task<void> waiter = awaitAndDrop(completer, &done);
      completer.complete(std::move(value));
      ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    // Every waiter is over; the completer still holds what it was given.
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(completer.isCompleted());
  }
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace orvo
