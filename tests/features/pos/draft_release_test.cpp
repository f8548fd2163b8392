// A table's draft released from its table: the stored invoice mapped back into the body the draft update
// takes (type, customer, create items with their add-ons), and the release against the local back end.
#include <gtest/gtest.h>

#include "core/models/api_exception.h"
#include "core/providers/invoices_api_provider.h"
#include "core/services/invoice_draft_release.h"
#include "core/services/invoices_api.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::Json;

// A line the mapper leaves out comes back as nullopt and turns into JSON null here, so one
// expected column can hold both a mapped item and a dropped line.
Json item(const Json& line) { return InvoiceDraftRelease::mapInvoiceApiLineToCreateItem(line).value_or(Json()); }

// The type is resolved from the invoice first and then handed to the customer mapping, so a row
// fails when either step goes wrong.
TEST(DraftReleaseBodyTest, TheCustomerByInvoiceType) {
  // Padded, blank and filled fields are mixed on purpose: the name is trimmed, the blank country
  // becomes "SA", and the empty customer_cr_no leaves no key in the expected body at all.
  const Json business = {{"id", 12},
                         {"customer_type", "Business"},
                         {"customer_name", " Palm Catering "},
                         {"phone", "0112345678"},
                         {"country", " "},
                         {"customer_vat_no", "310122393500003"},
                         {"customer_cr_no", ""}};
  // Whole bodies are compared, so a surplus key fails a row just as a missing one does. An id of
  // "0" discards the name "X" along with the id, while " 7 " becomes the number 7 and a missing
  // name is filled with "Customer". A placeholder name is emptied when there is a phone to keep,
  // and becomes "Walk in Customer" when there is none.
  const struct {
    const char* name;
    Json invoice;
    Json customer;
  } cases[] = {
      {"a known customer of a tax invoice",
       {{"invoice_type", "tax-invoice"}, {"customer", business}},
       {{"id", 12}, {"type", "b"}, {"name", "Palm Catering"}, {"phone", "0112345678"}, {"country", "SA"},
        {"vat_no", "310122393500003"}}},
      {"an id of text 0 is nobody",
       {{"invoice_type", "tax-invoice"}, {"customer", {{"id", "0"}, {"customer_name", "X"}}}},
       {{"type", "c"}, {"name", "Walk in Customer"}, {"phone", ""}, {"country", "SA"}}},
      {"a text id",
       {{"invoice_type_code", "TAX"}, {"customer", {{"id", " 7 "}}}},
       {{"id", 7}, {"type", "c"}, {"name", "Customer"}, {"phone", ""}, {"country", "SA"}}},
      {"a placeholder guest with a phone",
       {{"invoice_type", "simplified"}, {"customer", {{"customer_name", "Cash Customer"}, {"phone_formated", "0551234567"}}}},
       {{"type", "c"}, {"name", ""}, {"phone", "0551234567"}, {"country", "SA"}}},
      {"neither name nor phone",
       {{"customer", {{"customer_name", "walk-in customer"}}}},
       {{"type", "c"}, {"name", "Walk in Customer"}, {"phone", ""}, {"country", "SA"}}},
      {"an Arabic placeholder",
       {{"customer", {{"customer_name", "عميل نقدي"}, {"country", "AE"}}}},
       {{"type", "c"}, {"name", "Walk in Customer"}, {"phone", ""}, {"country", "AE"}}},
      {"a named guest",
       {{"invoice_type", "Simplified Tax"}, {"customer", {{"customer_name", " Khalid "}}}},
       {{"type", "c"}, {"name", "Khalid"}, {"phone", ""}, {"country", "SA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows carry no invoice type whatsoever, and must still resolve to one that gives a
    // customer of type "c".
    const QString type = InvoiceDraftRelease::resolveCreateInvoiceType(c.invoice);
    EXPECT_EQ(InvoiceDraftRelease::customerPayloadForDraftUpdate(c.invoice, type), c.customer);
  }
}

TEST(DraftReleaseBodyTest, LinesBecomeCreateItems) {
  // The discount amount is taken against the whole line: 5 off 2 x 10 is 5 of 20, hence "25"
  // percent. Discount and VAT leave as text, quantity and price as numbers. A missing quantity
  // counts as 1, but an explicit 0 or a negative one drops the line.
  const struct {
    const char* name;
    Json line;
    Json expected;  // null: the line is left out
  } cases[] = {
      {"a discount amount becomes a percent",
       {{"product_id", 4}, {"product_name", "Tea"}, {"quantity", 2}, {"price", 10}, {"discount_amount", 5}, {"vat", 15}},
       {{"id", 4}, {"product_no", "4"}, {"product_name", "Tea"}, {"quantity", 2.0}, {"price", 10.0}, {"discount", "25"}, {"vat", "15"}}},
      {"a percent as text",
       {{"product_id", "4"}, {"name", " Tea "}, {"quantity", "3"}, {"unit_price", "SAR 12.5"}, {"discount", "7.5"}, {"vat", "15%"}, {"narration", " no sugar "}},
       {{"id", 4}, {"product_no", "4"}, {"product_name", "Tea"}, {"narration", "no sugar"}, {"quantity", 3.0}, {"price", 12.5}, {"discount", "7.5"}, {"vat", "15"}}},
      {"the product object names it",
       {{"product", {{"id", 31}}}},
       {{"id", 31}, {"product_no", "31"}, {"product_name", "Product"}, {"quantity", 1.0}, {"price", 0.0}, {"discount", "0"}, {"vat", "15"}}},
      {"no quantity left", {{"product_id", 4}, {"quantity", 0}}, Json()},
      {"a negative quantity", {{"product_id", 4}, {"quantity", -1}}, Json()},
      {"no product at all", {{"name", "Tea"}, {"quantity", 1}}, Json()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(item(c.line), c.expected);
  }
}

TEST(DraftReleaseBodyTest, VatRatesAndAddons) {
  // A VAT of 20 comes out as 15, the same rate as a line that names none. Unusable values pass the
  // question on: "abc" gives way to vat_rate and -3 to tax_rate. The 0 in vat_rate is a real rate
  // and must not be taken for a missing one.
  const struct {
    Json line;
    double rate;
  } rates[] = {{{{"vat", "15%"}}, 15},          {{{"vat", 20}}, 15},
               {{{"vat", "5 %"}}, 5},           {{{"vat", "abc"}, {"vat_rate", 0}}, 0},
               {Json::object(), 15},            {{{"vat", -3}, {"tax_rate", "7.5"}}, 7.5},
               {{{"product", {{"vat_rate", "5"}}}}, 5}};
  // The rates here are exact in binary, so comparing doubles for equality holds. The dumped line
  // stands in for a case name.
  for (const auto& c : rates) EXPECT_EQ(InvoiceDraftRelease::vatRateFromInvoiceLine(c.line), c.rate) << c.line.dump();

  // A bare text becomes an add-on with id 1 and one free option of that name. Entries that are
  // neither text nor object, the 7 and the 3, are dropped, and the texts "4" and "2.50" become
  // numbers.
  const Json line = {{"addons", {"No onion", {{"id", "4"}, {"options", {"Large", {{"name", "Cheese"}, {"price", "2.50"}}, 3}}}, 7}}};
  EXPECT_EQ(InvoiceDraftRelease::mapLineAddonsForUpdate(line),
            (Json{{{"id", 1}, {"options", {{{"name", "No onion"}, {"price", 0}}}}},
                  {{"id", 4}, {"options", {{{"name", "Large"}, {"price", 0}}, {{"name", "Cheese"}, {"price", 2.5}}}}}}));
  // An empty list gives nullopt, not an empty array.
  EXPECT_EQ(InvoiceDraftRelease::mapLineAddonsForUpdate(Json{{"addons", Json::array()}}), std::nullopt);
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the back end get
// a suite apart from the pure mapping ones.
class DraftReleaseTest : public SellingFixture {};

TEST_F(DraftReleaseTest, TheDraftLeavesItsTableAndKeepsItsLines) {
  signIn();
  const std::shared_ptr<InvoicesApi> invoices = container().read(invoicesApiProvider);
  runTask(InvoiceDraftRelease::releaseDraft(*invoices, QStringLiteral("9003")));
  const auto updates = requestsTo(branchPath("invoices") + QStringLiteral("/9003"));
  // This has to be an ASSERT: the body is read from the second request, which must exist.
  ASSERT_EQ(updates.size(), 2u);  // read, then updated
  const Json sent = *updates[1].json;
  EXPECT_TRUE(sent["tag_id"].is_null());
  EXPECT_EQ(sent["draft"], true);
  EXPECT_EQ(sent["type"], "simplified-tax-invoice");
  EXPECT_EQ(sent["items"].size(), 2u);
  // The stored record is looked up after the release, to show that the back end applied the null
  // and did not merely receive it.
  const Json* stored = backend().data().findRecord("1", "1", "invoices", "9003");
  EXPECT_TRUE((*stored)["tag_id"].is_null());

  // A draft without a line the back end can take: nothing is sent.
  backend().data().findRecord("1", "1", "invoices", "9002")->operator[]("items") = Json::array({{{"name", "Tea"}}});
  backend().clearRequests();
  // The item has a name but no product, so it maps to nothing. The exception is caught by hand
  // because its message is checked too.
  try {
    runTask(InvoiceDraftRelease::releaseDraft(*invoices, QStringLiteral("9002")));
    ADD_FAILURE() << "nothing to release";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), InvoiceDraftRelease::noLinesMessage());
  }
  // The single request is the read; an update would have been the second, as in the release above.
  EXPECT_EQ(requestsTo(branchPath("invoices") + QStringLiteral("/9002")).size(), 1u);
}

}  // namespace
}  // namespace orvo::test
