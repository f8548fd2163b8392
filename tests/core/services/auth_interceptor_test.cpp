/*
 * Tests the interceptor that adds the session's token, company and branch to outgoing requests and
 * reports when the server refuses that token. It reads the session at the time of each request, so
 * the tests change the stored session first and then send a request through onRequest. Headers are
 * added only for the origin of the base address. For a 401, onFailedAnswer compares the token the
 * request carried with the one stored by then, and calls the callback only when they are the same.
 */
#include <gtest/gtest.h>

#include "core/services/auth_interceptor.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo {
namespace {

// Its scheme, host and port decide which requests get the session's headers; the path plays no
// part in that.
const QString kBase = QStringLiteral("http://127.0.0.1:8080/api/pos/v1");

class AuthInterceptorTest : public ::testing::Test {
protected:
  std::shared_ptr<PreferenceStore> prefs_{PreferenceStore::inMemory()};
  // The session uses the preferences above it and the interceptor uses the session, so the
  // declaration order matters. The test keeps its own hold on the preferences to write keys past
  // the session.
  std::shared_ptr<SessionStorage> session_ =
      std::make_shared<SessionStorage>(prefs_, std::make_shared<InMemorySecretStore>());
  AuthInterceptor interceptor_{session_, [] { return kBase; }};

  // onRequest changes the request in place; the helper returns it so that a test can look at the
  // headers.
  net::HttpRequest stamped(const QString& url, net::HttpHeaders headers = {}) {
    net::HttpRequest request;
    request.url = QUrl(url);
    request.headers = std::move(headers);
    interceptor_.onRequest(request);
    return request;
  }
};

TEST_F(AuthInterceptorTest, StampsTokenAndTenantOnlyWhenPresent) {
  struct Case {
    const char* name;
    std::optional<QString> token, olderCompanyId, branchId;
    QString authorization, company, branch;  // empty: header absent
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, {}, {}, {}},
      {"empty token", QString(), std::nullopt, std::nullopt, {}, {}, {}},
      {"token only", QStringLiteral("t1"), std::nullopt, std::nullopt, QStringLiteral("Bearer t1"), {}, {}},
      {"older company key", QStringLiteral("t1"), QStringLiteral("3"), QStringLiteral("12"),
       QStringLiteral("Bearer t1"), QStringLiteral("3"), QStringLiteral("12")},
      {"empty branch", std::nullopt, QStringLiteral("3"), QString(), {}, QStringLiteral("3"), {}},
  };
  for (const Case& c : cases) {
    // The session is shared by the cases, so what the previous one saved has to go first.
    session_->clear();
    if (c.token) session_->saveToken(*c.token);
    if (c.olderCompanyId) {
      // Written straight into the preferences, past SessionStorage, to show that a company stored
      // under this key still reaches the header.
      ASSERT_TRUE(prefs_->setString(QStringLiteral("company_id"), *c.olderCompanyId));
    }
    if (c.branchId) session_->saveBranchId(*c.branchId);
    const net::HttpRequest request = stamped(kBase + QStringLiteral("/companies"));
    // Checks presence as well as value, because a header sent with an empty value would otherwise
    // look like an absent one.
    EXPECT_EQ(request.headers.contains(QStringLiteral("Authorization")), !c.authorization.isEmpty()) << c.name;
    EXPECT_EQ(request.headers.value(QStringLiteral("Authorization")), c.authorization) << c.name;
    EXPECT_EQ(request.headers.value(QStringLiteral("X-Company-ID")), c.company) << c.name;
    EXPECT_EQ(request.headers.contains(QStringLiteral("X-Branch-ID")), !c.branch.isEmpty()) << c.name;
    EXPECT_EQ(request.headers.value(QStringLiteral("X-Branch-ID")), c.branch) << c.name;
  }
}

TEST_F(AuthInterceptorTest, OtherOriginsGetNoSessionHeaders) {
  session_->saveToken(QStringLiteral("t1"));
  session_->saveCompanyId(QStringLiteral("3"));
  session_->saveBranchId(QStringLiteral("12"));
  struct Case {
    QString url;
    bool stamped;
  };
  // The storage address is outside the API path but has the same origin, so it is stamped, and an
  // upper-case scheme makes no difference. Another port, another scheme or another host name is a
  // different origin; localhost does not count as 127.0.0.1.
  const Case cases[] = {
      {QStringLiteral("http://127.0.0.1:8080/storage/logo.png"), true},
      {QStringLiteral("HTTP://127.0.0.1:8080/api/auth/logout"), true},
      {QStringLiteral("http://127.0.0.1:8081/api/pos/v1/companies"), false},
      {QStringLiteral("https://127.0.0.1:8080/api/pos/v1/companies"), false},
      {QStringLiteral("http://localhost:8080/api/pos/v1/companies"), false},
      {QStringLiteral("https://cdn.example.test/logo.png"), false},
  };
  for (const Case& c : cases) {
    const net::HttpRequest request = stamped(c.url);
    // All three values were saved above, so the headers must appear together or not at all.
    for (const char* header : {"Authorization", "X-Company-ID", "X-Branch-ID"}) {
      EXPECT_EQ(request.headers.contains(QString::fromLatin1(header)), c.stamped) << c.url.toStdString() << ' ' << header;
    }
  }
}

TEST_F(AuthInterceptorTest, AuthorizationSetByTheCallerIsKept) {
  session_->saveToken(QStringLiteral("newer"));
  const net::HttpRequest request = stamped(kBase + QStringLiteral("/logout"),
                                           {{QStringLiteral("Authorization"), QStringLiteral("Bearer older")}});
  // Compares the full list of values, so a second Authorization header added beside the caller's
  // would fail too.
  EXPECT_EQ(request.headers.values(QStringLiteral("Authorization")), QStringList{QStringLiteral("Bearer older")});
}

TEST_F(AuthInterceptorTest, OnlyARefusalOfTheSessionsOwnTokenIsReported) {
  struct Case {
    const char* name;
    QString url;
    int status;
    QString callerAuthorization;  // empty: the interceptor stamps the session's token
    bool newerSignInMeanwhile;
    bool reported;
  };
  // A report needs three things: status 401, the base address's origin, and a token equal to the
  // stored one. Who set the header does not matter: "Bearer t1" from the caller is reported like a
  // stamped one. The last case carries the right token but goes to another origin, so it is not.
  const Case cases[] = {
      {"the session's token refused", kBase + QStringLiteral("/orders"), 401, {}, false, true},
      {"a refusal of the token in the caller's own header", kBase + QStringLiteral("/orders"), 401,
       QStringLiteral("Bearer t1"), false, true},
      {"forbidden is not a refused session", kBase + QStringLiteral("/orders"), 403, {}, false, false},
      {"a token a newer sign-in replaced", kBase + QStringLiteral("/orders"), 401, {}, true, false},
      {"an older token the caller revokes", kBase + QStringLiteral("/logout"), 401, QStringLiteral("Bearer older"),
       false, false},
      {"another origin", QStringLiteral("https://cdn.example.test/logo.png"), 401, QStringLiteral("Bearer t1"), false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_->clear();
    session_->saveToken(QStringLiteral("t1"));
    QStringList refused;
    // Built anew for each case, because the fixture's interceptor has no callback and this one
    // records into the case's own list.
    AuthInterceptor interceptor(session_, [] { return kBase; }, [&refused](const QString& token) { refused << token; });
    net::HttpRequest request;
    request.url = QUrl(c.url);
    // Has to be set before onRequest, which keeps an Authorization header it finds and stamps the
    // session's token otherwise.
    if (!c.callerAuthorization.isEmpty()) request.headers.set(QStringLiteral("Authorization"), c.callerAuthorization);
    interceptor.onRequest(request);
    // Falls between sending and answer: the request still carries t1 while the session now holds
    // t2. Reporting that refusal would blame the new session for the old token.
    if (c.newerSignInMeanwhile) session_->saveToken(QStringLiteral("t2"));
    net::HttpResponse answer;
    answer.statusCode = c.status;

    interceptor.onFailedAnswer(request, answer);

    // The callback gets the bare token, without "Bearer ", and exactly once.
    EXPECT_EQ(refused, c.reported ? QStringList{QStringLiteral("t1")} : QStringList{});
  }
}

}  // namespace
}  // namespace orvo
