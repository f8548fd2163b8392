#include "core/database/pos_settings_database.h"

#include <QSet>

#include <SQLiteCpp/Statement.h>

#include <stdexcept>

#include "platform/sqlite/sqlite_database.h"
#include "platform/system/app_directories.h"

namespace orvo {

namespace {

constexpr auto kCreateSettingsKv =
    "CREATE TABLE IF NOT EXISTS settings_kv ("
    "key TEXT NOT NULL PRIMARY KEY, "
    "value TEXT NOT NULL)";

constexpr auto kCreatePrinterDevices =
    "CREATE TABLE IF NOT EXISTS printer_devices ("
    "id TEXT NOT NULL PRIMARY KEY, "
    "role TEXT NOT NULL, "
    "kind TEXT NOT NULL, "
    "display_name TEXT NOT NULL, "
    "queue_name TEXT, "
    "host TEXT, "
    "port INTEGER NOT NULL DEFAULT 9100, "
    "bluetooth_address TEXT, "
    "paper_width TEXT, "
    "connected_at TEXT, "
    "sort_order INTEGER NOT NULL DEFAULT 0, "
    "margin_top INTEGER NOT NULL DEFAULT 0, "
    "margin_bottom INTEGER NOT NULL DEFAULT 0, "
    "margin_left INTEGER NOT NULL DEFAULT 0, "
    "margin_right INTEGER NOT NULL DEFAULT 0, "
    "kot_font_sizes TEXT)";

constexpr auto kCreatePrinterRoleIndex =
    "CREATE INDEX IF NOT EXISTS idx_printer_devices_role ON printer_devices (role, sort_order)";

// Printer columns added after the first versions, in the order they are added to an older file.
struct AddedColumn {
  const char* name;
  const char* definition;
};
constexpr AddedColumn kAddedPrinterColumns[] = {
    {"margin_top", "INTEGER NOT NULL DEFAULT 0"},    {"margin_bottom", "INTEGER NOT NULL DEFAULT 0"},
    {"margin_left", "INTEGER NOT NULL DEFAULT 0"},   {"margin_right", "INTEGER NOT NULL DEFAULT 0"},
    {"kot_font_sizes", "TEXT"},
};

void createSchema(SQLite::Database& db) {
  db.exec(kCreateSettingsKv);
  db.exec(kCreatePrinterDevices);
  db.exec(kCreatePrinterRoleIndex);
}

// The column names of printer_devices, lower-cased (SQLite compares names without case).
QSet<QString> printerDeviceColumns(SQLite::Database& db) {
  QSet<QString> names;
  SQLite::Statement query(db, "PRAGMA table_info(printer_devices)");
  while (query.executeStep()) {
    const QString name = QString::fromStdString(query.getColumn("name").getString()).toLower();
    if (!name.isEmpty()) names.insert(name);
  }
  return names;
}

void ensurePrinterDeviceColumns(SQLite::Database& db) {
  QSet<QString> present = printerDeviceColumns(db);
  for (const AddedColumn& column : kAddedPrinterColumns) {
    const QString name = QString::fromLatin1(column.name);
    if (present.contains(name)) continue;
    // Names and definitions are the constants above, never outside text.
    db.exec(std::string("ALTER TABLE printer_devices ADD COLUMN ") + column.name + " " + column.definition);
    present.insert(name);
  }
}

void upgradeSchema(SQLite::Database& db, int /*oldVersion*/, int /*newVersion*/) {
  // A very old file may lack a table; the ones it has are kept with their rows.
  createSchema(db);
  ensurePrinterDeviceColumns(db);
}

}  // namespace

QString PosSettingsDatabase::fileName() { return QStringLiteral("pos_local_settings_v1.db"); }

std::shared_ptr<PosSettingsDatabase> PosSettingsDatabase::instance() {
  // Never released: the database stays open to the end of the run.
  static auto* database = new std::shared_ptr<PosSettingsDatabase>(
      std::make_shared<PosSettingsDatabase>([] { return AppDirectories::current().documentsDir(); }));
  return *database;
}

PosSettingsDatabase::PosSettingsDatabase(std::function<QString()> documentsFolder)
    : file_(fileName(), std::move(documentsFolder), [] {
        SqliteSchema schema;
        schema.version = kSchemaVersion;
        schema.onCreate = [](SQLite::Database& db, int) { createSchema(db); };
        schema.onUpgrade = upgradeSchema;
        return schema;
      }) {}

PosSettingsDatabase::~PosSettingsDatabase() = default;

}  // namespace orvo
