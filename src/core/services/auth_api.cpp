/*
 * Signs a user in, reads the current user and signs out, as free coroutines that the AuthApi
 * methods start with copies of the shared HTTP client and session. Sign-in checks the raw answer
 * before it stores anything, then saves the token, the tenant and the user in that order, since a
 * user fetch in between relies on the stored token. The checks and the extractors look members up
 * in the same order, so what was checked is what gets read. Sign-in and the user fetch turn an
 * HTTP failure into an AuthApiException, while sign-out takes it as a reason to try the next
 * address.
 */
#include "core/services/auth_api.h"

#include <QLoggingCategory>
#include <QUrl>

#include <exception>
#include <utility>

#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "orvo.auth")

const Json& dataObject(const Json& answer) {
  // Static, so that the reference returned for a missing or non-object "data" stays valid after
  // the call; callers test is_object() to tell the cases apart. An object that is found is still
  // part of `answer`, which must outlive the reference.
  static const Json kNull;
  const Json& data = firstPresentValue(answer, "data");
  return data.is_object() ? data : kNull;
}

// The answer's member, else the member of its "data" object; in text form.
std::optional<QString> answerText(const Json& answer, const char* key) {
  if (std::optional<QString> value = readOptionalText(answer, key)) return value;
  return readOptionalText(dataObject(answer), key);
}

bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

constexpr auto kSignInFailed = "Login failed. Please check your credentials.";

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Absent, null, or a text without line breaks.
bool isSafeTextOrNone(const Json* value) {
  return value == nullptr || value->is_null() || (value->is_string() && !hasLineBreak(value->get_ref<const std::string&>()));
}

// Absent, null, a number, or a text without line breaks: what may become an id and a request header.
bool isSafeIdOrNone(const Json* value) { return isSafeTextOrNone(value) || (value && value->is_number()); }

const Json* memberOf(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The answer's member, else the member of its "data" object, as the extractors read them.
const Json* answerMember(const Json& answer, const char* key) {
  if (const Json* value = firstPresent(answer, key)) return value;
  return firstPresent(dataObject(answer), key);
}

net::HttpHeaders jsonHeaders() {
  return {{QStringLiteral("Accept"), QStringLiteral("application/json")},
          {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

// Clears the session when it still belongs to `token` (or holds no token at all): a newer sign-in made
// while this operation was under way keeps its session.
void clearSessionOf(SessionStorage& session, const QString& token) {
  const std::optional<QString> current = session.token();
  // With `token` "a", a session holding "b" is kept, while one holding "a", an empty text or
  // nothing is cleared.
  if (current && !current->isEmpty() && *current != token) {
    qCInfo(lcAuth) << "auth.session_kept: a newer sign-in replaced the session meanwhile";
    return;
  }
  session.clear();
}

// Clears a half-stored sign-in before its failure is passed on; a failure of this clear is logged only.
void discardSignIn(SessionStorage& session, const QString& token) {
  // An exception from the clear must not escape, or it would replace the failure that the caller
  // is about to pass on.
  try {
    clearSessionOf(session, token);
  } catch (const std::exception& e) {
    qCWarning(lcAuth) << "auth.sign_in_discard_failed:" << e.what();
  }
}

QCoro::Task<AuthUser> fetchUser(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session) {
  std::optional<net::HttpError> lastFailure;
  static constexpr const char* kPaths[] = {"/user", "/auth/me", "/me"};
  for (const char* path : kPaths) {
    net::HttpResponse response;
    // Only the request sits inside the try: an HttpError leads to the next path, while a refused
    // record or a failing store ends the fetch at once.
    try {
      response = co_await http->get(QString::fromLatin1(path));
    } catch (const net::HttpError& failure) {
      qCInfo(lcAuth) << "auth.current_user_path_failed" << path << failure.statusCode();
      lastFailure = failure;
      continue;
    }
    const Json body = resource::bodyOf(response);
    const Json& data = firstPresentValue(body, "data");
    const Json& nested = firstPresentValue(body, "user");
    // The user is looked for in "data", then in "user", then in the body itself, and the first
    // object found is taken.
    const Json& record = data.is_object() ? data : nested.is_object() ? nested : body;
    // Checked while the ids still have their JSON kinds, because they are stored below and later
    // go out as tenant headers.
    if (record.is_object() && !AuthApi::isStorableUser(record)) {
      qCWarning(lcAuth) << "auth.current_user_refused: the answer's ids are not texts or numbers";
      throw AuthApi::malformedAnswer();
    }
    const AuthUser user = AuthUser::fromJson(record.is_object() ? record : Json::object());

    // Stored before the user is returned, so that later requests carry the tenant. signIn saves
    // the user again after filling in ids this record lacks.
    session->saveTenantIds(user.companyId, user.branchId, user);
    co_return user;
  }
  // Reached only after an HttpError on each path, so lastFailure holds a value; after 404, 404 and
  // 500 the caller gets the mapping of the 500.
  throw AuthApi::mapHttpError(*lastFailure);
}

QCoro::Task<AuthUser> signIn(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                             QString email, QString password) {
  net::HttpRequest request;
  request.method = QStringLiteral("POST");
  request.path = QStringLiteral("/login");
  request.headers = jsonHeaders();
  Json body = Json::object();
  body["email"] = email.trimmed().toStdString();
  body["password"] = password.toStdString();
  body["device_name"] = AuthApi::kDeviceName;
  request.body = net::HttpBody::json(std::move(body));

  net::HttpResponse response;
  try {
    response = co_await http->send(std::move(request));
  } catch (const net::HttpError& failure) {
    qCInfo(lcAuth) << "auth.sign_in_rejected" << failure.statusCode();
    throw AuthApi::mapHttpError(failure);
  }
  const Json answer = resource::bodyOf(response);

  // Runs before the first write, so a refused answer leaves the session as it was, an earlier
  // sign-in included.
  if (!AuthApi::isStorableSignInAnswer(answer)) {
    qCWarning(lcAuth) << "auth.sign_in_answer_refused: a member has the wrong kind or a line break";
    throw AuthApi::malformedAnswer();
  }
  const std::optional<QString> token = AuthApi::extractToken(answer);
  if (!hasText(token)) throw AuthApiException(QStringLiteral("No authentication token received."));

  // The token has to be in the session before fetchUser runs, because AuthInterceptor reads it
  // there to stamp the request. A failure in the steps that follow undoes it in the handler below.
  session->saveToken(*token);
  try {
    // The ids of the previous sign-in go first, so that an answer naming no company or branch
    // cannot leave the new token paired with an old tenant.
    session->clearTenant();
    const std::optional<QString> companyId = AuthApi::extractCompanyId(answer);
    const std::optional<QString> branchId = AuthApi::extractBranchId(answer);
    session->saveTenantIds(companyId, branchId);

    std::optional<AuthUser> user = AuthApi::extractUser(answer);
    if (!user) user = co_await fetchUser(http, session);

    // The user's own ids win and the answer's fill the gaps: with company "7" and branch "3" in
    // the answer, a user with neither gets both, and a user who has company "7" but no branch gets
    // only the "3".
    if (!hasText(user->companyId) && companyId) {
      user->companyId = companyId;
      if (!hasText(user->branchId) && branchId) user->branchId = branchId;
    } else if (!hasText(user->branchId) && branchId) {
      user->branchId = branchId;
    }
    session->saveUser(*user);
    qCInfo(lcAuth) << "auth.signed_in user" << user->id;
    co_return *user;
  } catch (...) {
    // C++ does not allow co_await inside a handler, so the cleanup is a plain call. It logs its
    // own failure, and the rethrow then passes on the original one.
    discardSignIn(*session, *token);
    throw;
  }
}

// Asks the server to revoke the token: the first attempt answered 2xx or 401 ends it; an HTTP failure
// (no answer, a time-out, 5xx) or another status moves on; after the third attempt it ends quietly.
QCoro::Task<> revokeToken(std::shared_ptr<net::HttpClient> http, QString token, std::chrono::milliseconds limit) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    net::HttpRequest request;
    request.method = QStringLiteral("POST");
    if (attempt == 1) {
      request.path = QStringLiteral("/logout");
    } else if (attempt == 2) {
      request.path = QStringLiteral("/auth/logout");
    } else {
      const auto& baseUrl = http->options().baseUrl;
      request.path = AuthApi::authServiceLogoutUrl(baseUrl ? baseUrl() : QString());
    }
    request.headers = jsonHeaders();
    // Set by hand, so that this token is the one revoked even if the session has changed since;
    // AuthInterceptor leaves an existing header alone.
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.timeouts.send = limit;
    request.timeouts.receive = limit;
    // Makes a 401 arrive as a response instead of an HttpError, so that the test below can count
    // it as done: the server no longer accepts the token.
    request.statusesBelow500AreAnswers = true;
    try {
      const net::HttpResponse response = co_await http->send(std::move(request));
      if (response.isSuccess() || response.statusCode == 401) {
        qCInfo(lcAuth) << "auth.token_revoked attempt" << attempt << "status" << response.statusCode;
        co_return;
      }
      qCInfo(lcAuth) << "auth.token_revocation_refused attempt" << attempt << "status" << response.statusCode;
    } catch (const net::HttpError& failure) {
      qCInfo(lcAuth) << "auth.token_revocation_failed attempt" << attempt << net::httpErrorKindName(failure.kind())
                     << failure.statusCode();
    }
  }
  qCWarning(lcAuth) << "auth.token_not_revoked: every attempt failed";
}

QCoro::Task<> signOut(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                      std::chrono::milliseconds limit) {
  // Read once and kept across the wait, so that the clear afterwards can tell whether the session
  // still belongs to this token.
  const std::optional<QString> token = session->token();
  if (!hasText(token)) {
    session->clear();
    co_return;
  }
  std::exception_ptr failure;
  try {
    // revokeToken handles each HttpError itself, so only other failures reach the handler; they
    // are held back until the session has been cleared.
    co_await revokeToken(http, *token, limit);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    discardSignIn(*session, *token);
    std::rethrow_exception(failure);
  }
  clearSessionOf(*session, *token);
  qCInfo(lcAuth) << "auth.signed_out";
}

}  // namespace

AuthApi::AuthApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : AuthApi(std::move(http), std::move(session), Options{}) {}

AuthApi::AuthApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session, Options options)
    : http_(std::move(http)), session_(std::move(session)), options_(options) {}

// Not a coroutine itself: it hands copies of the shared pointers to one, so the running task holds
// no pointer to this AuthApi.
QCoro::Task<AuthUser> AuthApi::login(QString email, QString password) {
  return signIn(http_, session_, std::move(email), std::move(password));
}

QCoro::Task<AuthUser> AuthApi::fetchCurrentUser() {
  return fetchUser(http_, session_);
}

QCoro::Task<> AuthApi::logout() { return signOut(http_, session_, options_.revokeAttemptTimeout); }

AuthApiException AuthApi::mapHttpError(const net::HttpError& failure) {
  // Stays empty when no answer came. An empty optional equals neither 401 nor 422, so a time-out
  // takes the fallback text below.
  const std::optional<int> status =
      failure.response() ? std::optional<int>(failure.response()->statusCode) : std::nullopt;
  if (status == 401 || status == 422) {
    QString message = ApiJson::mapHttpError(failure, QString()).message();
    if (message.trimmed().isEmpty()) message.clear();
    return AuthApiException(message, status);
  }
  return AuthApiException(ApiJson::mapHttpError(failure, QString::fromLatin1(kSignInFailed)).message(), status);
}

AuthApiException AuthApi::malformedAnswer() {
  // Not the credentials' fault: the cashier is told the answer itself could not be used.
  return AuthApiException(orvo::tr(QStringLiteral("pos.login.answer_not_understood")));
}

bool AuthApi::isStorableUser(const Json& record) {
  for (const char* key : {"id", "company_id", "branch_id", "current_company_id", "current_branch_id", "role_id"}) {
    if (!isSafeIdOrNone(memberOf(record, key))) return false;
  }
  for (const char* nested : {"company", "branch", "role"}) {
    if (const Json* object = firstPresentObject(record, nested); object && !isSafeIdOrNone(memberOf(*object, "id"))) {
      return false;
    }
  }
  return true;
}

bool AuthApi::isStorableSignInAnswer(const Json& answer) {
  const Json* token = answerMember(answer, "token");
  if (!isSafeTextOrNone(token)) return false;
  // Counts bytes, not characters: 8 * 1024 = 8192 bytes pass and 8193 do not.
  if (token && token->is_string() && token->get_ref<const std::string&>().size() > kMaxTokenBytes) return false;
  if (!isSafeIdOrNone(answerMember(answer, "company_id")) || !isSafeIdOrNone(answerMember(answer, "branch_id"))) {
    return false;
  }
  const Json* user = answerMember(answer, "user");
  if (user && !user->is_object()) return false;
  if (user) return isStorableUser(*user);
  // Without a "user" the record read as the user is "data" or the answer itself.
  const Json& data = dataObject(answer);
  // Same order as extractUser, so that the record checked here is the one read there; a change to
  // one needs the same change in the other.
  if (data.is_object() && hasMember(data, "email")) return isStorableUser(data);
  if (answer.is_object() && hasMember(answer, "email")) return isStorableUser(answer);
  return true;
}

QString AuthApi::authServiceLogoutUrl(const QString& baseUrl) {
  // A base path "/api/pos/v1/" first loses its last slash, then becomes "/api/auth", and the
  // result ends in "/api/auth/logout".
  QString base = baseUrl;
  while (base.endsWith(u'/')) base.chop(1);
  const QString posPath = QStringLiteral("/api/pos/v1");
  const qsizetype at = base.indexOf(posPath);
  QString authService;
  if (at >= 0) {
    authService = base.left(at) + QStringLiteral("/api/auth") + base.mid(at + posPath.size());
  } else {
    // Without the known path only scheme, host and port are kept, so a base path such as "/v2"
    // does not reach the result.
    const QUrl origin = QUrl(base).adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                            QUrl::RemoveFragment);
    authService = origin.toString() + QStringLiteral("/api/auth");
  }
  return authService + QStringLiteral("/logout");
}

std::optional<QString> AuthApi::extractToken(const Json& answer) { return answerText(answer, "token"); }

std::optional<QString> AuthApi::extractCompanyId(const Json& answer) { return answerText(answer, "company_id"); }

std::optional<QString> AuthApi::extractBranchId(const Json& answer) { return answerText(answer, "branch_id"); }

std::optional<AuthUser> AuthApi::extractUser(const Json& answer) {
  const Json* user = firstPresent(answer, "user");
  if (!user) user = firstPresent(dataObject(answer), "user");
  if (user && user->is_object()) return AuthUser::fromJson(*user);
  const Json& data = dataObject(answer);
  // An "email" member marks a record as a user. An answer like {"data": {"token": "t"}} has none,
  // so the result is empty and signIn fetches the user.
  if (data.is_object() && hasMember(data, "email")) return AuthUser::fromJson(data);
  if (answer.is_object() && hasMember(answer, "email")) return AuthUser::fromJson(answer);
  return std::nullopt;
}

}  // namespace orvo
