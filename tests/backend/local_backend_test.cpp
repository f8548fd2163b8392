// The back end driven over real HTTP by a plain QNetworkAccessManager.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QTcpServer>

#include <stdexcept>

#include "http_test_client.h"
#include "support/local_backend_fixture.h"

namespace orvo::test {
namespace {

using backend::Access;
using backend::HttpRequest;
using backend::HttpResponse;
using backend::Json;

// A route pattern with two parameters. Requests use a filled-in path, while router().add() and
// failNext() are given the pattern itself.
constexpr auto kTenantPattern = "/api/pos/v1/companies/{companyId}/branches/{branchId}/things";

// Drives the fixture's back end through one network manager. The tests register echo routes, so an
// answer shows what the router worked out before the handler ran.
class LocalBackendTest : public LocalBackendFixture {
 protected:
  // Reads the origin on every call, so URLs built after a restart point to the port then in use.
  QUrl url(const QString& pathAndQuery) { return QUrl(backend().origin() + pathAndQuery); }

  // The handler makes no checks of its own. A 401, 403 or 404 from such a route therefore comes
  // from the back end around it, and a 200 shows that the request got through, with the decoded
  // path parameters and the user id.
  void addEcho(const QByteArray& method, const QString& pattern, Access access) {
    backend().router().add(method, pattern, access, [](const HttpRequest& request) {
      Json params = Json::object();
      for (auto it = request.params.cbegin(); it != request.params.cend(); ++it) {
        params[it.key().toStdString()] = it.value().toStdString();
      }
      return HttpResponse::json({{"params", params}, {"user", request.userId.toStdString()}});
    });
  }

  QNetworkAccessManager manager_;
};

TEST_F(LocalBackendTest, UnknownRouteAnswers404WithMessage) {
  addEcho("GET", "/api/pos/v1/known", Access::Public);
  // The three near misses are an unregistered path, the right path with another method, which
  // gives 404 and not 405, and a path with one segment too many.
  for (const auto& [method, path] : std::vector<std::pair<QByteArray, QString>>{
           {"GET", "/api/pos/v1/unknown"}, {"POST", "/api/pos/v1/known"}, {"GET", "/api/pos/v1/known/extra"}}) {
    const HttpResult result = call(manager_, method, url(path));
    EXPECT_EQ(result.status, 404) << method.constData() << ' ' << path.toStdString();
    EXPECT_EQ(result.json(), Json({{"message", "Not found."}}));
    EXPECT_TRUE(result.header("Content-Type").startsWith("application/json"));
  }
}

TEST_F(LocalBackendTest, ProtectedRouteNeedsAnIssuedTokenThatIsNotRevoked) {
  addEcho("GET", "/api/pos/v1/me", Access::Protected);
  const QString token = backend().issueToken(QStringLiteral("1"));
  // A second token for the same user, kept to show later that revoking one token leaves the user's
  // others valid.
  const QString other = backend().issueToken(QStringLiteral("1"));
  EXPECT_NE(token, other);
  EXPECT_GE(token.size(), 32);

  struct Case {
    const char* name;
    QByteArray authorization;  // empty: no header
    int status;
  };
  // The scheme must be Bearer in any case: a valid token behind Basic is refused, while "bearer"
  // in lower case is accepted. Every refusal gets the same message, whatever was wrong.
  const Case cases[] = {
      {"no header", {}, 401},
      {"unknown token", "Bearer not-a-token", 401},
      {"other scheme", "Basic " + token.toLatin1(), 401},
      {"empty bearer", "Bearer ", 401},
      {"issued token", "Bearer " + token.toLatin1(), 200},
      {"scheme in lower case", "bearer " + token.toLatin1(), 200},
  };
  for (const Case& c : cases) {
    HeaderList headers;
    // An empty entry leaves the header out altogether, which is a different request from one with
    // an empty bearer value.
    if (!c.authorization.isEmpty()) headers.append({"Authorization", c.authorization});
    const HttpResult result = call(manager_, "GET", url(QStringLiteral("/api/pos/v1/me")), {}, headers);
    EXPECT_EQ(result.status, c.status) << c.name;
    if (c.status == 401) {
      EXPECT_EQ(result.json(), Json({{"message", "Unauthenticated."}})) << c.name;
    } else {
      EXPECT_EQ(result.json()["user"], "1") << c.name;
    }
  }

  // Takes effect at once: the very next request with this token is refused.
  backend().revokeToken(token);
  const HttpResult revoked =
      call(manager_, "GET", url(QStringLiteral("/api/pos/v1/me")), {}, {{"Authorization", "Bearer " + token.toLatin1()}});
  EXPECT_EQ(revoked.status, 401);
  const HttpResult stillValid =
      call(manager_, "GET", url(QStringLiteral("/api/pos/v1/me")), {}, {{"Authorization", "Bearer " + other.toLatin1()}});
  EXPECT_EQ(stillValid.status, 200);
}

TEST_F(LocalBackendTest, TenantRouteChecksCompanyBranchAndMembership) {
  addEcho("GET", QString::fromLatin1(kTenantPattern), Access::Protected);
  // This user is known and can hold a valid token, but belongs to company 99 only, so the requests
  // to company 1 fail on membership and not on sign-in.
  backend().data().addUser({{"id", 2}, {"email", "outsider@orvo.test"}, {"company_ids", Json::array({99})}},
                           QStringLiteral("x"), 1);
  const QByteArray member = "Bearer " + backend().issueToken(QStringLiteral("1")).toLatin1();
  const QByteArray outsider = "Bearer " + backend().issueToken(QStringLiteral("2")).toLatin1();

  struct Case {
    const char* path;
    QByteArray authorization;
    int status;
    const char* message;
  };
  // A company or branch that doesn't exist gives 404, even to a signed-in member. An existing one
  // the user does not belong to gives 403, and a request without a token gives 401. A null message
  // means that just the status is checked.
  const Case cases[] = {
      {"/api/pos/v1/companies/1/branches/1/things", member, 200, nullptr},
      {"/api/pos/v1/companies/7/branches/1/things", member, 404, "Not found."},
      {"/api/pos/v1/companies/1/branches/7/things", member, 404, "Not found."},
      {"/api/pos/v1/companies/1/branches/1/things", outsider, 403, "This action is unauthorized."},
      {"/api/pos/v1/companies/1/branches/1/things", {}, 401, "Unauthenticated."},
  };
  for (const Case& c : cases) {
    const HttpResult result =
        call(manager_, "GET", url(QString::fromLatin1(c.path)), {}, {{"Authorization", c.authorization}});
    EXPECT_EQ(result.status, c.status) << c.path;
    if (c.message) {
      EXPECT_EQ(result.json(), Json({{"message", c.message}})) << c.path;
    }
  }
}

// The demo company's cashier works at its restaurant and its pump attendant at its filling station: each
// is listed, and let into, only their own branch.
TEST_F(LocalBackendTest, AUserWithListedBranchesSeesAndReachesOnlyThose) {
  addEcho("GET", QString::fromLatin1(kTenantPattern), Access::Protected);
  const QByteArray cashier = "Bearer " + backend().issueToken(QStringLiteral("1")).toLatin1();
  const QByteArray pump = "Bearer " + backend().issueToken(QStringLiteral("11")).toLatin1();
  struct Case {
    QByteArray authorization;
    const char* branch;
    int status;
  };
  // Both branches exist and both users belong to the company, so the refusals are 403 and not 404.
  // Testing each user against both branches rules out a check that lets everyone into one of them.
  const Case cases[] = {{cashier, "1", 200}, {cashier, "2", 403}, {pump, "2", 200}, {pump, "1", 403}};
  for (const Case& c : cases) {
    const QString path = QStringLiteral("/api/pos/v1/companies/1/branches/%1/things").arg(QLatin1String(c.branch));
    const HttpResult result = call(manager_, "GET", url(path), {}, {{"Authorization", c.authorization}});
    EXPECT_EQ(result.status, c.status) << path.toStdString();
  }
  // Calls the back end's own branch list, for which no echo route is added, and collects the
  // English names in the order given.
  const auto listed = [&](const QByteArray& authorization) {
    const HttpResult result =
        call(manager_, "GET", url(QStringLiteral("/api/pos/v1/companies/1/branches")), {}, {{"Authorization", authorization}});
    const Json answer = result.json();
    std::vector<std::string> names;
    // A branch without a name still adds an empty string, so an extra entry can't slip past the
    // comparisons below.
    for (const Json& branch : answer["data"]) names.push_back(branch.value("name_en", std::string()));
    return names;
  };
  EXPECT_EQ(listed(cashier), std::vector<std::string>{"Olive Court Restaurant"});
  EXPECT_EQ(listed(pump), std::vector<std::string>{"Olive Court Fuel Station"});
}

TEST_F(LocalBackendTest, PathParametersAndQueryAreDecoded) {
  addEcho("GET", QStringLiteral("/api/pos/v1/items/{id}/notes/{note}"), Access::Public);
  // fromEncoded() keeps the escapes as written. The %2F matters most: the path has to be split
  // into segments before decoding, or "a%2Fb%20c" would become two segments and miss the route.
  // Decoded afterwards, it gives "a/b c".
  const HttpResult result = call(
      manager_, "GET",
      QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(backend().port()) +
                        "/api/pos/v1/items/a%2Fb%20c/notes/%D9%85%D9%86%D8%AA%D8%AC?q=caf%C3%A9+latte&tag=1&tag=2&empty"));
  ASSERT_EQ(result.status, 200);
  EXPECT_EQ(result.json()["params"], Json({{"id", "a/b c"}, {"note", "منتج"}}));

  const HttpRequest& logged = backend().requests().back();
  // The log keeps path and query as they were sent; decoding happens in the parameters and in
  // queryItems().
  EXPECT_EQ(logged.path, QStringLiteral("/api/pos/v1/items/a%2Fb%20c/notes/%D9%85%D9%86%D8%AA%D8%AC"));
  EXPECT_EQ(logged.rawQuery, "q=caf%C3%A9+latte&tag=1&tag=2&empty");
  // In the query a plus sign means a space, repeated keys are kept in order, and a key without an
  // equals sign has an empty value.
  const QList<std::pair<QString, QString>> expected{
      {"q", "café latte"}, {"tag", "1"}, {"tag", "2"}, {"empty", ""}};
  EXPECT_EQ(logged.queryItems(), expected);
  // With a repeated key the first value wins.
  EXPECT_EQ(logged.queryValue(QStringLiteral("tag")), QStringLiteral("1"));
  // A missing key gives no value at all, which keeps it apart from the key "empty" above.
  EXPECT_FALSE(logged.queryValue(QStringLiteral("missing")).has_value());
}

TEST_F(LocalBackendTest, LiteralSegmentsWinOverParameters) {
  // The parameter route is added first and would match "search" too, so the result below can't
  // come from the order of registration.
  backend().router().add("GET", QStringLiteral("/api/pos/v1/products/{id}"), Access::Public,
                         [](const HttpRequest&) { return HttpResponse::text(200, QStringLiteral("by id")); });
  backend().router().add("GET", QStringLiteral("/api/pos/v1/products/search"), Access::Public,
                         [](const HttpRequest&) { return HttpResponse::text(200, QStringLiteral("search")); });
  EXPECT_EQ(call(manager_, "GET", url(QStringLiteral("/api/pos/v1/products/search"))).body, "search");
  EXPECT_EQ(call(manager_, "GET", url(QStringLiteral("/api/pos/v1/products/12"))).body, "by id");
}

TEST_F(LocalBackendTest, JsonBodyIsLoggedAsSentWithKeyOrder) {
  addEcho("POST", QStringLiteral("/api/pos/v1/invoices"), Access::Public);
  // The keys are not in alphabetical order, and 2.0 is a float with no fraction: a parser that
  // sorted keys or shortened numbers would change the text.
  const QByteArray body = R"({"type":"simplified-tax-invoice","b":1,"a":2.0,"items":[{"z":"ز","price":"10"}]})";
  const HttpResult result = call(manager_, "POST", url(QStringLiteral("/api/pos/v1/invoices")), body,
                                 {{"Content-Type", "application/json"}, {"X-Company-ID", "1"}, {"X-Branch-ID", "3"}});
  ASSERT_EQ(result.status, 200);

  ASSERT_EQ(backend().requests().size(), 1u);
  const HttpRequest& logged = backend().requests().front();
  EXPECT_EQ(logged.method, "POST");
  // The raw bytes are kept beside the parsed form, so a test can compare exactly what the client
  // sent.
  EXPECT_EQ(logged.body, body);
  ASSERT_TRUE(logged.json.has_value());
  EXPECT_EQ(logged.json->dump(), std::string(body.constData()));  // key order and 2.0 kept
  EXPECT_TRUE((*logged.json)["a"].is_number_float());
  // Header names are found whatever their case, on lookup as well as when sent.
  EXPECT_EQ(logged.header("x-company-id"), "1");
  EXPECT_EQ(logged.header("X-BRANCH-ID"), "3");
  EXPECT_TRUE(logged.parts.empty());
}

TEST_F(LocalBackendTest, MalformedJsonBodyIsRefusedAndStillLogged) {
  addEcho("POST", QStringLiteral("/api/pos/v1/invoices"), Access::Public);
  // Cut off after the colon. The content type announces JSON, so the body is parsed before the
  // echo handler can answer, and the failure becomes a 400.
  const HttpResult result = call(manager_, "POST", url(QStringLiteral("/api/pos/v1/invoices")), "{\"a\":",
                                 {{"Content-Type", "application/json"}});
  EXPECT_EQ(result.status, 400);
  EXPECT_EQ(result.json()["message"], "The request body is not valid JSON.");
  ASSERT_EQ(backend().requests().size(), 1u);
  // The bytes are logged although parsing failed, which lets a test see what a faulty client sent;
  // the parsed value stays unset.
  EXPECT_EQ(backend().requests().front().body, "{\"a\":");
  EXPECT_FALSE(backend().requests().front().json.has_value());
}

TEST_F(LocalBackendTest, MultipartBodyIsParsedInOrder) {
  addEcho("POST", QStringLiteral("/api/pos/v1/logo"), Access::Public);
  // Allocated on the heap because the upload reads from it while the reply is in progress.
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  auto field = [&](const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
    part.setBody(value);
    multipart->append(part);
  };
  // The name does not change the method here: the route is registered for POST alone and still
  // answers, and the field arrives like any other.
  field("_method", "PUT");
  field("items[]", "first");
  field("name", "مطعم");
  field("items[]", "second");
  // The length is given because the literal contains a zero byte, where a plain conversion would
  // stop: 8 bytes of signature, 2 dashes, 4 for the line breaks, the zero and "end" make 18.
  // Dashes and a blank line inside the data check that the parser doesn't take them for a boundary
  // or the end of a part's head.
  const QByteArray fileBytes("\x89PNG\r\n\x1a\n--\r\n\r\n\0end", 18);
  QHttpPart file;
  file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"logo\"; filename=\"logo.png\"");
  file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
  file.setBody(fileBytes);
  multipart->append(file);

  QNetworkReply* reply = manager_.post(QNetworkRequest(url(QStringLiteral("/api/pos/v1/logo"))), multipart);
  // Hands ownership to the reply, so the parts live as long as the upload and are deleted with it.
  multipart->setParent(reply);
  ASSERT_EQ(waitFor(reply).status, 200);

  const HttpRequest& logged = backend().requests().back();
  // Four fields and the file. Both "items[]" entries stay separate parts in the order sent.
  ASSERT_EQ(logged.parts.size(), 5u);
  const std::vector<std::pair<QString, QString>> fields{
      {"_method", "PUT"}, {"items[]", "first"}, {"name", "مطعم"}, {"items[]", "second"}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(logged.parts[i].name, fields[i].first);
    EXPECT_EQ(logged.parts[i].text(), fields[i].second);
    EXPECT_FALSE(logged.parts[i].isFile());
  }
  const auto& logo = logged.parts[4];
  EXPECT_EQ(logo.name, QStringLiteral("logo"));
  EXPECT_EQ(logo.fileName, QStringLiteral("logo.png"));
  EXPECT_EQ(logo.contentType, "image/png");
  EXPECT_EQ(logo.data, fileBytes);
  // Looking up a repeated field by name gives the first; the second can be read from parts.
  EXPECT_EQ(logged.formValue(QStringLiteral("items[]")), QStringLiteral("first"));
}

TEST_F(LocalBackendTest, FailNextAnswersThenTheRouteAnswersAgain) {
  addEcho("GET", QString::fromLatin1(kTenantPattern), Access::Public);
  struct Case {
    const char* name;
    int status;
    std::optional<Json> body;
    int times;
  };
  // An entry without a body must give an empty answer, not a default message. The 422 is queued
  // for two calls, to check that the count is used up one call at a time.
  const Case cases[] = {
      {"500 without body", 500, std::nullopt, 1},
      {"422 with message, twice", 422, Json{{"message", "The name field is required."}}, 2},
      {"204", 204, std::nullopt, 1},
  };
  const QUrl target = url(QStringLiteral("/api/pos/v1/companies/1/branches/1/things"));
  for (const Case& c : cases) {
    // Matched by method and route pattern, so it applies whatever ids the path holds.
    backend().failNext("GET", QString::fromLatin1(kTenantPattern), c.status, c.body, c.times);
    for (int i = 0; i < c.times; ++i) {
      const HttpResult failed = call(manager_, "GET", target);
      EXPECT_EQ(failed.status, c.status) << c.name;
      if (c.body) {
        EXPECT_EQ(failed.json(), *c.body) << c.name;
      } else {
        EXPECT_TRUE(failed.body.isEmpty()) << c.name;
      }
    }
    // The call after the last failure must reach the echo handler again. This also leaves nothing
    // queued for the next case.
    EXPECT_EQ(call(manager_, "GET", target).status, 200) << c.name;
  }
  // A failure for another method or path leaves this one alone, and still waits for its own call.
  backend().failNext("POST", QString::fromLatin1(kTenantPattern), 500);
  backend().failNext("GET", QStringLiteral("/api/pos/v1/other"), 500);
  // Neither queued failure matches: one has another method, the other another path.
  EXPECT_EQ(call(manager_, "GET", target).status, 200);
  // The failure was still waiting after the GET. This test adds no POST route for the path, so the
  // 500 comes from the queued failure.
  EXPECT_EQ(call(manager_, "POST", target).status, 500);
}

TEST_F(LocalBackendTest, TheLostAnswerHookTakesOnlyWhatItCanDo) {
  // A route the back end provides itself; the test adds none.
  const QUrl hook = url(QStringLiteral("/dev/invoices/lose-answer"));
  const HeaderList json{{"Content-Type", "application/json"}};
  struct Case {
    const char* body;
    int status;
    const char* field;  // the field the refusal names
  };
  // An empty object is accepted because every field has a default. The refusals cover unknown
  // words, a branch that doesn't exist, a negative hold time and a count of zero, and must name
  // the field at fault under "errors".
  const Case cases[] = {
      {"{}", 200, nullptr},
      {R"({"action": "issue", "mode": "drop", "times": 2})", 200, nullptr},
      {R"({"action": "pay"})", 422, "action"},
      {R"({"mode": "lose"})", 422, "mode"},
      {R"({"branch_id": "99"})", 422, "branch_id"},
      {R"({"hold_ms": -1})", 422, "hold_ms"},
      {R"({"times": 0})", 422, "times"},
  };
  for (const Case& c : cases) {
    const HttpResult answer = call(manager_, "POST", hook, QByteArray(c.body), json);
    EXPECT_EQ(answer.status, c.status) << c.body;
    if (c.field) {
      EXPECT_TRUE(answer.json().value("errors", Json::object()).contains(c.field)) << c.body;
    }
  }
  const Json& pending = backend().data().records(QStringLiteral("1"), QStringLiteral("1"),
                                                 QStringLiteral("lost_invoice_answers"));
  // Seven requests leave two entries, so a refused one stores nothing.
  ASSERT_EQ(pending.size(), 2u);
  // These are the defaults filled in for "{}". The entry is found under branch 1 although no
  // branch was named. The extra parentheses keep the commas in the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(pending[0], (Json{{"action", "create"}, {"mode", "hold"}, {"hold_ms", 60000}, {"times", 1}}));
  // Values that were given replace the defaults one by one; hold_ms was left out and keeps 60000
  // even in drop mode.
  EXPECT_EQ(pending[1], (Json{{"action", "issue"}, {"mode", "drop"}, {"hold_ms", 60000}, {"times", 2}}));
}

TEST_F(LocalBackendTest, ResponsesCarryAnyStatusHeadersAndBody) {
  struct Case {
    const char* path;
    HttpResponse response;
    QByteArray contentType;
    QByteArray body;
  };
  // The unusual statuses 418 and 599 must pass through unchanged. An answer without a body has no
  // content type either, so header() returns an empty value for it.
  const std::vector<Case> cases{
      {"/a", HttpResponse::text(418, QStringLiteral("teapot")).withHeader("X-Extra", "yes"), "text/plain; charset=utf-8",
       "teapot"},
      {"/b", HttpResponse::empty(500), {}, {}},
      {"/c", HttpResponse::json(201, Json{{"id", 5}, {"name", "قهوة"}}), "application/json",
       R"({"id":5,"name":"قهوة"})"},
      {"/d", HttpResponse::empty(599), {}, {}},
  };
  // All routes are added before the first request, and each handler holds its own copy of the
  // response.
  for (const Case& c : cases) {
    backend().router().add("GET", QString::fromLatin1(c.path), Access::Public,
                           [response = c.response](const HttpRequest&) { return response; });
  }
  for (const Case& c : cases) {
    const HttpResult result = call(manager_, "GET", url(QString::fromLatin1(c.path)));
    EXPECT_EQ(result.status, c.response.status) << c.path;
    EXPECT_EQ(result.header("Content-Type"), c.contentType) << c.path;
    EXPECT_EQ(result.body, c.body) << c.path;
    // Covers the headers set on the response itself, such as X-Extra.
    for (const auto& [name, value] : c.response.headers) EXPECT_EQ(result.header(name), value) << c.path;
  }
}

TEST_F(LocalBackendTest, HandlerExceptionBecomesServerError) {
  // The return type is spelled out because a body that just throws would otherwise be deduced as
  // void.
  backend().router().add("GET", QStringLiteral("/api/pos/v1/boom"), Access::Public,
                         [](const HttpRequest&) -> HttpResponse { throw std::runtime_error("broken"); });
  const HttpResult result = call(manager_, "GET", url(QStringLiteral("/api/pos/v1/boom")));
  EXPECT_EQ(result.status, 500);
  // The exception's own text, "broken", does not reach the client.
  EXPECT_EQ(result.json(), Json({{"message", "Server Error."}}));
}

TEST_F(LocalBackendTest, DelayedAnswerDoesNotHoldBackOtherRequests) {
  addEcho("GET", QStringLiteral("/api/pos/v1/slow"), Access::Public);
  addEcho("GET", QStringLiteral("/api/pos/v1/fast"), Access::Public);
  // Set on the back end by method and pattern, so the handler needs no change.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/slow"), 400);

  QStringList finished;
  // The slow request goes out first, so the order recorded below comes from the delay and not from
  // the order of sending.
  QNetworkReply* slow = sendRequest(manager_, "GET", url(QStringLiteral("/api/pos/v1/slow")));
  QObject::connect(slow, &QNetworkReply::finished, [&] { finished << QStringLiteral("slow"); });
  QNetworkReply* fast = sendRequest(manager_, "GET", url(QStringLiteral("/api/pos/v1/fast")));
  QObject::connect(fast, &QNetworkReply::finished, [&] { finished << QStringLiteral("fast"); });

  QElapsedTimer clock;
  clock.start();
  // Waiting for the fast reply runs the same event loop that serves the slow one. If the server
  // blocked during the delay, "slow" would be recorded first.
  EXPECT_EQ(waitFor(fast).status, 200);
  EXPECT_EQ(waitFor(slow).status, 200);
  EXPECT_GE(clock.elapsed(), 400);
  EXPECT_EQ(finished, QStringList({QStringLiteral("fast"), QStringLiteral("slow")}));

  // Zero takes the delay away again, and the time limit below confirms it.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/slow"), 0);
  clock.restart();
  EXPECT_EQ(call(manager_, "GET", url(QStringLiteral("/api/pos/v1/slow"))).status, 200);
  EXPECT_LT(clock.elapsed(), 400);
}

TEST_F(LocalBackendTest, ClientGivingUpOnADelayedAnswerLeavesTheServerWorking) {
  addEcho("GET", QStringLiteral("/api/pos/v1/slow"), Access::Public);
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/slow"), 300);
  QNetworkRequest request(url(QStringLiteral("/api/pos/v1/slow")));
  // 50 ms is well short of the 300 ms delay, so the client drops the request while the server
  // still holds its answer.
  request.setTransferTimeout(50);
  const HttpResult timedOut = waitFor(manager_.get(request));
  EXPECT_EQ(timedOut.error, QNetworkReply::OperationCanceledError);

  backend().setDelay("GET", QStringLiteral("/api/pos/v1/slow"), 0);
  // Shows that the abandoned request broke neither the route nor the server.
  EXPECT_EQ(call(manager_, "GET", url(QStringLiteral("/api/pos/v1/slow"))).status, 200);
}

TEST_F(LocalBackendTest, StopDropsOpenRequestsAndStartServesAgain) {
  addEcho("GET", QStringLiteral("/api/pos/v1/slow"), Access::Public);
  // Five seconds leaves ample time to stop the server while the answer is still held back.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/slow"), 5000);
  QNetworkReply* pending = sendRequest(manager_, "GET", url(QStringLiteral("/api/pos/v1/slow")));
  // Let the request reach the server before stopping it.
  const std::size_t before = backend().requests().size();
  QEventLoop loop;
  QTimer guard;
  // The signal comes when the request has been handled, before its delayed answer is sent.
  // Stopping earlier could drop a connection on which no request had arrived yet.
  QObject::connect(&backend(), &backend::LocalBackend::requestHandled, &loop, &QEventLoop::quit);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(10000);
  loop.exec();
  // Also catches the guard having ended the loop without a request.
  ASSERT_EQ(backend().requests().size(), before + 1);

  // Kept for the listen attempt below, made once the server has stopped.
  const quint16 port = backend().port();
  backend().stop();
  EXPECT_FALSE(backend().isRunning());
  // The held request ends with an error instead of waiting out its five seconds.
  EXPECT_NE(waitFor(pending).error, QNetworkReply::NoError);
  // Stopped, it keeps its port: a later request fails at once, and no other server can take the port and
  // answer in its place.
  EXPECT_NE(call(manager_, "GET", url(QStringLiteral("/api/pos/v1/slow"))).error, QNetworkReply::NoError);
  QTcpServer other;
  EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port));

  // The route added before the stop is still registered, so the request below is served without
  // adding it again. The delay also has to be cleared, or that call would take five seconds.
  ASSERT_NE(backend().start(0), 0);
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/slow"), 0);
  EXPECT_EQ(call(manager_, "GET", url(QStringLiteral("/api/pos/v1/slow"))).status, 200);
}

// A start refused because its port was taken leaves no trace: the next start, on a free port, serves.
TEST(LocalBackendStartTest, AStartOnATakenPortDoesNotKeepTheNextFromServing) {
  // Takes a free port chosen by the system and holds it for the whole test, so the first start is
  // bound to fail.
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  backend::LocalBackend backend;
  EXPECT_EQ(backend.start(holder.serverPort()), 0);
  EXPECT_FALSE(backend.errorString().isEmpty());

  // The same object is started again; port 0 asks for any free port, and the return value is the
  // one it got.
  EXPECT_NE(backend.start(0), 0);
  EXPECT_TRUE(backend.isRunning());
  // A successful start clears the error left by the failed one.
  EXPECT_TRUE(backend.errorString().isEmpty());
}

}  // namespace
}  // namespace orvo::test
