// A synchronisation is one transaction: a process killed half-way through writing a large catalogue
// leaves the previous catalogue whole. The test starts this same program as a child that synchronises
// 10,000 products and holds still in the middle of the write; the test kills it there and reopens the file.
// The child's work is long on a starved machine: the test waits for as long as the child moves (each
// request its back end answers is a line of its output, then its write grows the file's log).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "api_fixture.h"
#include "core/database/pos_catalog_database.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/addon_groups_api.h"
#include "core/services/products_api.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

const CatalogScope kDemoBranch{QStringLiteral("1"), QStringLiteral("1")};
constexpr auto kFolderVariable = "ORVO_CATALOG_KILL_FOLDER";
constexpr int kLargeCatalogue = 10000;

// In the child: tells the parent the write is half done, then waits for the kill. Should the parent go
// away instead, its end of the pipe closes and the child leaves without committing anything.
void holdStillMidWrite(sqlite3_context* context, int, sqlite3_value**) {
  std::fputs("paused-mid-write\n", stdout);
  std::fflush(stdout);
  std::getchar();
  std::_Exit(3);
}

class CatalogueCacheKill : public ApiFixture {
protected:
  void SetUp() override {
    ApiFixture::SetUp();
    signInAtDemoBranch();
    products_ = std::make_shared<ProductsApi>(client_->http(), session_);
    addonGroups_ = std::make_shared<AddonGroupsApi>(client_->http(), session_);
  }

  std::shared_ptr<ProductsApi> products_;
  std::shared_ptr<AddonGroupsApi> addonGroups_;
};

// The child's part; run only by KillingTheWriterHalfWayLeavesThePreviousCatalogueWhole.
TEST_F(CatalogueCacheKill, DISABLED_ChildSynchronisesALargeCatalogue) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  ASSERT_FALSE(folder.isEmpty());
  backend().generateCatalogue(kDemoBranch.companyId, kDemoBranch.branchId, kLargeCatalogue);
  QObject::connect(&backend(), &backend::LocalBackend::requestHandled, [](const QString& method, const QString& path) {
    std::printf("answered %s %s\n", qPrintable(method), qPrintable(path));
    std::fflush(stdout);
  });
  const auto database = std::make_shared<PosCatalogDatabase>([folder] { return folder; });
  const std::shared_ptr<SqliteDatabase> db = runTask(database->database());
  runTask(db->run([](SQLite::Database& c) {
    c.createFunction("orvo_hold_still", 0, false, nullptr, holdStillMidWrite, nullptr, nullptr, nullptr);
    c.exec(
        "CREATE TEMP TRIGGER hold_still_mid_write AFTER INSERT ON pos_products "
        "WHEN NEW.id = '8000' BEGIN SELECT orvo_hold_still(); END");
  }));
  PosCatalogRepository repo(database);
  runTask(repo.syncFromApi(kDemoBranch, products_, addonGroups_));
  FAIL() << "the synchronisation was not held in the middle of its write";
}

TEST_F(CatalogueCacheKill, KillingTheWriterHalfWayLeavesThePreviousCatalogueWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::vector<Product> previous;
  std::optional<QDateTime> stamped;
  {
    PosCatalogRepository repo(std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; }));
    runTask(repo.syncFromApi(kDemoBranch, products_, addonGroups_));
    previous = runTask(repo.getProducts(kDemoBranch));
    stamped = runTask(repo.lastSyncedAt(kDemoBranch));
  }
  ASSERT_EQ(previous.size(), 40u);

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kFolderVariable), folder.path());
  // The child runs its one test whatever share of the tests this run was given.
  for (const char* variable : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER"}) {
    environment.remove(QString::fromLatin1(variable));
  }
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QByteArray output;
  QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { output += child.readAllStandardOutput(); });
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=CatalogueCacheKill.DISABLED_ChildSynchronisesALargeCatalogue")});
  const QString path = folder.filePath(PosCatalogDatabase::fileName());
  const auto written = [&path] {
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
  };
  ASSERT_TRUE(waitWhileProgressing(
      [&] { return output.contains("paused-mid-write") || child.state() == QProcess::NotRunning; },
      [&] { return std::pair(output.size(), written()); }))
      << "the child stood still for two minutes: " << output.toStdString();
  ASSERT_TRUE(output.contains("paused-mid-write")) << child.errorString().toStdString() << "\n" << output.toStdString();

  // Eight thousand rows are in the file's log, not yet committed.
  EXPECT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 1'000'000);
  child.kill();
  // A starved machine may take its time over the end of a killed process.
  ASSERT_TRUE(child.waitForFinished(600000));

  const auto reopened = std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; });
  PosCatalogRepository repo(reopened);
  EXPECT_EQ(runTask(repo.getProducts(kDemoBranch)), previous);
  EXPECT_EQ(runTask(repo.lastSyncedAt(kDemoBranch)), stamped);
  EXPECT_EQ(runTask(repo.getCategories(kDemoBranch)).size(), 5u);
  const std::shared_ptr<SqliteDatabase> db = runTask(reopened->database());
  EXPECT_EQ(runTask(db->run([](SQLite::Database& c) { return c.execAndGet("PRAGMA integrity_check").getString(); })),
            "ok");
}

}  // namespace
}  // namespace orvo::test
