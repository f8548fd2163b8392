/*
 * Runs PosSettingsDatabase against real SQLite files in a temporary folder and checks what is left
 * on disk. A test starts from nothing or lets writeFile lay down tables and a version number, then
 * awaits database() through runTask and inspects the schema through the returned handle. A missing
 * file is created at version 4, versions 1 to 3 are upgraded with their rows kept, version 4 is
 * left alone and version 5 is refused. The last tests cover the handle: after a failed opening or
 * a close, the next call opens again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/pos_settings_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::runTask;

// The printer columns of a file that predates the margins and the kitchen font sizes.
constexpr auto kEarlyPrinterDevices =
    "CREATE TABLE printer_devices (id TEXT NOT NULL PRIMARY KEY, role TEXT NOT NULL, kind TEXT NOT NULL, "
    "display_name TEXT NOT NULL, queue_name TEXT, host TEXT, port INTEGER NOT NULL DEFAULT 9100, "
    "bluetooth_address TEXT, paper_width TEXT, connected_at TEXT, sort_order INTEGER NOT NULL DEFAULT 0";

class PosSettingsDatabaseTest : public ::testing::Test {
protected:
  // The fixture does not create this subfolder, so a test that skips writeFile also checks that
  // opening makes the folder.
  QString folder() const { return dir_.filePath(QStringLiteral("Documents")); }
  QString filePath() const { return QDir(folder()).filePath(PosSettingsDatabase::fileName()); }

  // Writes a settings file as an older program left it.
  void writeFile(int version, const std::vector<std::string>& statements) {
    // A failed ASSERT leaves just this helper, not the calling test, which would go on without the
    // file.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The connection is local, so it is closed before the code under test opens the same file.
    SQLite::Database db(filePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const std::string& sql : statements) db.exec(sql);
    db.exec("PRAGMA user_version = " + std::to_string(version));
  }

  // The callback captures the fixture and works out the folder when it is called, so the returned
  // object must not outlive the test.
  std::unique_ptr<PosSettingsDatabase> database() {
    return std::make_unique<PosSettingsDatabase>([this] { return folder(); });
  }

  // Names come back in table order. A table that does not exist gives no rows, hence an empty list
  // and no error.
  static std::vector<std::string> columns(SqliteDatabase& db, const char* table) {
    return runTask(db.run([table](SQLite::Database& c) {
      std::vector<std::string> names;
      SQLite::Statement q(c, std::string("PRAGMA table_info(") + table + ")");
      while (q.executeStep()) names.push_back(q.getColumn("name").getString());
      return names;
    }));
  }

  static int userVersion(SqliteDatabase& db) {
    return runTask(db.run([](SQLite::Database& c) { return c.execAndGet("PRAGMA user_version").getInt(); }));
  }

  QTemporaryDir dir_;
};

// Order matters, since the lists are compared element by element. The five later columns stand at
// the end, where ALTER TABLE ADD COLUMN puts them, so new and upgraded files can share this list.
const std::vector<std::string> kAllPrinterColumns = {
    "id",        "role",       "kind",       "display_name", "queue_name",    "host",
    "port",      "bluetooth_address", "paper_width", "connected_at", "sort_order", "margin_top",
    "margin_bottom", "margin_left", "margin_right", "kot_font_sizes"};

// Both calls are made before either is awaited; QCoro tasks start eagerly, so the second arrives
// while the first may still be opening. Awaiting them one by one would merely test reuse of a
// finished handle.
QCoro::Task<bool> sameHandleForTwoCallers(PosSettingsDatabase& database) {
  auto first = database.database();
  auto second = database.database();
  std::shared_ptr<SqliteDatabase> a = co_await std::move(first);
  std::shared_ptr<SqliteDatabase> b = co_await std::move(second);
  // The null check keeps two empty handles from passing as equal.
  co_return a && a == b;
}

TEST_F(PosSettingsDatabaseTest, ANewFileGetsTheWholeSchemaOnceForConcurrentCallers) {
  auto database = this->database();
  EXPECT_TRUE(runTask(sameHandleForTwoCallers(*database)));
  auto db = runTask(database->database());
  EXPECT_EQ(userVersion(*db), 4);
  EXPECT_EQ(columns(*db, "settings_kv"), (std::vector<std::string>{"key", "value"}));
  EXPECT_EQ(columns(*db, "printer_devices"), kAllPrinterColumns);
  const std::string index = runTask(db->run([](SQLite::Database& c) {
    return c.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'idx_printer_devices_role'").getString();
  }));
  // Checks the column order too: role comes first, so the index can serve a filter on role with
  // rows sorted by sort_order.
  EXPECT_NE(index.find("(role, sort_order)"), std::string::npos);
  const std::string journal =
      runTask(db->run([](SQLite::Database& c) { return c.execAndGet("PRAGMA journal_mode").getString(); }));
  EXPECT_EQ(journal, "wal");
}

TEST_F(PosSettingsDatabaseTest, OlderFilesGainTheMissingPrinterColumnsAndKeepTheirRows) {
  struct Case {
    const char* name;
    int version;
    std::vector<std::string> statements;
  };
  const std::string kv = "CREATE TABLE settings_kv (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)";
  const std::string row = "INSERT INTO settings_kv VALUES ('app_settings_v1', '{}')";
  // Names just the columns without a default, so the same insert fits each of the early table
  // layouts.
  const std::string printer = "INSERT INTO printer_devices (id, role, kind, display_name) VALUES ('p1', 'invoice', 'network', 'Front')";
  // In the capitals case SQLite treats MARGIN_TOP and margin_top as one column, so adding it again
  // would fail as a duplicate; kot_font_sizes is still missing there and has to be added.
  const Case cases[] = {
      {"version 2 without any of the five", 2, {kv, row, std::string(kEarlyPrinterDevices) + ")", printer}},
      {"version 3 without the kitchen font sizes", 3,
       {kv, row,
        std::string(kEarlyPrinterDevices) +
            ", margin_top INTEGER NOT NULL DEFAULT 0, margin_bottom INTEGER NOT NULL DEFAULT 0, "
            "margin_left INTEGER NOT NULL DEFAULT 0, margin_right INTEGER NOT NULL DEFAULT 0)",
        printer}},
      {"a column named in capitals counts as present", 3,
       {kv, row,
        std::string(kEarlyPrinterDevices) +
            ", MARGIN_TOP INTEGER NOT NULL DEFAULT 0, margin_bottom INTEGER NOT NULL DEFAULT 0, "
            "margin_left INTEGER NOT NULL DEFAULT 0, margin_right INTEGER NOT NULL DEFAULT 0)",
        printer}},
      {"version 1 without the printer table", 1, {kv, row}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, and CREATE TABLE would fail on the tables of the case before.
    QFile::remove(filePath());
    writeFile(c.version, c.statements);
    auto database = this->database();
    auto db = runTask(database->database());
    EXPECT_EQ(userVersion(*db), 4);
    std::vector<std::string> names = columns(*db, "printer_devices");
    // MARGIN_TOP keeps its capitals after the upgrade, so names are lowered before the comparison.
    for (std::string& n : names) n = QString::fromStdString(n).toLower().toStdString();
    EXPECT_EQ(names, kAllPrinterColumns);
    EXPECT_EQ(runTask(db->run([](SQLite::Database& conn) {
                return conn.execAndGet("SELECT value FROM settings_kv WHERE key = 'app_settings_v1'").getString();
              })),
              "{}");
    // The version 1 case has no printer row, and execAndGet throws when a query returns nothing.
    if (c.version > 1) {
      EXPECT_EQ(runTask(db->run([](SQLite::Database& conn) {
                  return conn.execAndGet("SELECT margin_left FROM printer_devices WHERE id = 'p1'").getInt();
                })),
                0);
    }
    // Closed before the next round deletes the file, which Windows refuses while it is open.
    runTask(db->close());
  }
}

TEST_F(PosSettingsDatabaseTest, AFileAtTheCurrentVersionIsOpenedAsItIs) {
  // The printer table is left out on purpose: its absence after opening shows that the version
  // number alone decided that nothing was to be done.
  writeFile(4, {"CREATE TABLE settings_kv (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)"});
  auto database = this->database();
  auto db = runTask(database->database());
  EXPECT_TRUE(columns(*db, "printer_devices").empty());  // no create or upgrade step ran
}

TEST_F(PosSettingsDatabaseTest, AFileOfANewerVersionIsNotOpened) {
  writeFile(5, {"CREATE TABLE settings_kv (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)"});
  auto database = this->database();
  EXPECT_THROW(runTask(database->database()), SqliteOpenError);
  // Reads the file over a separate connection to show that the refusal did not lower the version.
  SQLite::Database check(filePath().toStdString());
  EXPECT_EQ(check.execAndGet("PRAGMA user_version").getInt(), 5);
}

TEST_F(PosSettingsDatabaseTest, AFailedOpeningIsTriedAgainByTheNextCall) {
  // A file where the documents folder should be: the folder cannot be made.
  QFile blocker(folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto database = this->database();
  EXPECT_ANY_THROW(runTask(database->database()));

  // The same object is asked again once the obstacle is gone, so a remembered failure would show
  // up here.
  ASSERT_TRUE(QFile::remove(folder()));
  auto db = runTask(database->database());
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->isOpen());
  EXPECT_TRUE(QFile::exists(filePath()));
}

TEST_F(PosSettingsDatabaseTest, AClosedHandleIsReplacedByANewOpening) {
  auto database = this->database();
  auto first = runTask(database->database());
  runTask(first->close());
  auto second = runTask(database->database());
  // first still owns the closed object, so its address cannot be reused and the inequality is
  // meaningful.
  EXPECT_NE(first, second);
  EXPECT_TRUE(second->isOpen());
  // The replacement is kept in its turn, not reopened at each call.
  EXPECT_EQ(runTask(database->database()), second);
}

}  // namespace
}  // namespace orvo
