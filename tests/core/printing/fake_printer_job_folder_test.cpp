// The folder the fake printer program keeps its jobs in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "fake_printer/job_folder.h"

namespace orvo {
namespace {

using tools::JobFolder;

// A file that can't be opened gives "<missing>", so a failed comparison tells a missing file from
// an empty one.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, so
// the calling test runs on. The QFile closes as it goes out of scope, so the bytes are in the file
// before the next step looks at the folder.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(FakePrinterJobFolderTest, NumbersGoOnFromWhatTheFolderHolds) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString folder = temporary.filePath(QStringLiteral("jobs"));
  {
    JobFolder first(folder);  // a folder not there yet is made
    ASSERT_TRUE(first.open());
    EXPECT_EQ(first.lastNumber(), 0);
    EXPECT_EQ(first.keep("one"), folder + QStringLiteral("/job-1"));
    EXPECT_EQ(first.keep("two"), folder + QStringLiteral("/job-2"));
  }
  // Kept from other runs: a picture without its bytes, and files that are not jobs.
  write(folder + QStringLiteral("/job-7.png"), "picture");
  write(folder + QStringLiteral("/job-x.bin"), "x");
  // Were this name counted as a job, lastNumber() below would be 12 and not 7.
  write(folder + QStringLiteral("/job-12.txt"), "notes");

  JobFolder restarted(folder);
  ASSERT_TRUE(restarted.open());
  // The 7 comes from job-7.png alone: a picture takes up its number even without a .bin beside it.
  EXPECT_EQ(restarted.lastNumber(), 7);
  EXPECT_EQ(restarted.keep("three"), folder + QStringLiteral("/job-8"));
  // A file that appeared after the folder was read is stepped over, not replaced.
  write(folder + QStringLiteral("/job-9.bin"), "another printer's");
  write(folder + QStringLiteral("/job-10.png"), "another picture");
  // The last number given was 8; 9 is taken by a .bin and 10 by a .png, so the next free one is
  // 11.
  EXPECT_EQ(restarted.keep("four"), folder + QStringLiteral("/job-11"));
  EXPECT_EQ(restarted.lastNumber(), 11);

  const std::pair<const char*, QByteArray> files[] = {
      {"job-1.bin", "one"},          {"job-2.bin", "two"},     {"job-7.png", "picture"},
      {"job-8.bin", "three"},        {"job-9.bin", "another printer's"},
      {"job-10.png", "another picture"}, {"job-11.bin", "four"}, {"job-x.bin", "x"}};
  for (const auto& [name, bytes] : files) EXPECT_EQ(contentOf(folder + u'/' + QString::fromLatin1(name)), bytes) << name;
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/job-10.bin")));
}

TEST(FakePrinterJobFolderTest, AFolderThatCannotBeMadeOrWrittenIsSaid) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString blocker = temporary.filePath(QStringLiteral("a-file"));
  write(blocker, "not a folder");
  // A directory can't be made beneath a path that is a plain file, so open() has to report
  // failure.
  EXPECT_FALSE(JobFolder(blocker + QStringLiteral("/jobs")).open());

  JobFolder vanished(temporary.filePath(QStringLiteral("gone")));
  ASSERT_TRUE(vanished.open());
  // open() made the folder, so removing it now makes the failure fall on keep(), which answers
  // with no path.
  ASSERT_TRUE(QDir(vanished.path()).removeRecursively());
  EXPECT_EQ(vanished.keep("bytes"), std::nullopt);
}

// The orvo-fake-printer program, beside the test, keeping its jobs in a folder.
class FakePrinterProgram {
public:
  explicit FakePrinterProgram(const QString& folder) {
    // Port 0 lets the system pick a free port, which the test then reads from the program's
    // output. start() does not wait for the program to be up; awaitLine() does.
    program_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvo-fake-printer"),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--folder"), folder});
  }
  // Waiting for the end keeps two runs from using the folder at once: the next program starts
  // after this one has finished or the wait has run out.
  ~FakePrinterProgram() {
    program_.terminate();
    program_.waitForFinished(60000);
  }

  // Reads the program's output until a line matches; the match's first group.
  QString awaitLine(const QString& pattern) {
    const QRegularExpression expression(pattern);
    for (;;) {
      // The whole output so far is searched before any waiting, so a line that arrived together
      // with an earlier one is still found. The same pattern asked for twice gives the first match
      // again.
      const QRegularExpressionMatch match = expression.match(QString::fromUtf8(out_));
      if (match.hasMatch()) return match.captured(1);
      // With no more output the text returned names the pattern and what was read. As a port it
      // converts to 0, which the test rejects.
      if (!program_.waitForReadyRead(60000)) return QStringLiteral("<no line %1 in: %2>").arg(pattern, QString::fromUtf8(out_));
      out_ += program_.readAllStandardOutput();
    }
  }

  bool print(quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(60000)) return false;
    socket.write(bytes);
    if (!socket.waitForBytesWritten(60000)) return false;
    socket.disconnectFromHost();
    // The socket may already be closed here, and waitForDisconnected() returns false for an
    // unconnected socket, so the state is checked first.
    return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(60000);
  }

private:
  QProcess program_;
  QByteArray out_;
};

TEST(FakePrinterJobFolderTest, ARestartedPrinterAddsToWhatItPrintedBefore) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The two jobs differ in length, 8 and 9 bytes, so the byte count in the program's "job" line
  // tells which one it reports.
  const QByteArray first("\x1b@first\n", 8);
  const QByteArray second("\x1b@second\n", 9);
  for (const QByteArray& job : {first, second}) {
    // The program lives for one pass of the loop, so the second job meets a fresh start that can
    // know of job 1 only from the folder.
    FakePrinterProgram program(folder.path());
    const quint16 port = program.awaitLine(QStringLiteral("fake printer on 127\\.0\\.0\\.1:(\\d+)")).toUShort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(program.print(port, job));
    const QString number = program.awaitLine(QStringLiteral("job (\\d+): %1 bytes").arg(job.size()));
    EXPECT_EQ(number, job == first ? QStringLiteral("1") : QStringLiteral("2"));
  }
  EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("job-1.bin"))), first);
  EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("job-2.bin"))), second);
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("job-1.png"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("job-2.png"))));
}

}  // namespace
}  // namespace orvo
