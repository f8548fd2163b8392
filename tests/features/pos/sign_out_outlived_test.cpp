// A sign-out (or sign-in) still running when the program's provider container goes (the window closed,
// the tenant switched) finishes against the stored session only and never touches the notifier that went
// with the container.
#include <gtest/gtest.h>

#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "support/qcoro_test.h"
#include "support/selling_fixture.h"

namespace orvo::test {
namespace {

const QString kLogoutRoute = QStringLiteral("/api/pos/v1/logout");
const QString kLoginRoute = QStringLiteral("/api/pos/v1/login");

class SignOutOutlivedTest : public SellingFixture {};

TEST_F(SignOutOutlivedTest, ASignOutWhoseContainerGoesMeanwhileStillEndsTheSession) {
  signIn();
  backend().setDelay("POST", kLogoutRoute, 300);
  QCoro::Task<> signingOut = container().notifier(authProvider).logout();

  restart();
  runTask(std::move(signingOut));

  EXPECT_FALSE(container().read(sessionStorageProvider)->token());
  const auto auth = runTask(container().future(authProvider));
  EXPECT_FALSE(auth.has_value());
}

TEST_F(SignOutOutlivedTest, ASignInWhoseContainerGoesMeanwhileLeavesTheStoredSession) {
  runTask(container().future(authProvider));
  backend().setDelay("POST", kLoginRoute, 300);
  QCoro::Task<AuthUser> signingIn = container().notifier(authProvider).login(kCashierEmail, kCashierPassword);

  restart();
  const AuthUser user = runTask(std::move(signingIn));

  EXPECT_EQ(user.email, kCashierEmail);
  const auto auth = runTask(container().future(authProvider));
  ASSERT_TRUE(auth.has_value());
  EXPECT_EQ(auth->user.email, kCashierEmail);
}

}  // namespace
}  // namespace orvo::test
