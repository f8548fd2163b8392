/*
 * Keeps saved printers and printer options in the settings database and serves them from a shared
 * Memory object. A load gathers the old preferences, runs the one-time import and the reads in a
 * single transaction, and then fills the memory. Each change waits for that load, writes to the
 * database and touches the memory last. Printer lists are not edited row by row: rewriteRole
 * deletes a role's rows and inserts the new list.
 */
#include "core/settings/printers/printer_settings_store.h"

#include <SQLiteCpp/Statement.h>

#include <utility>

#include "core/database/pos_settings_database.h"
#include "core/repositories/sql_columns.h"
#include "core/utils/clamp_safe.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/number_parsing.h"
#include "platform/prefs/preference_store.h"
#include "platform/sqlite/sql_values.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

namespace {

using Store = PrinterSettingsStore;

QString key(const char* name) { return QString::fromLatin1(name); }

// What the import reads from the preferences (on the event loop, where the store lives).
struct LegacyPreferences {
  QList<SavedPrinterDevice> invoicePrinters;
  QList<SavedPrinterDevice> kitchenPrinters;
  // Empty when the preference is absent, in which case the import writes no option row.
  std::optional<QString> paperWidth;
  std::optional<qint64> kitchenQty;
};

// What one load reads from the database.
struct LoadedRows {
  QList<SavedPrinterDevice> invoicePrinters;
  QList<SavedPrinterDevice> kitchenPrinters;
  std::optional<QString> paperWidth;
  std::optional<QString> arabicMode;
  // Kept as text rather than a number, so that load can tell a missing row from one that does not
  // parse.
  std::optional<QString> kitchenQty;
};

void writeMeta(SQLite::Database& db, const char* name, const QString& value) {
  // Overwriting relies on key being unique in settings_kv; without that, each write would add
  // another row.
  execute(db, "INSERT OR REPLACE INTO settings_kv (key, value) VALUES (?, ?)", {key(name), value});
}

std::optional<QString> readMeta(SQLite::Database& db, const char* name) {
  SQLite::Statement query(db, "SELECT value FROM settings_kv WHERE key = ? LIMIT 1");
  bindValues(query, {key(name)});
  // No row gives nothing: load then turns to the preference, and importOnce takes it as not
  // imported yet.
  if (!query.executeStep()) return std::nullopt;
  return sql::optionalText(query, 0);
}

SqlValue textOrNull(const std::optional<QString>& text) {
  // A missing text is stored as NULL, which keeps it apart from an empty one.
  return text ? SqlValue(*text) : SqlValue(nullptr);
}

// The values are bound by position and must stay in the order of the column list. A row that
// clashes with an existing one on a unique key replaces it, so the later device of a list wins.
// The connection time is written in UTC with milliseconds.
void insertDevice(SQLite::Database& db, const SavedPrinterDevice& device, const QString& role, int sortOrder) {
  execute(db,
          "INSERT OR REPLACE INTO printer_devices (id, role, kind, display_name, queue_name, host, port, "
          "bluetooth_address, paper_width, connected_at, sort_order, margin_top, margin_bottom, margin_left, "
          "margin_right, kot_font_sizes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {device.id, role, printer_connection_kind::code(device.kind), device.displayName,
           textOrNull(device.queueName), textOrNull(device.host), qint64{device.port},
           textOrNull(device.bluetoothAddress), thermal_paper_width::storageLabel(device.paperWidth),
           device.connectedAt ? SqlValue(device.connectedAt->toUTC().toString(Qt::ISODateWithMs)) : SqlValue(nullptr),
           qint64{sortOrder}, qint64{device.marginTop}, qint64{device.marginBottom}, qint64{device.marginLeft},
           qint64{device.marginRight}, device.kotFonts.toJsonString()});
}

// Uses the column as an integer where it yields one and otherwise parses its text. Both ways end
// in 0..99: 120 becomes 99, and a text that is no whole number becomes 0.
int marginColumn(SQLite::Statement& row, int column) {
  if (const std::optional<qint64> number = sql::optionalInteger(row, column)) {
    return SavedPrinterDevice::clampMargin(*number);
  }
  const QString text = sql::text(row, column).trimmed();
  return SavedPrinterDevice::clampMargin(parseWholeNumber(text).value_or(0));
}

// Reads the columns by their position in the SELECT of loadRole, so the two must change together.
// Fields that are missing or not recognised get a fallback: tcp for the kind, 9100 for a missing
// port, 80 mm for the paper width.
SavedPrinterDevice rowToDevice(SQLite::Statement& row) {
  SavedPrinterDevice device;
  device.id = sql::text(row, 0);
  device.kind = printer_connection_kind::fromCode(sql::optionalText(row, 1)).value_or(PrinterConnectionKind::tcp);
  device.displayName = sql::optionalText(row, 2).value_or(QStringLiteral("Printer"));
  device.queueName = sql::optionalText(row, 3);
  device.host = sql::optionalText(row, 4);
  // Clamped before the cast, so an oversized number stops at the int limit instead of wrapping to
  // another port.
  device.port = static_cast<int>(clampSafe<qint64>(sql::optionalInteger(row, 5).value_or(9100), INT32_MIN, INT32_MAX));
  device.bluetoothAddress = sql::optionalText(row, 6);
  device.paperWidth = thermal_paper_width::fromLabel(sql::optionalText(row, 7)).value_or(ThermalPaperWidth::mm80);
  if (const std::optional<QString> at = sql::optionalText(row, 8)) {
    // A time that does not parse leaves connectedAt at its initial value, and the rest of the
    // device is still read.
    if (const std::optional<IsoDateTime> parsed = parseIsoDateTime(*at)) device.connectedAt = parsed->toDateTime().toUTC();
  }
  device.marginTop = marginColumn(row, 9);
  device.marginBottom = marginColumn(row, 10);
  device.marginLeft = marginColumn(row, 11);
  device.marginRight = marginColumn(row, 12);
  device.kotFonts = KotFontSizes::fromJsonString(sql::optionalText(row, 13));
  return device;
}

QList<SavedPrinterDevice> loadRole(SQLite::Database& db, const char* role) {
  // Sorting by sort_order restores the list order, because insertRole stored each device's list
  // index there.
  SQLite::Statement query(db,
                          "SELECT id, kind, display_name, queue_name, host, port, bluetooth_address, paper_width, "
                          "connected_at, margin_top, margin_bottom, margin_left, margin_right, kot_font_sizes "
                          "FROM printer_devices WHERE role = ? ORDER BY sort_order ASC");
  bindValues(query, {key(role)});
  QList<SavedPrinterDevice> out;
  while (query.executeStep()) out.append(rowToDevice(query));
  return out;
}

// The first receipt printer under the keys older versions read. Keys of another kind stay as they were.
void syncLegacyPrimary(SQLite::Database& db, const QList<SavedPrinterDevice>& printers) {
  // Removing the last receipt printer leaves the legacy keys with their previous values.
  if (printers.isEmpty()) return;
  const SavedPrinterDevice& first = printers.first();
  // Only the keys of the first printer's own kind are written: the queue for usb, host and port
  // for tcp. A Bluetooth or built-in printer, or one without its queue or host, writes nothing.
  if (first.kind == PrinterConnectionKind::usb && first.queueName && !first.queueName->isEmpty()) {
    writeMeta(db, Store::kLegacyQueueKey, *first.queueName);
    return;
  }
  if (first.kind == PrinterConnectionKind::tcp && first.host && !first.host->isEmpty()) {
    writeMeta(db, Store::kLegacyHostKey, *first.host);
    writeMeta(db, Store::kLegacyPortKey, QString::number(first.port));
  }
}

void insertRole(SQLite::Database& db, const char* role, const QList<SavedPrinterDevice>& printers) {
  for (int i = 0; i < printers.size(); ++i) insertDevice(db, printers[i], key(role), i);
}

void rewriteRole(SQLite::Database& db, const char* role, const QList<SavedPrinterDevice>& printers) {
  // Deleting first drops the printers that are no longer in the list. The caller must hold a
  // transaction around this, or a failure during the inserts would leave the role with few or no
  // printers.
  execute(db, "DELETE FROM printer_devices WHERE role = ?", {key(role)});
  insertRole(db, role, printers);
  // Compared as text and not by pointer, because saveRole passes the name from a string of its
  // own.
  if (key(role) == QLatin1String(Store::kInvoiceRole)) syncLegacyPrimary(db, printers);
}

// Runs inside the load's transaction: the preferences are imported only into a table that is empty and
// never imported into before; either way the installation is marked as done.
void importOnce(SQLite::Database& db, const LegacyPreferences& legacy) {
  // Only the presence of the mark counts, not its text.
  if (readMeta(db, Store::kImportedKey)) return;
  SQLite::Statement count(db, "SELECT COUNT(*) FROM printer_devices");
  // Counts the rows of both roles together, so a single kitchen printer already keeps the old
  // receipt printers and options from being imported.
  const bool empty = count.executeStep() && count.getColumn(0).getInt64() == 0;
  if (empty) {
    insertRole(db, Store::kInvoiceRole, legacy.invoicePrinters);
    insertRole(db, Store::kKitchenRole, legacy.kitchenPrinters);
    if (legacy.paperWidth && !legacy.paperWidth->isEmpty()) writeMeta(db, Store::kPaperWidthKey, *legacy.paperWidth);
    if (legacy.kitchenQty) writeMeta(db, Store::kKitchenQtyKey, QString::number(*legacy.kitchenQty));
  }
  writeMeta(db, Store::kImportedKey, QStringLiteral("1"));
}

}  // namespace

PrinterSettingsStore::PrinterSettingsStore(std::shared_ptr<PreferenceStore> preferences,
                                           std::shared_ptr<PosSettingsDatabase> database)
    : preferences_(std::move(preferences)), database_(std::move(database)) {}

// After an await the coroutines below touch only what they took before the first one (the preferences,
// the database and the memory, all shared): the store itself may be gone by then.

QCoro::Task<void> PrinterSettingsStore::ensureLoaded() {
  if (memory_->loaded) co_return;
  // A finished load that left the store unloaded failed: start anew.
  if (!loading_.isValid() || loading_.isDone()) loading_ = SharedTask<void>(load());
  // Awaits a copy of the shared task, so the wait does not hang on loading_, which goes away with
  // the store and may be replaced by a later call.
  const SharedTask<void> pending = loading_;
  co_await pending;
}

QCoro::Task<void> PrinterSettingsStore::load() {
  const std::shared_ptr<PreferenceStore> preferences = preferences_;
  const std::shared_ptr<Memory> memory = memory_;
  LegacyPreferences legacy;
  // A missing or unreadable list comes back empty, so a damaged preference does not stop the load.
  legacy.invoicePrinters = SavedPrinterDevice::listFromJsonString(preferences->getString(key(kLegacyInvoicePrintersPref)));
  legacy.kitchenPrinters = SavedPrinterDevice::listFromJsonString(preferences->getString(key(kLegacyKitchenPrintersPref)));
  legacy.paperWidth = preferences->getString(key(kPaperWidthKey));
  legacy.kitchenQty = preferences->getInt(key(kKitchenQtyKey));
  // The quantity may be stored as a number or as a text; the text is looked up only when no number
  // was found.
  if (!legacy.kitchenQty) {
    if (const std::optional<QString> text = preferences->getString(key(kKitchenQtyKey))) {
      legacy.kitchenQty = parseWholeNumber(text->trimmed());
    }
  }

  // Everything the import needs is in legacy before this first wait, so the transaction works on
  // its own copy and does not call the preference store.
  std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // Named first: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
  auto reading = db->transaction([legacy](SQLite::Database& connection) {
    // The import runs before the reads, so printers it has just brought in are already in the
    // lists returned.
    importOnce(connection, legacy);
    LoadedRows rows;
    rows.invoicePrinters = loadRole(connection, kInvoiceRole);
    rows.kitchenPrinters = loadRole(connection, kKitchenRole);
    rows.paperWidth = readMeta(connection, kPaperWidthKey);
    rows.arabicMode = readMeta(connection, kArabicModeKey);
    rows.kitchenQty = readMeta(connection, kKitchenQtyKey);
    return rows;
  });
  const LoadedRows rows = co_await std::move(reading);

  // An option without a row falls back to the preference of the same name.
  const auto orPreference = [&preferences](const std::optional<QString>& row, const char* name) {
    // A row wins even when its text is not recognised: an unknown paper width then ends at 80 mm,
    // not at the preference.
    return row ? row : preferences->getString(key(name));
  };
  std::optional<qint64> qty;
  if (rows.kitchenQty) {
    // A row that is no whole number leaves qty empty, which gives 1 below without asking the
    // preference.
    qty = parseWholeNumber(rows.kitchenQty->trimmed());
  } else {
    qty = preferences->getInt(key(kKitchenQtyKey));
    if (!qty) {
      if (const std::optional<QString> text = preferences->getString(key(kKitchenQtyKey))) {
        qty = parseWholeNumber(text->trimmed());
      }
    }
  }

  // No await lies between here and the end, so other code on the event loop sees either none of
  // the loaded values or all of them.
  memory->invoicePrinters = rows.invoicePrinters;
  memory->kitchenPrinters = rows.kitchenPrinters;
  memory->paperWidth =
      thermal_paper_width::fromLabel(orPreference(rows.paperWidth, kPaperWidthKey)).value_or(ThermalPaperWidth::mm80);
  memory->arabicPrintMode = arabic_print_mode::fromStorageKey(orPreference(rows.arabicMode, kArabicModeKey));
  // A stored 0 becomes 1 and 250 becomes 99.
  memory->kitchenPrintQty = static_cast<int>(clampSafe<qint64>(qty.value_or(1), 1, 99));
  // Set after the awaits, which may throw, so a failed load leaves it false and the next
  // ensureLoaded starts another.
  memory->loaded = true;
}

QCoro::Task<void> PrinterSettingsStore::saveRole(QString role, QList<SavedPrinterDevice> printers) {
  const std::shared_ptr<PosSettingsDatabase> database = database_;
  const std::shared_ptr<Memory> memory = memory_;
  // The import must come before the change. Rows written earlier would make the table non-empty,
  // and importOnce would then mark the installation as done without bringing in the old printers
  // of the other role.
  co_await ensureLoaded();
  std::shared_ptr<SqliteDatabase> db = co_await database->database();
  // The lambda takes its own copy of this string, which keeps the pointer given to rewriteRole
  // valid while the transaction runs.
  const std::string roleName = role.toStdString();
  auto writing = db->transaction([roleName, printers](SQLite::Database& connection) {
    rewriteRole(connection, roleName.c_str(), printers);
  });
  co_await std::move(writing);
  // A failed write throws at the await above, so the old list stays in memory. Every role but the
  // kitchen one lands in the receipt list; the two callers pass just these two names.
  if (role == QLatin1String(kKitchenRole)) {
    memory->kitchenPrinters = std::move(printers);
  } else {
    memory->invoicePrinters = std::move(printers);
  }
}

QCoro::Task<void> PrinterSettingsStore::setInvoicePrinters(QList<SavedPrinterDevice> printers) {
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto saving = saveRole(key(kInvoiceRole), std::move(printers));
  co_await std::move(saving);
}

QCoro::Task<void> PrinterSettingsStore::setKitchenPrinters(QList<SavedPrinterDevice> printers) {
  auto saving = saveRole(key(kKitchenRole), std::move(printers));
  co_await std::move(saving);
}

QCoro::Task<void> PrinterSettingsStore::setPaperWidth(ThermalPaperWidth width) {
  const std::shared_ptr<PosSettingsDatabase> database = database_;
  const std::shared_ptr<Memory> memory = memory_;
  co_await ensureLoaded();
  // Takes the list by value and changes that copy, so the memory keeps the old widths until the
  // write has succeeded.
  const auto withWidth = [width](QList<SavedPrinterDevice> printers) {
    for (SavedPrinterDevice& printer : printers) printer = printer.copyWith({.paperWidth = width});
    return printers;
  };
  QList<SavedPrinterDevice> invoice = withWidth(memory->invoicePrinters);
  QList<SavedPrinterDevice> kitchen = withWidth(memory->kitchenPrinters);
  std::shared_ptr<SqliteDatabase> db = co_await database->database();
  auto writing = db->transaction([width, invoice, kitchen](SQLite::Database& connection) {
    writeMeta(connection, kPaperWidthKey, thermal_paper_width::storageLabel(width));
    // Rewriting the receipt role also writes the legacy keys of its first printer again.
    rewriteRole(connection, kInvoiceRole, invoice);
    rewriteRole(connection, kKitchenRole, kitchen);
  });
  co_await std::move(writing);
  memory->paperWidth = width;
  memory->invoicePrinters = std::move(invoice);
  memory->kitchenPrinters = std::move(kitchen);
}

QCoro::Task<void> PrinterSettingsStore::setArabicPrintMode(ArabicPrintMode mode) {
  const std::shared_ptr<PosSettingsDatabase> database = database_;
  const std::shared_ptr<Memory> memory = memory_;
  co_await ensureLoaded();
  std::shared_ptr<SqliteDatabase> db = co_await database->database();
  // A single statement is atomic by itself in SQLite, and no printer row holds this mode, so
  // nothing else has to change with it.
  auto writing = db->run([mode](SQLite::Database& connection) {
    writeMeta(connection, kArabicModeKey, arabic_print_mode::storageKey(mode));
  });
  co_await std::move(writing);
  memory->arabicPrintMode = mode;
}

}  // namespace orvo
