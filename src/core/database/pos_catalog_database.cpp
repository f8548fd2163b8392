#include "core/database/pos_catalog_database.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <string>

#include "core/database/pos_catalog_schema.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/system/app_directories.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcCatalogDatabase, "orvo.catalog")

}  // namespace

QString PosCatalogDatabase::fileName() { return QStringLiteral("pos_catalog_v1.db"); }

std::shared_ptr<PosCatalogDatabase> PosCatalogDatabase::instance() {
  // Never released: the database stays open to the end of the run.
  static auto* database = new std::shared_ptr<PosCatalogDatabase>(
      std::make_shared<PosCatalogDatabase>([] { return AppDirectories::current().documentsDir(); }));
  return *database;
}

PosCatalogDatabase::PosCatalogDatabase(std::function<QString()> documentsFolder)
    : file_(fileName(), std::move(documentsFolder), [] {
        SqliteSchema schema;
        schema.version = kSchemaVersion;
        schema.onCreate = [](SQLite::Database& db, int) { catalog_schema::create(db); };
        schema.onUpgrade = [](SQLite::Database& db, int oldVersion, int) { catalog_schema::upgrade(db, oldVersion); };
        schema.onOpen = catalog_schema::open;
        return schema;
      },
      DocumentsDatabase::UnusableFile::setAsideAndStartAnew) {}

PosCatalogDatabase::~PosCatalogDatabase() = default;

QCoro::Task<> PosCatalogDatabase::clearAllData() {
  const std::shared_ptr<SqliteDatabase> db = co_await database();
  auto call = db->transaction([](SQLite::Database& c) {
    try {
      // The kitchen printer a cached group names is this device's choice: it is kept for the groups'
      // next synchronisation (a file written before the choices had their own table names them only there).
      c.exec(
          "INSERT OR REPLACE INTO pos_category_device_prefs (category_id, company_id, branch_id, kot_printer_id) "
          "SELECT id, company_id, branch_id, TRIM(kot_printer_id) FROM pos_categories "
          "WHERE kot_printer_id IS NOT NULL AND TRIM(kot_printer_id) <> ''");
    } catch (const std::exception& e) {
      qCWarning(lcCatalogDatabase) << "catalog.keep_device_choices_failed" << e.what();
    }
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
