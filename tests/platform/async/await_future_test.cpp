// Awaiting a future's result: the awaiting code gets the value for its own, shared with no copy of the future
// (an image handed on as a pixmap then copies nothing), and a failure is rethrown.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFuture>
#include <QPromise>

#include <stdexcept>

#include "platform/async/next_signal.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

TEST(AwaitFuture, TheResultIsHandedOverUnsharedAndAFailureRethrown) {
  QPromise<QByteArray> promise;
  const QFuture<QByteArray> future = promise.future();
  promise.start();
  QCoro::Task<QByteArray> waiting = awaitFuture(future);
  promise.addResult(QByteArray(4096, 'x'));
  promise.finish();
  QByteArray value = test::runTask(std::move(waiting));
  EXPECT_EQ(value.size(), 4096);
  EXPECT_TRUE(value.isDetached()) << "still shared with the future's store";

  QPromise<QByteArray> failing;
  failing.start();
  QCoro::Task<QByteArray> failed = awaitFuture(failing.future());
  failing.setException(std::make_exception_ptr(std::runtime_error("no picture")));
  failing.finish();
  EXPECT_THROW(test::runTask(std::move(failed)), std::runtime_error);
}

}  // namespace
}  // namespace orvo
