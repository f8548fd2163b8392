#pragma once

// A settings database in a temporary folder, with direct access to the settings record's row.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <optional>
#include <string>

#include "core/database/pos_settings_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"

namespace orvo::test {

class SettingsDatabaseFixture {
public:
  // The folder is taken by value: a repository or a container may keep the database after the fixture.
  SettingsDatabaseFixture()
      : database_(std::make_shared<PosSettingsDatabase>([folder = folder()] { return folder; })) {}

  const std::shared_ptr<PosSettingsDatabase>& database() { return database_; }
  QString folder() const { return dir_.filePath(QStringLiteral("Documents")); }

  // A fresh PosSettingsDatabase over the same folder, as the next run of the program would open it.
  std::shared_ptr<PosSettingsDatabase> reopen() {
    return std::make_shared<PosSettingsDatabase>([folder = folder()] { return folder; });
  }

  // The database cannot be opened: a file stands where its folder should be.
  void makeUnavailable() {
    QFile blocker(folder());
    blocker.open(QIODevice::WriteOnly);
  }

  std::optional<std::string> row() {
    return runTask(handle()->run([](SQLite::Database& c) -> std::optional<std::string> {
      SQLite::Statement q(c, "SELECT value FROM settings_kv WHERE key = 'app_settings_v1'");
      if (!q.executeStep()) return std::nullopt;
      return q.getColumn(0).getString();
    }));
  }

  void putRow(const std::string& value) {
    runTask(handle()->run([value](SQLite::Database& c) {
      SQLite::Statement q(c, "INSERT OR REPLACE INTO settings_kv (key, value) VALUES ('app_settings_v1', ?)");
      q.bind(1, value);
      q.exec();
    }));
  }

  // Every later write of a settings row fails (reads still work) until allowRowWrites().
  void refuseRowWrites() {
    runTask(handle()->run([](SQLite::Database& c) {
      c.exec("CREATE TRIGGER refuse_settings_rows BEFORE INSERT ON settings_kv "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
  }
  void allowRowWrites() {
    runTask(handle()->run([](SQLite::Database& c) { c.exec("DROP TRIGGER refuse_settings_rows"); }));
  }

private:
  std::shared_ptr<SqliteDatabase> handle() { return runTask(database_->database()); }

  QTemporaryDir dir_;
  std::shared_ptr<PosSettingsDatabase> database_;
};

}  // namespace orvo::test
