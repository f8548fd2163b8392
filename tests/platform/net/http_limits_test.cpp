// The limits every exchange runs under: where a redirect may take a body, the overall deadline and the
// size of an answer or a download.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>

#include "net_test_helpers.h"
#include "platform/net/http_exchange.h"
#include "streaming_server.h"
#include "test_http_server.h"

namespace orvo::net::test {
namespace {

using detail::kReadAheadBytes;

// Room for what the client's own socket holds between the wire and its reply.
constexpr qint64 kSlackBytes = 1024 * 1024;

// Without a length, and with "Connection: close", the body lasts until the connection ends, so the
// client cannot know its size beforehand and has to count what arrives.
QByteArray headWithoutLength(int status = 200) {
  return "HTTP/1.1 " + QByteArray::number(status) + " OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
}

// Here too the size is unknown in advance: a chunked body ends with a chunk of size zero, which
// chunkFrame() does not produce for a non-empty piece.
QByteArray chunkedHead() {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
}

// One chunk of a chunked body holding `bytes`.
QByteArray chunkFrame(const QByteArray& bytes) {
  // The size line is hexadecimal: a piece of 16384 bytes starts with "4000".
  return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

TEST(HttpLimitsTest, ABodyNeverFollowsARedirectToAnotherOrigin) {
  struct Case {
    const char* label;
    int status;
    bool crossOrigin;
    QByteArray method;
    bool withBody;
    bool followed;
    // Empty when the redirect is refused and there is no final request to check.
    QByteArray finalMethod;
  };
  // What counts is whether the next hop would still carry the body. 307 and 308 keep it, and so
  // does 302 for a PATCH, so these are refused at another origin. 303, and 302 after a POST, go on
  // as a GET without the body, which leaves nothing to hold back.
  const Case cases[] = {
      {"307 sign-in to another origin", 307, true, "POST", true, false, ""},
      {"308 update to another origin", 308, true, "PUT", true, false, ""},
      {"302 update to another origin", 302, true, "PATCH", true, false, ""},
      {"307 on the same origin keeps its body", 307, false, "POST", true, true, "POST"},
      {"303 to another origin goes on as a GET", 303, true, "POST", true, true, "GET"},
      {"302 POST to another origin goes on as a GET", 302, true, "POST", true, true, "GET"},
      {"307 without a body to another origin", 307, true, "POST", false, true, "POST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestHttpServer other([](const ReceivedRequest&) { return ScriptedReply::answer(200, "elsewhere"); });
    TestHttpServer api;
    const QByteArray target = (c.crossOrigin ? other.origin() : api.origin()).toUtf8() + "/final";
    api.setHandler([&](const ReceivedRequest& request) {
      if (request.path() == "/final") return ScriptedReply::answer(200, "here");
      return ScriptedReply::answer(c.status, {}, {{"Location", target}});
    });
    HttpClient client(optionsFor(api.origin()));
    HttpRequest request;
    request.method = c.method;
    request.path = "/login";
    if (c.withBody) request.body = HttpBody::json(Json{{"email", "a@x"}, {"password", "secret"}});

    const TaskOutcome<HttpResponse> outcome = outcomeOf(client.send(request));
    const std::optional<HttpError> error = outcome.errorAs<HttpError>();

    if (!c.followed) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->kind(), HttpErrorKind::Unknown);
      // Other failures share the kind Unknown, so the text has to show that this refusal was the
      // reason.
      EXPECT_TRUE(error->message().contains(QStringLiteral("another address"))) << error->what();
      // The other server must not even see a request with the body left out.
      EXPECT_TRUE(other.requests().isEmpty());
      continue;
    }
    ASSERT_TRUE(outcome.value) << outcome.errorMessage();
    // An index that does not exist gives an empty request, so a missing hop shows up as failed
    // checks.
    const ReceivedRequest final = c.crossOrigin ? other.requests().value(0) : api.requests().value(1);
    EXPECT_EQ(final.path(), "/final");
    EXPECT_EQ(final.method, c.finalMethod);
    // The body is gone in two cases: there was none to begin with, or the hop became a GET.
    EXPECT_EQ(final.body.isEmpty(), !c.withBody || c.finalMethod == "GET");
  }
}

TEST(HttpLimitsTest, ATrickleThatNeverFallsSilentIsCutAtTheDeadline) {
  // A byte every 30 ms never lets the 1 s receive wait run out; the overall deadline ends it.
  StreamingServer server(ScriptedReply::head(200, 1'000'000), "x", 30);
  HttpClientOptions options = optionsFor(server.origin());
  options.timeouts.receive = std::chrono::seconds(1);
  // At one byte per 30 ms, about 20 of the announced 1,000,000 bytes fit into this time.
  options.timeouts.total = std::chrono::milliseconds(600);
  HttpClient client(options);
  QElapsedTimer clock;
  clock.start();

  const std::optional<HttpError> error = failureOf<HttpError>(client.get("/slow"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HttpErrorKind::ReceiveTimeout) << error->what();
  // A silent server gives the same kind of error; the text tells the overall deadline apart from
  // the receive wait.
  EXPECT_TRUE(error->message().contains(QStringLiteral("time limit"))) << error->what();
  EXPECT_GT(server.bodyBytesSent(), 0);
  // The whole body would take more than eight hours, so this wide bound still proves the cut and
  // leaves room for a slow machine.
  EXPECT_LT(clock.elapsed(), 20'000);
}

TEST(HttpLimitsTest, TheDeadlineCoversEveryRedirectHop) {
  // Each hop answers after 250 ms, well inside the receive wait; four of them do not fit in 600 ms.
  TestHttpServer server([](const ReceivedRequest& request) {
    ScriptedReply reply;
    // The target grows with each hop, so the chain has no natural end and no URL comes twice.
    reply.steps.append({250, ScriptedReply::head(302, 0, {{"Location", request.path() + "x"}})});
    return reply;
  });
  HttpClientOptions options = optionsFor(server.origin());
  options.timeouts.total = std::chrono::milliseconds(600);
  HttpClient client(options);

  const std::optional<HttpError> error = failureOf<HttpError>(client.get("/hop"));

  ASSERT_TRUE(error);
  // The deadline may fall while a later hop waits for its answer or, on a loaded machine, while it connects.
  EXPECT_TRUE(error->kind() == HttpErrorKind::ReceiveTimeout || error->kind() == HttpErrorKind::ConnectTimeout)
      << error->what();
  EXPECT_TRUE(error->message().contains(QStringLiteral("time limit"))) << error->what();
  // The answers come no earlier than 250, 500 and 750 ms. A fourth request would need the third
  // answer, which falls after the 600 ms deadline.
  EXPECT_LT(server.requests().size(), 4);
}

TEST(HttpLimitsTest, AnAnswerPastTheCapFailsWithoutBeingReadWhole) {
  // 65536 bytes, or four of the pieces below; the error text gives it as 64 kB.
  constexpr qint64 kCap = 64 * 1024;
  const QByteArray piece(16 * 1024, 'x');
  struct Case {
    const char* label;
    QByteArray head;
    QByteArray chunk;
  };
  // The first case can be judged from its head. In the others the size shows only as bytes arrive,
  // and the last one checks that an error page is held to the same cap.
  const Case cases[] = {
      {"announced as 100 MB", ScriptedReply::head(200, 100LL * 1024 * 1024), piece},
      {"endless without a length", headWithoutLength(), piece},
      {"endless in chunks", chunkedHead(), chunkFrame(piece)},
      {"an error page without end", headWithoutLength(500), piece},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // No pause between pieces: the server sends as fast as the connection takes them, so reading
    // without a limit would show in the bytes sent.
    StreamingServer server(c.head, c.chunk, 0);
    HttpClientOptions options = optionsFor(server.origin());
    options.maxAnswerBytes = kCap;
    HttpClient client(options);

    const std::optional<HttpError> error = failureOf<HttpError>(client.get("/big"));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::Unknown) << error->what();
    EXPECT_EQ(error->message().toStdString(), "The answer is larger than the 64 kB allowed.");
    // Cut long before the flood ran its course, and the client never read ahead of the cap by more than
    // its own read-ahead and what the connection itself holds, however busy its event loop was.
    EXPECT_LT(server.bodyBytesSent(), kCap + kReadAheadBytes + kSlackBytes + server.mostBytesOnTheWay());
  }
}

// A page of a list never needs more than a few MiB: its answer is refused past kMaxPageAnswerBytes while it
// is read (announced or sent), not once it is all in memory. Other answers keep the client's cap, and a page
// never lifts a lower one.
TEST(HttpLimitsTest, APageOfAListIsCutAtWhatAPageCanNeed) {
  const QByteArray piece(64 * 1024, 'x');
  // The quotes make it a valid JSON string. It is larger than a page may be, yet has to pass under
  // the client's default cap.
  const QByteArray nineMiB = "\"" + QByteArray(9 * 1024 * 1024, 'a') + "\"";
  struct Case {
    const char* label;
    bool page;
    QByteArray head;
    QByteArray chunk;  // streamed for ever after the head; empty: `whole` is answered
    qint64 clientCap;
    const char* failure;  // empty: the answer is read whole
  };
  // The first three pages meet the page limit although the client would allow more, and the fourth
  // meets the client's lower cap. The last case sends more than a page may hold through a plain
  // get(), which must not be cut.
  const Case cases[] = {
      {"a page announced as 55 MB", true, ScriptedReply::head(200, 55LL * 1000 * 1000), piece, kDefaultMaxAnswerBytes,
       "The answer is larger than the 8 MB allowed."},
      {"an endless page in chunks", true, chunkedHead(), chunkFrame(piece), kDefaultMaxAnswerBytes,
       "The answer is larger than the 8 MB allowed."},
      {"an endless page without a length", true, headWithoutLength(), piece, kDefaultMaxAnswerBytes,
       "The answer is larger than the 8 MB allowed."},
      {"a page under a lower client cap", true, chunkedHead(), chunkFrame(piece), 64 * 1024,
       "The answer is larger than the 64 kB allowed."},
      {"9 MiB that is not a page", false, {}, {}, kDefaultMaxAnswerBytes, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case creates one of the two servers; the other pointer stays null.
    std::unique_ptr<StreamingServer> stream;
    std::unique_ptr<TestHttpServer> whole;
    QString origin;
    // An empty chunk selects the server that answers with the whole body; otherwise the endless
    // stream is used.
    if (c.chunk.isEmpty()) {
      whole = std::make_unique<TestHttpServer>([&](const ReceivedRequest&) {
        return ScriptedReply::answer(200, nineMiB, {{"Content-Type", "application/json"}});
      });
      origin = whole->origin();
    } else {
      stream = std::make_unique<StreamingServer>(c.head, c.chunk, 0);
      origin = stream->origin();
    }
    HttpClientOptions options = optionsFor(origin);
    options.maxAnswerBytes = c.clientCap;
    HttpClient client(options);
    const QueryItems query{{QStringLiteral("per_page"), QStringLiteral("100")}};

    const TaskOutcome<HttpResponse> outcome =
        outcomeOf(c.page ? client.getPage("/invoices", query) : client.get("/invoices", query));

    // An empty failure text means success is expected. The loop then moves on, because this case
    // has no stream to measure below.
    if (*c.failure == '\0') {
      ASSERT_TRUE(outcome.value) << outcome.errorMessage();
      EXPECT_EQ(outcome.value->body.size(), nineMiB.size());
      continue;
    }
    const std::optional<HttpError> error = outcome.errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::Unknown) << error->what();
    EXPECT_EQ(error->message().toStdString(), c.failure);
    // The limit in force is the lower of the two caps: 64 KiB in the case with the small client
    // cap, the page limit in the rest.
    EXPECT_LT(stream->bodyBytesSent(),
              std::min(c.clientCap, kMaxPageAnswerBytes) + kReadAheadBytes + kSlackBytes + stream->mostBytesOnTheWay());
  }
}

TEST(HttpLimitsTest, AnAnswerUpToTheCapIsRead) {
  // 65534 letters and two quotes make exactly 65536 bytes, the same as the cap set below, so the
  // limit itself still counts as allowed.
  const QByteArray body = "\"" + QByteArray(64 * 1024 - 2, 'a') + "\"";
  TestHttpServer server([&](const ReceivedRequest&) {
    return ScriptedReply::answer(200, body, {{"Content-Type", "application/json"}});
  });
  HttpClientOptions options = optionsFor(server.origin());
  options.maxAnswerBytes = body.size();
  HttpClient client(options);

  const HttpResponse response = runTask(client.get("/exact"));

  EXPECT_EQ(response.body.size(), body.size());
  // The closing quote is the last byte, so parsing succeeds only if the body was read to its end.
  EXPECT_TRUE(response.data.is_string());
}

TEST(HttpLimitsTest, ADownloadPastItsCapFailsAndLeavesNoFile) {
  // 102400 bytes. The 32 KiB pieces pass it with the fourth, at 131072.
  constexpr qint64 kCap = 100 * 1024;
  const QByteArray piece(32 * 1024, 'b');
  struct Case {
    const char* label;
    QByteArray head;
    bool earlierFile;
  };
  // One download gives its size away in the head, the other has to be counted while it is being
  // written. The second also starts with an earlier file in place.
  const Case cases[] = {
      {"announced too long", ScriptedReply::head(200, 10LL * 1024 * 1024), false},
      {"endless without a length", headWithoutLength(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StreamingServer server(c.head, piece, 0);
    HttpClientOptions options = optionsFor(server.origin());
    options.maxDownloadBytes = kCap;
    HttpClient client(options);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("setup.exe"));
    if (c.earlierFile) {
      // The file object ends with this block, which closes it and writes its buffer out before the
      // download starts.
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("previous installer");
    }

    const std::optional<HttpError> error = failureOf<HttpError>(client.download("/setup.exe", target));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::Unknown) << error->what();
    EXPECT_EQ(error->message().toStdString(), "The download is larger than the 100 kB allowed.");
    const QStringList expected = c.earlierFile ? QStringList{QStringLiteral("setup.exe")} : QStringList{};
    // Hidden files count too, so a partly written temporary file would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
  }
}

TEST(HttpLimitsTest, ADownloadMayBeLargerThanAnAnswer) {
  const QByteArray bytes(300 * 1024, 'c');
  TestHttpServer server([&](const ReceivedRequest&) { return ScriptedReply::answer(200, bytes); });
  HttpClientOptions options = optionsFor(server.origin());
  // The body of 307200 bytes is well over this cap, so the download succeeds only if it is
  // measured against its own limit.
  options.maxAnswerBytes = 64 * 1024;
  HttpClient client(options);
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("setup.exe"));

  runTask(client.download("/setup.exe", target));

  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
}

}  // namespace
}  // namespace orvo::net::test
