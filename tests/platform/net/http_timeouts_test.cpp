/*
 * Runs an HttpClient against local servers that stall, trickle, hang up or refuse, and checks
 * which HttpErrorKind the caller gets. The usual path is a scripted server, a client built by
 * optionsFor, one shortened limit on the request, and then timedFailure, which yields both the
 * error and the time it took. The last tests deal with lifetime instead: a cancelled token, an
 * owner that is destroyed, and a client that is destroyed before its answer arrives. Elapsed times
 * are bounded loosely, since what matters is which limit fired.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

#include <memory>

#include "full_backlog_listener.h"
#include "net_test_helpers.h"
#include "platform/async/spawn.h"
#include "support/wait_until.h"
#include "test_http_server.h"

namespace orvo::net::test {
namespace {

// How long a request took to fail, in milliseconds.
struct TimedFailure {
  std::optional<HttpError> error;
  qint64 elapsedMs = 0;
};

// The clock starts before send is called, so the time covers connecting, sending and waiting
// together. The error is optional, and callers assert that it is set before they read it.
TimedFailure timedFailure(HttpClient& client, HttpRequest request) {
  QElapsedTimer clock;
  clock.start();
  TimedFailure out;
  out.error = failureOf<HttpError>(client.send(std::move(request)));
  out.elapsedMs = clock.elapsed();
  return out;
}

TEST(HttpTimeoutsTest, SilentServerGivesReceiveTimeout) {
  TestHttpServer server([](const ReceivedRequest&) { return ScriptedReply::silence(); });
  HttpClient client(optionsFor(server.origin()));
  HttpRequest request;
  request.path = "/slow";
  request.timeouts.receive = 200ms;

  const TimedFailure failure = timedFailure(client, request);

  ASSERT_TRUE(failure.error);
  EXPECT_EQ(failure.error->kind(), HttpErrorKind::ReceiveTimeout) << failure.error->what();
  // The lower bound sits under the 200 ms limit to leave room for coarse timers. The upper bound
  // stays under the 3 s limits set by optionsFor, so passing both shows that the request's own
  // limit ended the wait.
  EXPECT_GE(failure.elapsedMs, 150);
  EXPECT_LT(failure.elapsedMs, 2500);
  EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpTimeoutsTest, SilentServerGivesReceiveTimeoutForBodylessWrites) {
  // A write without a body is sent whole once the connection stands; a silent server must then run
  // into the receive limit, not the (longer) connect limit.
  for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
    TestHttpServer server([](const ReceivedRequest&) { return ScriptedReply::silence(); });
    HttpClientOptions options = optionsFor(server.origin());
    // With 10 s here and 200 ms for receiving, a wait charged to the wrong limit would break the
    // 2500 ms bound below as well as the error kind.
    options.timeouts.connect = 10s;
    HttpClient client(options);
    HttpRequest request;
    request.method = QString::fromLatin1(method);
    request.path = "/slow";
    request.timeouts.receive = 200ms;

    const TimedFailure failure = timedFailure(client, request);

    ASSERT_TRUE(failure.error) << method;
    EXPECT_EQ(failure.error->kind(), HttpErrorKind::ReceiveTimeout) << method << ": " << failure.error->what();
    EXPECT_LT(failure.elapsedMs, 2500) << method;
    ASSERT_EQ(server.requests().size(), 1) << method;
    EXPECT_EQ(server.requests().front().method, QByteArray(method));
    // POST, PUT and PATCH must announce their empty body with a zero length; DELETE is left out of
    // this check.
    if (QByteArray(method) != "DELETE") {
      EXPECT_EQ(server.requests().front().header("Content-Length"), "0") << method;
    }
  }
}

TEST(HttpTimeoutsTest, EveryReceivedChunkRestartsTheReceiveWait) {
  // Seven pieces 80 ms apart: far longer in total than the 300 ms limit, never silent that long.
  const QByteArray piece(1000, 'x');
  TestHttpServer server([&](const ReceivedRequest&) {
    ScriptedReply reply;
    // The head arrives after 80 ms and six pieces follow at the same spacing, about 560 ms in
    // total. The promised length is 6 × 1000 bytes, so the response is complete with the last
    // piece.
    reply.steps.append({80, ScriptedReply::head(200, piece.size() * 6)});
    for (int i = 0; i < 6; ++i) reply.steps.append({80, piece});
    return reply;
  });
  HttpClient client(optionsFor(server.origin()));
  HttpRequest request;
  request.path = "/trickle";
  request.timeouts.receive = 300ms;

  const HttpResponse response = runTask(client.send(request));

  EXPECT_EQ(response.body, piece.repeated(6));
}

TEST(HttpTimeoutsTest, UnreadBodyGivesSendTimeout) {
  TestHttpServer server([](const ReceivedRequest&) { return ScriptedReply::silence(); });
  // Must be set before the request arrives, because the server consults it once the headers are
  // complete. From then on it leaves the body unread, and the client's writes back up.
  server.setReadBodies(false);
  HttpClient client(optionsFor(server.origin()));
  HttpRequest request;
  request.method = "POST";
  request.path = "/upload";
  // Far more than the socket buffers of both ends hold.
  request.body = HttpBody::raw(QByteArray(48 * 1024 * 1024, 'u'), "application/octet-stream");
  // The receive limit stays at 3 s, beyond the 2500 ms bound below, so it cannot be what ends this
  // request in time.
  request.timeouts.send = 300ms;

  const TimedFailure failure = timedFailure(client, request);

  ASSERT_TRUE(failure.error);
  EXPECT_EQ(failure.error->kind(), HttpErrorKind::SendTimeout) << failure.error->what();
  EXPECT_LT(failure.elapsedMs, 2500);
}

TEST(HttpTimeoutsTest, UnreachableServerGivesConnectTimeout) {
  FullBacklogListener listener;
  // The test depends on a port where a new connection neither succeeds nor is refused; without
  // that the connect limit would have nothing to end.
  ASSERT_TRUE(listener.isFull()) << "could not make a port whose connections hang";
  HttpClient client(optionsFor(QStringLiteral("http://127.0.0.1:%1").arg(listener.port())));
  HttpRequest request;
  request.path = "/x";
  request.timeouts.connect = 200ms;

  const TimedFailure failure = timedFailure(client, request);

  ASSERT_TRUE(failure.error);
  EXPECT_EQ(failure.error->kind(), HttpErrorKind::ConnectTimeout) << failure.error->what();
  EXPECT_GE(failure.elapsedMs, 150);
  EXPECT_LT(failure.elapsedMs, 2500);
}

TEST(HttpTimeoutsTest, BrokenConnectionsGiveConnectionError) {
  // A port that was open a moment ago and is closed now refuses connections.
  quint16 closedPort = 0;
  {
    // The probe is destroyed at the end of this block, which closes the port while its number
    // lives on in closedPort.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  TestHttpServer hangingUp([](const ReceivedRequest&) { return ScriptedReply::hangUp(); });
  TestHttpServer cutShort([](const ReceivedRequest&) {
    // The head promises 100 bytes but 9 follow before the close, so the client cannot take the
    // body as complete.
    return ScriptedReply{{{0, ScriptedReply::head(200, 100) + "only part"}}, true};
  });
  const struct {
    const char* label;
    QString origin;
  } cases[] = {
      {"connection refused", QStringLiteral("http://127.0.0.1:%1").arg(closedPort)},
      {"closed without an answer", hangingUp.origin()},
      {"closed in the middle of the body", cutShort.origin()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HttpClient client(optionsFor(c.origin));

    const std::optional<HttpError> error = failureOf<HttpError>(client.get("/x"));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::ConnectionError) << error->what();
    // Holds for the cut-off body too: although a 200 head arrived, the error carries no response
    // that a caller could mistake for an answer.
    EXPECT_FALSE(error->response());
  }
}

TEST(HttpTimeoutsTest, ARequestSentOnceIsNotSentAgainWhenTheConnectionClosesUnanswered) {
  // The server may have acted on it before the connection closed: only the caller may decide to send it
  // again, after finding out. (Without sendOnce, Qt sends it again by itself.)
  for (const char* method : {"POST", "PATCH"}) {
    SCOPED_TRACE(method);
    TestHttpServer hangingUp([](const ReceivedRequest&) { return ScriptedReply::hangUp(); });
    HttpClient client(optionsFor(hangingUp.origin()));
    HttpRequest request;
    request.method = QString::fromLatin1(method);
    request.path = "/invoices";
    request.body = HttpBody::json(Json{{"total", 23}});
    request.sendOnce = true;

    const std::optional<HttpError> error = failureOf<HttpError>(client.send(request));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::ConnectionError) << error->what();
    // The request count is the real check here, since a silent second attempt would also end in
    // ConnectionError.
    ASSERT_EQ(hangingUp.requests().size(), 1);
    EXPECT_EQ(hangingUp.requests().front().body, QByteArray(R"({"total":23})"));
  }
}

TEST(HttpTimeoutsTest, CancelAbortsARequestInFlight) {
  TestHttpServer server([](const ReceivedRequest&) { return ScriptedReply::silence(); });
  HttpClient client(optionsFor(server.origin()));
  CancelToken token;
  HttpRequest request;
  request.path = "/slow";
  request.cancelToken = token;
  // The lambda and the request hold copies of the token, so the test also relies on copies sharing
  // their cancelled state. The 50 ms delay lets the request reach the server first, which the
  // count at the end confirms.
  QTimer::singleShot(50, [token]() mutable { token.cancel(); });

  const TimedFailure failure = timedFailure(client, request);

  ASSERT_TRUE(failure.error);
  EXPECT_EQ(failure.error->kind(), HttpErrorKind::Cancel);
  // Well below the 3 s receive limit, so the cancel ended the request and not a timeout.
  EXPECT_LT(failure.elapsedMs, 2500);
  EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpTimeoutsTest, CancelledTokenSendsNothing) {
  TestHttpServer server;
  HttpClient client(optionsFor(server.origin()));
  CancelToken token;
  // Cancelled before send is called, unlike the previous test, where the request is already under
  // way.
  token.cancel();
  HttpRequest request;
  request.path = "/x";
  request.cancelToken = token;

  const std::optional<HttpError> error = failureOf<HttpError>(client.send(request));
  // A request sent afterwards has been answered: a stray one would have arrived before it.
  runTask(client.get("/after"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HttpErrorKind::Cancel);
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().first().path(), "/after");
}

// A request of work whose owner is gone is let go at once, not held until the server answers or the
// receive limit ends it; what followed its await never runs.
TEST(HttpTimeoutsTest, ARequestOfWorkWhoseOwnerGoesIsAbortedAtOnce) {
  TestHttpServer server([](const ReceivedRequest&) { return ScriptedReply::silence(); });
  QNetworkAccessManager manager;
  HttpClientOptions options = optionsFor(server.origin());
  // Far longer than the 20 s waits below, so a request that disappears within them was aborted and
  // did not time out.
  options.timeouts.receive = std::chrono::minutes(5);
  HttpClient client(options, &manager);
  // The manager is the parent of the replies it creates, so its children show which requests
  // exist. It is passed to the client for this purpose.
  const auto running = [&manager] {
    int count = 0;
    for (const QNetworkReply* reply : manager.findChildren<QNetworkReply*>()) count += reply->isRunning() ? 1 : 0;
    return count;
  };
  auto owner = std::make_unique<QObject>();
  bool answered = false;
  // The coroutine captures by reference, so client and answered must outlive it. The task is tied
  // to owner, whose end must stop it at the await.
  spawn(owner.get(), [&]() -> QCoro::Task<> {
    (void)co_await client.get("/slow");
    answered = true;
  }, "slow request");
  ORVO_WAIT_EQ_FOR(server.requests().size(), 1, 20000);
  ASSERT_EQ(running(), 1);

  owner.reset();

  // Waits for the reply objects to be gone, not just stopped; their deletion may need a turn of
  // the event loop.
  ORVO_WAIT_TRUE_FOR(manager.findChildren<QNetworkReply*>().isEmpty(), 20000);
  EXPECT_FALSE(answered);
}

TEST(HttpTimeoutsTest, AClientMayGoAwayWhileItsRequestRuns) {
  TestHttpServer server([](const ReceivedRequest&) {
    // The 100 ms delay keeps the answer from arriving before the client is destroyed.
    return ScriptedReply{{{100, ScriptedReply::head(200, 2) + "ok"}}, true};
  });
  auto client = std::make_unique<HttpClient>(optionsFor(server.origin()));
  QCoro::Task<HttpResponse> task = client->get("/x");
  // The client goes before the task is awaited, so the task must keep alive by itself whatever it
  // still needs to finish.
  client.reset();

  EXPECT_EQ(runTask(std::move(task)).body, "ok");
}

}  // namespace
}  // namespace orvo::net::test
