#pragma once

// The schema of the catalogue cache file and the steps that bring any older file to it. Each step runs
// on the database's worker with the connection it is given; the access layer runs the create or upgrade
// step in one transaction that also stores the version, and the open step after it on every opening.
#include <SQLiteCpp/Database.h>

#include <array>

namespace orvo::catalog_schema {

inline constexpr int kVersion = 22;

// A new file: the three first tables with plain CREATE statements (the products table without its five
// latest columns, which the open step adds), then every other table.
void create(SQLite::Database& db);

// A file of `oldVersion` (1 to 21): every step written for a version above it, oldest first. A file of
// version 19 or lower forgets which scopes had a synchronised catalogue, one of 16 or lower which had
// cached tax codes: rows written by those versions lack columns the program now reads.
void upgrade(SQLite::Database& db, int oldVersion);

// Every opening: adds the columns and tables that are missing, so a file changed outside the program
// still opens with the whole schema. A failing product column is skipped; any other failure fails the
// opening.
void open(SQLite::Database& db);

// The tables a sign-out empties, in that order: every cache table but the legacy order-type flags and the
// device's own choices (pos_category_device_prefs).
inline constexpr std::array<const char*, 14> kClearedTables = {
    "pos_products",     "pos_categories",      "pos_catalog_meta",   "pos_addon_groups", "pos_order_types",
    "pos_payment_methods", "pos_tax_codes",    "pos_tax_codes_meta", "pos_customers",    "pos_customers_meta",
    "pos_waiters",      "pos_waiters_meta",    "pos_recent_invoices", "pos_cashier_sessions"};

}  // namespace orvo::catalog_schema
