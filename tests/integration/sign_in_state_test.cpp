// The sign-in state over the local back end: start-up with a stored session, sign-in and sign-out.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <functional>

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/global_providers.h"
#include "features/auth/providers/auth_provider.h"
#include "platform/prefs/preference_store.h"
#include "shell_fixture.h"
#include "support/message_recorder.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// The hanging sign-out case delays all three paths, so a quick answer from one can't end the
// revocation early.
const QString kLogout = QStringLiteral("/api/pos/v1/logout");
const QString kAuthLogout = QStringLiteral("/api/pos/v1/auth/logout");
const QString kServiceLogout = QStringLiteral("/api/auth/logout");

class SignInStateTest : public ShellFixture {
protected:
  // Looked up on each call because restart() replaces the container, and a kept reference would
  // dangle.
  AuthNotifier& auth() { return container().notifier(authProvider); }
  // Runs until the sign-in state has settled; an empty optional means nobody is signed in.
  std::optional<AuthState> settledAuth() { return runTask(container().future(authProvider)); }

  void expectSessionEmpty(const char* name) {
    EXPECT_FALSE(session_->token()) << name;
    EXPECT_FALSE(session_->user()) << name;
    EXPECT_FALSE(session_->companyId()) << name;
    EXPECT_FALSE(session_->branchId()) << name;
  }

  // Serves both as the stored value and as the expected one, so the offline case also shows that
  // the user comes back from storage unchanged.
  static AuthUser storedUser() {
    AuthUser user;
    user.id = QStringLiteral("1");
    user.name = QStringLiteral("Demo Cashier");
    user.email = kDemoEmail;
    return user;
  }
};

// What is stored decides the outcome. A token with a user signs in even with the back end down,
// while a token without a user needs the back end's confirmation and is dropped if that fails. An
// empty token counts as no session and causes no request.
TEST_F(SignInStateTest, StartUpConfirmsTheStoredSession) {
  struct Case {
    const char* name;
    std::function<void(SessionStorage&)> store;
    bool backEndUp;  // the cases with the back end down come last: it stays down
    bool signedIn;
    // Judged by the back end's request log. A stopped back end logs nothing, so false in the last
    // two cases doesn't show that start-up made no attempt.
    bool asksTheBackEnd;
    bool clearsTheSession;
  };
  const Case cases[] = {
      {"token rejected by the back end",
       [](SessionStorage& s) {
         s.saveToken(QStringLiteral("unknown-token"));
         s.saveCompanyId(QStringLiteral("1"));
       },
       true, false, true, true},
      {"empty token", [](SessionStorage& s) { s.saveToken(QString()); }, true, false, false, false},
      {"token and user, offline",
       [](SessionStorage& s) {
         s.saveToken(QStringLiteral("stored-token"));
         s.saveUser(storedUser());
       },
       false, true, false, false},
      {"token without a user, back end down",
       [](SessionStorage& s) {
         s.saveToken(QStringLiteral("stored-token"));
         s.saveCompanyId(QStringLiteral("1"));
         s.saveBranchId(QStringLiteral("1"));
       },
       false, false, false, true},
  };
  for (const Case& c : cases) {
    // Both the session and the request log are emptied, so the checks below see only what this
    // case stored and what its own start-up sent.
    session_->clear();
    backend().clearRequests();
    c.store(*session_);
    if (!c.backEndUp) backend().stop();
    // The new container must come after the session is stored and the back end stopped, since its
    // start-up is what is being tested.
    restart();

    const std::optional<AuthState> state = settledAuth();

    EXPECT_EQ(state.has_value(), c.signedIn) << c.name;
    if (c.signedIn) {
      EXPECT_EQ(state->user, storedUser()) << c.name;
    }
    // False means the session isn't checked here, not that it must have been kept.
    if (c.clearsTheSession) expectSessionEmpty(c.name);
    EXPECT_EQ(!backend().requests().empty(), c.asksTheBackEnd) << c.name;
  }
}

TEST_F(SignInStateTest, ARejectedSignInLeavesNobodySignedInAndPassesTheFailureOn) {
  // Settles start-up first, so the state read at the end reflects the rejected login and not an
  // unfinished start.
  settledAuth();
  try {
    runTask(auth().login(kDemoEmail, QStringLiteral("wrong")));
    ADD_FAILURE() << "no failure";
  } catch (const AuthApiException& e) {
    EXPECT_EQ(e.statusCode(), 401);
  }
  // The failure reaches only the caller of login(): the state goes back to a plain value with no
  // user, neither loading nor in error.
  const AsyncValue<std::optional<AuthState>> state = container().read(authProvider);
  EXPECT_FALSE(state.hasError());
  EXPECT_FALSE(state.isLoading());
  EXPECT_EQ(state.value(), std::nullopt);
}

TEST_F(SignInStateTest, AProfileRefreshThatFailsLeavesTheSignedInUser) {
  signIn(kClerkEmail, kClerkPassword);
  const std::optional<AuthState> before = settledAuth();
  // The fault covers a single request, so the first refresh fails and the second one below gets
  // the normal answer.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/auth/me"), 500);
  EXPECT_THROW(runTask(auth().refreshProfile()), AuthApiException);
  EXPECT_EQ(container().read(authProvider).value(), before);

  runTask(auth().refreshProfile());
  EXPECT_EQ(settledAuth()->user.email, kClerkEmail);
}

TEST_F(SignInStateTest, SignOutWithTheBackEndDownReturnsWithinTheLimitAndEmptiesEverything) {
  revokeAttemptTimeout_ = std::chrono::seconds(20);  // a revocation that would outlast the test
  const struct {
    const char* name;
    bool hangs;  // answers never come (else the back end is gone)
  } cases[] = {{"back end hangs", true}, {"back end stopped", false}};
  for (const auto& c : cases) {  // the back end stays stopped after the last case
    backend().clearFaults();
    // SetUp() already built a container with the default timeout; only a new one picks up the 20 s
    // set above.
    restart();
    signIn(kDemoEmail, kDemoPassword);
    // Gives the sign-out something to remove besides the session. The assertion after it makes
    // sure the key existed, so its absence at the end means something.
    container().read(posOperationalStorageProvider)->setBusinessShifts(QStringLiteral("1"), QStringLiteral("1"), {});
    ASSERT_TRUE(prefs_->contains(QString::fromLatin1(PosOperationalStorage::kBusinessShiftsKey)));
    if (c.hangs) {
      for (const QString& path : {kLogout, kAuthLogout, kServiceLogout}) backend().setDelay("POST", path, 60000);
    } else {
      // Stopped only now because the sign-in above needs a running back end.
      backend().stop();
    }

    QElapsedTimer timer;
    timer.start();
    runTask(auth().logout());

    // The sign-out limit is 300 ms and a revocation attempt may last 20 s, so a 10 s bound
    // separates the two and still leaves room for a slow machine.
    EXPECT_LT(timer.elapsed(), 10000) << c.name << ": the sign-out waited for the revocation";
    EXPECT_EQ(container().read(authProvider).value(), std::nullopt) << c.name;
    expectSessionEmpty(c.name);
    EXPECT_FALSE(prefs_->contains(QString::fromLatin1(PosOperationalStorage::kBusinessShiftsKey))) << c.name;
  }
}

TEST_F(SignInStateTest, ARevocationThatEndsAfterTheLimitLeavesANewerSignInAlone) {
  revokeAttemptTimeout_ = std::chrono::seconds(20);
  restart();
  signIn(kDemoEmail, kDemoPassword);
  // Copied now because the sign-out empties the session, and the old token is needed later to see
  // when its revocation lands.
  const QString oldToken = *session_->token();
  // 1500 ms lies between the 300 ms sign-out limit and the 20 s attempt timeout, so logout()
  // returns first and the revocation still succeeds later.
  backend().setDelay("POST", kLogout, 1500);

  // Must be recording before the sign-out starts, as the message awaited below marks the end of
  // that revocation.
  test::MessageRecorder messages(test::MessageRecorder::Info::recorded);
  runTask(auth().logout());  // gives up waiting after the limit; the revocation goes on
  expectSessionEmpty("after the limit");
  backend().setDelay("POST", kLogout, 0);

  signIn(kClerkEmail, kClerkPassword);
  const QString newToken = *session_->token();
  // With equal tokens the checks below couldn't tell the newer session from the revoked one.
  ASSERT_NE(newToken, oldToken);

  // The delayed revocation of the old token ends now; the new session must survive it.
  ORVO_WAIT_TRUE_FOR(!backend().userForToken(oldToken), 60000);
  // The program has taken the late answer in: the revocation ended, leaving the newer session alone.
  ORVO_WAIT_TRUE_FOR(test::MessageRecorder::lines().contains(QStringLiteral("orvo.auth: auth.signed_out")), 60000);
  // Checked only after both waits, since earlier the late answer would not yet have had its chance
  // to clear anything. The newer session has to survive in storage, at the back end and in the
  // sign-in state.
  EXPECT_EQ(session_->token(), newToken);
  EXPECT_EQ(session_->user()->email, kClerkEmail);
  EXPECT_TRUE(backend().userForToken(newToken));
  EXPECT_EQ(container().read(authProvider).value()->user.email, kClerkEmail);
}

}  // namespace
}  // namespace orvo::test
