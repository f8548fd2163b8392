/*
 * Builds the tables of the catalogue cache and brings older files up to the present layout.
 * create() fills an empty file, upgrade() climbs from an older version step by step, and open()
 * adds what a file may still lack. They share small helpers that test first, by IF NOT EXISTS or
 * by reading the column names, so a helper can run again on a finished file. Every table is keyed
 * by company and branch, alone or after an id or code, which keeps the scopes apart.
 */
#include "core/database/pos_catalog_schema.h"

#include <SQLiteCpp/Statement.h>

#include <QLoggingCategory>

#include <exception>
#include <set>
#include <string>

namespace orvo::catalog_schema {

namespace {

Q_LOGGING_CATEGORY(lcCatalogSchema, "orvo.catalog")

// Every statement below is a constant of this file; nothing from outside becomes SQL text.

void createOrderTypes(SQLite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_order_types ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "name TEXT NOT NULL, code TEXT NOT NULL, "
      "requires_table INTEGER NOT NULL DEFAULT 0, requires_customer INTEGER NOT NULL DEFAULT 0, "
      "requires_delivery_address INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 1, "
      "is_active INTEGER NOT NULL DEFAULT 1, is_primary INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (id, company_id, branch_id))");
  // The primary key begins with id, so it gives no direct way in by company and branch alone; this
  // index does. The other scope indexes have the same reason.
  db.exec("CREATE INDEX IF NOT EXISTS idx_pos_order_types_scope ON pos_order_types (company_id, branch_id)");
}

void createOrderTypeLocalPrefs(SQLite::Database& db) {
  // No foreign key ties these flags to pos_order_types, so deleting or replacing the order types
  // leaves them alone.
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_order_type_local_prefs ("
      "order_type_id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "table_selection_optional INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (order_type_id, company_id, branch_id))");
  db.exec(
      "CREATE INDEX IF NOT EXISTS idx_pos_order_type_local_prefs_scope "
      "ON pos_order_type_local_prefs (company_id, branch_id)");
}

// The kitchen printer chosen on this device for each product group, kept apart from the cached groups so
// that neither a sign-out nor a synchronisation loses it.
void createCategoryDevicePrefs(SQLite::Database& db) {
  // PosCatalogDatabase::clearAllData() copies the printers of the cached groups here before it
  // deletes the groups. It leaves out null and blank printers, in keeping with NOT NULL on
  // kot_printer_id. The key allows one printer per group and scope, so a later INSERT OR REPLACE
  // overwrites the earlier choice.
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_category_device_prefs ("
      "category_id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, kot_printer_id TEXT NOT NULL, "
      "PRIMARY KEY (category_id, company_id, branch_id))");
}

void createPaymentMethods(SQLite::Database& db) {
  // IF NOT EXISTS leaves an older table as it is, without the icon and colour columns.
  // ensurePaymentMethodStyleColumns() adds those, so it has to run after this.
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_payment_methods ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "method_key TEXT NOT NULL, label TEXT NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0, "
      "is_active INTEGER NOT NULL DEFAULT 1, icon TEXT, text_color TEXT, background_color TEXT, "
      "PRIMARY KEY (id, company_id, branch_id))");
  db.exec("CREATE INDEX IF NOT EXISTS idx_pos_payment_methods_scope ON pos_payment_methods (company_id, branch_id)");
}

void createRecentInvoices(SQLite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_recent_invoices ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "irn TEXT, ref TEXT, created_at TEXT, total_amount REAL NOT NULL DEFAULT 0, payment_status TEXT, "
      "raw_json TEXT NOT NULL, cached_at TEXT NOT NULL, "
      "PRIMARY KEY (id, company_id, branch_id))");
  // Within one company and branch the index runs from the greatest created_at text down, so a list
  // in that order needs no sort. SQLite counts NULL as the smallest value, which puts invoices
  // without created_at last.
  db.exec(
      "CREATE INDEX IF NOT EXISTS idx_pos_recent_invoices_scope "
      "ON pos_recent_invoices (company_id, branch_id, created_at DESC)");
}

void createAddonGroups(SQLite::Database& db) {
  // The group is stored whole as JSON, so a new field inside it needs no schema step.
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_addon_groups ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, group_json TEXT NOT NULL, "
      "PRIMARY KEY (id, company_id, branch_id))");
  db.exec("CREATE INDEX IF NOT EXISTS idx_pos_addon_groups_scope ON pos_addon_groups (company_id, branch_id)");
}

void createTaxCodes(SQLite::Database& db) {
  // The code takes the place of an id: it can occur once per company and branch, and two branches
  // may hold the same code with different rates.
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_tax_codes ("
      "code TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "label TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', vat_rate REAL NOT NULL DEFAULT 0, "
      "sort_order INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (code, company_id, branch_id))");
  db.exec("CREATE INDEX IF NOT EXISTS idx_pos_tax_codes_scope ON pos_tax_codes (company_id, branch_id)");
}

// The three meta tables without an index; the table name is one of the constants below.
void createMeta(SQLite::Database& db, const char* table) {
  // SQL parameters cannot stand for a table name, hence the joined text. The key begins with
  // company and branch, so it serves lookups by scope without a further index, and it allows one
  // sync time per scope.
  db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + table +
          " (company_id TEXT NOT NULL, branch_id TEXT NOT NULL, last_synced_at TEXT, "
          "PRIMARY KEY (company_id, branch_id))");
}

void createTaxCodesMeta(SQLite::Database& db) { createMeta(db, "pos_tax_codes_meta"); }
void createCustomersMeta(SQLite::Database& db) { createMeta(db, "pos_customers_meta"); }
void createWaitersMeta(SQLite::Database& db) { createMeta(db, "pos_waiters_meta"); }

void createCustomers(SQLite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_customers ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "customer_json TEXT NOT NULL, search_text TEXT NOT NULL, cached_at TEXT NOT NULL, "
      "PRIMARY KEY (id, company_id, branch_id))");
  db.exec("CREATE INDEX IF NOT EXISTS idx_pos_customers_scope ON pos_customers (company_id, branch_id)");
  // The scope comes first, so a search stays within one company and branch. A LIKE pattern that
  // starts with a wildcard still has to go through all of that scope's entries.
  db.exec(
      "CREATE INDEX IF NOT EXISTS idx_pos_customers_search ON pos_customers (company_id, branch_id, search_text)");
}

void createCashierSessions(SQLite::Database& db) {
  // A row inserted without a status counts as 'closed', and opened_at, closed_at and terminal_id
  // may be NULL.
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_cashier_sessions ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "status TEXT NOT NULL DEFAULT 'closed', opened_at TEXT, closed_at TEXT, terminal_id INTEGER, "
      "raw_json TEXT NOT NULL, cached_at TEXT NOT NULL, "
      "PRIMARY KEY (id, company_id, branch_id))");
  db.exec(
      "CREATE INDEX IF NOT EXISTS idx_pos_cashier_sessions_scope "
      "ON pos_cashier_sessions (company_id, branch_id, opened_at DESC)");
}

void createWaiters(SQLite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS pos_waiters ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "name TEXT NOT NULL, name_ar TEXT, code TEXT NOT NULL DEFAULT '', sort_order INTEGER NOT NULL DEFAULT 0, "
      "is_active INTEGER NOT NULL DEFAULT 1, "
      "PRIMARY KEY (id, company_id, branch_id))");
  db.exec("CREATE INDEX IF NOT EXISTS idx_pos_waiters_scope ON pos_waiters (company_id, branch_id)");
}

// The column names of a table; empty when there is no such table. `table` is one of the constants of
// this file.
std::set<std::string> columnNames(SQLite::Database& db, const char* table) {
  std::set<std::string> names;
  SQLite::Statement query(db, std::string("PRAGMA table_info(") + table + ")");
  while (query.executeStep()) names.insert(query.getColumn("name").getString());
  return names;
}

struct AddedColumn {
  const char* name;
  const char* statement;
};

// The name must match the column in its statement, or the column would look missing at each
// opening and the ALTER would fail as a duplicate. SQLite adds a NOT NULL column only with a
// non-null default, which existing rows then show: vat_rate and is_service read 0.
constexpr AddedColumn kProductColumns[] = {
    {"price_excl_vat", "ALTER TABLE pos_products ADD COLUMN price_excl_vat REAL"},
    {"vat_rate", "ALTER TABLE pos_products ADD COLUMN vat_rate REAL NOT NULL DEFAULT 0"},
    {"tax_code", "ALTER TABLE pos_products ADD COLUMN tax_code TEXT NOT NULL DEFAULT ''"},
    {"display_price", "ALTER TABLE pos_products ADD COLUMN display_price TEXT"},
    {"display_price_incl_vat", "ALTER TABLE pos_products ADD COLUMN display_price_incl_vat TEXT"},
    {"unit", "ALTER TABLE pos_products ADD COLUMN unit TEXT"},
    {"addon_groups_json", "ALTER TABLE pos_products ADD COLUMN addon_groups_json TEXT"},
    {"addon_group_ids_json", "ALTER TABLE pos_products ADD COLUMN addon_group_ids_json TEXT"},
    {"sort_order", "ALTER TABLE pos_products ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0"},
    {"packagings_json", "ALTER TABLE pos_products ADD COLUMN packagings_json TEXT"},
    {"matched_packaging_json", "ALTER TABLE pos_products ADD COLUMN matched_packaging_json TEXT"},
    {"is_service", "ALTER TABLE pos_products ADD COLUMN is_service INTEGER NOT NULL DEFAULT 0"},
};

constexpr AddedColumn kPaymentMethodStyleColumns[] = {
    {"icon", "ALTER TABLE pos_payment_methods ADD COLUMN icon TEXT"},
    {"text_color", "ALTER TABLE pos_payment_methods ADD COLUMN text_color TEXT"},
    {"background_color", "ALTER TABLE pos_payment_methods ADD COLUMN background_color TEXT"},
};

// Each missing product column is added; one that cannot be is skipped and the next is tried.
void ensureProductColumns(SQLite::Database& db) {
  std::set<std::string> present;
  try {
    present = columnNames(db, "pos_products");
  } catch (const std::exception& e) {
    qCWarning(lcCatalogSchema) << "catalog.product_columns_unreadable" << e.what();
    // Without the list every column would look missing, so no ALTER is tried; open() calls this
    // again at the next opening.
    return;
  }
  for (const AddedColumn& column : kProductColumns) {
    if (present.count(column.name) != 0) continue;
    try {
      db.exec(column.statement);
    } catch (const std::exception& e) {
      qCWarning(lcCatalogSchema) << "catalog.product_column_skipped" << column.name << e.what();
    }
  }
}

void ensureCategoryKotPrinterColumn(SQLite::Database& db) {
  const std::set<std::string> present = columnNames(db, "pos_categories");
  // A table has at least one column, so an empty set means that pos_categories is absent, and an
  // ALTER would throw. A failure of the ALTER below is not caught here, unlike in
  // ensureProductColumns().
  if (present.empty()) return;
  if (present.count("kot_printer_id") == 0) db.exec("ALTER TABLE pos_categories ADD COLUMN kot_printer_id TEXT");
}

void ensurePaymentMethodStyleColumns(SQLite::Database& db) {
  const std::set<std::string> present = columnNames(db, "pos_payment_methods");
  if (present.empty()) return;
  for (const AddedColumn& column : kPaymentMethodStyleColumns) {
    if (present.count(column.name) == 0) db.exec(column.statement);
  }
}

void ensureTaxCodeSortOrderColumn(SQLite::Database& db) {
  const std::set<std::string> present = columnNames(db, "pos_tax_codes");
  // pos_tax_codes has to exist by now, since an absent table gives an empty set and then a failing
  // ALTER. open() calls createTaxCodes() first, and upgrade() does so for files below version 10.
  if (present.count("sort_order") == 0) {
    db.exec("ALTER TABLE pos_tax_codes ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0");
  }
}

}  // namespace

void create(SQLite::Database& db) {
  // The statements written out here have no IF NOT EXISTS, so create() needs a file without these
  // tables and throws otherwise. open() does not create pos_catalog_meta, pos_categories or
  // pos_products, so they have to come from here.
  db.exec(
      "CREATE TABLE pos_catalog_meta ("
      "company_id TEXT NOT NULL, branch_id TEXT NOT NULL, last_synced_at TEXT, "
      "PRIMARY KEY (company_id, branch_id))");
  db.exec(
      "CREATE TABLE pos_categories ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "name TEXT NOT NULL, name_en TEXT, name_ar TEXT, is_active INTEGER NOT NULL DEFAULT 1, "
      "products_count INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0, kot_printer_id TEXT, "
      "PRIMARY KEY (id, company_id, branch_id))");
  // Five columns of kProductColumns are not in this statement: the two for add-on groups, the two
  // for packagings, and is_service. ensureProductColumns() adds them when open() runs.
  db.exec(
      "CREATE TABLE pos_products ("
      "id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, category_id TEXT, "
      "name TEXT NOT NULL, name_en TEXT, name_ar TEXT, price REAL NOT NULL, price_excl_vat REAL, "
      "vat_rate REAL NOT NULL DEFAULT 0, tax_code TEXT NOT NULL DEFAULT '', barcode TEXT, product_no TEXT, "
      "image_url TEXT, unit TEXT, display_price TEXT, display_price_incl_vat TEXT, search_text TEXT NOT NULL, "
      "sort_order INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (id, company_id, branch_id))");
  db.exec("CREATE INDEX idx_pos_products_scope ON pos_products (company_id, branch_id)");
  db.exec("CREATE INDEX idx_pos_products_category ON pos_products (company_id, branch_id, category_id)");

  createOrderTypes(db);
  createOrderTypeLocalPrefs(db);
  createCategoryDevicePrefs(db);
  createPaymentMethods(db);
  createRecentInvoices(db);
  createAddonGroups(db);
  createTaxCodes(db);
  createTaxCodesMeta(db);
  createCustomers(db);
  createCustomersMeta(db);
  createCashierSessions(db);
  createWaiters(db);
  createWaitersMeta(db);
}

void upgrade(SQLite::Database& db, int oldVersion) {
  // The tests are separate and in rising order, so a file passes through each step above its own
  // version. From version 15 it gets the waiters (16), then the steps for 17, 18, 19, 20 and 22;
  // from version 21 only the last one.
  if (oldVersion < 2) createOrderTypes(db);
  if (oldVersion < 3) createPaymentMethods(db);
  if (oldVersion < 4) createRecentInvoices(db);
  if (oldVersion < 5) {
    // These plain ALTERs throw if the column is already there, and the exception ends the upgrade.
    // They must therefore stay ahead of the first ensureProductColumns(), which would add the same
    // columns.
    db.exec("ALTER TABLE pos_products ADD COLUMN price_excl_vat REAL");
    db.exec("ALTER TABLE pos_products ADD COLUMN vat_rate REAL NOT NULL DEFAULT 0");
  }
  if (oldVersion < 6) {
    db.exec("ALTER TABLE pos_products ADD COLUMN display_price TEXT");
    db.exec("ALTER TABLE pos_products ADD COLUMN display_price_incl_vat TEXT");
    db.exec("ALTER TABLE pos_products ADD COLUMN unit TEXT");
  }
  // The helper works from the whole present list, not from the columns of version 7. A file from
  // version 4 has gained five columns in the two steps above and gets the other seven here; the
  // later calls then add only what was skipped.
  if (oldVersion < 7) ensureProductColumns(db);
  if (oldVersion < 8) createOrderTypeLocalPrefs(db);
  if (oldVersion < 9) {
    ensureProductColumns(db);
    createAddonGroups(db);
  }
  if (oldVersion < 10) createTaxCodes(db);
  if (oldVersion < 11) createCustomers(db);
  if (oldVersion < 12) createCashierSessions(db);
  if (oldVersion < 13) {
    createCustomersMeta(db);
    // Each scope starts with the time of its most recently cached customer: rows cached at 09:30
    // and 10:15 on one day give 10:15. MAX compares text, which works because the stored form
    // sorts by time. An empty customer table yields no row.
    db.exec(
        "INSERT OR REPLACE INTO pos_customers_meta (company_id, branch_id, last_synced_at) "
        "SELECT company_id, branch_id, MAX(cached_at) FROM pos_customers GROUP BY company_id, branch_id");
  }
  if (oldVersion < 14) {
    createTaxCodesMeta(db);
    // pos_tax_codes stores no time, so the moment of the upgrade is used. GROUP BY gives one row
    // per scope, however many codes it holds.
    db.exec(
        "INSERT OR REPLACE INTO pos_tax_codes_meta (company_id, branch_id, last_synced_at) "
        "SELECT company_id, branch_id, datetime('now') FROM pos_tax_codes GROUP BY company_id, branch_id");
  }
  if (oldVersion < 15) ensureProductColumns(db);
  if (oldVersion < 16) {
    createWaiters(db);
    createWaitersMeta(db);
  }
  if (oldVersion < 17) {
    ensureTaxCodeSortOrderColumn(db);
    // The table must exist for this DELETE, so the step for 14 has to come first. The times that
    // step has just written go too: a file from below 17 keeps its tax codes but ends without a
    // sync time for them.
    db.exec("DELETE FROM pos_tax_codes_meta");
  }
  if (oldVersion < 18) ensurePaymentMethodStyleColumns(db);
  if (oldVersion < 19) ensureProductColumns(db);
  if (oldVersion < 20) {
    ensureProductColumns(db);
    // Only the recorded sync times are removed; the cached products and categories stay.
    db.exec("DELETE FROM pos_catalog_meta");
  }
  // No step is tied to 21, so files from 20 and from 21 both come through here.
  if (oldVersion < 22) ensureCategoryKotPrinterColumn(db);
}

void open(SQLite::Database& db) {
  // A file already at the present version gets no upgrade step, so these calls give it what it
  // lacks, such as a product column that an earlier ALTER failed to add. On a complete file they
  // change nothing.
  ensureCategoryKotPrinterColumn(db);
  createCategoryDevicePrefs(db);
  ensureProductColumns(db);
  createAddonGroups(db);
  createTaxCodes(db);
  createTaxCodesMeta(db);
  // The order matters here and for the payment methods below: the table is created if absent, then
  // an older one gets its missing columns.
  ensureTaxCodeSortOrderColumn(db);
  createPaymentMethods(db);
  ensurePaymentMethodStyleColumns(db);
  createCustomers(db);
  createCustomersMeta(db);
  createCashierSessions(db);
  createWaiters(db);
  createWaitersMeta(db);
}

}  // namespace orvo::catalog_schema
