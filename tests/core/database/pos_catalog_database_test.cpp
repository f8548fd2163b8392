/*
 * Checks the life of the catalogue cache file: creation, upgrade from older schema versions,
 * repair of dropped parts, retry after a failed opening, setting aside unusable files, and
 * clearing. Most tests prepare a file at filePath() directly through SQLite, open it through
 * PosCatalogDatabase, and read the result back with the query helpers. kSchema and kIndexes
 * describe the expected end state, while oldSchema rebuilds the starting point of an upgrade.
 * Tests share nothing, as each has its own temporary folder, but cases looped within one test
 * reuse the same path and must clear it first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/database/pos_catalog_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::runTask;
using Columns = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// The whole schema as every opened file has it, table by table, columns in file order for a new file.
const std::map<std::string, Columns> kSchema = {
    {"pos_catalog_meta", {"company_id", "branch_id", "last_synced_at"}},
    {"pos_categories",
     {"id", "company_id", "branch_id", "name", "name_en", "name_ar", "is_active", "products_count", "sort_order",
      "kot_printer_id"}},
    {"pos_products",
     {"id", "company_id", "branch_id", "category_id", "name", "name_en", "name_ar", "price", "price_excl_vat",
      "vat_rate", "tax_code", "barcode", "product_no", "image_url", "unit", "display_price", "display_price_incl_vat",
      "search_text", "sort_order", "addon_groups_json", "addon_group_ids_json", "packagings_json",
      "matched_packaging_json", "is_service"}},
    {"pos_addon_groups", {"id", "company_id", "branch_id", "group_json"}},
    {"pos_order_types",
     {"id", "company_id", "branch_id", "name", "code", "requires_table", "requires_customer",
      "requires_delivery_address", "sort_order", "is_active", "is_primary"}},
    {"pos_order_type_local_prefs", {"order_type_id", "company_id", "branch_id", "table_selection_optional"}},
    {"pos_category_device_prefs", {"category_id", "company_id", "branch_id", "kot_printer_id"}},
    {"pos_payment_methods",
     {"id", "company_id", "branch_id", "method_key", "label", "sort_order", "is_active", "icon", "text_color",
      "background_color"}},
    {"pos_tax_codes", {"code", "company_id", "branch_id", "label", "description", "vat_rate", "sort_order"}},
    {"pos_tax_codes_meta", {"company_id", "branch_id", "last_synced_at"}},
    {"pos_customers", {"id", "company_id", "branch_id", "customer_json", "search_text", "cached_at"}},
    {"pos_customers_meta", {"company_id", "branch_id", "last_synced_at"}},
    {"pos_cashier_sessions",
     {"id", "company_id", "branch_id", "status", "opened_at", "closed_at", "terminal_id", "raw_json", "cached_at"}},
    {"pos_waiters", {"id", "company_id", "branch_id", "name", "name_ar", "code", "sort_order", "is_active"}},
    {"pos_waiters_meta", {"company_id", "branch_id", "last_synced_at"}},
    {"pos_recent_invoices",
     {"id", "company_id", "branch_id", "irn", "ref", "created_at", "total_amount", "payment_status", "raw_json",
      "cached_at"}},
};

// Compared as an exact set, so a missing index fails and so does an extra one with the idx_pos_
// prefix. The indexes SQLite makes for primary keys are named sqlite_autoindex_... and do not
// count here.
const std::set<std::string> kIndexes = {
    "idx_pos_products_scope",       "idx_pos_products_category",      "idx_pos_addon_groups_scope",
    "idx_pos_order_types_scope",    "idx_pos_order_type_local_prefs_scope", "idx_pos_payment_methods_scope",
    "idx_pos_tax_codes_scope",      "idx_pos_customers_scope",        "idx_pos_customers_search",
    "idx_pos_cashier_sessions_scope", "idx_pos_waiters_scope",        "idx_pos_recent_invoices_scope"};

// The tables of a file that version `version` of the program left, as the history of the schema went.
std::vector<std::string> oldSchema(int version) {
  // These exist from version 1 on. pos_products has two shapes: below 9 it lacks the tax, display
  // price, unit, add-on and sort columns. Neither shape has packagings_json,
  // matched_packaging_json or is_service, so every upgraded file must gain those three.
  std::vector<std::string> sql = {
      "CREATE TABLE pos_catalog_meta (company_id TEXT NOT NULL, branch_id TEXT NOT NULL, last_synced_at TEXT, "
      "PRIMARY KEY (company_id, branch_id))",
      "CREATE TABLE pos_categories (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
      "name TEXT NOT NULL, name_en TEXT, name_ar TEXT, is_active INTEGER NOT NULL DEFAULT 1, "
      "products_count INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (id, company_id, branch_id))",
      version < 9 ? "CREATE TABLE pos_products (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
                    "category_id TEXT, name TEXT NOT NULL, name_en TEXT, name_ar TEXT, price REAL NOT NULL, "
                    "barcode TEXT, product_no TEXT, image_url TEXT, search_text TEXT NOT NULL, "
                    "PRIMARY KEY (id, company_id, branch_id))"
                  : "CREATE TABLE pos_products (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
                    "category_id TEXT, name TEXT NOT NULL, name_en TEXT, name_ar TEXT, price REAL NOT NULL, "
                    "barcode TEXT, product_no TEXT, image_url TEXT, search_text TEXT NOT NULL, price_excl_vat REAL, "
                    "vat_rate REAL NOT NULL DEFAULT 0, display_price TEXT, display_price_incl_vat TEXT, unit TEXT, "
                    "tax_code TEXT NOT NULL DEFAULT '', addon_groups_json TEXT, addon_group_ids_json TEXT, "
                    "sort_order INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id, company_id, branch_id))",
      "CREATE INDEX idx_pos_products_scope ON pos_products (company_id, branch_id)",
      "CREATE INDEX idx_pos_products_category ON pos_products (company_id, branch_id, category_id)",
  };
  // The catalogue, customer, tax-code and waiter stamps share this shape: one row per company and
  // branch.
  const auto meta = [](const char* table) {
    return std::string("CREATE TABLE ") + table +
           " (company_id TEXT NOT NULL, branch_id TEXT NOT NULL, last_synced_at TEXT, "
           "PRIMARY KEY (company_id, branch_id))";
  };
  // Each block adds what its version brought, so the steps pile up: version 12 gets the blocks for
  // 2, 3, 4, 8, 9, 10, 11 and 12. Versions without a block of their own (5, 6, 7, 15, 19, 20, 21)
  // have the same tables as the one before and differ only in the stamped number.
  if (version >= 2) {
    sql.push_back(
        "CREATE TABLE pos_order_types (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "name TEXT NOT NULL, code TEXT NOT NULL, requires_table INTEGER NOT NULL DEFAULT 0, "
        "requires_customer INTEGER NOT NULL DEFAULT 0, requires_delivery_address INTEGER NOT NULL DEFAULT 0, "
        "sort_order INTEGER NOT NULL DEFAULT 1, is_active INTEGER NOT NULL DEFAULT 1, "
        "is_primary INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back("CREATE INDEX idx_pos_order_types_scope ON pos_order_types (company_id, branch_id)");
  }
  if (version >= 3) {
    sql.push_back(
        "CREATE TABLE pos_payment_methods (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "method_key TEXT NOT NULL, label TEXT NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0, "
        "is_active INTEGER NOT NULL DEFAULT 1, PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back("CREATE INDEX idx_pos_payment_methods_scope ON pos_payment_methods (company_id, branch_id)");
  }
  // Out of numeric order because it must follow the CREATE of pos_payment_methods, which it
  // alters; a version of 18 or more has always passed the block for 3.
  if (version >= 18) {
    for (const char* column : {"icon", "text_color", "background_color"}) {
      sql.push_back(std::string("ALTER TABLE pos_payment_methods ADD COLUMN ") + column + " TEXT");
    }
  }
  if (version >= 4) {
    sql.push_back(
        "CREATE TABLE pos_recent_invoices (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "irn TEXT, ref TEXT, created_at TEXT, total_amount REAL NOT NULL DEFAULT 0, payment_status TEXT, "
        "raw_json TEXT NOT NULL, cached_at TEXT NOT NULL, PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back(
        "CREATE INDEX idx_pos_recent_invoices_scope ON pos_recent_invoices (company_id, branch_id, created_at DESC)");
  }
  if (version >= 8) {
    sql.push_back(
        "CREATE TABLE pos_order_type_local_prefs (order_type_id TEXT NOT NULL, company_id TEXT NOT NULL, "
        "branch_id TEXT NOT NULL, table_selection_optional INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (order_type_id, company_id, branch_id))");
    sql.push_back(
        "CREATE INDEX idx_pos_order_type_local_prefs_scope ON pos_order_type_local_prefs (company_id, branch_id)");
  }
  if (version >= 9) {
    sql.push_back(
        "CREATE TABLE pos_addon_groups (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "group_json TEXT NOT NULL, PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back("CREATE INDEX idx_pos_addon_groups_scope ON pos_addon_groups (company_id, branch_id)");
  }
  if (version >= 10) {
    // The optional column is spliced in ahead of PRIMARY KEY, as SQL wants table constraints after
    // the columns. Files from 10 to 16 lack sort_order, so their upgrade has to add it, with 0 for
    // the rows already there.
    sql.push_back(std::string(
                      "CREATE TABLE pos_tax_codes (code TEXT NOT NULL, company_id TEXT NOT NULL, "
                      "branch_id TEXT NOT NULL, label TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', "
                      "vat_rate REAL NOT NULL DEFAULT 0, ") +
                  (version >= 17 ? "sort_order INTEGER NOT NULL DEFAULT 0, " : "") +
                  "PRIMARY KEY (code, company_id, branch_id))");
    sql.push_back("CREATE INDEX idx_pos_tax_codes_scope ON pos_tax_codes (company_id, branch_id)");
  }
  if (version >= 11) {
    sql.push_back(
        "CREATE TABLE pos_customers (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "customer_json TEXT NOT NULL, search_text TEXT NOT NULL, cached_at TEXT NOT NULL, "
        "PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back("CREATE INDEX idx_pos_customers_scope ON pos_customers (company_id, branch_id)");
    sql.push_back("CREATE INDEX idx_pos_customers_search ON pos_customers (company_id, branch_id, search_text)");
  }
  if (version >= 12) {
    sql.push_back(
        "CREATE TABLE pos_cashier_sessions (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "status TEXT NOT NULL DEFAULT 'closed', opened_at TEXT, closed_at TEXT, terminal_id INTEGER, "
        "raw_json TEXT NOT NULL, cached_at TEXT NOT NULL, PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back(
        "CREATE INDEX idx_pos_cashier_sessions_scope ON pos_cashier_sessions (company_id, branch_id, opened_at DESC)");
  }
  // A version 12 file therefore holds customers but no stamp table for them, which is the starting
  // point of the upgrade case that derives the stamps from cached_at.
  if (version >= 13) sql.push_back(meta("pos_customers_meta"));
  if (version >= 14) sql.push_back(meta("pos_tax_codes_meta"));
  if (version >= 16) {
    sql.push_back(
        "CREATE TABLE pos_waiters (id TEXT NOT NULL, company_id TEXT NOT NULL, branch_id TEXT NOT NULL, "
        "name TEXT NOT NULL, name_ar TEXT, code TEXT NOT NULL DEFAULT '', sort_order INTEGER NOT NULL DEFAULT 0, "
        "is_active INTEGER NOT NULL DEFAULT 1, PRIMARY KEY (id, company_id, branch_id))");
    sql.push_back("CREATE INDEX idx_pos_waiters_scope ON pos_waiters (company_id, branch_id)");
    sql.push_back(meta("pos_waiters_meta"));
  }
  return sql;
}

class PosCatalogDatabaseTest : public ::testing::Test {
protected:
  // This subfolder does not exist when a test starts. Tests that write a file make it themselves;
  // for a new file the opening has to create it.
  QString folder() const { return dir_.filePath(QStringLiteral("Documents")); }
  QString filePath() const { return QDir(folder()).filePath(PosCatalogDatabase::fileName()); }

  // Writes a cache file as an older program left it.
  void writeFile(int version, const std::vector<std::string>& statements) {
    // SQLite can create the file but not the folders above it.
    ASSERT_TRUE(QDir().mkpath(folder()));
    SQLite::Database db(filePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const std::string& sql : statements) db.exec(sql);
    db.exec("PRAGMA user_version = " + std::to_string(version));
  }

  // Each call gives a fresh object without an open handle, which lets a test act out a restart of
  // the program on the same file. The callback holds the fixture's pointer, so the object must not
  // outlive the test.
  std::unique_ptr<PosCatalogDatabase> database() {
    return std::make_unique<PosCatalogDatabase>([this] { return folder(); });
  }

  static Columns columns(SqliteDatabase& db, const std::string& table) {
    // The table name is captured by value, so the lambda does not depend on the caller's string
    // wherever and whenever db runs it.
    return runTask(db.run([table](SQLite::Database& c) {
      Columns names;
      // Gives one row per column in file order. An unknown table yields no rows and no error, so a
      // missing table shows up as an empty list in the comparison.
      SQLite::Statement q(c, "PRAGMA table_info(" + table + ")");
      while (q.executeStep()) names.push_back(q.getColumn("name").getString());
      return names;
    }));
  }

  // Upgraded files get their new columns appended at the end, so their order differs from a new
  // file's; comparing as sets leaves the order out.
  static std::set<std::string> sorted(Columns names) { return {names.begin(), names.end()}; }

  static std::set<std::string> names(SqliteDatabase& db, const char* type) {
    return runTask(db.run([type](SQLite::Database& c) {
      std::set<std::string> found;
      // AND binds tighter than OR, so this reads as (type and pos_ prefix) or (type and idx_pos_
      // prefix). One query thus serves tables and indexes, and tables with other names, such as
      // filler, are not reported.
      SQLite::Statement q(c, "SELECT name FROM sqlite_master WHERE type = ? AND name LIKE 'pos_%' OR "
                             "type = ? AND name LIKE 'idx_pos_%'");
      // Each question mark is a parameter of its own, so the same type is bound twice.
      q.bind(1, type);
      q.bind(2, type);
      while (q.executeStep()) found.insert(q.getColumn(0).getString());
      return found;
    }));
  }

  // Every row of a query, each column as its text ("NULL" for null).
  static Rows rows(SqliteDatabase& db, const std::string& sql) {
    return runTask(db.run([sql](SQLite::Database& c) {
      Rows out;
      SQLite::Statement q(c, sql);
      while (q.executeStep()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.getColumnCount(); ++i) {
          // getString would give an empty text for null too. The marker keeps the two apart, as
          // the version 1 case needs: price_excl_vat is null there while tax_code is an empty
          // string.
          row.push_back(q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString());
        }
        out.push_back(row);
      }
      return out;
    }));
  }

  static int userVersion(SqliteDatabase& db) {
    return runTask(db.run([](SQLite::Database& c) { return c.execAndGet("PRAGMA user_version").getInt(); }));
  }

  void expectWholeSchema(SqliteDatabase& db, const std::string& when) {
    // Written as a plain number, so a new schema version fails here until the number, and kSchema
    // and kIndexes if they are affected, are brought up to date.
    EXPECT_EQ(userVersion(db), 22) << when;
    std::set<std::string> tables;
    for (const auto& [table, cols] : kSchema) {
      // Gathering the names from kSchema makes the check below work both ways: a table that is
      // missing and a pos_ table nobody listed both fail.
      tables.insert(table);
      EXPECT_EQ(sorted(columns(db, table)), sorted(cols)) << when << ": " << table;
    }
    EXPECT_EQ(names(db, "table"), tables) << when;
    EXPECT_EQ(names(db, "index"), kIndexes) << when;
  }

  QTemporaryDir dir_;
};

// Both tasks are created before either is awaited, so the second request does not wait for the
// first to be finished by the caller. Awaiting each in turn would only test the reuse of an open
// handle.
QCoro::Task<bool> sameHandleForTwoCallers(PosCatalogDatabase& database) {
  auto first = database.database();
  auto second = database.database();
  std::shared_ptr<SqliteDatabase> a = co_await std::move(first);
  std::shared_ptr<SqliteDatabase> b = co_await std::move(second);
  // The first operand rules out two null handles, which would also compare equal.
  co_return a && a == b;
}

TEST_F(PosCatalogDatabaseTest, ANewFileGetsTheWholeSchemaOnceForConcurrentCallers) {
  // The "this->" is required: within its own initialiser the name database already means the new
  // variable, not the fixture's method.
  auto database = this->database();
  EXPECT_TRUE(runTask(sameHandleForTwoCallers(*database)));
  auto db = runTask(database->database());
  expectWholeSchema(*db, "new file");
  // The products table is created without its latest columns, which the open step appends.
  EXPECT_EQ(columns(*db, "pos_products"), kSchema.at("pos_products"));
  EXPECT_TRUE(QFile::exists(filePath()));
}

// One older file: its version picks the tables from oldSchema, statements fill them, and expected
// lists what must be readable after the upgrade. The name is printed with a failure.
struct UpgradeCase {
  const char* name;
  int version;
  std::vector<std::string> statements;  // rows written after the version's tables
  // Queries and the rows they must answer after the opening.
  std::vector<std::pair<std::string, Rows>> expected;
};

TEST_F(PosCatalogDatabaseTest, OlderFilesUpgradeToTheWholeSchemaKeepingTheirRows) {
  // Two branches of one company, so a case shows whether the stamps go or stay for both scopes and
  // not just for one. The values are positional and must match the table's three columns.
  const std::string metaRows =
      "INSERT INTO pos_catalog_meta VALUES ('1', '1', '2025-01-01T10:00:00.000Z'), "
      "('1', '2', '2025-01-02T10:00:00.000Z')";
  const std::string metaQuery = "SELECT company_id, branch_id, last_synced_at FROM pos_catalog_meta ORDER BY 1, 2";
  const Rows metaKept = {{"1", "1", "2025-01-01T10:00:00.000Z"}, {"1", "2", "2025-01-02T10:00:00.000Z"}};
  const std::string taxMetaQuery = "SELECT company_id, branch_id FROM pos_tax_codes_meta ORDER BY 1, 2";
  // c1 and c2 share scope 1/1 with stamps from January and March, and c3 is alone in 7/9. The
  // derived stamps must therefore be March for 1/1 and February for 7/9; taking the first row or
  // one maximum over the whole table would fail.
  const std::string customers =
      "INSERT INTO pos_customers VALUES "
      "('c1', '1', '1', '{}', 'a', '2025-01-01T08:00:00.000Z'), "
      "('c2', '1', '1', '{}', 'b', '2025-03-01T08:00:00.000Z'), "
      "('c3', '7', '9', '{}', 'c', '2025-02-01T08:00:00.000Z')";
  // The columns are named because sort_order exists only from version 17, and the same statement
  // has to fit versions 12 and 16. Code S appears in two scopes, which the three-part primary key
  // allows.
  const std::string taxCodes =
      "INSERT INTO pos_tax_codes (code, company_id, branch_id, label, vat_rate) VALUES "
      "('S', '1', '1', 'Standard', 15), ('Z', '1', '1', 'Zero', 0), ('S', '7', '9', 'Standard', 15)";

  // The versions sit on both sides of the points where stamps are dropped. From 16 the tax-code
  // and catalogue stamps both go, from 19 only the catalogue ones, and from 20 on both stay. An
  // upgrade step that clears stamps too early or too late changes one of these rows.
  const UpgradeCase cases[] = {
      {"version 1: a product and a category survive with the new columns' defaults, the sync stamps go",
       1,
       {metaRows, "INSERT INTO pos_categories (id, company_id, branch_id, name) VALUES ('4', '1', '1', 'Drinks')",
        "INSERT INTO pos_products (id, company_id, branch_id, category_id, name, price, barcode, search_text) "
        "VALUES ('10', '1', '1', '4', 'Tea', 3.5, '628', 'tea 628 10')"},
       {{"SELECT id, name, price, price_excl_vat, vat_rate, tax_code, sort_order, is_service, packagings_json "
         "FROM pos_products",
         {{"10", "Tea", "3.5", "NULL", "0.0", "", "0", "0", "NULL"}}},
        {"SELECT id, name, kot_printer_id FROM pos_categories", {{"4", "Drinks", "NULL"}}},
        {metaQuery, {}}}},
      {"version 12: customers get one meta row per scope with their newest stamp; tax stamps are dropped later",
       12,
       {metaRows, customers, taxCodes,
        "INSERT INTO pos_payment_methods (id, company_id, branch_id, method_key, label) "
        "VALUES ('1', '1', '1', 'cash', 'Cash')"},
       {{"SELECT company_id, branch_id, last_synced_at FROM pos_customers_meta ORDER BY 1, 2",
         {{"1", "1", "2025-03-01T08:00:00.000Z"}, {"7", "9", "2025-02-01T08:00:00.000Z"}}},
        {taxMetaQuery, {}},
        {"SELECT code, sort_order FROM pos_tax_codes ORDER BY company_id, code", {{"S", "0"}, {"Z", "0"}, {"S", "0"}}},
        {"SELECT method_key, icon, text_color, background_color FROM pos_payment_methods",
         {{"cash", "NULL", "NULL", "NULL"}}},
        {metaQuery, {}}}},
      {"version 16: the tax-code and catalogue stamps go",
       16,
       {metaRows, taxCodes, "INSERT INTO pos_tax_codes_meta VALUES ('1', '1', '2025-01-01 10:00:00')"},
       {{taxMetaQuery, {}}, {metaQuery, {}}}},
      {"version 19: the catalogue stamps go",
       19,
       {metaRows, "INSERT INTO pos_tax_codes_meta VALUES ('1', '1', '2025-01-01T10:00:00.000Z')"},
       {{taxMetaQuery, {{"1", "1"}}}, {metaQuery, {}}}},
      {"version 20: every stamp stays",
       20,
       {metaRows, "INSERT INTO pos_tax_codes_meta VALUES ('1', '1', '2025-01-01T10:00:00.000Z')"},
       {{taxMetaQuery, {{"1", "1"}}}, {metaQuery, metaKept}}},
      {"version 21: only the category printer column is added",
       21,
       {metaRows, "INSERT INTO pos_categories (id, company_id, branch_id, name) VALUES ('4', '1', '1', 'Drinks')"},
       {{metaQuery, metaKept}, {"SELECT id, kot_printer_id FROM pos_categories", {{"4", "NULL"}}}}},
  };
  for (const UpgradeCase& c : cases) {
    // The cases share one path, so the file of the previous round must go first; otherwise the
    // CREATE statements would meet existing tables.
    ASSERT_TRUE(!QFile::exists(filePath()) || QFile::remove(filePath())) << c.name;
    std::vector<std::string> statements = oldSchema(c.version);
    // The rows come after the tables they are inserted into.
    statements.insert(statements.end(), c.statements.begin(), c.statements.end());
    writeFile(c.version, statements);
    auto database = this->database();
    auto db = runTask(database->database());
    expectWholeSchema(*db, c.name);
    for (const auto& [query, expected] : c.expected) EXPECT_EQ(rows(*db, query), expected) << c.name << ": " << query;
    // Closed so that the next round can remove the file and write another in its place.
    runTask(db->close());
  }
}

TEST_F(PosCatalogDatabaseTest, ATableDroppedOutsideTheProgramComesBackEmpty) {
  {
    // The surrounding block ends the program's use of the file before the outside connection
    // changes it.
    auto database = this->database();
    auto db = runTask(database->database());
    runTask(db->run([](SQLite::Database& c) {
      c.exec("INSERT INTO pos_waiters (id, company_id, branch_id, name) VALUES ('1', '1', '1', 'Omar')");
    }));
    runTask(db->close());
  }
  {
    SQLite::Database outside(filePath().toStdString(), SQLite::OPEN_READWRITE);
    // The file keeps its current version number, so no upgrade is due by version. The table and
    // the column can only return if the opening compares what is there with what should be.
    outside.exec("DROP TABLE pos_waiters");
    outside.exec("ALTER TABLE pos_products DROP COLUMN is_service");
  }
  auto database = this->database();
  auto db = runTask(database->database());
  expectWholeSchema(*db, "reopened");
  // The waiter inserted above is gone: the table was created anew, not recovered.
  EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM pos_waiters"), (Rows{{"0"}}));
}

TEST_F(PosCatalogDatabaseTest, AFailedOpeningIsTriedAgainOnTheNextAccess) {
  // Passed to the callback by reference, so assigning to it later sends the same database object
  // to another folder.
  QString documents = dir_.filePath(QStringLiteral("blocked"));
  QFile blocker(documents);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  PosCatalogDatabase database([&documents] { return documents; });
  EXPECT_THROW(runTask(database.database()), std::exception);

  // The object that has just failed is used again. Had it kept the failed opening as its result,
  // this second access would throw as well.
  documents = folder();
  auto db = runTask(database.database());
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->isOpen());
}

// The file only caches what the back end holds: one the program cannot use is kept aside for a look and a
// new one is built, to be filled by the next synchronisation, instead of a till without products.
TEST_F(PosCatalogDatabaseTest, AnUnusableFileIsKeptAsideAndANewOneBuilt) {
  // The spoil step leaves a file at filePath() that must not be used. The lambdas capture the
  // fixture and call its helpers.
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"not a database",
       [this] {
         ASSERT_TRUE(QDir().mkpath(folder()));
         QFile file(filePath());
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // 8192 bytes of one letter lack the header every SQLite file begins with.
         file.write(QByteArray(8192, 'x'));
       }},
      {"cut short",
       [this] {
         {
           auto database = this->database();
           auto db = runTask(database->database());
           runTask(db->run([](SQLite::Database& c) {
             // Leaving WAL mode brings the content into the main file, and later inserts go there
             // too. Otherwise rows could still sit in the -wal file, and cutting the main file
             // would not remove what the test means to lose.
             c.exec("PRAGMA journal_mode=DELETE");
             c.exec("CREATE TABLE filler (text TEXT)");
             SQLite::Statement insert(c, "INSERT INTO filler VALUES (?)");
             // 2000 rows of 200 characters are about 400,000 bytes, near 100 pages of 4096.
             // Cutting 16 pages, 65,536 bytes, thus leaves a file with an intact start that is
             // shorter than its own header says.
             for (int i = 0; i < 2000; ++i) {
               insert.bind(1, std::string(200, static_cast<char>('a' + i % 26)));
               insert.exec();
               // A finished statement must be reset before it can be bound and run again.
               insert.reset();
             }
           }));
         }
         QFile file(filePath());
         ASSERT_TRUE(file.resize(file.size() - 16 * 4096));  // its last pages lost
       }},
      {"written by a newer program", [this] { writeFile(99, {"CREATE TABLE future (x)"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the copy set aside in the previous round, which would otherwise make the count
    // below 2.
    QDir(folder()).removeRecursively();
    c.spoil();
    // An ASSERT inside spoil returns only from that lambda or helper, so the failure has to be
    // checked for here before going on with a file that may not exist.
    if (HasFatalFailure()) return;
    QFile spoilt(filePath());
    ASSERT_TRUE(spoilt.open(QIODevice::ReadOnly));
    // Taken before the opening, to prove below that the copy kept aside is byte for byte the file
    // that was found, with nothing written to it on the way.
    const QByteArray before = spoilt.readAll();
    spoilt.close();

    auto database = this->database();
    auto db = runTask(database->database());

    expectWholeSchema(*db, c.name);
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM pos_products"), (Rows{{"0"}}));
    // The end of the name varies, hence the wildcard. Exactly one match is expected: none would
    // mean the file was lost, and more would mean it was set aside repeatedly.
    const QStringList aside = QDir(folder()).entryList({PosCatalogDatabase::fileName() + QStringLiteral(".corrupt-*")});
    ASSERT_EQ(aside.size(), 1) << aside.join(QLatin1Char(' ')).toStdString();
    QFile kept(QDir(folder()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
  }
}

// A file another program holds locked (a second till on the same profile, a backup tool) is in use, not
// spoilt: the opening fails and is tried again later, and the file with this device's choices stays.
TEST_F(PosCatalogDatabaseTest, AFileHeldLockedElsewhereIsNotKeptAsideAndOpensOnceFreed) {
  // Version and journal mode are varied because they change how the opening meets the lock: an
  // upgrade has to write, and the journal mode decides whether reading is still possible.
  struct Case {
    const char* name;
    int version;           // the schema version the file says it has
    const char* journal;   // how the other program keeps its journal
  };
  const Case cases[] = {
      {"current file", PosCatalogDatabase::kSchemaVersion, "WAL"},
      {"current file, rollback journal", PosCatalogDatabase::kSchemaVersion, "DELETE"},
      {"file to upgrade", PosCatalogDatabase::kSchemaVersion - 1, "WAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder()).removeRecursively();
    {
      // Makes a valid file holding one device choice, then closes it, since the journal mode
      // cannot be switched while another connection is using the file.
      auto first = this->database();
      auto db = runTask(first->database());
      runTask(db->run([](SQLite::Database& conn) {
        conn.exec("INSERT INTO pos_category_device_prefs VALUES ('1', '1', '1', 'kitchen-1')");
      }));
      runTask(db->close());
    }
    auto holder = std::make_unique<SQLite::Database>(filePath().toStdString(), SQLite::OPEN_READWRITE);
    holder->exec(std::string("PRAGMA journal_mode=") + c.journal);
    // Only the number is lowered in the upgrade case; the tables are already the current ones. The
    // upgrade must therefore cope with columns that exist before it adds them.
    holder->exec("PRAGMA user_version = " + std::to_string(c.version));
    // With a rollback journal this blocks readers and writers alike. In WAL mode it blocks only
    // writers, so other connections can still read.
    holder->exec("BEGIN EXCLUSIVE");

    auto database = this->database();
    // Either outcome is accepted, as an opening that only needs to read may succeed under WAL.
    // What must hold in each case is checked after the block: nothing was set aside.
    try {
      runTask(database->database());
    } catch (const std::exception&) {
      // Refused while the other program holds it: fine, as long as the file stays.
    }
    EXPECT_TRUE(QDir(folder()).entryList({PosCatalogDatabase::fileName() + QStringLiteral(".corrupt-*")}).isEmpty());

    holder->exec("COMMIT");
    holder.reset();
    // Asks the same object again, so a refused opening must not have been remembered.
    auto db = runTask(database->database());
    ASSERT_TRUE(db);
    // The row proves that this is the original file. A rebuilt one would pass the schema checks
    // but have lost the choice, which is made on this device.
    EXPECT_EQ(rows(*db, "SELECT category_id, kot_printer_id FROM pos_category_device_prefs"),
              (Rows{{"1", "kitchen-1"}}));
    runTask(db->close());
  }
}

TEST_F(PosCatalogDatabaseTest, ClearingEmptiesEveryScopeButKeepsTheLegacyOrderTypeFlagsAndKitchenPrinters) {
  auto database = this->database();
  auto db = runTask(database->database());
  runTask(db->run([](SQLite::Database& c) {
    // Each text stands for two SQL values, company and branch, and is pasted into the statements
    // below. Two scopes show that clearing is not limited to one of them.
    for (const char* scope : {"'1', '1'", "'2', '5'"}) {
      const std::string s(scope);
      c.exec("INSERT INTO pos_catalog_meta VALUES (" + s + ", 'x')");
      c.exec("INSERT INTO pos_categories (id, company_id, branch_id, name, kot_printer_id) VALUES ('1', " + s +
             ", 'c', ' k1 ')");
      // The second category has a printer of one space, so it must leave no row among the kept
      // printer choices.
      c.exec("INSERT INTO pos_categories (id, company_id, branch_id, name, kot_printer_id) VALUES ('2', " + s +
             ", 'd', ' ')");
      c.exec("INSERT INTO pos_products (id, company_id, branch_id, name, price, search_text) VALUES ('1', " + s +
             ", 'p', 1, 'p')");
      c.exec("INSERT INTO pos_addon_groups VALUES ('1', " + s + ", '{}')");
      c.exec("INSERT INTO pos_order_types (id, company_id, branch_id, name, code) VALUES ('1', " + s + ", 'o', 'o')");
      c.exec("INSERT INTO pos_order_type_local_prefs VALUES ('1', " + s + ", 1)");
      c.exec("INSERT INTO pos_payment_methods (id, company_id, branch_id, method_key, label) VALUES ('1', " + s +
             ", 'cash', 'Cash')");
      c.exec("INSERT INTO pos_tax_codes (code, company_id, branch_id, label) VALUES ('S', " + s + ", 'S')");
      c.exec("INSERT INTO pos_tax_codes_meta VALUES (" + s + ", 'x')");
      c.exec("INSERT INTO pos_customers VALUES ('1', " + s + ", '{}', 'x', 'x')");
      c.exec("INSERT INTO pos_customers_meta VALUES (" + s + ", 'x')");
      c.exec("INSERT INTO pos_waiters (id, company_id, branch_id, name) VALUES ('1', " + s + ", 'w')");
      c.exec("INSERT INTO pos_waiters_meta VALUES (" + s + ", 'x')");
      c.exec("INSERT INTO pos_recent_invoices (id, company_id, branch_id, raw_json, cached_at) VALUES ('1', " + s +
             ", '{}', 'x')");
      c.exec("INSERT INTO pos_cashier_sessions (id, company_id, branch_id, raw_json, cached_at) VALUES ('1', " + s +
             ", '{}', 'x')");
    }
  }));

  // Runs through the owning object, while the handle opened earlier is used to read the result.
  runTask(database->clearAllData());

  for (const auto& [table, cols] : kSchema) {
    // Each scope got one row of order type flags, which gives the 2. Nothing was inserted into
    // pos_category_device_prefs: its 2 rows must come from the clearing itself, which carries over
    // the one non-blank printer of each scope before emptying pos_categories.
    const bool kept = table == "pos_order_type_local_prefs" || table == "pos_category_device_prefs";
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM " + table), (Rows{{kept ? "2" : "0"}})) << table;
  }
  // The printer each group named, trimmed; a blank one is no choice.
  EXPECT_EQ(rows(*db, "SELECT category_id, company_id, branch_id, kot_printer_id FROM pos_category_device_prefs "
                      "ORDER BY company_id"),
            (Rows{{"1", "1", "1", "k1"}, {"1", "2", "5", "k1"}}));
}

}  // namespace
}  // namespace orvo
