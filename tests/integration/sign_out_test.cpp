// Sign-out: token revocation on the local back end and the local session.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "api_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// The three addresses are declared in the order in which the revocation tries them.
const QString kLogoutRoute = QStringLiteral("/api/pos/v1/logout");
const QString kAuthLogoutRoute = QStringLiteral("/api/pos/v1/auth/logout");
const QString kServiceLogoutRoute = QStringLiteral("/api/auth/logout");

// Cases sign in, disturb the revocation in some way, run the sign-out and then look at both sides:
// whether the back end still knows the token and whether the local session is empty. The two can
// differ, since the session is emptied even when the token could not be revoked.
class SignOutTest : public ApiFixture {
protected:
  QString signIn() {
    runTask(auth_->login(kDemoEmail, kDemoPassword));
    // The sign-in's own request is dropped, so the recorded paths of a case begin with the
    // sign-out.
    backend().clearRequests();
    return *session_->token();
  }

  void expectSessionEmpty() {
    EXPECT_FALSE(session_->token());
    EXPECT_FALSE(session_->user());
    EXPECT_FALSE(session_->companyId());
    EXPECT_FALSE(session_->branchId());
  }
};

TEST_F(SignOutTest, RevocationTriesEachAddressUntilOneAnswers) {
  struct Case {
    const char* name;
    std::function<void(backend::LocalBackend&)> arrange;
    QStringList paths;
    // Tells whether the token is dead on the back end afterwards, which the paths alone do not
    // show. After a 401 the sign-out stops at the first address and the token still works.
    bool revokedOnServer;
  };
  const Case cases[] = {
      {"first address answers", nullptr, {kLogoutRoute}, true},
      {"404 moves on", [](backend::LocalBackend& b) { b.failNext("POST", kLogoutRoute, 404); }, {kLogoutRoute, kAuthLogoutRoute}, true},
      {"401 ends it", [](backend::LocalBackend& b) { b.failNext("POST", kLogoutRoute, 401); }, {kLogoutRoute}, false},
      {"server errors everywhere",
       [](backend::LocalBackend& b) {
         for (const QString& path : {kLogoutRoute, kAuthLogoutRoute, kServiceLogoutRoute}) b.failNext("POST", path, 500);
       },
       {kLogoutRoute, kAuthLogoutRoute, kServiceLogoutRoute}, false},
      {"two failures, then the authentication service",
       [](backend::LocalBackend& b) {
         b.failNext("POST", kLogoutRoute, 503);
         b.failNext("POST", kAuthLogoutRoute, 422);
       },
       {kLogoutRoute, kAuthLogoutRoute, kServiceLogoutRoute}, true},
      // The slow first answer is given up on; the back end revoked the token meanwhile, so the second
      // attempt is answered 401, which ends the revocation.
      {"slow answer", [](backend::LocalBackend& b) { b.setDelay("POST", kLogoutRoute, 1500); }, {kLogoutRoute, kAuthLogoutRoute}, true},
  };
  for (const Case& c : cases) {
    // Nothing arranged for an earlier round may reach this one, neither its sign-in nor its
    // sign-out.
    backend().clearFaults();
    // Taken before the sign-out, which removes the token from the session.
    const QString token = signIn();
    if (c.arrange) c.arrange(backend());

    runTask(auth_->logout());

    EXPECT_EQ(pathsOf(backend()), c.paths) << c.name;
    // Later attempts must carry the token of this sign-in just as the first one does.
    for (const backend::HttpRequest& request : backend().requests()) {
      EXPECT_EQ(request.bearerToken, token) << c.name << ' ' << request.path.toStdString();
    }
    // A token still known to the back end resolves to a user, so the result is the opposite of
    // `revokedOnServer`.
    EXPECT_EQ(backend().userForToken(token).has_value(), !c.revokedOnServer) << c.name;
    expectSessionEmpty();
  }
}

TEST_F(SignOutTest, BackEndDownStillEmptiesTheSession) {
  signIn();
  // With the back end stopped no address can answer, so emptying the session must not depend on a
  // successful revocation.
  backend().stop();
  QElapsedTimer timer;
  timer.start();
  runTask(auth_->logout());
  expectSessionEmpty();
  EXPECT_LT(timer.elapsed(), 5000) << "a refused connection moves on at once";
}

TEST_F(SignOutTest, RevokedTokenNoLongerOpensTheApi) {
  const QString token = signIn();
  runTask(auth_->logout());
  // The sign-out emptied the session, so the old token is put back. Without it the request would
  // be refused for having no token, which says nothing about revocation.
  session_->saveToken(token);
  try {
    runTask(companies_->fetchCompanies());
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unauthenticated."));
  }
}

TEST_F(SignOutTest, WithoutATokenNothingIsSentAndTheSessionIsCleared) {
  AuthUser user;
  // User and company are stored without a token, so there is something to clear but nothing to
  // revoke.
  user.id = QStringLiteral("1");
  session_->saveUser(user);
  session_->saveCompanyId(QStringLiteral("1"));
  runTask(auth_->logout());
  EXPECT_TRUE(backend().requests().empty());
  expectSessionEmpty();
}

// A caller that stops waiting for a slow sign-out clears the session itself and may sign in again
// before the revocation ends. The late revocation must neither wipe the new session nor revoke its
// token.
TEST_F(SignOutTest, LateRevocationLeavesANewerSignInAlone) {
  const QString oldToken = signIn();
  backend().setDelay("POST", kLogoutRoute, 400);
  // A QCoro task starts running when it is called and hands back control at its first suspension,
  // so the sign-out is already under way with the old token when the session is cleared.
  QCoro::Task<> pending = auth_->logout();

  session_->clear();
  const AuthUser again = runTask(auth_->login(kDemoEmail, kDemoPassword));
  const QString newToken = *session_->token();
  // With equal tokens the two back end checks at the end would contradict each other.
  ASSERT_NE(newToken, oldToken);

  // Waits for the delayed revocation to finish; only then can the checks show what it did to the
  // newer session. The task can only be moved, not copied.
  runTask(std::move(pending));

  EXPECT_EQ(session_->token(), newToken);
  EXPECT_EQ(session_->user(), again);
  EXPECT_EQ(session_->companyId(), QStringLiteral("1"));
  EXPECT_FALSE(backend().userForToken(oldToken));
  EXPECT_TRUE(backend().userForToken(newToken));
}

}  // namespace
}  // namespace orvo::test
