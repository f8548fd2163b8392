/*
 * Checks how the waiter of an invoice is found and filled in. invoiceWaiterId reads the id from
 * one invoice, mergeInvoiceWaiterFields completes an invoice from a fallback record or an API
 * answer, and attachTableInvoiceWaiter does the same for a table's current invoice, using the raw
 * record the table was read from. JSON:API answers refer to the waiter by type and id, which
 * buildWaiterIncludedIndex turns into a lookup key. In these cases an invoice that already has a
 * waiter, or for which none can be found, comes back unchanged.
 */
#include <gtest/gtest.h>

#include "core/models/pos_table.h"
#include "core/utils/invoice_waiter.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

Json parseInvoice(const char* json) { return Json::parse(json); }

TEST(InvoiceWaiterId, KeysAndNestedObjects) {
  // Zero stands for no waiter, so 0, -2, 5.0 and "abc" are all passed over in favour of the next
  // key or a nested object. Among nested objects the search ends at the first key present:
  // "waiter" holding plain text hides a good "pos_waiter".
  const struct {
    const char* json;
    qint64 id;
  } cases[] = {
      {R"({"waiter_id": " 7 "})", 7},
      {R"({"waiter_id": 5.0})", 0},
      {R"({"waiter_id": "abc", "posWaiterId": 3})", 3},
      {R"({"waiter": {"id": 4}})", 4},
      {R"({"waiter_id": 0, "pos_waiter": {"id": 6}})", 6},
      {R"({"waiter_id": -2, "pos_waiter": {"id": 6}})", 6},
      {R"({"waiter": {"id": 12, "type": "waiters", "attributes": {"name": "Ali"}}})", 12},
      {R"({"waiter": "Ali", "pos_waiter": {"id": 6}})", 0},  // the first present object decides
      {R"({})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(invoiceWaiterId(parseInvoice(c.json)), c.id) << c.json;
}

TEST(MergeInvoiceWaiter, CompletesFromFallbackThenFromTheAnswer) {
  // The written "waiter_id" is a number, while a "waiter" built from a relationship keeps its id
  // as text: "5" gives 5 and "5", and even the number 8 gives "8". A relationship without an
  // included record still yields an object with just the id. A fallback that has a name but no id
  // adds nothing, and an invoice's own "7" is not rewritten as a number.
  const struct {
    const char* name;
    const char* invoice;
    std::optional<Json> apiBody;
    std::optional<Json> fallback;
    const char* expected;
  } cases[] = {
      {"own waiter kept", R"({"id": 1, "waiter_id": "7"})", std::nullopt,
       parseInvoice(R"({"waiter_id": 3, "waiter": {"id": 3}})"), R"({"id": 1, "waiter_id": "7"})"},
      {"fallback object copied", R"({"id": 1})", std::nullopt,
       parseInvoice(R"({"waiter_id": 3, "waiter": {"id": 3, "name": "Sami"}})"),
       R"({"id": 1, "waiter_id": 3, "waiter": {"id": 3, "name": "Sami"}})"},
      {"waiter built from the fallback's own fields", R"({"id": 1})", std::nullopt,
       parseInvoice(R"({"waiter_id": 3, "name": "Sami", "code": "S1"})"),
       R"({"id": 1, "waiter_id": 3, "waiter": {"id": 3, "name": "Sami", "code": "S1"}})"},
      {"JSON:API data attributes", R"({"id": 1})",
       parseInvoice(R"({"data": {"id": 1, "type": "invoices", "attributes": {"waiter_id": 9, "waiter": {"id": 9, "name": "Huda"}}}})"),
       std::nullopt, R"({"id": 1, "waiter_id": 9, "waiter": {"id": 9, "name": "Huda"}})"},
      {"relationship with an included waiter", R"({"id": 1})",
       parseInvoice(R"({"data": {"id": 1, "type": "invoices", "attributes": {},
                          "relationships": {"waiter": {"data": {"type": "pos-waiters", "id": "5"}}}},
                 "included": [{"type": "pos-waiters", "id": "5", "attributes": {"name": "Omar", "code": "O"}}]})"),
       std::nullopt, R"({"id": 1, "waiter_id": 5, "waiter": {"name": "Omar", "code": "O", "id": "5"}})"},
      {"relationship to a waiter not included", R"({"id": 1})",
       parseInvoice(R"({"data": {"id": 1, "relationships": {"pos_waiter": {"data": {"id": 8}}}}})"), std::nullopt,
       R"({"id": 1, "waiter_id": 8, "waiter": {"id": "8"}})"},
      {"nothing anywhere", R"({"id": 1})", parseInvoice(R"({"data": {"id": 1}})"), parseInvoice(R"({"name": "x"})"),
       R"({"id": 1})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mergeInvoiceWaiterFields(parseInvoice(c.invoice), c.apiBody, c.fallback), parseInvoice(c.expected)) << c.name;
  }
}

TEST(MergeInvoiceWaiter, IncludedIndexKeepsTheLaterDuplicate) {
  const WaiterIncludedIndex index = buildWaiterIncludedIndex(parseInvoice(R"([
      {"type": "waiter", "id": 1, "v": "old"}, {"type": "waiter", "id": "1", "v": "new"},
      {"type": "waiter"}, {"id": 2}, "x"])"));
  // The number 1 and the text "1" make the same key, so the second record replaces the first.
  // Entries without a type or an id, and those that are not objects, are left out, which leaves
  // one.
  ASSERT_EQ(index.size(), 1);
  EXPECT_EQ(index.value(QStringLiteral("waiter:1"))["v"], "new");
  // A single record outside an array is not indexed, even though it has both a type and an id.
  EXPECT_TRUE(buildWaiterIncludedIndex(parseInvoice(R"({"type": "waiter", "id": 1})")).isEmpty());
}

TEST(AttachTableWaiter, CurrentInvoiceGainsTheWaiterOfTheTag) {
  // The waiter stands beside the invoice in its wrapper, which the table's own reading leaves behind.
  const Json tag = parseInvoice(R"({"id": 3, "name": "T3",
      "current_invoice": {"data": {"id": 44, "items": []}, "waiter": {"id": 6, "name": "Lina"}}})");
  const PosTable table = PosTable::fromApi(tag);
  ASSERT_EQ(table.currentInvoice, parseInvoice(R"({"id": 44, "items": []})"));
  // The raw tag has to be passed along with the table, because the table's copy of the invoice
  // holds just the content of "data" and the waiter can no longer be found there.
  const PosTable attached = attachTableInvoiceWaiter(table, tag);
  EXPECT_EQ(attached.currentInvoice,
            parseInvoice(R"({"id": 44, "items": [], "waiter_id": 6, "waiter": {"id": 6, "name": "Lina"}})"));
  // Putting the new invoice into the original table and comparing whole tables shows that no other
  // member was touched.
  PosTable expected = table;
  expected.currentInvoice = attached.currentInvoice;
  EXPECT_EQ(attached, expected);

  // The waiter named only in the raw record's JSON:API relationships.
  const Json wrapped = parseInvoice(R"({"id": 4, "invoices": [{"data": {"id": 50, "items": [],
      "relationships": {"waiter": {"data": {"type": "waiter", "id": "2"}}}},
      "included": [{"type": "waiter", "id": "2", "attributes": {"name": "Nour"}}]}]})");
  const PosTable fromList = attachTableInvoiceWaiter(PosTable::fromApi(wrapped), wrapped);
  // Has to stop the test when no invoice was found, since the following lines dereference the
  // optional.
  ASSERT_TRUE(fromList.currentInvoice.has_value());
  EXPECT_EQ((*fromList.currentInvoice)["waiter_id"], 2);
  EXPECT_EQ((*fromList.currentInvoice)["waiter"]["name"], "Nour");
}

TEST(AttachTableWaiter, TablesWithoutAWaiterComeBackUnchanged) {
  // The rows are a table without an invoice, an invoice without a waiter, one that already names
  // its waiter, and a list whose entry is not an invoice. The third keeps its id as the text "4";
  // turning it into a number would make the tables differ.
  for (const char* json : {R"({"id": 1, "name": "T1"})", R"({"id": 2, "invoice": {"id": 5, "items": []}})",
                           R"({"id": 2, "invoice": {"id": 5, "items": [], "waiter_id": "4"}})",
                           R"({"id": 3, "invoices": [{"note": "no invoice keys"}]})"}) {
    const Json tag = parseInvoice(json);
    const PosTable table = PosTable::fromApi(tag);
    EXPECT_EQ(attachTableInvoiceWaiter(table, tag), table) << json;
  }
}

}  // namespace
}  // namespace orvo
