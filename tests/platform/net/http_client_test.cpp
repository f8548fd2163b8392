/*
 * Sends requests through HttpClient to local scripted servers and checks both ends: what the
 * server received and what the caller got back as a response or an HttpError. The handlers decide
 * the answers, including failures and redirects, while small interceptors log, stamp or observe
 * the requests passing through. Table-driven tests build a new client for each case, so switches
 * and interceptors do not leak from one case into the next. Requests that cannot be built must
 * fail without reaching a server.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include <optional>
#include <vector>

#include "multipart_parser.h"
#include "net_test_helpers.h"
#include "platform/net/http_client.h"
#include "test_http_server.h"

namespace orvo::net::test {
namespace {

// Sends the request body straight back, so one comparison covers both the client's encoding and
// its parsing.
ScriptedReply echoJson(const ReceivedRequest& request) {
  return ScriptedReply::answer(200, request.body, {{"Content-Type", "application/json"}});
}

// Reads a query string the way form-decoding servers do ('+' is a space).
QList<std::pair<QString, QString>> formDecode(const QByteArray& query) {
  QList<std::pair<QString, QString>> items;
  // Splitting comes before decoding, so an encoded "%26" stays inside its value instead of
  // starting a new pair.
  for (const QByteArray& pair : query.split('&')) {
    // The first '=' divides name from value; later ones belong to the value.
    const qsizetype eq = pair.indexOf('=');
    auto decode = [](QByteArray part) {
      // '+' is replaced before the percent decoding. "2%2B2" becomes "2+2" this way; in the other
      // order its plus would end up as a space.
      return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
    };
    items.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
  }
  return items;
}

TEST(HttpClientTest, JsonBodyRoundTrip) {
  TestHttpServer server(echoJson);
  // The base has a path of its own: "/orders" is appended to it, giving "/api/orders", and does
  // not replace it.
  HttpClientOptions options = optionsFor(server.origin() + "/api");
  options.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  HttpClient client(options);

  // Covers text outside ASCII, an integer, a fraction with a trailing zero, a list and a null in
  // one body.
  const Json sent = Json::parse(R"({"name":"قهوة عربية","qty":2,"price":2.50,"tags":["hot"],"note":null})");
  const HttpResponse response = runTask(client.post("/orders", HttpBody::json(sent)));

  // Stops the test when the request is missing, since the next line indexes the list.
  ASSERT_EQ(server.requests().size(), 1);
  const ReceivedRequest& received = server.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.target, "/api/orders");
  EXPECT_EQ(received.header("Content-Type"), "application/json");
  EXPECT_EQ(received.header("Accept"), "application/json");
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.reason, "OK");
  // Same keys in the same order, and 2.50 stays a floating number.
  EXPECT_EQ(response.data.dump(), sent.dump());
  EXPECT_TRUE(response.data["price"].is_number_float());
}

TEST(HttpClientTest, QueryParametersCarryFreeTextIntact) {
  TestHttpServer server;
  HttpClient client(optionsFor(server.origin()));
  // Each entry breaks under sloppy encoding: '&', '=' and '+' would split or alter a pair,
  // "100%41" would turn into "100A", and '#' would cut the query off as a fragment. The key "q"
  // comes twice and both values must survive.
  const QList<std::pair<QString, QString>> query = {
      {"q", "tea & coffee = 2+2"},
      {"name", "قهوة عربية"},
      {"literal", "100%41 #tag/?"},
      {"k&=+", "v"},
      {"q", "repeated"},
  };

  // The path already has a query, so the parameters must be joined to it and not begin a second
  // one.
  runTask(client.get("/search?fixed=1", query));

  ASSERT_EQ(server.requests().size(), 1);
  const ReceivedRequest& received = server.requests()[0];
  EXPECT_EQ(received.path(), "/search");
  // "fixed" comes first, then the five pairs in the order given; comparing lists checks order and
  // repeats as well as contents.
  QList<std::pair<QString, QString>> expected = {{"fixed", "1"}};
  expected += query;
  EXPECT_EQ(formDecode(received.rawQuery()), expected) << received.target.constData();
}

// Logs the request as it finds it, then marks it, so a later interceptor can be checked for what
// it saw. The log is shared by reference and has to be alive while requests run.
class RecordingInterceptor : public RequestInterceptor {
public:
  RecordingInterceptor(QString tag, QStringList& log) : tag_(std::move(tag)), log_(log) {}
  void onRequest(HttpRequest& request) override {
    // The header was set as "Accept" and is looked up as "accept", so this also relies on names
    // being matched without regard to case.
    log_.append(tag_ + " " + request.url.toString() + " accept=" + request.headers.value("accept"));
    // Added, not set: the mark of the second interceptor must join the first one's, arriving as
    // "first, second".
    request.headers.add("X-Trace", tag_);
  }

private:
  QString tag_;
  QStringList& log_;
};

TEST(HttpClientTest, InterceptorsRunInOrderAndSeeTheResolvedUrl) {
  TestHttpServer server;
  HttpClientOptions options = optionsFor(server.origin() + "/api/v1");
  options.headers = {{"Accept", "application/json"}};
  HttpClient client(options);
  QStringList log;
  client.addInterceptor(std::make_shared<RecordingInterceptor>("first", log));
  client.addInterceptor(std::make_shared<RecordingInterceptor>("second", log));

  runTask(client.get("/items", {{"page", "2"}}));

  // Both interceptors must see the base path, the request path and the query already put together.
  const QString url = server.origin() + "/api/v1/items?page=2";
  EXPECT_EQ(log, QStringList({"first " + url + " accept=application/json", "second " + url + " accept=application/json"}));
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].header("X-Trace"), "first, second");
}

TEST(HttpClientTest, BaseUrlIsReadForEveryRequest) {
  TestHttpServer server;
  QString base = server.origin() + "/v1";
  HttpClientOptions options = optionsFor({});
  // Captures the variable by reference, so assigning to it between requests changes what the same
  // client reads next.
  options.baseUrl = [&base] { return base; };
  HttpClient client(options);

  runTask(client.get("/ping"));
  base = server.origin() + "/v2";
  runTask(client.get("/ping"));
  // A full URL is used as it stands, without the base path "/v2" in front.
  runTask(client.get(server.origin() + "/absolute"));

  ASSERT_EQ(server.requests().size(), 3);
  EXPECT_EQ(server.requests()[0].target, "/v1/ping");
  EXPECT_EQ(server.requests()[1].target, "/v2/ping");
  EXPECT_EQ(server.requests()[2].target, "/absolute");
}

TEST(HttpClientTest, FailedStatusCarriesTheWholeAnswer) {
  struct Case {
    const char* label;
    int status;
    QByteArray body;
    QByteArray contentType;
    // The parsed answer written out as JSON: an object stays an object, plain text becomes a
    // quoted string with its line break escaped, and an empty body becomes null.
    std::string expectedData;
  };
  const Case cases[] = {
      {"validation error as a JSON object", 422, R"({"message":"Invalid.","errors":{"name":["Required."]}})",
       "application/json", R"({"message":"Invalid.","errors":{"name":["Required."]}})"},
      {"unauthorized with a challenge", 401, R"({"message":"Unauthenticated."})", "application/json",
       R"({"message":"Unauthenticated."})"},
      {"forbidden", 403, R"({"message":"No."})", "application/json", R"({"message":"No."})"},
      {"bad request", 400, "Bad input", "text/plain; charset=utf-8", R"("Bad input")"},
      {"plain text error", 503, "Down for maintenance\n", "text/plain", R"("Down for maintenance\n")"},
      {"no body", 404, "", "text/html", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestHttpServer server([&](const ReceivedRequest&) {
      return ScriptedReply::answer(c.status, c.body,
                                   {{"Content-Type", c.contentType}, {"X-Request-Id", "r-17"}, {"WWW-Authenticate", "Bearer"}});
    });
    HttpClient client(optionsFor(server.origin()));

    const std::optional<HttpError> error = failureOf<HttpError>(client.get("/thing"));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::BadResponse);
    EXPECT_EQ(error->url(), QUrl(server.origin() + "/thing"));
    ASSERT_TRUE(error->response());
    EXPECT_EQ(error->statusCode(), c.status);
    // Sent as "X-Request-Id" and found in lower case.
    EXPECT_EQ(error->response()->headers.value("x-request-id"), "r-17");
    // The raw bytes are kept next to the parsed data, so text that was turned into a JSON string
    // can still be read as sent.
    EXPECT_EQ(error->response()->body, c.body);
    EXPECT_EQ(error->response()->data.dump(), c.expectedData);
  }
}

TEST(HttpClientTest, StatusesBelow500AsAnswers) {
  struct Case {
    bool clientSwitch;
    // Empty means the client's switch decides; a value overrides it in either direction.
    std::optional<bool> requestSwitch;
    int status;
    bool fails;
  };
  // With the client on and the request off, 404 fails; with the client off and the request on, it
  // is an answer. 500 is the first status that fails whatever the switches say, while 204 succeeds
  // with both at rest.
  const Case cases[] = {
      {false, std::nullopt, 204, false}, {false, std::nullopt, 404, true}, {true, std::nullopt, 404, false},
      {true, std::nullopt, 422, false},  {true, std::nullopt, 500, true},  {true, std::nullopt, 503, true},
      {false, true, 404, false},         {true, false, 404, true},         {false, true, 500, true},
  };
  for (const Case& c : cases) {
    // In the trace -1 stands for a request that leaves the choice to the client.
    SCOPED_TRACE(testing::Message() << "client " << c.clientSwitch << " request "
                                    << (c.requestSwitch ? int(*c.requestSwitch) : -1) << " status " << c.status);
    TestHttpServer server([&](const ReceivedRequest&) { return ScriptedReply::answer(c.status, "{}", {{"Content-Type", "application/json"}}); });
    HttpClientOptions options = optionsFor(server.origin());
    options.statusesBelow500AreAnswers = c.clientSwitch;
    HttpClient client(options);
    HttpRequest request;
    request.path = "/x";
    request.statusesBelow500AreAnswers = c.requestSwitch;

    // Keeps value and error side by side, because one table holds both outcomes.
    const TaskOutcome<HttpResponse> outcome = outcomeOf(client.send(request));
    const std::optional<HttpError> error = outcome.errorAs<HttpError>();
    const std::optional<HttpResponse>& response = outcome.value;

    if (c.fails) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->kind(), HttpErrorKind::BadResponse);
      EXPECT_EQ(error->statusCode(), c.status);
    } else {
      ASSERT_FALSE(error) << error->what();
      EXPECT_EQ(response->statusCode, c.status);
    }
  }
}

TEST(HttpClientTest, MultipartBodyArrivesAsSent) {
  TestHttpServer server;
  HttpClient client(optionsFor(server.origin()));
  // The length is given because the data contains a NUL byte, at which a plain C string would end.
  // The dashes look like the start of a boundary and must still arrive as file content.
  const QByteArray fileBytes("\x89PNG\r\n\x1a\n\0\x01--not a boundary\r\n", 24);
  MultipartForm form;
  form.addField("_method", "PUT")
      .addField("name", "قهوة \"special\"")
      .addField("tags[]", "hot")
      .addField("tags[]", "sweet")
      .addField("empty", "")
      .setFile({"image", "logo 1.png", "image/png", fileBytes});

  runTask(client.post("/products/7", HttpBody::multipart(form)));

  ASSERT_EQ(server.requests().size(), 1);
  const ReceivedRequest& received = server.requests()[0];
  // The boundary is taken from the Content-Type the server received, so header and body have to
  // agree.
  const auto parts = parseMultipart(received.body, received.header("Content-Type"));
  ASSERT_TRUE(parts) << received.body.constData();
  // Five fields and the file. The two "tags[]" entries stay separate parts, and the empty field
  // still gets one.
  ASSERT_EQ(parts->size(), 6);
  const QList<std::pair<QByteArray, QByteArray>> expectedFields = {
      {"_method", "PUT"}, {"name", "قهوة \"special\""}, {"tags[]", "hot"}, {"tags[]", "sweet"}, {"empty", ""}};
  for (qsizetype i = 0; i < expectedFields.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*parts)[i].name, expectedFields[i].first);
    EXPECT_EQ((*parts)[i].data, expectedFields[i].second);
    // Absent, not merely empty: a file name would make the server treat the field as an upload.
    EXPECT_FALSE((*parts)[i].fileName);
  }
  // The file is expected after the fields, so it has index 5.
  const ParsedPart& file = (*parts)[5];
  EXPECT_EQ(file.name, "image");
  EXPECT_EQ(file.fileName, QByteArray("logo 1.png"));
  EXPECT_EQ(file.contentType, "image/png");
  EXPECT_EQ(file.data, fileBytes);
}

TEST(HttpClientTest, MultipartNamesCannotBreakThePartHeader) {
  MultipartForm form;
  // Written out raw, the quote would end the name, the next words would add a file name, and the
  // line break would start a header of its own.
  form.addField("a\"; filename=\"x\r\nX-Evil: 1", "v");
  // A fixed boundary lets the parser be given a matching Content-Type by hand.
  const QByteArray body = form.encode("B");
  const auto parts = parseMultipart(body, "multipart/form-data; boundary=B");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 1);
  EXPECT_FALSE((*parts)[0].fileName);
  // The text may remain as part of the name, but not at the start of a line, where it would be a
  // header.
  EXPECT_FALSE(body.contains("\r\nX-Evil"));
}

// Adds a bearer token only for requests to one origin, as the API's auth interceptor does.
class OriginTokenInterceptor : public RequestInterceptor {
public:
  explicit OriginTokenInterceptor(QUrl origin) : origin_(std::move(origin)) {}
  void onRequest(HttpRequest& request) override {
    // Scheme, host and port all have to match, so another port on the same host is another origin.
    // QUrl gives -1 for a URL without a port, which does not equal a port spelled out.
    if (request.url.scheme() == origin_.scheme() && request.url.host() == origin_.host() &&
        request.url.port() == origin_.port()) {
      request.headers.set("Authorization", "Bearer api-token");
    }
  }

private:
  QUrl origin_;
};

// Keeps the failed answers it is shown, with the request as it went out.
class FailedAnswerRecorder : public RequestInterceptor {
public:
  // Holds copies, because the request and the answer are handed over by reference.
  struct Seen {
    QString url;
    QString authorization;
    int status = 0;
  };
  void onRequest(HttpRequest& request) override { request.headers.set("Authorization", "Bearer stamped"); }
  void onFailedAnswer(const HttpRequest& request, const HttpResponse& answer) override {
    seen.push_back({request.url.toString(), request.headers.value("Authorization"), answer.statusCode});
  }
  // Public so that the test can read it through the shared pointer it keeps after registering the
  // interceptor.
  std::vector<Seen> seen;
};

TEST(HttpClientTest, OnlyAnswersThatFailTheRequestReachTheInterceptors) {
  struct Case {
    const char* label;
    int status;
    std::optional<bool> belowFiveHundredAreAnswers;
    bool redirectFirst;
    // Stands for two things that go together in these cases: the request fails, and the recorder
    // is shown the answer.
    bool seen;
  };
  const Case cases[] = {
      {"a refusal", 401, std::nullopt, false, true},
      {"a server failure", 503, std::nullopt, false, true},
      {"a refusal the caller takes as an answer", 401, true, false, false},
      {"a success", 200, std::nullopt, false, false},
      {"a refusal after a redirect: the final hop only", 401, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Created without a handler because the handler's redirect needs the origin, which is known
    // once the server exists.
    TestHttpServer server;
    const QByteArray origin = server.origin().toUtf8();
    server.setHandler([&](const ReceivedRequest& request) {
      if (c.redirectFirst && request.path() == "/start") return ScriptedReply::answer(302, {}, {{"Location", origin + "/final"}});
      return ScriptedReply::answer(c.status, "{}", {{"Content-Type", "application/json"}});
    });
    HttpClient client(optionsFor(server.origin()));
    const auto recorder = std::make_shared<FailedAnswerRecorder>();
    client.addInterceptor(recorder);
    HttpRequest request;
    request.path = "/start";
    request.statusesBelow500AreAnswers = c.belowFiveHundredAreAnswers;

    const TaskOutcome<HttpResponse> outcome = outcomeOf(client.send(request));

    EXPECT_EQ(outcome.errorAs<HttpError>().has_value(), c.seen);
    // With a redirect first, the server gives two answers but one entry is expected: the 302 is a
    // step on the way, not a failure.
    ASSERT_EQ(recorder->seen.size(), c.seen ? 1u : 0u);
    if (!c.seen) continue;
    // The recorded URL is that of the hop that failed, "/final" after a redirect, not the one the
    // caller asked for.
    EXPECT_EQ(recorder->seen[0].url, server.origin() + (c.redirectFirst ? "/final" : "/start"));
    EXPECT_EQ(recorder->seen[0].authorization, "Bearer stamped");
    EXPECT_EQ(recorder->seen[0].status, c.status);
  }
}

TEST(HttpClientTest, RedirectsPassThroughTheInterceptorsAgain) {
  struct Case {
    const char* label;
    int status;
    bool crossOrigin;
    QByteArray method;
    QByteArray expectedMethod;
    bool expectToken;
  };
  // The token depends on where the hop goes, the method and body on the status: 303 turns a POST
  // into a GET without a body, while 307 repeats the PUT with it.
  const Case cases[] = {
      {"same origin keeps the token", 302, false, "GET", "GET", true},
      {"other origin gets no token", 302, true, "GET", "GET", false},
      {"303 turns a POST into a GET", 303, false, "POST", "GET", true},
      {"307 keeps the method and body", 307, false, "PUT", "PUT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestHttpServer other;
    TestHttpServer api;
    const QByteArray targetOrigin = (c.crossOrigin ? other.origin() : api.origin()).toUtf8();
    // Anything but "/final" is redirected, so the chain has exactly one extra hop.
    api.setHandler([&](const ReceivedRequest& request) {
      if (request.path() == "/final") return ScriptedReply::answer(200, "done");
      return ScriptedReply::answer(c.status, {}, {{"Location", targetOrigin + "/final"}});
    });
    other.setHandler([](const ReceivedRequest&) { return ScriptedReply::answer(200, "done"); });
    HttpClient client(optionsFor(api.origin()));
    client.addInterceptor(std::make_shared<OriginTokenInterceptor>(QUrl(api.origin())));
    HttpRequest request;
    request.method = c.method;
    request.path = "/start";
    // A header from the caller that is not a credential; it is expected on the final hop even at
    // another origin.
    request.headers.set("X-Caller", "kept");
    if (c.method != "GET") request.body = HttpBody::json(Json{{"a", 1}});

    const HttpResponse response = runTask(client.send(request));

    EXPECT_EQ(response.body, "done");
    // On the same origin both hops land here; otherwise this server sees the first one alone.
    ASSERT_EQ(api.requests().size(), c.crossOrigin ? 1 : 2);
    EXPECT_EQ(api.requests()[0].header("Authorization"), "Bearer api-token");
    // value() gives an empty request when the hop never came, so the checks below fail without
    // reading past the end of the list.
    const ReceivedRequest& final = c.crossOrigin ? other.requests().value(0) : api.requests().value(1);
    EXPECT_EQ(final.path(), "/final");
    EXPECT_EQ(final.method, c.expectedMethod);
    EXPECT_EQ(final.hasHeader("Authorization"), c.expectToken);
    EXPECT_EQ(final.header("X-Caller"), "kept");
    EXPECT_EQ(final.body.isEmpty(), c.expectedMethod == "GET");
  }
}

TEST(HttpClientTest, CallerAuthorizationDoesNotFollowToAnotherOrigin) {
  TestHttpServer other;
  TestHttpServer api([&](const ReceivedRequest&) {
    return ScriptedReply::answer(302, {}, {{"Location", other.origin().toUtf8() + "/elsewhere"}});
  });
  HttpClient client(optionsFor(api.origin()));
  HttpRequest request;
  request.path = "/start";
  // Set on the request itself and not by an interceptor, so running the interceptors again cannot
  // be what keeps it away from the other origin.
  request.headers.set("Authorization", "Bearer secret");

  runTask(client.send(request));

  ASSERT_EQ(other.requests().size(), 1);
  EXPECT_FALSE(other.requests()[0].hasHeader("Authorization"));
}

TEST(HttpClientTest, EndlessRedirectsFail) {
  TestHttpServer server([](const ReceivedRequest& request) {
    // The path grows by one letter per hop: "/loop", "/loopx", "/loopxx". No URL repeats, so only
    // a count of hops can end the chain.
    return ScriptedReply::answer(302, {}, {{"Location", request.path() + "x"}});
  });
  HttpClient client(optionsFor(server.origin()));

  const std::optional<HttpError> error = failureOf<HttpError>(client.get("/loop"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HttpErrorKind::Unknown);
  // The first request plus the redirects that were followed; the answer to the last one is not
  // followed any more.
  EXPECT_EQ(server.requests().size(), HttpClient::kMaxRedirects + 1);
}

TEST(HttpClientTest, RequestsThatCannotBeBuiltAreNotSent) {
  TestHttpServer server;
  struct Case {
    const char* label;
    QString base;
    QString path;
    QString headerValue;
  };
  // One case has a header value that would add a second header line. The others give no usable
  // address: no base at all, or a scheme other than HTTP.
  const Case cases[] = {
      {"header value with a line break", server.origin(), "/x", "v\r\nX-Injected: 1"},
      {"no base URL for a relative path", "", "/x", "v"},
      {"local file address", "file:///etc", "/passwd", "v"},
      {"other scheme", "ftp://127.0.0.1", "/x", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HttpClient client(optionsFor(c.base));
    HttpRequest request;
    request.path = c.path;
    request.headers.set("X-Value", c.headerValue);

    const std::optional<HttpError> error = failureOf<HttpError>(client.send(request));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::Unknown);
  }
  // Checked once after the loop, since the cases share this server. The first case has its real
  // address, so an empty list shows that the bad header stopped the request before it was sent.
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace orvo::net::test
