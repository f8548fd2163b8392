/*
 * Runs real /bin/sh scripts through SystemProcessLauncher to check that arguments, exit codes and
 * failures come through intact. The argument scripts report by writing files in a temporary
 * directory, which the tests read back and compare with a bracketed rendering of the same list.
 * The awaited run and the detached start share one list of awkward arguments, so both paths are
 * held to the same result.
 */
#include "platform/system/system_process_launcher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/system/platform_error.h"
#include "platform_failure.h"

namespace orvo {
namespace {

// Each argument that reaches the script is written between brackets, in order, to the file named by
// the first argument after the script.
const QString kShell = QStringLiteral("/bin/sh");
// With sh -c, the word after the script becomes $0, so a caller must pass one before the output
// path in $1. The shift drops that path, and printf repeats its format for each argument left: a
// and b give [a][b].
const QString kEchoArgs = QStringLiteral(R"(out="$1"; shift; printf '[%s]' "$@" > "$out")");

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Re-parsing by a shell or a joined command line would split, expand or unquote these, and would
// lose the empty one. The Arabic entry tests the encoding, since the file is read back as UTF-8.
const QStringList kTrickyArguments = {
    QStringLiteral("two words"),     QStringLiteral("it's"),        QStringLiteral("\"quoted\""),
    QString(),                       QStringLiteral("$HOME"),       QStringLiteral("a; rm -rf x"),
    QStringLiteral("*"),             QStringLiteral("back\\slash"), QStringLiteral("`id`"),
    QStringLiteral(u"عربي ü"),       QStringLiteral("line\nbreak"),
};

// The brackets keep boundaries and empty arguments visible: "a b" and an empty string give [a
// b][], while "a" and "b" give [a][b].
QString bracketed(const QStringList& args) {
  QString out;
  for (const QString& arg : args) out += QLatin1Char('[') + arg + QLatin1Char(']');
  return out;
}

TEST(SystemProcessLauncher, RunPassesEveryArgumentUntouched) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("args.txt"));
  SystemProcessLauncher launcher;
  const int code = QCoro::waitFor(
      launcher.run(kShell, QStringList{QStringLiteral("-c"), kEchoArgs, QStringLiteral("sh"), out} + kTrickyArguments));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readAll(out), bracketed(kTrickyArguments));
}

TEST(SystemProcessLauncher, RunAnswersTheExitCode) {
  struct Case {
    QString script;
    int expected;
  };
  // The last script ends only when its standard input delivers a line or reaches its end, so an
  // input left open and silent would hang the run.
  const Case cases[] = {{QStringLiteral("exit 0"), 0}, {QStringLiteral("exit 3"), 3},
                        {QStringLiteral("exit 255"), 255}, {QStringLiteral("read x; exit 7"), 7}};
  SystemProcessLauncher launcher;
  for (const Case& c : cases) {
    EXPECT_EQ(QCoro::waitFor(launcher.run(kShell, {QStringLiteral("-c"), c.script})), c.expected)
        << c.script.toStdString();
  }
}

TEST(SystemProcessLauncher, FailuresThrow) {
  struct Case {
    const char* name;
    QString program;
    QStringList arguments;
    QString messageStart;
  };
  const QString missing = QStringLiteral("/nonexistent/orvo-no-such-program");
  // In the crash row $$ is the shell's own process id, so the shell kills itself by signal; that
  // must fail the task rather than pass for an exit code. Messages are matched by their start
  // only.
  const Case cases[] = {
      {"missing program", missing, {}, QStringLiteral("Could not start ") + missing},
      {"empty program", QString(), {}, QStringLiteral("No program to start.")},
      {"crash", kShell, {QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")}, kShell + QStringLiteral(" stopped")},
  };
  SystemProcessLauncher launcher;
  for (const Case& c : cases) {
    const std::optional<QString> failure = test::platformFailureOf(launcher.run(c.program, c.arguments));
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_TRUE(failure->startsWith(c.messageStart)) << c.name << ": " << failure->toStdString();
  }
}

TEST(SystemProcessLauncher, DetachedStartPassesArgumentsUntouched) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("args.txt"));
  // This path takes the $0 place, so the redirection added to the script creates the marker.
  const QString done = dir.filePath(QStringLiteral("done"));
  SystemProcessLauncher launcher;
  // The script writes its arguments first and then marks that it is done.
  launcher.startDetached(kShell, QStringList{QStringLiteral("-c"), kEchoArgs + QStringLiteral("; : > \"$0\""),
                                             done, out} +
                                     kTrickyArguments);
  // A detached start leaves no task to await, so the marker is polled for up to 60 seconds;
  // reading the arguments sooner could catch a half-written file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(done); }, 60000));
  EXPECT_EQ(readAll(out), bracketed(kTrickyArguments));

  // Here the error is thrown by the call itself, not carried by a task, and a name of blanks fails
  // as well.
  EXPECT_THROW(launcher.startDetached(QStringLiteral("/nonexistent/orvo-no-such-program"), {}), PlatformError);
  EXPECT_THROW(launcher.startDetached(QStringLiteral("  "), {}), PlatformError);
}

}  // namespace
}  // namespace orvo
