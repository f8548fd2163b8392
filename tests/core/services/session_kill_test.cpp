// The stored tenant survives a crash in the middle of a switch whole: killed at any moment, a program
// leaves the earlier company and branch or the new ones, with their records and the user's ids agreeing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "core/services/session_storage.h"
#include "platform/prefs/file_lock.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

#ifndef _WIN32
TEST(SessionKillTest, ATenantSwitchKilledAtAnyMomentLeavesAWholePair) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("preferences.json"));
  const QString writer = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvo_session_writer"));

  // Each round lets the writer finish a different number of switches before the kill lands.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    QProcess child;
    child.setProgram(writer);
    child.setArguments({file});
    child.start();
    ASSERT_TRUE(child.waitForStarted(60000)) << child.errorString().toStdString();
    QByteArray printed;
    const int switches = 1 + round % 4;
    ORVO_WAIT_TRUE_FOR((printed += child.readAllStandardOutput()).count('\n') >= switches, 20000);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));

    const SessionStorage session(PreferenceStore::open(file), std::make_shared<InMemorySecretStore>());
    const QString company = session.companyId().value_or(QString());
    ASSERT_TRUE(company == u"54" || company == u"55") << company.toStdString();
    EXPECT_EQ(session.branchId(), company);
    ASSERT_TRUE(session.companyData());
    ASSERT_TRUE(session.branchData());
    EXPECT_EQ(session.companyData()->id, company);
    EXPECT_EQ(session.branchData()->id, company);
    EXPECT_EQ(session.branchData()->companyId, company);
    ASSERT_TRUE(session.user());
    EXPECT_EQ(session.user()->companyId, company);
    EXPECT_EQ(session.user()->branchId, company);
    const auto prefs = PreferenceStore::open(file);
    EXPECT_EQ(prefs->getString(QString::fromLatin1(SessionStorage::kCompanyIdKey)), company);
    EXPECT_EQ(prefs->getString(QString::fromLatin1(SessionStorage::kBranchIdKey)), company);
  }
}

// A switch the store refuses (another writer keeps the preference lock) is reported, and the writer goes on
// with the earlier pair stored instead of ending on an escaped error; once the lock is free, its switches are
// stored again.
TEST(SessionKillTest, ASwitchTheStoreRefusesIsReportedAndTheWriterGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("preferences.json"));
  const QString writer = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvo_session_writer"));
  FileLock otherWriter(file + QStringLiteral(".lock"));
  ASSERT_EQ(otherWriter.take(std::chrono::milliseconds(0)), FileLock::Outcome::taken);

  QProcess child;
  child.setProgram(writer);
  child.setArguments({file});
  child.start();
  ASSERT_TRUE(child.waitForStarted(60000)) << child.errorString().toStdString();
  QByteArray refused;
  ORVO_WAIT_TRUE_FOR((refused += child.readAllStandardError()).count("not saved") >= 3, 60000);
  EXPECT_EQ(child.state(), QProcess::Running) << refused.toStdString();
  EXPECT_TRUE(child.readAllStandardOutput().isEmpty());
  EXPECT_FALSE(QFile::exists(file));

  otherWriter.release();
  QByteArray printed;
  ORVO_WAIT_TRUE_FOR((printed += child.readAllStandardOutput()).contains("saved"), 60000);
  child.kill();
  ASSERT_TRUE(child.waitForFinished(60000));
  const SessionStorage session(PreferenceStore::open(file), std::make_shared<InMemorySecretStore>());
  const QString company = session.companyId().value_or(QString());
  EXPECT_TRUE(company == u"54" || company == u"55") << company.toStdString();
}
#endif

}  // namespace
}  // namespace orvo
