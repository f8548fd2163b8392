/*
 * Checks that the helper driving a coroutine to its end returns its value or rethrows its
 * exception, with or without a result type.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/async/delay.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

QCoro::Task<int> answerLater(bool fail) {
  // Suspending first makes the outcome arrive from the event loop, while the runner is waiting.
  co_await delay(std::chrono::milliseconds{1});
  if (fail) throw std::runtime_error("boom");
  co_return 42;
}

QCoro::Task<> failLater() {
  co_await delay(std::chrono::milliseconds{1});
  throw std::runtime_error("void boom");
}

TEST(RunTask, HandsBackTheValueOrRethrowsInsteadOfHanging) {
  EXPECT_EQ(test::runTask(answerLater(false)), 42);
  EXPECT_THROW(test::runTask(answerLater(true)), std::runtime_error);
  EXPECT_THROW(test::runTask(failLater()), std::runtime_error);
}

}  // namespace
}  // namespace orvo
