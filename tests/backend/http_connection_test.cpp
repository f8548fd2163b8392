// The HTTP/1.1 layer spoken to over a raw socket: what a library client would never send.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "http_test_client.h"
#include "support/local_backend_fixture.h"

namespace orvo::test {
namespace {

using backend::Access;
using backend::HttpRequest;
using backend::HttpResponse;

// Adds three small routes to the fixture's back end and opens one raw connection to it for the
// test. Tests that expect the server to hang up, or that need a fresh connection per case, open
// their own sockets.
class HttpConnectionTest : public LocalBackendFixture {
 protected:
  // The base set-up comes first, because the routes and the connection below need the fixture's
  // back end.
  void SetUp() override {
    LocalBackendFixture::SetUp();
    backend().router().add("GET", QStringLiteral("/n/{n}"), Access::Public,
                           [](const HttpRequest& r) { return HttpResponse::text(200, r.param(QStringLiteral("n"))); });
    backend().router().add("POST", QStringLiteral("/echo"), Access::Public,
                           [](const HttpRequest& r) { return HttpResponse::text(200, QString::fromUtf8(r.body)); });
    backend().router().add("GET", QStringLiteral("/slow"), Access::Public, [](const HttpRequest&) {
      return HttpResponse::text(200, QStringLiteral("slow")).withDelay(100);
    });
    // Returns before the connection stands; what a test writes meanwhile is buffered by the socket
    // and goes out once the event loop runs.
    socket_.connectToHost(QStringLiteral("127.0.0.1"), backend().port());
  }

  // Sends raw bytes and reads until what came back ends with `lastBodyEnd`.
  QByteArray exchange(const QByteArray& raw, const QByteArray& lastBodyEnd) {
    // The write just queues the bytes. They are sent while readFromSocket() runs the event loop,
    // which stops once the received bytes end with the given text, the connection drops or its
    // guard runs out.
    socket_.write(raw);
    return readFromSocket(socket_, [&](const QByteArray& got) { return got.endsWith(lastBodyEnd); });
  }

  QTcpSocket socket_;
};

TEST_F(HttpConnectionTest, PipelinedRequestsAreAnsweredInOrderEvenWhenTheFirstIsDelayed) {
  // Three requests in one write, the slowest first. The end marker includes the blank line before
  // the body, so that a 3 elsewhere in the answers doesn't end the wait early.
  const QByteArray got = exchange(
      "GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
      "GET /n/3 HTTP/1.1\r\nHost: x\r\n\r\n",
      "\r\n\r\n3");
  const qsizetype slow = got.indexOf("\r\n\r\nslow");
  const qsizetype echo = got.indexOf("\r\n\r\nhello");
  const qsizetype three = got.indexOf("\r\n\r\n3");
  // indexOf() gives -1 for a missing text, which would pass as "before echo". With slow known to
  // be found, the two comparisons below also prove that the others were.
  ASSERT_GE(slow, 0) << got.toStdString();
  EXPECT_LT(slow, echo);
  EXPECT_LT(echo, three);
  EXPECT_EQ(got.count("HTTP/1.1 200 OK\r\n"), 3);
  EXPECT_EQ(socket_.state(), QAbstractSocket::ConnectedState);  // kept alive
}

TEST_F(HttpConnectionTest, BodyArrivingInPiecesIsWaitedFor) {
  // Announces 11 bytes but sends 5; the remaining 6, " world", follow later.
  socket_.write("POST /echo HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello");
  // Give the server a moment to read the first piece on its own.
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
  // Nothing may have come back yet: an answer at this point would mean that the handler ran on
  // half a body.
  EXPECT_EQ(socket_.bytesAvailable(), 0);
  const QByteArray got = exchange(" world", "hello world");
  EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK\r\n")) << got.toStdString();
  EXPECT_TRUE(got.contains("Content-Length: 11\r\n"));
}

TEST_F(HttpConnectionTest, UnreadableRequestsAreRefusedAndTheConnectionClosed) {
  struct Case {
    const char* name;
    QByteArray raw;
    QByteArray statusLine;
  };
  // Some cases are refused from the head alone: the oversized length is answered although no body
  // follows it. Two differing lengths are refused even though either would be valid by itself. The
  // oversized head carries a header value of 70 × 1024 = 71,680 bytes.
  const std::vector<Case> cases{
      {"no target", "GET\r\n\r\n", "HTTP/1.1 400 "},
      {"target not a path", "GET http//x HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 "},
      {"header without colon", "GET / HTTP/1.1\r\nBroken\r\n\r\n", "HTTP/1.1 400 "},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", "HTTP/1.1 400 "},
      {"chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "HTTP/1.1 501 "},
      {"bad length", "POST /echo HTTP/1.1\r\nContent-Length: 5x\r\n\r\nhello", "HTTP/1.1 400 "},
      {"negative length", "POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 "},
      {"two lengths", "POST /echo HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400 "},
      {"body too large", "POST /echo HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", "HTTP/1.1 413 "},
      {"head too large", "GET / HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", "HTTP/1.1 431 "},
  };
  for (const Case& c : cases) {
    // A new socket per case, since the server closes the connection after refusing.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend().port());
    socket.write(c.raw);
    // The condition never holds, so the wait ends when the server disconnects, or at the guard. A
    // server that left the connection open would then fail the state check below.
    const QByteArray got = readFromSocket(socket, [](const QByteArray&) { return false; });  // until closed
    EXPECT_TRUE(got.startsWith(c.statusLine)) << c.name << ": " << got.left(80).toStdString();
    EXPECT_TRUE(got.contains("Connection: close\r\n")) << c.name;
    EXPECT_TRUE(got.contains("\"message\"")) << c.name;
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState) << c.name;
  }
}

TEST_F(HttpConnectionTest, ConnectionCloseAndHttp10AreHonoured) {
  struct Case {
    const char* name;
    QByteArray raw;
    bool keptAlive;
  };
  // The version sets the default and the Connection header overrides it, in either direction and,
  // as "Keep-Alive" shows, whatever its case.
  const Case cases[] = {
      {"1.1 default", "GET /n/1 HTTP/1.1\r\n\r\n", true},
      {"1.1 close", "GET /n/1 HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"1.0 default", "GET /n/1 HTTP/1.0\r\n\r\n", false},
      {"1.0 keep-alive", "GET /n/1 HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
  };
  for (const Case& c : cases) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend().port());
    socket.write(c.raw);
    // A kept connection gives no closing signal, so the wait stops at the body. For the others it
    // goes on until the disconnect; stopping at the body would check the state too early.
    const QByteArray got = readFromSocket(socket, [&](const QByteArray& g) { return c.keptAlive && g.endsWith("\r\n\r\n1"); });
    EXPECT_TRUE(got.endsWith("\r\n\r\n1")) << c.name;
    EXPECT_EQ(got.contains("Connection: keep-alive\r\n"), c.keptAlive) << c.name;
    EXPECT_EQ(socket.state() == QAbstractSocket::ConnectedState, c.keptAlive) << c.name;
  }
}

TEST_F(HttpConnectionTest, HeadAndNoContentAnswersHaveNoBody) {
  backend().router().add("HEAD", QStringLiteral("/n/{n}"), Access::Public,
                         [](const HttpRequest&) { return HttpResponse::text(200, QStringLiteral("body")); });
  backend().router().add("DELETE", QStringLiteral("/n/{n}"), Access::Public,
                         [](const HttpRequest&) { return HttpResponse::empty(204); });
  // The GET at the end gives the wait a body to end on, and shows that the connection is still in
  // step after two answers without one.
  const QByteArray got = exchange("HEAD /n/1 HTTP/1.1\r\n\r\nDELETE /n/1 HTTP/1.1\r\n\r\nGET /n/7 HTTP/1.1\r\n\r\n",
                                  "\r\n\r\n7");
  const qsizetype head = got.indexOf("HTTP/1.1 200 OK\r\n");
  const qsizetype noContent = got.indexOf("HTTP/1.1 204 No Content\r\n");
  ASSERT_GE(head, 0);
  ASSERT_GT(noContent, head);
  // The slice runs from the HEAD answer to the start of the 204, and 4 is the length of "body".
  EXPECT_TRUE(got.mid(head, noContent - head).contains("Content-Length: 4\r\n"));
  EXPECT_TRUE(got.mid(head, noContent - head).endsWith("\r\n\r\n"));  // the length, but no body
  // Cuts out just the head of the 204, up to its blank line; otherwise the Content-Length of the
  // GET answer after it would be found.
  EXPECT_FALSE(got.mid(noContent).left(got.indexOf("\r\n\r\n", noContent) - noContent).contains("Content-Length"));
}

}  // namespace
}  // namespace orvo::test
