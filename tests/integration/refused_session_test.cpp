// A stored token the back end no longer accepts (it was restarted, or the token was revoked elsewhere)
// ends the session during start-up: nobody is signed in, the stored session is gone and the sign-in
// screen has a notice to show, instead of an error screen that no retry gets past.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/sign_in_notice.h"
#include "features/auth/providers/tenant_provider.h"
#include "shell_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

class RefusedSessionTest : public ShellFixture {
protected:
  bool signedOut() {
    const auto auth = container().read(authProvider);
    return !auth.isLoading() && auth.hasValue() && !auth.value().has_value();
  }
  std::optional<QString> notice() { return container().read(signInNoticeProvider); }

  static AuthUser owner() {
    AuthUser user;
    user.id = QStringLiteral("2");
    user.name = QStringLiteral("Owner");
    user.email = kOwnerEmail;
    return user;
  }
};

TEST_F(RefusedSessionTest, ARefusedTokenDuringStartUpSignsOutWithANotice) {
  struct Case {
    const char* where;
    // Leaves the program in the state it would start from, then starts it.
    std::function<void()> start;
  };
  const Case cases[] = {
      {"the company list of a stored user",
       [this] {
         session_->saveToken(QStringLiteral("token-of-a-restarted-back-end"));
         session_->saveUser(owner());
         restart();
         (void)container().read(tenantProvider);
       }},
      {"the branches of a company picked on the choice screen",
       [this] {
         signIn(kOwnerEmail, kOwnerPassword);
         ASSERT_EQ(runTask(container().future(tenantProvider)).phase, TenantPhase::needsSelection);
         backend().revokeToken(*session_->token());
         Company market;
         market.id = QStringLiteral("21");
         runTask(container().notifier(tenantProvider).loadBranchesForCompany(market));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    session_->clear();
    restart();
    c.start();
    ORVO_WAIT_TRUE(signedOut());
    EXPECT_EQ(notice(), QString::fromLatin1(kSessionEndedNotice));
    EXPECT_FALSE(session_->token());
    EXPECT_FALSE(session_->user());
    EXPECT_FALSE(session_->companyId());

    // The next sign-in starts without the notice.
    runTask(container().notifier(authProvider).login(kOwnerEmail, kOwnerPassword));
    EXPECT_EQ(notice(), std::nullopt);
  }
}

TEST_F(RefusedSessionTest, OtherFailuresKeepTheSessionAndShowTheirError) {
  session_->saveToken(QStringLiteral("some-token"));
  session_->saveUser(owner());
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies"), 500, Json{{"message", "Try later."}});
  restart();
  const TenantState state = runTask(container().future(tenantProvider));
  EXPECT_EQ(state.phase, TenantPhase::error);
  EXPECT_EQ(state.errorMessage, QStringLiteral("Try later."));
  EXPECT_FALSE(signedOut());
  EXPECT_EQ(notice(), std::nullopt);
  EXPECT_EQ(session_->token(), QStringLiteral("some-token"));
}

}  // namespace
}  // namespace orvo::test
