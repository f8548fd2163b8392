// The orvo-backend program: starts on the port it is given, serves, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include "http_test_client.h"

namespace orvo::test {
namespace {

// Looks beside the running test binary, so both executables must be in the same directory, and a
// QCoreApplication must exist before this is called.
QString programPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/orvo-backend"); }

TEST(BackendProgramTest, ServesUntilSigtermThenExitsZero) {
  QProcess program;
  // Port 0 lets the system pick a free port, so the real one has to be read from the program's
  // output.
  program.start(programPath(), {QStringLiteral("--port"), QStringLiteral("0")});
  ASSERT_TRUE(program.waitForStarted(60000)) << program.errorString().toStdString();
  // Stops at the first newline, or when a wait fails because of a timeout or exit; the match below
  // then fails and prints what did arrive.
  QByteArray out;
  while (!out.contains('\n') && program.waitForReadyRead(60000)) out += program.readAllStandardOutput();
  const auto match = QRegularExpression(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"))
                         .match(QString::fromUtf8(out));
  ASSERT_TRUE(match.hasMatch()) << out.toStdString();

  QNetworkAccessManager manager;
  const HttpResult result = call(manager, "GET", QUrl(match.captured(1) + QStringLiteral("/api/pos/v1/nothing?q=x")));
  EXPECT_EQ(result.status, 404);

  program.terminate();  // SIGTERM
  ASSERT_TRUE(program.waitForFinished(60000));
  // Unhandled, SIGTERM would kill the process and give CrashExit, so NormalExit shows the signal
  // was caught.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  // The startup loop already consumed the bytes in out, so they are joined with the rest.
  const QString log = QString::fromUtf8(out + program.readAllStandardOutput());
  EXPECT_TRUE(log.contains(QStringLiteral("GET /api/pos/v1/nothing -> 404"))) << log.toStdString();
  // The request carried ?q=x, but the log must hold the path without its query.
  EXPECT_FALSE(log.contains(QStringLiteral("q=x")));
}

TEST(BackendProgramTest, RefusesBadArgumentsAndData) {
  struct Case {
    QStringList arguments;
    int exitCode;
  };
  // Unusable ports (70000 is above 65535, abc is no number) exit with 2, a data file that does not
  // exist with 1.
  const Case cases[] = {
      {{QStringLiteral("--port"), QStringLiteral("70000")}, 2},
      {{QStringLiteral("--port"), QStringLiteral("abc")}, 2},
      {{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), QStringLiteral("/nonexistent/x.json")},
       1},
  };
  for (const Case& c : cases) {
    QProcess program;
    program.start(programPath(), c.arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString();
    EXPECT_FALSE(program.readAllStandardError().isEmpty());
  }
}

}  // namespace
}  // namespace orvo::test
