/*
 * Registers three cleaners at namespace scope, each appending its name to a shared list, and runs
 * them through SignOutCleaners::runAll from inside a provider. The list then shows the order of
 * the run and that the throwing cleaner did not stop the two after it.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

#include "core/providers/sign_out_cleaners.h"
#include "platform/reactive/future_provider.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

QStringList gCleaned;

// Registered out of order on purpose; the low orders run first.
const SignOutCleanerRegistration kLast{QStringLiteral("last"), -10, [](Ref) -> QCoro::Task<> {
                                         gCleaned << QStringLiteral("last");
                                         co_return;
                                       }};
const SignOutCleanerRegistration kFailing{QStringLiteral("failing"), -30, [](Ref) -> QCoro::Task<> {
                                            gCleaned << QStringLiteral("failing");
                                            throw std::runtime_error("store refused the write");
                                            // Not reached, but it makes the lambda a coroutine;
                                            // without it the exception would leave the call itself
                                            // instead of being held in the task.
                                            co_return;
                                          }};
const SignOutCleanerRegistration kMiddle{QStringLiteral("middle"), -20, [](Ref) -> QCoro::Task<> {
                                           gCleaned << QStringLiteral("middle");
                                           co_return;
                                         }};

TEST(SignOutCleanersTest, RunInOrderAndGoOnPastAFailure) {
  gCleaned.clear();
  // The provider's body supplies the Ref that runAll needs, and the 1 comes back only if runAll
  // finishes without throwing.
  const FutureProvider<int> signOut{[](Ref& ref) -> QCoro::Task<int> {
    co_await SignOutCleaners::runAll(ref);
    co_return 1;
  }};
  ProviderContainer container;
  EXPECT_EQ(test::runTask(container.future(signOut)), 1);  // nothing escapes
  EXPECT_EQ(gCleaned, (QStringList{"failing", "middle", "last"}));
}

}  // namespace
}  // namespace orvo
