#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "core/database/documents_database.h"

namespace orvo {

class SqliteDatabase;

// The terminal's own settings database, "pos_local_settings_v1.db" in the documents folder: the
// settings_kv key-value table and the saved printers (printer_devices). Schema version 4.
//
// Opened on first use and then kept open. Callers that ask while an opening is under way share it; an
// opening that failed is not remembered, so the next call tries again. A handle that was closed is
// replaced by a new opening.
//
// A file of schema version 1 to 3 is upgraded in place: the printer columns added since (the four
// margins and the kitchen-ticket font sizes) are added where missing, and tables missing from a very
// old file are created. A file of a newer version is not opened (the access layer never rewrites a
// newer file); the callers then fall back to the preference store.
class PosSettingsDatabase {
public:
  static constexpr int kSchemaVersion = 4;
  static QString fileName();  // "pos_local_settings_v1.db"

  // The process-wide database, in the documents folder of AppDirectories::current() as it is when the
  // first opening starts. Whoever reaches it after an await holds it by this shared handle.
  static std::shared_ptr<PosSettingsDatabase> instance();

  // A database in the folder that `documentsFolder` answers at each opening (tests use temporary ones).
  explicit PosSettingsDatabase(std::function<QString()> documentsFolder);
  ~PosSettingsDatabase();

  PosSettingsDatabase(const PosSettingsDatabase&) = delete;
  PosSettingsDatabase& operator=(const PosSettingsDatabase&) = delete;

  // The open database, opening it first when needed. Throws what the opening threw.
  QCoro::Task<std::shared_ptr<SqliteDatabase>> database() { return file_.database(); }

private:
  DocumentsDatabase file_;
};

}  // namespace orvo
