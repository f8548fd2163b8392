#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "core/database/documents_database.h"

namespace orvo {

class SqliteDatabase;

// The catalogue cache, "pos_catalog_v1.db" in the documents folder: the reference data of every company
// and branch this device has worked with (products, categories, add-on groups, order types, payment
// methods, tax codes, customers, waiters, recent invoices and cashier sessions), so the selling screen
// opens from local data. Schema version 22 (see pos_catalog_schema.h); the repositories own the rows.
//
// Opened on first use and then kept open. Callers that ask while an opening is under way share it; an
// opening that failed is not remembered, so the next call tries again. A handle that was closed is
// replaced by a new opening.
class PosCatalogDatabase {
public:
  static constexpr int kSchemaVersion = 22;
  static QString fileName();  // "pos_catalog_v1.db"

  // The process-wide database, in the documents folder of AppDirectories::current() as it is when the
  // first opening starts. Whoever reaches it after an await holds it by this shared handle.
  static std::shared_ptr<PosCatalogDatabase> instance();

  // A database in the folder that `documentsFolder` answers at each opening (tests use temporary ones).
  explicit PosCatalogDatabase(std::function<QString()> documentsFolder);
  ~PosCatalogDatabase();

  PosCatalogDatabase(const PosCatalogDatabase&) = delete;
  PosCatalogDatabase& operator=(const PosCatalogDatabase&) = delete;

  // The open database, opening it first when needed. Throws what the opening threw.
  QCoro::Task<std::shared_ptr<SqliteDatabase>> database() { return file_.database(); }

  // Empties every cache table of every scope, in one transaction (the sign-out does this). A table that
  // cannot be emptied is skipped; the legacy order-type flags and the device's own choices (each group's
  // kitchen printer) keep their rows.
  QCoro::Task<> clearAllData();

private:
  DocumentsDatabase file_;
};

}  // namespace orvo
