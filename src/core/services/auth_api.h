#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/models/auth_user.h"
#include "core/services/auth_api_exception.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
class HttpError;
}  // namespace net

class SessionStorage;

// Sign-in, the signed-in user and sign-out. Failures of the HTTP client become AuthApiException
// (mapHttpError); other failures pass unchanged.
//
// The operations keep what they need for themselves, so the AuthApi may be dropped while one is
// under way (a sign-out left to finish behind a time-out, for instance).
class AuthApi {
public:
  struct Options {
    // Send and receive limit of each token revocation attempt (connecting keeps the client's limit).
    std::chrono::milliseconds revokeAttemptTimeout{std::chrono::seconds(8)};
  };

  static constexpr auto kDeviceName = "OrvoPos Windows";

  AuthApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);
  AuthApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session, Options options);

  // POST "/login" with the trimmed e-mail, the password and the device name. Stores the token, clears
  // any earlier tenant, stores the tenant ids the answer names and the user (taken from the answer or,
  // when it holds none, fetched), and gives the user. When the sign-in fails after the token was
  // stored (the user cannot be fetched, a store refuses a write), the session is cleared again before
  // the failure is passed on, so a failed sign-in never leaves the program signed in.
  QCoro::Task<AuthUser> login(QString email, QString password);

  // GET "/user", else "/auth/me", else "/me" (the next path only after an HTTP failure). Stores the
  // user and the tenant ids it names; when all three fail, the mapped failure of the last one.
  QCoro::Task<AuthUser> fetchCurrentUser();

  // Revokes the stored token on the server (best effort: "/logout", "/auth/logout", then the
  // authentication service's "/logout"), then clears the session. A failure other than the server's
  // (which only moves on to the next attempt) is passed on after the session was cleared. The session
  // is cleared only while it still holds the token being revoked: a sign-in that happened meanwhile
  // (after a caller stopped waiting) is left alone.
  QCoro::Task<> logout();

  // The AuthApiException for a failed request: for 401 and 422 the server's message (or the empty
  // text); otherwise the mapped message with "Login failed. Please check your credentials.".
  static AuthApiException mapHttpError(const net::HttpError& failure);

  // The third revocation address for a base URL: "/api/pos/v1" replaced by "/api/auth" (the first
  // occurrence, trailing "/" removed first), else the origin + "/api/auth"; then "/logout".
  static QString authServiceLogoutUrl(const QString& baseUrl);

  // The pieces of a sign-in answer (also used on "data" when it is an object).
  static std::optional<QString> extractToken(const Json& answer);
  static std::optional<QString> extractCompanyId(const Json& answer);
  static std::optional<QString> extractBranchId(const Json& answer);
  // The user the answer carries, or nullopt when it has to be fetched.
  static std::optional<AuthUser> extractUser(const Json& answer);

  // The longest token sign-in keeps (it goes into every request's header and the secret store).
  static constexpr std::size_t kMaxTokenBytes = 8 * 1024;

  // Whether a sign-in answer holds only what sign-in can store: a token that is a text of at most
  // kMaxTokenBytes, tenant ids that
  // are texts or numbers, a user that is an object (each may be absent or null), no line break in any
  // of them, and a user record that passes isStorableUser. Sign-in refuses any other answer before it
  // stores anything.
  static bool isStorableSignInAnswer(const Json& answer);
  // Whether a user record's ids ("id", the company, branch and role ids, also inside "company",
  // "branch" and "role") are each absent, null, a number or a text without line breaks.
  static bool isStorableUser(const Json& record);
  // The failure of an answer that is refused (a token beyond kMaxTokenBytes included): the translated
  // "pos.login.answer_not_understood", with no status.
  static AuthApiException malformedAnswer();

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
  Options options_;
};

}  // namespace orvo
