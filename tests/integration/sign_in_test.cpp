// Sign-in and the current user against the local back end.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "api_fixture.h"
#include "core/config/api_config.h"
#include "platform/l10n/translation_loader.h"
#include "platform/secrets/secret_store.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

// The same route serves to arrange an answer and to pick out the recorded requests, so both sides
// of a test speak of one address.
constexpr auto kLogin = "/api/pos/v1/login";

// Each case drives `auth_->login` to its end with `runTask`, then compares what it returned or
// threw with what the session holds and, where it matters, with the requests the back end
// recorded. The helpers cover the two ends of that path: arranging the next sign-in answer and
// checking that a refused sign-in left nothing behind.
class SignInTest : public ApiFixture {
protected:
  // A sign-in answer of the given shape carrying a token the back end really issued.
  void answerSignInWith(Json answer) {
    // A made-up token would not do where the sign-in goes on to fetch the user: that request
    // carries the token and the real back end has to accept it. It is issued for user "1", the id
    // the demo account's own token resolves to.
    const std::string token = backend().issueToken(QStringLiteral("1")).toStdString();
    // A "token" key inside "data" marks the place to fill. `{"data": {"token": "", ...}}` gets the
    // token there, while `{"data": {"company_id": 1, ...}}` has no such key and gets it at the top
    // level. The object check comes first because the lookups by key need an object.
    if (answer.contains("data") && answer["data"].is_object() && answer["data"].contains("token")) {
      answer["data"]["token"] = token;
    } else {
      answer["token"] = token;
    }
    // `failNext` takes a whole response, so it can also put a 200 of a chosen shape in place of
    // the back end's own answer.
    backend().failNext("POST", QString::fromLatin1(kLogin), HttpResponse::json(200, answer));
  }

  // User, company and branch are checked apart from `isLoggedIn()`, so that a sign-in which failed
  // halfway and left one of them stored is noticed too.
  void expectSignedOut() {
    EXPECT_FALSE(session_->isLoggedIn());
    EXPECT_FALSE(session_->user());
    EXPECT_FALSE(session_->companyId());
    EXPECT_FALSE(session_->branchId());
  }
};

TEST_F(SignInTest, SignInStoresTokenTenantAndUser) {
  // The spaces around the address belong to the case: the request body checked below carries the
  // address without them.
  const AuthUser user = runTask(auth_->login(QStringLiteral("  cashier@orvo.test "), kDemoPassword));

  EXPECT_EQ(user.email, kDemoEmail);
  EXPECT_EQ(user.companyId, QStringLiteral("1"));
  EXPECT_EQ(user.branchId, QStringLiteral("1"));
  EXPECT_EQ(session_->user(), user);
  EXPECT_EQ(session_->companyId(), QStringLiteral("1"));
  EXPECT_EQ(session_->branchId(), QStringLiteral("1"));
  ASSERT_TRUE(session_->isLoggedIn());
  // The session's token is looked up on the back end, which shows that it is the issued one and
  // not merely some text. The assertion above guards the dereference.
  EXPECT_EQ(backend().userForToken(*session_->token()), QStringLiteral("1"));

  const auto logins = requestsTo(backend(), QString::fromLatin1(kLogin));
  ASSERT_EQ(logins.size(), 1u);
  // The whole body is compared as text, so an extra field or another order of the keys fails as
  // well.
  EXPECT_EQ(logins[0].json->dump(),
            R"({"email":"cashier@orvo.test","password":"demo1234","device_name":"OrvoPos Windows"})");
  EXPECT_EQ(logins[0].header("Accept"), "application/json");
  // No token exists before the first sign-in, so the request must go out without an authorization
  // header.
  EXPECT_FALSE(logins[0].hasHeader("Authorization"));
}

// The returned user and the stored tenant ids are checked separately, because they follow
// different rules when the sign-in answer itself carries the user.
TEST_F(SignInTest, AnswerShapesGiveTheSameSession) {
  struct Case {
    const char* name;
    const char* answer;
    // The first pair is what the returned user holds, the second what the session stores. With
    // company 2 and branch 5 beside a user of company 1, the user keeps company 1 and takes only
    // branch 5, while the session stores 2 and 5. A company named only by the user, as 4 in the
    // first case, is not stored as the session's company.
    std::optional<QString> userCompany, userBranch, storedCompany, storedBranch;
  };
  const Case cases[] = {
      {"token and user inside data", R"({"data": {"token": "", "user": {"id": 1, "email": "a@x", "company_id": 4}}})",
       QStringLiteral("4"), std::nullopt, std::nullopt, std::nullopt},
      {"user without company takes the answer's", R"({"company_id": 1, "branch_id": 1, "user": {"id": 1, "email": "a@x"}})",
       QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")},
      {"user with company takes only a missing branch", R"({"company_id": 2, "branch_id": 5, "user": {"id": 1, "company_id": 1}})",
       QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("5")},
      {"tenant ids inside data", R"({"data": {"company_id": 1, "branch_id": 1, "id": 1, "email": "a@x"}})",
       QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")},
  };
  for (const Case& c : cases) {
    // Each round starts without the token, user and ids of the one before, so a value found
    // afterwards comes from this round's answer.
    session_->clear();
    // An earlier tenant never survives a new sign-in.
    session_->saveCompany(Company{QStringLiteral("9"), QStringLiteral("Old"), {}, {}, {}, {}, true});
    // The answers in the table leave the token out or empty; the helper puts a real one in before
    // the answer is arranged.
    answerSignInWith(Json::parse(c.answer));
    const AuthUser user = runTask(auth_->login(kDemoEmail, kDemoPassword));
    EXPECT_EQ(user.companyId, c.userCompany) << c.name;
    EXPECT_EQ(user.branchId, c.userBranch) << c.name;
    EXPECT_EQ(session_->user(), user) << c.name;
    // In the first case this expects no company at all, which also shows that the "9" saved above
    // is gone although the answer names no id to replace it.
    EXPECT_EQ(session_->companyId(), c.storedCompany) << c.name;
    EXPECT_EQ(session_->branchId(), c.storedBranch) << c.name;
    EXPECT_FALSE(session_->companyData()) << c.name;
    EXPECT_TRUE(session_->isLoggedIn()) << c.name;
  }
}

TEST_F(SignInTest, AnswerWithoutUserFetchesItFromTheFirstPathThatAnswers) {
  // The empty object becomes an answer with nothing but a token, which forces the sign-in to ask
  // for the user in a second step.
  answerSignInWith(Json::object());
  const AuthUser user = runTask(auth_->login(kDemoEmail, kDemoPassword));

  EXPECT_EQ(user.email, kDemoEmail);
  EXPECT_EQ(session_->user(), user);
  // The answer carried no tenant ids, so the stored company can only come from the fetched user.
  EXPECT_EQ(session_->companyId(), QStringLiteral("1"));
  // The full list of paths is compared: it fixes the order of the attempts and shows that "/me" is
  // no longer asked once "/auth/me" has answered.
  EXPECT_EQ(pathsOf(backend()),
            (QStringList{QStringLiteral("/api/pos/v1/login"), QStringLiteral("/api/pos/v1/user"),
                         QStringLiteral("/api/pos/v1/auth/me")}));
  // The fetch is made with the token the sign-in just stored.
  EXPECT_EQ(requestsTo(backend(), QStringLiteral("/api/pos/v1/auth/me"))[0].bearerToken, *session_->token());
}

TEST_F(SignInTest, CurrentUserFallsBackToMe) {
  answerSignInWith(Json::object());
  // A server error on one user path is not final; the sign-in goes on to the next path.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/auth/me"), 500);
  // The back end does not serve "/me" by itself, so the answer is arranged here. It wraps the user
  // in "user", a shape the fetch has to unwrap.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/me"),
                     HttpResponse::json(200, Json{{"user", {{"id", 1}, {"email", "me@x"}, {"branch_id", 8}}}}));
  const AuthUser user = runTask(auth_->login(kDemoEmail, kDemoPassword));
  EXPECT_EQ(user.email, QStringLiteral("me@x"));
  // A fetched user supplies the session's branch, here 8, unlike a user that came inside the
  // sign-in answer.
  EXPECT_EQ(session_->branchId(), QStringLiteral("8"));
}

TEST_F(SignInTest, SignInWhoseUserCannotBeFetchedLeavesNoSession) {
  // The answer has a usable token and a company id, so there is something to take back when the
  // fetch of the user fails later.
  answerSignInWith(Json{{"company_id", 1}});
  backend().failNext("GET", QStringLiteral("/api/pos/v1/auth/me"), 500);
  try {
    runTask(auth_->login(kDemoEmail, kDemoPassword));
    // `ADD_FAILURE` records the failure without throwing, so it is reached only when the sign-in
    // wrongly succeeds and the checks after the block still run.
    ADD_FAILURE() << "no failure";
  } catch (const AuthApiException& e) {
    // The last path tried ("/me") is not served.
    EXPECT_EQ(e.statusCode(), 404);
    EXPECT_EQ(e.message(), QStringLiteral("Not found."));
  }
  expectSignedOut();
}

TEST_F(SignInTest, RejectedSignInsMapTheirFailures) {
  struct Case {
    const char* name;
    QString email, password;
    // Left empty where the unaltered back end already refuses the given credentials.
    std::function<void(backend::LocalBackend&)> arrange;
    QString message;
    // Empty when the HTTP exchange itself succeeded and the fault was found in the content of the
    // answer.
    std::optional<int> status;
  };
  const Case cases[] = {
      {"wrong password", kDemoEmail, QStringLiteral("nope"), nullptr,
       QStringLiteral("These credentials do not match our records."), 401},
      {"blank e-mail", QStringLiteral("   "), kDemoPassword, nullptr, QStringLiteral("The given data was invalid."), 422},
      {"422 with field errors only", kDemoEmail, kDemoPassword,
       [](backend::LocalBackend& b) {
         // Only field errors and no "message": the exception keeps status 422 and an empty message
         // instead of a general text.
         b.failNext("POST", QString::fromLatin1(kLogin), 422, Json{{"errors", {{"email", {"Unknown e-mail."}}}}});
       },
       QString(), 422},
      {"server error without body", kDemoEmail, kDemoPassword,
       [](backend::LocalBackend& b) { b.failNext("POST", QString::fromLatin1(kLogin), 500); },
       QStringLiteral("Server error. Please try again later."), 500},
      {"answer without token", kDemoEmail, kDemoPassword,
       [](backend::LocalBackend& b) {
         // A 200 with a user but no token must still count as a failure, since no later request
         // could be authorized.
         b.failNext("POST", QString::fromLatin1(kLogin), HttpResponse::json(200, Json{{"data", {{"user", {{"id", 1}}}}}}));
       },
       QStringLiteral("No authentication token received."), std::nullopt},
  };
  // The session is not cleared between rounds. Every failed sign-in has to leave it empty by
  // itself, and `expectSignedOut` checks that at the end of each round.
  for (const Case& c : cases) {
    // Calling an empty `std::function` throws `std::bad_function_call`, hence the test.
    if (c.arrange) c.arrange(backend());
    try {
      runTask(auth_->login(c.email, c.password));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const AuthApiException& e) {
      EXPECT_EQ(e.message(), c.message) << c.name;
      EXPECT_EQ(e.statusCode(), c.status) << c.name;
    }
    expectSignedOut();
  }
}

TEST_F(SignInTest, WronglyTypedAnswersAreRefusedAndNothingIsStored) {
  // The expected message is a translated text, so the translations have to be in place before the
  // first sign-in.
  useShippedTranslations();
  struct Case {
    const char* name;
    std::string answer;
    const char* fetchedUser;  // what "/user" answers when the sign-in answer names no user
  };
  // One byte more than the limit, the shortest token that has to be refused.
  const std::string tooLongToken(AuthApi::kMaxTokenBytes + 1, 'k');
  const std::string hugeToken(2 * 1024 * 1024, 'k');
  // The values that are read from an answer each appear with a wrong type, at the top level,
  // inside "data" or inside the user. The `\r` and `\n` in the raw strings are JSON escapes that
  // `Json::parse` turns into real line breaks, which would end a header line early if such a value
  // were sent in a request header.
  const Case cases[] = {
      {"token beyond 8 KiB", R"({"token": ")" + tooLongToken + R"(", "user": {"id": 1, "email": "a@x"}})", nullptr},
      {"token of 2 MiB", R"({"token": ")" + hugeToken + R"(", "user": {"id": 1, "email": "a@x"}})", nullptr},
      {"numeric token", R"({"token": 12345, "user": {"id": 1, "email": "a@x"}})", nullptr},
      {"token in a list", R"({"data": {"token": ["t"], "user": {"id": 1, "email": "a@x"}}})", nullptr},
      {"user that is a list", R"({"token": "t", "user": [1, 2]})", nullptr},
      {"user that is a text", R"({"token": "t", "user": "me"})", nullptr},
      {"company id that is an object", R"({"token": "t", "company_id": {"a": 1}, "user": {"id": 1}})", nullptr},
      {"branch id that is a list, inside data", R"({"data": {"token": "t", "branch_id": [5], "user": {"id": 1}}})",
       nullptr},
      {"company id that is a boolean", R"({"token": "t", "company_id": true, "user": {"id": 1}})", nullptr},
      {"user whose company id is an object", R"({"token": "t", "user": {"id": 1, "company_id": {"a": 1}}})", nullptr},
      {"user whose branch is named by an object id",
       R"({"token": "t", "user": {"id": 1, "branch": {"id": {"x": 1}, "name": "B"}}})", nullptr},
      {"user id that is a list", R"({"token": "t", "user": {"id": [1], "email": "a@x"}})", nullptr},
      {"line break in the token", R"({"token": "t0k\r\nX-Company-ID: 9", "user": {"id": 1}})", nullptr},
      {"line break in the company id", R"({"token": "t", "company_id": "1\nX-Evil: 1", "user": {"id": 1}})", nullptr},
      {"line break in the user's branch id", R"({"token": "t", "user": {"id": 1, "branch_id": "2\r"}})", nullptr},
      {"fetched user whose company id is an object", R"({"token": "t"})",
       R"({"id": 1, "email": "a@x", "company_id": {"a": 1}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Arranged directly and not through `answerSignInWith`, which would overwrite the very tokens
    // under test.
    backend().failNext("POST", QString::fromLatin1(kLogin), HttpResponse::json(200, Json::parse(c.answer)));
    // A user answer is needed only where the sign-in answer names no user; otherwise no fetch
    // takes place.
    if (c.fetchedUser) {
      backend().failNext("GET", QStringLiteral("/api/pos/v1/user"), HttpResponse::json(200, Json::parse(c.fetchedUser)));
    }
    try {
      runTask(auth_->login(kDemoEmail, kDemoPassword));
      ADD_FAILURE() << "signed in";
    } catch (const AuthApiException& e) {
      // The answer is at fault, not the credentials.
      EXPECT_EQ(e.message(), orvo::tr(QStringLiteral("pos.login.answer_not_understood")));
      // Guards the check above: if the translation were missing and the lookup gave back its key,
      // both sides there would be equal and prove nothing.
      EXPECT_NE(e.message(), QStringLiteral("pos.login.answer_not_understood"));
      EXPECT_FALSE(e.statusCode());
    }
    expectSignedOut();
  }
}

TEST_F(SignInTest, UnreachableBackEndCannotConnect) {
  // Stopped before the sign-in, so no response exists; that is why the exception carries no status
  // code.
  backend().stop();
  try {
    runTask(auth_->login(kDemoEmail, kDemoPassword));
    ADD_FAILURE() << "no failure";
  } catch (const AuthApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Cannot connect to server. Check your internet connection."));
    EXPECT_FALSE(e.statusCode());
  }
  expectSignedOut();
}

// Builds its own stores and clients instead of using the fixture's, because the case depends on
// destroying them and opening new ones over the same files.
TEST_F(SignInTest, SignedInSessionIsReadBackAfterARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString prefsFile = dir.filePath(QStringLiteral("prefs.json"));
  const QString secretsFolder = dir.filePath(QStringLiteral("secrets"));
  // The secrets folder is created up front, before a store is opened on it.
  ASSERT_TRUE(QDir().mkpath(secretsFolder));

  // These two outlive the block below and hold what the second session is compared with.
  AuthUser signedIn;
  QString token;
  {
    auto session = std::make_shared<SessionStorage>(PreferenceStore::open(prefsFile),
                                                     createPlatformSecretStore(secretsFolder));
    ApiClient client(session, ApiConfig::baseUrl());
    AuthApi auth(client.http(), session);
    // The sign-in writes through to both stores; the block then ends and destroys session and
    // client, so the second session can learn about it only from the files.
    signedIn = runTask(auth.login(kDemoEmail, kDemoPassword));
    token = *session->token();
  }

  // The next start: new stores over the same files, a new client.
  auto session = std::make_shared<SessionStorage>(PreferenceStore::open(prefsFile),
                                                  createPlatformSecretStore(secretsFolder));
  EXPECT_EQ(session->token(), token);
  EXPECT_EQ(session->user(), signedIn);
  EXPECT_TRUE(session->hasTenantContext());
  ApiClient client(session, ApiConfig::baseUrl());
  CompaniesApi companies(client.http());
  // A real request proves more than equal texts: the back end still accepts the token that was
  // read back, and the demo account lists its one company.
  EXPECT_EQ(runTask(companies.fetchCompanies()).size(), 1);
}

}  // namespace
}  // namespace orvo::test
