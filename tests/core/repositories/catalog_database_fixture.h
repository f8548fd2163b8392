#pragma once

// A catalogue cache in a temporary folder, with direct SQL on its file for arranging rows and looking at
// what the repositories wrote.
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/database/pos_catalog_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"

namespace orvo::test {

inline const CatalogScope kScopeA{QStringLiteral("1"), QStringLiteral("1")};
inline const CatalogScope kScopeB{QStringLiteral("21"), QStringLiteral("22")};

// One text field of each record read back, in the order read: what a test compares an order or a
// selection by.
template <typename Records, typename Record>
QStringList textsOf(const Records& records, QString Record::*field) {
  QStringList texts;
  for (const Record& record : records) texts << record.*field;
  return texts;
}

class CatalogDatabaseFixture {
public:
  // The folder is taken by value: a repository or a container may keep the database after the fixture.
  CatalogDatabaseFixture() : database_(std::make_shared<PosCatalogDatabase>([folder = folder()] { return folder; })) {}

  const std::shared_ptr<PosCatalogDatabase>& database() { return database_; }
  QString folder() const { return dir_.filePath(QStringLiteral("Documents")); }

  // Runs statements as they stand (test text only).
  void exec(const std::vector<std::string>& statements) {
    runTask(handle()->run([statements](SQLite::Database& c) {
      for (const std::string& sql : statements) c.exec(sql);
    }));
  }

  // Every row of a query, each column as its text ("NULL" for null).
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    return runTask(handle()->run([sql](SQLite::Database& c) {
      std::vector<std::vector<std::string>> out;
      SQLite::Statement q(c, sql);
      while (q.executeStep()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.getColumnCount(); ++i) {
          row.push_back(q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString());
        }
        out.push_back(row);
      }
      return out;
    }));
  }

  std::string value(const std::string& sql) {
    const auto found = rows(sql);
    return found.empty() || found.front().empty() ? std::string("<none>") : found.front().front();
  }

  std::shared_ptr<SqliteDatabase> handle() { return runTask(database_->database()); }

private:
  QTemporaryDir dir_;
  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo::test
