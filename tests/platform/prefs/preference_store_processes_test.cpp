// Two instances of the program on one data folder: each writes its own values into the one preference
// file while the other does, and nothing either wrote is lost.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

constexpr auto kChildFile = "ORVO_PREFS_CHILD_FILE";
constexpr auto kChildName = "ORVO_PREFS_CHILD_NAME";
constexpr int kWrites = 40;

// Run as a child process (the variables set): writes `kWrites` keys of its own, one write each, into the
// shared file, and one key both children write.
TEST(PreferenceStoreProcesses, ChildWriter) {
  const QString file = qEnvironmentVariable(kChildFile);
  const QString name = qEnvironmentVariable(kChildName);
  if (file.isEmpty() || name.isEmpty()) GTEST_SKIP() << "started by the test below only";
  const std::unique_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
  for (int i = 0; i < kWrites; ++i) {
    ASSERT_TRUE(prefs->setString(name + QLatin1Char('_') + QString::number(i), name));
    ASSERT_TRUE(prefs->setInt(QStringLiteral("shared_counter"), i));
  }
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
