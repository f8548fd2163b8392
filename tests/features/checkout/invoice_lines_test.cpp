// An issued invoice's lines read for returns, under the key names the back end uses.
#include <gtest/gtest.h>

#include "core/services/invoice_lines.h"

namespace orvo {
namespace {

// Json::array spells out the list, so a single line stays an element of an array and is not taken
// for the value itself.
Json invoiceWith(const Json& line) { return Json{{"items", Json::array({line})}}; }

TEST(InvoiceLines, ReturnLinesOfOneLine) {
  struct Case {
    const char* name;
    const char* line;
    std::optional<qint64> id;  // none: the line is skipped
    double quantity = 0;
    double returned = 0;
    double returnable = 0;
  };
  // Without a returnable key, what can be returned is sold less returned, never below 0: 3 - 1 =
  // 2, but 2 - 5 gives 0. The first key present decides even when its value is 0 or null, so
  // "qty": 4 is not read after a null quantity. A bare "id" may be the product's, so it counts as
  // the line's only beside a return key.
  const std::vector<Case> cases = {
      {"text id, computed returnable", R"({"line_id": "12", "quantity": 3, "returned_quantity": 1})", 12, 3, 1, 2},
      {"a present returnable key stops the chain", R"({"line_id": 1, "quantity": 5, "returnable_quantity": 0, "remaining_quantity": 5})",
       1, 5, 0, 0},
      {"returned more than sold", R"({"line_id": 1, "quantity": 2, "returned_quantity": 5})", 1, 2, 5, 0},
      {"nothing returned", R"({"line_id": 1, "quantity": 2, "returned": 0})", 1, 2, 0, 2},
      {"only an id", R"({"id": 7, "quantity": 1})", std::nullopt},
      {"an id with a return key", R"({"id": 7, "quantity": 1, "returned_qty": 0})", 7, 1, 0, 1},
      {"a fractional line id", R"({"line_id": 4.9, "qty": 2})", 4, 2, 0, 2},
      {"letters for an id", R"({"line_id": "abc", "quantity": 1})", std::nullopt},
      {"a negative quantity leaves nothing to return", R"({"line_id": 2, "quantity": -2})", 2, -2, 0, 0},
      {"a null quantity", R"({"line_id": 3, "quantity": null, "qty": 4})", 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<InvoiceReturnLine> lines = parseInvoiceReturnLines(invoiceWith(Json::parse(c.line)));
    if (!c.id) {
      // A skipped line leaves the list empty, so the loop moves on before c.id or lines[0] is
      // read.
      EXPECT_TRUE(lines.isEmpty());
      continue;
    }
    // ASSERT ends the test here on a wrong count, which keeps lines[0] from being read out of an
    // empty list.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].lineId, *c.id);
    EXPECT_DOUBLE_EQ(lines[0].quantity, c.quantity);
    EXPECT_DOUBLE_EQ(lines[0].returnedQuantity, c.returned);
    EXPECT_DOUBLE_EQ(lines[0].returnableQuantity, c.returnable);
  }
}

TEST(InvoiceLines, NamesPricesAndUnits) {
  // The lines are also found under "invoice_items". Unlike a quantity, a price of 0 does not stop
  // the search, so the first line falls through to "11.5". A blank product_name likewise gives way
  // to name_ar, and a line with no name at all is shown as "Item".
  const QList<InvoiceReturnLine> lines = parseInvoiceReturnLines(Json::parse(R"({"invoice_items": [
      {"line_id": 1, "price_incl_vat": 0, "price": "11.5", "packaging": {"name": "Box"}},
      {"line_id": 2, "product_name": "  ", "name_ar": " شاي ", "unit_name": " Cup ", "base_quantity": 0},
      {"line_id": 3, "product": {"title": "Cake"}, "unit_price_incl_vat": "9.20", "base_quantity": "6"}
  ]})"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].displayName(), "Item (Box)");
  EXPECT_DOUBLE_EQ(lines[0].unitPrice, 11.5);
  // A missing base quantity stays unset, while the second line's 0 is kept as a value; callers can
  // tell the two apart.
  EXPECT_EQ(lines[0].baseQuantity, std::nullopt);
  EXPECT_EQ(lines[1].name, "شاي");
  EXPECT_EQ(lines[1].unit, "Cup");
  EXPECT_EQ(lines[1].displayName(), "شاي (Cup)");
  EXPECT_EQ(lines[1].baseQuantity, 0.0);
  EXPECT_EQ(lines[2].name, "Cake");
  EXPECT_DOUBLE_EQ(lines[2].unitPrice, 9.2);
  EXPECT_EQ(lines[2].baseQuantity, 6.0);
}

TEST(InvoiceLines, ReturnState) {
  struct Case {
    const char* name;
    const char* invoice;
    InvoiceReturnState state;
  };
  // Full needs every line returned in full, and a line of quantity 0 is not counted as such, so it
  // holds the invoice at partial. Where there are no lines, the invoice's own fields decide: a
  // true flag, as text in any case or as 1, means full, while a credit note status or a returned
  // total above 0 means only partial.
  const std::vector<Case> cases = {
      {"one of two fully returned",
       R"({"items": [{"line_id": 1, "quantity": 2, "returned_quantity": 2, "returnable_quantity": 0},
                     {"line_id": 2, "quantity": 1, "returned_quantity": 0}]})",
       InvoiceReturnState::partial},
      {"both fully returned",
       R"({"items": [{"line_id": 1, "quantity": 2, "returned_quantity": 2, "returnable_quantity": 0},
                     {"line_id": 2, "quantity": 1, "returned_quantity": 1}]})",
       InvoiceReturnState::full},
      {"nothing returned", R"({"items": [{"line_id": 1, "quantity": 2, "returned_quantity": 0}]})", InvoiceReturnState::none},
      {"a line of quantity 0", R"({"items": [{"line_id": 1, "quantity": 2, "returned_quantity": 2},
                                              {"line_id": 2, "quantity": 0, "returned_quantity": 1}]})",
       InvoiceReturnState::partial},
      {"flag as text", R"({"has_returns": "TRUE"})", InvoiceReturnState::full},
      {"flag as 1", R"({"is_returned": 1})", InvoiceReturnState::full},
      {"credit note status", R"({"status": " Credit Note "})", InvoiceReturnState::partial},
      {"total returned as text", R"({"total_returned": "1.5"})", InvoiceReturnState::partial},
      {"nothing at all", R"({"status": "issued", "returned": false})", InvoiceReturnState::none},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveInvoiceReturnState(Json::parse(c.invoice)), c.state) << c.name;
}

TEST(InvoiceLines, RefundMethodAndHydration) {
  EXPECT_EQ(resolveInvoicePaymentMethod(Json{{"payment_method", "  Cash "}}), "cash");
  EXPECT_EQ(resolveInvoicePaymentMethod(Json{{"payment", {{"method", "CARD"}}}}), "card");
  // A blank payment_method inside the payment object ends the search with no method, although
  // "method" beside it says cash. At the top level, as the next check shows, an empty one lets
  // "method" answer.
  EXPECT_EQ(resolveInvoicePaymentMethod(Json{{"payment", {{"payment_method", " "}, {"method", "cash"}}}}), std::nullopt);
  EXPECT_EQ(resolveInvoicePaymentMethod(Json{{"payment_method", ""}, {"method", "mada"}}), "mada");
  EXPECT_EQ(resolveInvoicePaymentMethod(Json::object()), std::nullopt);

  EXPECT_TRUE(invoiceLinesNeedHydration(Json{{"items", Json::array()}}));
  EXPECT_FALSE(invoiceRawHasLineItems(Json{{"items", Json::array()}}));
  // The presence of a return key is enough, even with null as its value. A line without one, like
  // the next, could not show what was already returned, so the full invoice has to be fetched.
  EXPECT_FALSE(invoiceLinesNeedHydration(invoiceWith(Json{{"name", "Tea"}, {"returned_qty", nullptr}})));
  EXPECT_TRUE(invoiceLinesNeedHydration(invoiceWith(Json{{"name", "Tea"}, {"price", 2}})));
  EXPECT_TRUE(invoiceRawHasLineItems(invoiceWith(Json{{"name", "Tea"}})));
}

}  // namespace
}  // namespace orvo
