/*
 * Checks how an order type is read from loosely typed API JSON and how its payload is written
 * back. The record tests parse a literal through one helper and compare fields, which fixes the
 * precedence between alternative keys, the accepted spellings of a flag and the defaults. Reading
 * takes booleans, numbers and several words, while writing has a single form with flags as 0 or 1.
 */
#include <gtest/gtest.h>

#include "core/models/order_type.h"
#include "core/models/order_type_payload.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

OrderType typeOf(const char* json) { return OrderType::fromApi(Json::parse(json)); }

TEST(OrderTypeRecord, Activity) {
  // A deletion date outranks the status, and the status outranks the flag. The text "null" counts
  // as no deletion date. An unknown word such as "maybe" leaves the type active, yet an empty flag
  // text turns it off, and a null "is_active" passes the question on to "active".
  const struct {
    const char* json;
    bool active;
  } cases[] = {
      {R"({"status": "archived", "is_active": false})", true},  // a status decides before the flag
      {R"({"status": "  Disabled "})", false},
      {R"({"status": "deleted"})", false},
      {R"({"deleted_at": "null", "is_active": 1})", true},
      {R"({"deleted_at": "2024-01-01", "status": "active"})", false},
      {R"({"deletedAt": " x "})", false},
      {R"({"is_active": ""})", false},
      {R"({})", true},
      {R"({"is_active": "maybe"})", true},
      {R"({"is_active": " 0 "})", true},  // not the exact text "0": the default (active) holds
      {R"({"is_active": "0"})", false},
      {R"({"isActive": "off"})", false},
      {R"({"is_active": null, "active": 0})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(typeOf(c.json).isActive, c.active) << c.json;
}

TEST(OrderTypeRecord, FlagsAndSortOrder) {
  // Words are matched after trimming and ignoring case, but digits are not trimmed. A present
  // "requiresTable" of false hides a true "show_table". The sort order falls back to 1 when
  // missing or unreadable, while an explicit 0 is kept.
  const struct {
    const char* json;
    bool requiresTable;
    qint64 sortOrder;
  } cases[] = {
      {R"({"requires_table": "Yes"})", true, 1},
      {R"({"requires_table": 2})", false, 1},
      {R"({"requires_table": 1.0})", true, 1},
      {R"({"requires_table": "1"})", true, 1},
      {R"({"requires_table": " 1 "})", false, 1},  // only the exact text is a flag; the default is false
      {R"({"requires_table": " YES "})", true, 1},
      {R"({"requiresTable": false, "show_table": true})", false, 1},
      {R"({"show_table": "on"})", true, 1},
      {R"({"sort_order": "abc"})", false, 1},
      {R"({"sortOrder": 4})", false, 4},
      {R"({"sort_order": " 7 ", "sortOrder": 4})", false, 7},
      {R"({"sort_order": 0})", false, 0},
  };
  for (const auto& c : cases) {
    const OrderType t = typeOf(c.json);
    EXPECT_EQ(t.requiresTable, c.requiresTable) << c.json;
    EXPECT_EQ(t.sortOrder, c.sortOrder) << c.json;
  }
  // No code is given, so it is derived from the trimmed title.
  const OrderType full = typeOf(R"({"order_type_id": 9, "title": " Delivery ", "requires_customer": "true",
      "requiresDeliveryAddress": "1", "is_primary": "yes"})");
  EXPECT_EQ(full.id, "9");
  EXPECT_EQ(full.name, "Delivery");
  EXPECT_EQ(full.code, "delivery");
  EXPECT_TRUE(full.requiresCustomer);
  EXPECT_TRUE(full.requiresDeliveryAddress);
  EXPECT_TRUE(full.isPrimary);
  EXPECT_FALSE(full.tableSelectionOptional);
  EXPECT_TRUE(full.showUnpaidBill);

  const OrderType local = full.copyWith(true, false);
  EXPECT_TRUE(local.tableSelectionOptional);
  EXPECT_FALSE(local.showUnpaidBill);
  // Setting the two switches back gives an equal record, which shows that copyWith left the other
  // compared fields alone.
  EXPECT_EQ(local.copyWith(false, true), full);
}

TEST(OrderTypeRecord, CodeFromTheNameWhenMissing) {
  EXPECT_EQ(typeOf(R"({"name": "Take Away!"})").code, "take_away");
  // A name with no Latin letters or digits leaves nothing to build a code from and gets a fixed
  // one; a blank name gives an empty code instead.
  EXPECT_EQ(typeOf(R"({"name": "سفري"})").code, "order_type");
  EXPECT_EQ(typeOf(R"({"name": "  "})").code, "");
  EXPECT_EQ(typeOf(R"({"name": "Dine In", "code": " dine_in ", "slug": "x"})").code, "dine_in");
  // Runs of separators shrink to one underscore, and those at either end are dropped.
  EXPECT_EQ(slugifyOrderTypeCode(QStringLiteral("__Drive--Thru 2__")), "drive_thru_2");
}

TEST(OrderTypePayloadJson, FlagsAsIntegersInFixedOrder) {
  const OrderTypePayload payload{"Dine In", "dine_in", true, true, true, 3};
  // Comparing the dumped text also checks the key order and that flags are not written as true or
  // false.
  EXPECT_EQ(payload.toJson().dump(),
            R"({"name":"Dine In","code":"dine_in","requires_table":1,"requires_customer":1,)"
            R"("requires_delivery_address":1,"sort_order":3})");
  EXPECT_EQ(OrderTypePayload{}.toJson().dump(),
            R"({"name":"","code":"","requires_table":0,"requires_customer":0,"requires_delivery_address":0,"sort_order":0})");
}

}  // namespace
}  // namespace orvo
