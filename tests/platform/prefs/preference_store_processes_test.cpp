// Two instances of the program on one data folder: each writes its own values into the one preference
// file while the other does, and nothing either wrote is lost; a write the other instance keeps waiting is
// refused at once, reported, and nothing is lost by it either.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "platform/prefs/file_lock.h"
#include "platform/prefs/preference_store.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

constexpr auto kChildFile = "ORVO_PREFS_CHILD_FILE";
constexpr auto kChildName = "ORVO_PREFS_CHILD_NAME";
constexpr auto kHolderLock = "ORVO_PREFS_HOLDER_LOCK";
constexpr int kWrites = 40;

// A write the other instance keeps waiting is refused; its caller still has the value and tries again, as
// the program's callers may. True once it is stored.
bool storedInTheEnd(const std::function<bool()>& write) {
  const QDeadlineTimer limit(120000);
  while (!limit.hasExpired()) {
    if (write()) return true;
  }
  return false;
}

// Run as a child process (the variables set): writes `kWrites` keys of its own, one write each, into the
// shared file, and one key both children write.
TEST(PreferenceStoreProcesses, ChildWriter) {
  const QString file = qEnvironmentVariable(kChildFile);
  const QString name = qEnvironmentVariable(kChildName);
  if (file.isEmpty() || name.isEmpty()) GTEST_SKIP() << "started by the test below only";
  const std::unique_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
  for (int i = 0; i < kWrites; ++i) {
    ASSERT_TRUE(storedInTheEnd([&] { return prefs->setString(name + QLatin1Char('_') + QString::number(i), name); }));
    ASSERT_TRUE(storedInTheEnd([&] { return prefs->setInt(QStringLiteral("shared_counter"), i); }));
  }
}

// Run as a child process (the variable set): holds the preference lock until its input closes.
TEST(PreferenceStoreProcesses, ChildLockHolder) {
  const QString lockPath = qEnvironmentVariable(kHolderLock);
  if (lockPath.isEmpty()) GTEST_SKIP() << "started by the test below only";
  FileLock lock(lockPath);
  ASSERT_EQ(lock.take(std::chrono::milliseconds(0)), FileLock::Outcome::taken) << lock.problem().toStdString();
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
}

// Another instance in the middle of a write holds the lock: this write does not wait for it (the screen's
// thread makes it). It is refused and reported, memory keeps the earlier value, and the next write after the
// other let go is stored.
TEST(PreferenceStoreProcesses, AWriteTheOtherInstanceKeepsWaitingIsRefusedAndKeepsTheEarlierValue) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("prefs.json"));
  const std::unique_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
  ASSERT_TRUE(prefs->setString(QStringLiteral("key"), QStringLiteral("earlier")));
  QStringList changes;
  QObject::connect(prefs.get(), &PreferenceStore::valueChanged, [&changes](const QString& key) { changes.append(key); });

  QProcess holder;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kHolderLock), file + QStringLiteral(".lock"));
  holder.setProcessEnvironment(environment);
  holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  holder.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=PreferenceStoreProcesses.ChildLockHolder")});
  ASSERT_TRUE(holder.waitForStarted(30000));
  QByteArray printed;
  ORVO_WAIT_TRUE_FOR((printed += holder.readAllStandardOutput()).contains("held\n"), 60000);

  // Nothing waits for the other writer by the second: the limit is far above the few milliseconds a write
  // gives a live holder, for loaded machines, and far below the seconds a write used to wait.
  QElapsedTimer refusing;
  refusing.start();
  EXPECT_FALSE(prefs->setString(QStringLiteral("key"), QStringLiteral("later")));
  EXPECT_FALSE(prefs->remove(QStringLiteral("key")));
  EXPECT_LT(refusing.elapsed(), 1500);
  EXPECT_EQ(prefs->getString(QStringLiteral("key")), QStringLiteral("earlier"));
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_EQ(PreferenceStore::open(file)->getString(QStringLiteral("key")), QStringLiteral("earlier"));

  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(60000));
  EXPECT_EQ(holder.exitCode(), 0);
  EXPECT_TRUE(prefs->setString(QStringLiteral("key"), QStringLiteral("later")));
  EXPECT_EQ(changes, QStringList{QStringLiteral("key")});
  EXPECT_EQ(PreferenceStore::open(file)->getString(QStringLiteral("key")), QStringLiteral("later"));
}

TEST(PreferenceStoreProcesses, WhatTwoInstancesWriteAtOnceAllSurvives) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("prefs.json"));
  {
    // Each instance starts from a file that holds a value of the other's already.
    const std::unique_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
    ASSERT_TRUE(prefs->setString(QStringLiteral("before"), QStringLiteral("kept")));
  }
  std::vector<std::unique_ptr<QProcess>> children;
  for (const char* name : {"first", "second"}) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFile), file);
    environment.insert(QString::fromLatin1(kChildName), QString::fromLatin1(name));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PreferenceStoreProcesses.ChildWriter")});
    ASSERT_TRUE(child->waitForStarted(30000));
    children.push_back(std::move(child));
  }
  for (const auto& child : children) {
    ASSERT_TRUE(child->waitForFinished(120000));
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0);
  }

  const std::unique_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
  EXPECT_EQ(prefs->getString(QStringLiteral("before")), QStringLiteral("kept"));
  for (const char* name : {"first", "second"}) {
    for (int i = 0; i < kWrites; ++i) {
      const QString key = QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
      EXPECT_EQ(prefs->getString(key), QString::fromLatin1(name)) << key.toStdString();
    }
  }
  EXPECT_EQ(prefs->getInt(QStringLiteral("shared_counter")), kWrites - 1);
}

}  // namespace
}  // namespace orvo
