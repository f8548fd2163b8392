/*
 * Downloads from local scripted servers into a temporary directory, then checks the file on disk,
 * the progress reports and the kind of error. Most of the answers are one patterned body spread
 * over timed steps; the failures come from trimming those steps, answering with an error status,
 * cancelling from inside the progress callback or naming a path that cannot be written. A
 * directory listing that includes hidden files shows whether a failed or finished download left
 * anything beside the target.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "net_test_helpers.h"
#include "test_http_server.h"

namespace orvo::net::test {
namespace {

// 300 KiB is 307200 bytes. The pattern starts again after 251 bytes, which does not divide a 1024
// or 4096 byte block, so a block lost or swapped on the way changes the contents.
QByteArray payload() {
  QByteArray bytes;
  for (int i = 0; i < 300 * 1024; ++i) bytes.append(char(i % 251));
  return bytes;
}

// The answer in three pieces, a little apart, so progress is reported more than once.
ScriptedReply piecewise(const QByteArray& bytes) {
  // 307200 / 3 gives 102400. The last piece runs to the end of the body, so a size that does not
  // divide by three still goes out whole.
  const qsizetype third = bytes.size() / 3;
  ScriptedReply reply;
  // The head announces the full size even when a test later removes steps, which is what lets the
  // client tell a cut body from a complete one.
  reply.steps.append({0, ScriptedReply::head(200, bytes.size(), {{"Content-Type", "application/octet-stream"}})});
  reply.steps.append({20, bytes.left(third)});
  reply.steps.append({20, bytes.mid(third, third)});
  reply.steps.append({20, bytes.mid(2 * third)});
  return reply;
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also catches a
// missing file.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper: the calling test goes on after a
// failure here.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(HttpDownloadTest, WritesTheFileAndReportsProgress) {
  const QByteArray bytes = payload();
  TestHttpServer server([&](const ReceivedRequest&) { return piecewise(bytes); });
  HttpClient client(optionsFor(server.origin()));
  QTemporaryDir dir;
  const QString target = dir.filePath("setup.exe");
  QList<std::pair<qint64, qint64>> progress;

  const HttpResponse response = runTask(client.download(
      "/files/setup.exe", target, [&](qint64 received, qint64 total) { progress.append({received, total}); }));

  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(readFile(target), bytes);
  // Hidden files are listed too, so a temporary file left next to the target fails the test.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});
  // Must stop the test when it fails, because back() below needs a non-empty list.
  ASSERT_GE(progress.size(), 2);
  for (qsizetype i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
  for (const auto& step : progress) EXPECT_EQ(step.second, bytes.size());
  EXPECT_EQ(progress.back().first, bytes.size());
}

TEST(HttpDownloadTest, FollowsARedirectToTheFile) {
  const QByteArray bytes = payload();
  // Declared before the redirecting server, whose handler reads this one's origin.
  TestHttpServer files([&](const ReceivedRequest&) { return piecewise(bytes); });
  TestHttpServer api([&](const ReceivedRequest&) {
    return ScriptedReply::answer(302, "moved", {{"Location", files.origin().toUtf8() + "/blob"}});
  });
  HttpClient client(optionsFor(api.origin()));
  QTemporaryDir dir;
  const QString target = dir.filePath("setup.exe");
  // Holds the latest report; it has to end on the file's size, not on the five bytes of the
  // redirect's own body.
  qint64 lastReceived = 0;

  runTask(client.download("/latest", target, [&](qint64 received, qint64) { lastReceived = received; }));

  EXPECT_EQ(readFile(target), bytes);
  EXPECT_EQ(lastReceived, bytes.size());
}

TEST(HttpDownloadTest, FailedDownloadLeavesTheTargetAsItWas) {
  const QByteArray bytes = payload();
  struct Case {
    const char* label;
    bool existingFile;
    bool cancelOnProgress;
    ScriptedReply reply;
    HttpErrorKind expected;
  };
  ScriptedReply stalls = piecewise(bytes);
  stalls.steps.resize(2);  // head and a first piece, then nothing
  // With the connection held open the client is left waiting; closing it would turn this into the
  // lost connection case.
  stalls.closeAtEnd = false;
  ScriptedReply cutShort = piecewise(bytes);
  // Head and two pieces: 204800 of the 307200 announced bytes.
  cutShort.steps.resize(3);
  const Case cases[] = {
      {"cancelled midway, no earlier file", false, true, stalls, HttpErrorKind::Cancel},
      {"cancelled midway, earlier file kept", true, true, stalls, HttpErrorKind::Cancel},
      {"server stops sending", true, false, stalls, HttpErrorKind::ReceiveTimeout},
      {"connection lost midway", true, false, cutShort, HttpErrorKind::ConnectionError},
      {"error status", true, false, ScriptedReply::answer(404, R"({"message":"gone"})", {{"Content-Type", "application/json"}}),
       HttpErrorKind::BadResponse},
      {"error status, no earlier file", false, false, ScriptedReply::answer(404, "gone"), HttpErrorKind::BadResponse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestHttpServer server([&](const ReceivedRequest&) { return c.reply; });
    HttpClient client(optionsFor(server.origin()));
    QTemporaryDir dir;
    const QString target = dir.filePath("setup.exe");
    if (c.existingFile) writeFile(target, "previous installer");
    CancelToken token;
    qint64 received = 0;
    auto onProgress = [&](qint64 now, qint64) {
      received = now;
      // Cancelling waits for the first bytes, so the download is stopped while its body is
      // arriving and not before it has begun.
      if (c.cancelOnProgress && now > 0) token.cancel();
    };

    // Only the stalled answer has to run into the receive limit; the other cases end on their own and must not
    // meet it on a slow machine.
    TransferTimeouts timeouts;
    timeouts.receive = c.expected == HttpErrorKind::ReceiveTimeout ? 3s : 60s;
    const std::optional<HttpError> error =
        failureOf<HttpError>(client.download("/setup.exe", target, onProgress, token, timeouts));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.expected) << error->what();
    const QStringList expectedFiles = c.existingFile ? QStringList{"setup.exe"} : QStringList{};
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expectedFiles);
    if (c.existingFile) {
      EXPECT_EQ(readFile(target), "previous installer");
    }
    if (c.expected == HttpErrorKind::BadResponse) {
      EXPECT_EQ(error->statusCode(), 404);
      // Holds for both error answers: the JSON object and the plain text without a content type.
      EXPECT_FALSE(error->response()->data.is_null());
      EXPECT_EQ(received, 0);  // an error page is not download progress
    } else {
      // Shows that the failure came midway, after part of the body had been reported.
      EXPECT_GT(received, 0);
    }
  }
}

TEST(HttpDownloadTest, UnwritableTargetFailsBeforeSending) {
  TestHttpServer server;
  HttpClient client(optionsFor(server.origin()));
  QTemporaryDir dir;

  // The parent directories do not exist, so the file cannot be created.
  const std::optional<HttpError> error =
      failureOf<HttpError>(client.download("/f", dir.filePath("missing/dir/file.bin")));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HttpErrorKind::Unknown);
  // The target has to be tried before the request goes out; otherwise the server would have seen
  // it.
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace orvo::net::test
