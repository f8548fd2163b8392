#include "core/database/pos_catalog_database.h"

#include <QDir>
#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <string>

#include "core/database/pos_catalog_schema.h"
#include "core/database/sqlite_parent_directory.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/system/app_directories.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcCatalogDatabase, "orvo.catalog")

}  // namespace

QString PosCatalogDatabase::fileName() { return QStringLiteral("pos_catalog_v1.db"); }

PosCatalogDatabase& PosCatalogDatabase::instance() {
  // Never destroyed: the database stays open to the end of the run.
  static auto* database = new PosCatalogDatabase([] { return AppDirectories::current().documentsDir(); });
  return *database;
}

PosCatalogDatabase::PosCatalogDatabase(std::function<QString()> documentsFolder)
    : documentsFolder_(std::move(documentsFolder)) {}

PosCatalogDatabase::~PosCatalogDatabase() = default;

QCoro::Task<std::shared_ptr<SqliteDatabase>> PosCatalogDatabase::database() {
  if (db_ && db_->isOpen()) co_return std::shared_ptr<SqliteDatabase>(db_);
  // A finished opening that left no open handle failed (or its handle was closed since): start anew.
  if (opening_.isValid() && opening_.isDone()) opening_ = {};
  if (!opening_.isValid()) opening_ = SharedTask<std::shared_ptr<SqliteDatabase>>(open());
  const SharedTask<std::shared_ptr<SqliteDatabase>> pending = opening_;
  std::shared_ptr<SqliteDatabase> db = co_await pending;
  db_ = db;
  co_return db;
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> PosCatalogDatabase::open() {
  const QString folder = documentsFolder_();
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    throw std::runtime_error("cannot create the documents folder " + folder.toStdString());
  }
  const QString path = QDir(folder).filePath(fileName());
  ensureSqliteParentDirectory(path);

  SqliteSchema schema;
  schema.version = kSchemaVersion;
  schema.onCreate = [](SQLite::Database& db, int) { catalog_schema::create(db); };
  schema.onUpgrade = [](SQLite::Database& db, int oldVersion, int) { catalog_schema::upgrade(db, oldVersion); };
  schema.onOpen = catalog_schema::open;
  std::unique_ptr<SqliteDatabase> db = co_await SqliteDatabase::open(path, std::move(schema));
  co_return std::shared_ptr<SqliteDatabase>(std::move(db));
}

QCoro::Task<> PosCatalogDatabase::clearAllData() {
  const std::shared_ptr<SqliteDatabase> db = co_await database();
  auto call = db->transaction([](SQLite::Database& c) {
    for (const char* table : catalog_schema::kClearedTables) {
      try {
        // The table names are constants of the schema.
        c.exec(std::string("DELETE FROM ") + table);
      } catch (const std::exception& e) {
        qCWarning(lcCatalogDatabase) << "catalog.clear_table_failed" << table << e.what();
      }
    }
  });
  co_await std::move(call);
}

}  // namespace orvo
