/*
 * Builds the back office's permission table in code and hands out one shared copy of it. The first
 * call to sections() fills the table through the builder, and later calls return the same list by
 * reference. allKeys() walks that list to produce the flat key order, so an edit in the builder
 * changes both the table and the keys.
 */
#include "core/models/security_permission_defs.h"

namespace orvo {
namespace {

// Widens byte literals with fromLatin1, so keys and labels must stay within plain ASCII: an
// accented letter saved as UTF-8 would turn into two wrong characters.
SecurityPermissionDef permissionDef(const char* key, const char* label, bool flag) {
  return {QString::fromLatin1(key), QString::fromLatin1(label), flag};
}

// The order written here is the order callers see, and a group left as {} adds no keys. Stored
// levels are looked up by exact key text, so renaming a key leaves its old level out of reach
// under the new name.
QList<SecuritySectionDef> buildSecuritySections() {
  SecuritySectionDef general{QStringLiteral("general"),
                             {permissionDef("general.management", "management", true), permissionDef("general.settings", "settings", false),
                              permissionDef("general.end_of_day", "end_of_day", true),
                              permissionDef("general.user_profile", "user_profile", false),
                              permissionDef("general.design_floor_plans", "design_floor_plans", false)},
                             {},
                             {}};
  SecuritySectionDef sales{
      QStringLiteral("sales"),
      {},
      {permissionDef("sales.view_all_open_orders", "view_all_open_orders", true), permissionDef("sales.void_order", "void_order", true),
       permissionDef("sales.void_item", "void_item", true), permissionDef("sales.lock_sale", "lock_sale", false),
       permissionDef("sales.unlock_sale", "unlock_sale", false), permissionDef("sales.split_order", "split_order", true),
       permissionDef("sales.apply_discount", "apply_discount", false), permissionDef("sales.delete_document", "delete_document", false),
       permissionDef("sales.refund", "refund", true), permissionDef("sales.override_taxes", "override_taxes", false)},
      {permissionDef("sales.view_sales_history", "view_sales_history", false),
       permissionDef("sales.reprint_receipt", "reprint_receipt", true), permissionDef("sales.credit_payments", "credit_payments", true),
       permissionDef("sales.starting_cash", "starting_cash", true), permissionDef("sales.open_cash_drawer", "open_cash_drawer", false),
       permissionDef("sales.zero_stock_quantity_sale", "zero_stock_quantity_sale", true)}};
  // The keys start with "mgmt." although the section is named "management", so a key's prefix
  // can't be used to look up its section by name.
  SecuritySectionDef management{
      QStringLiteral("management"),
      {},
      {permissionDef("mgmt.dashboard", "nav.dashboard", false), permissionDef("mgmt.documents", "nav.documents", false),
       permissionDef("mgmt.products", "nav.products", false), permissionDef("mgmt.stock", "nav.stock", false),
       permissionDef("mgmt.reporting", "nav.reporting", false), permissionDef("mgmt.customers", "nav.customers", false),
       permissionDef("mgmt.promotions", "nav.promotions", false), permissionDef("mgmt.users", "nav.users", false),
       permissionDef("mgmt.payment_types", "nav.payment_types", false), permissionDef("mgmt.countries", "nav.countries", false)},
      {permissionDef("mgmt.tax_rates", "nav.tax_rates", false), permissionDef("mgmt.price_lists", "nav.price_lists", false),
       permissionDef("mgmt.company", "nav.company", false)}};
  SecuritySectionDef stock{QStringLiteral("stock"),
                           {permissionDef("stock.quick_inventory", "quick_inventory", false),
                            permissionDef("stock.view_cost_prices", "view_cost_prices", true)},
                           {},
                           {}};
  return {general, sales, management, stock};
}

}  // namespace

const QList<SecuritySectionDef>& SecurityPermissionDefs::sections() {
  // A function-local static is built once, on first use, even when several threads arrive
  // together.
  static const QList<SecuritySectionDef> table = buildSecuritySections();
  return table;
}

QStringList SecurityPermissionDefs::allKeys() {
  QStringList keys;
  for (const SecuritySectionDef& section : sections()) {
    // Pointers let the groups be walked in order without copying them. Duplicates are not removed:
    // a key listed twice would appear twice.
    for (const auto* group : {&section.group1, &section.group2, &section.group3}) {
      for (const SecurityPermissionDef& definition : *group) keys << definition.key;
    }
  }
  return keys;
}

}  // namespace orvo
