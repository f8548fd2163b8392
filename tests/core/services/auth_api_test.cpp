/*
 * Tests the parts of the sign-in client that work without a network: deriving the logout address,
 * picking values out of a sign-in answer, and turning a failed request into an AuthApiException.
 * Each is a static function from input to result, so the tests are tables of cases with no shared
 * state. Answers are parsed from JSON text, and failures are put together by a small helper that
 * imitates what the HTTP layer would raise.
 */
#include <gtest/gtest.h>

#include "core/services/auth_api.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

TEST(AuthApiTest, AuthServiceLogoutAddress) {
  struct Case {
    QString baseUrl, expected;
  };
  // Trailing slashes are dropped, then the first "/api/pos/v1" becomes "/api/auth" and "/logout"
  // is added. With the path doubled only the first is replaced, giving
  // /prefix/api/auth/api/pos/v1/logout. A base without that part loses its whole path and keeps
  // scheme, host and port, as with h.test:8443.
  const Case cases[] = {
      {QStringLiteral("https://pos.example.test/api/pos/v1"), QStringLiteral("https://pos.example.test/api/auth/logout")},
      {QStringLiteral("https://pos.example.test/api/pos/v1//"), QStringLiteral("https://pos.example.test/api/auth/logout")},
      {QStringLiteral("http://127.0.0.1:8080/api/pos/v1"), QStringLiteral("http://127.0.0.1:8080/api/auth/logout")},
      {QStringLiteral("https://h.test/prefix/api/pos/v1/api/pos/v1"),
       QStringLiteral("https://h.test/prefix/api/auth/api/pos/v1/logout")},
      {QStringLiteral("https://h.test:8443/other/path"), QStringLiteral("https://h.test:8443/api/auth/logout")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AuthApi::authServiceLogoutUrl(c.baseUrl), c.expected) << c.baseUrl.toStdString();
  }
}

TEST(AuthApiTest, SignInAnswerPieces) {
  struct Case {
    const char* name;
    const char* answer;
    std::optional<QString> token, companyId, branchId, userEmail;  // userEmail nullopt: no user in the answer
  };
  // Each value is looked up by itself, first at the top level and then inside "data": one case
  // takes the token "top" from outside and the branch 5 from inside. Numbers become text, so 77
  // gives "77" and 5.0 stays "5.0". The user may be under "user", be "data" itself or be the whole
  // answer, and a "user" that is not an object is passed over.
  const Case cases[] = {
      {"top level", R"({"token": "t", "company_id": 3, "branch_id": "12", "user": {"id": 1, "email": "a@x"}})",
       QStringLiteral("t"), QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("a@x")},
      {"inside data", R"({"data": {"token": "t", "company_id": 3, "user": {"id": 1, "email": "b@x"}}})",
       QStringLiteral("t"), QStringLiteral("3"), std::nullopt, QStringLiteral("b@x")},
      {"top level wins over data", R"({"token": "top", "data": {"token": "inner", "branch_id": 5}})",
       QStringLiteral("top"), std::nullopt, QStringLiteral("5"), std::nullopt},
      {"data is the user", R"({"token": 77, "data": {"id": 1, "email": "c@x"}})", QStringLiteral("77"), std::nullopt,
       std::nullopt, QStringLiteral("c@x")},
      {"answer is the user", R"({"token": "t", "id": 1, "email": "d@x"})", QStringLiteral("t"), std::nullopt,
       std::nullopt, QStringLiteral("d@x")},
      {"user that is not an object", R"({"token": "t", "user": "me", "data": {"email": "e@x"}})", QStringLiteral("t"),
       std::nullopt, std::nullopt, QStringLiteral("e@x")},
      {"no user", R"({"token": "t", "data": []})", QStringLiteral("t"), std::nullopt, std::nullopt, std::nullopt},
      {"null token", R"({"token": null})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"floating id keeps its text form", R"({"company_id": 5.0})", std::nullopt, QStringLiteral("5.0"), std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    const Json answer = Json::parse(c.answer);
    // A missing or null value must come back as nullopt, not as an empty string, because the
    // optionals are compared whole.
    EXPECT_EQ(AuthApi::extractToken(answer), c.token) << c.name;
    EXPECT_EQ(AuthApi::extractCompanyId(answer), c.companyId) << c.name;
    EXPECT_EQ(AuthApi::extractBranchId(answer), c.branchId) << c.name;
    const std::optional<AuthUser> user = AuthApi::extractUser(answer);
    EXPECT_EQ(user.has_value(), c.userEmail.has_value()) << c.name;
    // Looks at the address only when both sides have a user; a mismatch was already reported
    // above, and reading an empty optional would be undefined.
    if (user && c.userEmail) {
      EXPECT_EQ(user->email, *c.userEmail) << c.name;
    }
  }
}

// Status 0 stands for a request that got no answer, so the error carries no response at all. Any
// other status adds a response, even when its body is empty.
net::HttpError failure(net::HttpErrorKind kind, int status = 0, const QByteArray& body = {}) {
  std::optional<net::HttpResponse> response;
  if (status != 0) {
    response.emplace();
    response->statusCode = status;
    response->body = body;
    // The decoded data is made from the same bytes as the body, so the two agree as they would for
    // a JSON answer.
    response->data = net::HttpResponse::decodeBody(body, QStringLiteral("application/json"));
  }
  return net::HttpError(kind, QStringLiteral("failed"), QUrl(QStringLiteral("http://127.0.0.1/login")), response);
}

TEST(AuthApiTest, FailedRequestsMapToAuthApiException) {
  struct Case {
    const char* name;
    net::HttpError failure;
    QString message;
    std::optional<int> status;
  };
  // A message from the server wins over the built-in texts. Without one, 401 and 500 have texts of
  // their own and 429 gets the general login text. A 422 that holds only field errors gives an
  // empty message, so whoever shows it must expect that.
  const Case cases[] = {
      {"401 with message", failure(net::HttpErrorKind::BadResponse, 401, R"({"message": "Wrong password."})"),
       QStringLiteral("Wrong password."), 401},
      {"401 without body", failure(net::HttpErrorKind::BadResponse, 401),
       QStringLiteral("This action is unauthorized. Please sign in again."), 401},
      {"422 with errors only", failure(net::HttpErrorKind::BadResponse, 422, R"({"errors": {"email": ["Required."]}})"),
       QString(), 422},
      {"422 with message and errors",
       failure(net::HttpErrorKind::BadResponse, 422, R"({"message": "Invalid.", "errors": {"email": ["Required."]}})"),
       QStringLiteral("Invalid."), 422},
      {"500 without body", failure(net::HttpErrorKind::BadResponse, 500),
       QStringLiteral("Server error. Please try again later."), 500},
      {"429 without message", failure(net::HttpErrorKind::BadResponse, 429),
       QStringLiteral("Login failed. Please check your credentials."), 429},
      {"no connection", failure(net::HttpErrorKind::ConnectionError),
       QStringLiteral("Cannot connect to server. Check your internet connection."), std::nullopt},
  };
  for (const Case& c : cases) {
    const AuthApiException mapped = AuthApi::mapHttpError(c.failure);
    EXPECT_EQ(mapped.message(), c.message) << c.name;
    // The status is nullopt when no answer came, which tells a lost connection from a refusal by
    // the server.
    EXPECT_EQ(mapped.statusCode(), c.status) << c.name;
    EXPECT_FALSE(mapped.fieldErrors()) << c.name << ": field errors are not carried";
  }
}

}  // namespace
}  // namespace orvo
