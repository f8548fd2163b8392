// The invoices client against the local back end: a sale from draft to return, and the lists, print data,
// sending and failures around it.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "failure_text.h"
#include "core/mappers/pos_customer_mapper.h"
#include "core/services/invoices_api.h"
#include "core/utils/invoice_readers.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

// Exercises InvoicesApi over real requests to the local back end and checks both directions: the
// body or query the back end recorded, and the InvoiceRecord or error text that comes back. The
// back end keeps its state within a test, so the calls of one test build on each other and their
// order matters, as when a draft is updated, issued and then refused a second issue. Failures pass
// through failureText, which turns the thrown ApiException into the text a user would see. Where
// the back end would not fail by itself, failNext puts a prepared answer in place of its next
// matching one.
const QString kInvoices = QStringLiteral("/api/pos/v1/companies/1/branches/1/invoices");

using Query = QList<std::pair<QString, QString>>;

// A sale line in the order the selling side writes it.
Json item(int productId, const char* productNo, const char* name, Json quantity, const char* price) {
  // Key order matters here, because the tests compare request bodies as dumped text and Json keeps
  // the order in which keys were added. Prices are text and exclude the 15 percent VAT.
  return Json{{"id", productId},   {"product_no", productNo}, {"product_name", name},
              {"quantity", quantity}, {"price", price},       {"discount", "0"},
              {"vat", "15"}};
}

// Adds the invoices client to the API fixture, signed in at the demo branch whose seeded invoices
// the tests refer to by id.
class InvoicesApiTest : public ApiFixture {
protected:
  void SetUp() override {
    ApiFixture::SetUp();
    signInAtDemoBranch();
    // Built after the base set-up because it takes the client and session from there. It shares
    // the session with the test, so a branch cleared later through session_ is seen by this same
    // client.
    invoices_ = std::make_unique<InvoicesApi>(client_->http(), session_);
  }

  // The body the back end received on the last request to that path.
  std::string lastBody(const QString& path) {
    // A path that got no request, or a last request without a JSON body, gives an empty string.
    // The caller's comparison then fails with a readable difference instead of reading past the
    // end.
    const auto sent = requestsTo(backend(), path);
    return sent.empty() || !sent.back().json ? std::string() : sent.back().json->dump();
  }

  std::unique_ptr<InvoicesApi> invoices_;
};

// One draft goes through create, update, issue and read, each step working on the record the step
// before it left behind.
TEST_F(InvoicesApiTest, TableDraftIsUpdatedAndIssued) {
  // A table order saved as a draft.
  Json draft = Json::object();
  draft["type"] = "simplified-tax-invoice";
  draft["draft"] = true;
  // Two at 17.391304 are 34.782608 before VAT, and with 15 percent on top 40.00, the total
  // expected below.
  draft["items"] = Json::array({item(101, "P-101", "Chicken Shawarma", 2, "17.391304")});
  draft["order_type_id"] = 1;
  draft["cashier_session_id"] = 1;
  draft["tag_id"] = 7;
  const InvoiceRecord saved = runTask(invoices_->createInvoice(draft));
  // Equal dumps show that the client passes the caller's body on unchanged, key order included.
  EXPECT_EQ(lastBody(kInvoices), draft.dump());
  // The seeded drafts end at 9003, so the first invoice a test creates gets 9004. Adding seed data
  // would shift this id and the paths built on it.
  EXPECT_EQ(saved.id, QStringLiteral("9004"));
  EXPECT_EQ(saved.raw.value("status", ""), "draft");
  EXPECT_EQ(saved.raw.value("ref", ""), "D2003");
  EXPECT_EQ(saved.raw.value("total", 0.0), 40.0);
  EXPECT_TRUE(isInvoiceDraft(saved.raw));
  EXPECT_EQ(resolveInvoiceRef(saved.raw), QStringLiteral("D2003"));
  // The raw record keeps the number the back end sent, while the record's own id is text.
  EXPECT_EQ(saved.raw.value("id", Json()), 9004);

  // More lines, and the payment of the sale, on the draft.
  Json update = draft;
  // 1.5 at 10.434783 is 15.652175 before VAT and 18.00 with it, which lifts the total from 40.00
  // to 58.00.
  update["items"].push_back(item(205, "P-205", "Fresh Orange Juice", 1.5, "10.434783"));
  update["payment_status"] = "close";
  update["payment_method"] = "cash";
  update["cash_paid"] = 100;
  const InvoiceRecord updated = runTask(invoices_->updateDraft(saved.id, update));
  Json expected = update;
  // An update travels as a POST that names PUT in the body. The key is added last, so the expected
  // dump has to append it last as well.
  expected["_method"] = "PUT";
  EXPECT_EQ(lastBody(kInvoices + "/9004"), expected.dump());
  EXPECT_EQ(requestsTo(backend(), kInvoices + "/9004").back().method, QByteArray("POST"));
  // The override belongs to the sent body alone; the caller's object must stay as it was, so that
  // it can be used again.
  EXPECT_FALSE(update.contains("_method"));
  EXPECT_EQ(updated.raw.value("total", 0.0), 58.0);
  EXPECT_EQ(updated.raw["items"].size(), 2u);

  // Issued with the payment map and the customer the cashier picked.
  MgmtCustomer sara;
  sara.id = QStringLiteral("1");
  sara.code = QStringLiteral("CUST-1001");
  sara.name = QStringLiteral("Sara Al-Qahtani");
  sara.nameEn = QStringLiteral("Sara Al-Qahtani");
  sara.nameAr = QStringLiteral("سارة القحطاني");
  sara.phone = QStringLiteral("0551234567");
  sara.country = QStringLiteral("SA");
  Json issueBody = Json::object();
  issueBody["payment_status"] = "close";
  issueBody["payment_method"] = "cash";
  issueBody["cash_paid"] = 100;
  issueBody["order_type_id"] = 1;
  issueBody["cashier_session_id"] = 1;
  // The second argument ends up as send_sms. The payload turns the text id into a number and uses
  // the Arabic name as the main name, as the literal below spells out.
  issueBody["customer"] = *PosCustomerMapper::invoiceCustomerPayload(sara, true);
  const InvoiceRecord issued = runTask(invoices_->issueInvoice(QStringLiteral("9004"), issueBody));
  EXPECT_EQ(lastBody(kInvoices + "/9004/issue"),
            R"({"payment_status":"close","payment_method":"cash","cash_paid":100,"order_type_id":1,)"
            R"("cashier_session_id":1,"customer":{"id":1,"type":"c","name":"سارة القحطاني","name_en":"Sara Al-Qahtani",)"
            R"("phone":"0551234567","country":"SA","customer_no":"CUST-1001","address":"SA","send_sms":true}})");
  // The answer is a JSON:API resource: the record is its flat attributes with the resource id.
  EXPECT_EQ(issued.id, QStringLiteral("9004"));
  // In this answer the id is text, unlike the number in the draft's answer, so code reading raw
  // ids has to cope with both.
  EXPECT_EQ(issued.raw.value("id", Json()), "9004");
  EXPECT_EQ(issued.raw.value("status", ""), "issued");
  EXPECT_EQ(issued.raw.value("irn", ""), "1004");
  // 100 in cash against a total of 58 leaves 42 in change.
  EXPECT_EQ(issued.raw.value("change_amount", 0.0), 42.0);
  EXPECT_EQ(issued.raw["customer"].value("name_en", ""), "Sara Al-Qahtani");
  EXPECT_FALSE(issued.raw.contains("attributes"));

  // Read back as the lists and other screens do.
  const InvoiceRecord read = runTask(invoices_->getInvoice(QStringLiteral("9004")));
  EXPECT_EQ(resolveInvoiceTotalInclVat(read.raw), 58.0);
  EXPECT_EQ(resolveInvoiceIrn(read.raw), QStringLiteral("1004"));
  EXPECT_EQ(resolveInvoiceRef(read.raw), QStringLiteral("R1004"));
  EXPECT_TRUE(isInvoiceIssued(read.raw));
  EXPECT_TRUE(isInvoicePaymentSettled(read.raw));
  EXPECT_EQ(resolveInvoiceCustomerName(read.raw), QStringLiteral("Sara Al-Qahtani"));
  EXPECT_EQ(resolveInvoiceCustomerPhone(read.raw), QStringLiteral("0551234567"));
  EXPECT_TRUE(resolveInvoiceDateTime(read.raw).has_value());
  EXPECT_EQ(read.raw.value("invoice_no", ""), issued.raw.value("invoice_no", ""));
  EXPECT_EQ(read.raw.value("payment_status", ""), "close");
  EXPECT_EQ(InvoicesApi::extractLineItems(read.raw).size(), 2u);
  // The invoice is issued by now, so the same call is refused and the back end's own message
  // reaches the user.
  EXPECT_EQ(failureText(invoices_->issueInvoice(QStringLiteral("9004"), issueBody)),
            QStringLiteral("The invoice has already been issued."));
}

TEST_F(InvoicesApiTest, SaleWithCustomFieldsIsPaidLaterReturnedAndCancelled) {
  // The international number becomes the local 0598765432 in the payload, as the dump further down
  // shows.
  MgmtCustomer guest = PosCustomerMapper::guestFromPhone(QStringLiteral("+966 59 876 5432"));
  guest.nameEn = QStringLiteral("Khalid");
  Json sale = Json::object();
  sale["type"] = "simplified-tax-invoice";
  sale["draft"] = false;
  // With VAT the two platters come to 130.00 and the hummus to 15.00, together 145.00.
  sale["items"] = Json::array({item(310, "P-310", "Mixed Grill Platter", 2, "56.521739"),
                               item(118, "P-118", "Hummus", 1, "13.043478")});
  sale["order_type_id"] = 2;
  sale["customer"] = *PosCustomerMapper::invoiceCustomerPayload(guest, false);
  sale["custom_fields"] = Json::array({{{"id", 2}, {"value", "South"}}});
  // An open payment status leaves the whole 145.00 due, which is what makes the later pay call
  // possible.
  sale["payment_status"] = "open";
  sale["payment_method"] = "cash";
  const InvoiceRecord created = runTask(invoices_->createInvoice(sale));
  EXPECT_EQ(lastBody(kInvoices), sale.dump());
  EXPECT_EQ(sale["customer"].dump(),
            R"({"type":"c","name":"Khalid","name_en":"Khalid","phone":"0598765432","country":"SA","send_sms":false})");
  // The answer nests the invoice beside its e-invoicing artefacts; the record carries both.
  EXPECT_EQ(created.id, QStringLiteral("9004"));
  EXPECT_EQ(created.raw.value("total", 0.0), 145.0);
  EXPECT_EQ(created.raw.value("amount_due", 0.0), 145.0);
  EXPECT_EQ(created.raw.value("irn", ""), "1004");
  EXPECT_FALSE(created.raw.value("qr", "").empty());
  EXPECT_EQ(created.raw.value("pdf", ""), (kInvoices + "/9004/pdf").toStdString());
  // The sale sent just an id and a value for the field; the name is filled in by the back end.
  EXPECT_EQ(created.raw["custom_fields"][0].value("name", ""), "Delivery zone");

  // Paid in cash later.
  const Json payment = {{"payment_status", "close"}, {"payment_method", "cash"}, {"cashier_session_id", 1}};
  const InvoiceRecord paid = runTask(invoices_->payOpenInvoice(created.id, payment));
  EXPECT_EQ(lastBody(kInvoices + "/9004/pay"), R"({"payment_status":"close","payment_method":"cash","cashier_session_id":1})");
  EXPECT_EQ(paid.raw.value("payment_status", ""), "close");
  // The default of 1.0 makes a missing amount_due fail the check, where a default of zero would
  // let it pass.
  EXPECT_EQ(paid.raw.value("amount_due", 1.0), 0.0);
  EXPECT_EQ(failureText(invoices_->payOpenInvoice(created.id, payment)), QStringLiteral("The invoice is already paid."));

  // One grill platter comes back.
  const Json returned = Json::parse(R"({"items": [{"line_id": 1, "quantity": 1, "inventory_treatment": "restock"}],
      "payment_method": "cash", "payment_date": "2025-03-02", "cashier_session_id": 1, "pos_terminal_id": 1})");
  const InvoiceRecord afterReturn = runTask(invoices_->returnInvoice(created.id, returned));
  EXPECT_EQ(lastBody(kInvoices + "/9004/return"), returned.dump());
  // The back end's answer to a return yields no invoice, so the record holds the requested id and
  // an empty object. The effect of the return has to be read with a separate getInvoice.
  EXPECT_EQ(afterReturn, (InvoiceRecord{QStringLiteral("9004"), Json::object()}));
  const InvoiceRecord reread = runTask(invoices_->getInvoice(created.id));
  EXPECT_EQ(reread.raw["items"][0].value("returned_quantity", 0.0), 1.0);
  EXPECT_EQ(reread.raw.value("return_status", ""), "partially_returned");
  // One platter at 56.521739 plus 15 percent VAT is 65.00.
  EXPECT_EQ(reread.raw["returns"][0].value("amount", 0.0), 65.0);
  Json tooMany = returned;
  // Two were sold and one is back, so a second return of two asks for more than the one left.
  // Together with the unknown treatment this gives two messages, joined by a line break.
  tooMany["items"][0]["quantity"] = 2;
  tooMany["items"][0]["inventory_treatment"] = "lost";
  EXPECT_EQ(failureText(invoices_->returnInvoice(created.id, tooMany)),
            QStringLiteral("The quantity may not exceed what is left to return.\nThe selected inventory treatment is invalid."));

  // An open sale without returns is cancelled.
  sale["custom_fields"] = Json::array();
  // A second sale is needed because the first now has a return, which blocks cancelling; the last
  // check of this test relies on that.
  const InvoiceRecord second = runTask(invoices_->createInvoice(sale));
  runTask(invoices_->cancelInvoice(second.id, Json{{"cashier_session_id", 1}}));
  EXPECT_EQ(lastBody(kInvoices + "/9005/cancel"), R"({"cashier_session_id":1})");
  EXPECT_TRUE(isInvoiceCancelled(runTask(invoices_->getInvoice(second.id)).raw));
  EXPECT_EQ(failureText(invoices_->cancelInvoice(second.id, Json::object())), QStringLiteral("The invoice is already cancelled."));
  EXPECT_EQ(failureText(invoices_->cancelInvoice(created.id, Json::object())),
            QStringLiteral("An invoice with returns cannot be cancelled."));
}

TEST_F(InvoicesApiTest, DraftIsDeleted) {
  // Invoice 4 is a seeded draft, while invoice 1, tried at the end, is already issued and so must
  // be refused.
  runTask(invoices_->deleteDraftInvoice(QStringLiteral("4")));
  // Deleting uses the real HTTP method, unlike the update of a draft.
  EXPECT_EQ(requestsTo(backend(), kInvoices + "/4").back().method, QByteArray("DELETE"));
  EXPECT_EQ(failureText(invoices_->getInvoice(QStringLiteral("4"))), QStringLiteral("Invoice not found."));
  EXPECT_EQ(failureText(invoices_->deleteDraftInvoice(QStringLiteral("1"))), QStringLiteral("Only draft invoices can be deleted."));
}

TEST_F(InvoicesApiTest, IssuedListQueryAndRows) {
  const QList<InvoiceRecord> all = runTask(invoices_->listInvoices(1, 20));
  QStringList ids;
  for (const InvoiceRecord& r : all) ids << r.id;
  EXPECT_EQ(ids, (QStringList{"5", "2", "1"}));  // newest first, drafts left out
  EXPECT_EQ(all[1].raw.value("id", Json()), "2");
  EXPECT_EQ(all[1].raw.value("total", 0.0), 295.0);
  // Without filters the query holds paging and sorting alone. The raw text is compared, so the
  // order of the parameters counts too.
  EXPECT_EQ(requestsTo(backend(), kInvoices).back().rawQuery, QByteArray("per_page=20&page=1&sort=created_at&order=desc"));

  InvoicesApi::ListFilters filters;
  // The filters mix usable and useless values. Texts are trimmed, the blank name and the null irn
  // are left out, and the custom field with id 0 is dropped, so the sent list has the single index
  // 0.
  filters.fromDate = QStringLiteral(" 2025-01-01 ");
  filters.toDate = QStringLiteral("2025-02-10");
  filters.customerName = QStringLiteral("  ");
  filters.customerPhone = QStringLiteral(" 0112345678 ");
  filters.irn = QString();
  filters.customFields = {{2, QStringLiteral(" North ")}, {0, QStringLiteral("x")}};
  const QList<InvoiceRecord> filtered = runTask(invoices_->listInvoices(2, 1, filters));
  EXPECT_TRUE(filtered.isEmpty());  // one match, and this is its second page
  // Each date goes out under two parameter names, from_date and date_from, to_date and date_to.
  EXPECT_EQ(requestsTo(backend(), kInvoices).back().queryItems(),
            (Query{{"per_page", "1"}, {"page", "2"}, {"sort", "created_at"}, {"order", "desc"},
                   {"from_date", "2025-01-01"}, {"date_from", "2025-01-01"}, {"to_date", "2025-02-10"},
                   {"date_to", "2025-02-10"}, {"customer_phone", "0112345678"}, {"custom_fields[0][id]", "2"},
                   {"custom_fields[0][value]", "North"}}));
  // The same filters on page 1 find invoice 2, which proves that the empty result above came from
  // the paging and not from the filters.
  EXPECT_EQ(runTask(invoices_->listInvoices(1, 1, filters)).at(0).id, QStringLiteral("2"));

  // Free text is one query value, whatever it holds.
  filters = {};
  // If the ampersand were not encoded, the rest of the name would arrive as an irn parameter of
  // its own and compete with the real one, 1001.
  filters.customerName = QStringLiteral("Sara&irn=1002");
  filters.irn = QStringLiteral("1001");
  const QList<InvoiceRecord> none = runTask(invoices_->listInvoices(1, 20, filters));
  EXPECT_TRUE(none.isEmpty());
  const backend::HttpRequest sent = requestsTo(backend(), kInvoices).back();
  EXPECT_EQ(sent.queryValue(QStringLiteral("customer_name")), QStringLiteral("Sara&irn=1002"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("irn")), QStringLiteral("1001"));
}

TEST_F(InvoicesApiTest, DraftListQuery) {
  // Reduces the rows to their ids in the order received, so a wrong order fails as well as a wrong
  // selection.
  const auto idsOf = [](const QList<InvoiceRecord>& records) {
    QStringList ids;
    for (const InvoiceRecord& r : records) ids << r.id;
    return ids;
  };
  // The drafts of tables only when asked for.
  EXPECT_EQ(idsOf(runTask(invoices_->listDraftInvoices({}, std::nullopt, QString(), false, std::nullopt, 1))),
            (QStringList{"3", "4"}));
  // When table drafts are not wanted, the parameter is left out altogether instead of being sent
  // as false.
  EXPECT_EQ(requestsTo(backend(), kInvoices + "/drafts").back().rawQuery, QByteArray("per_page=20&page=1"));
  EXPECT_EQ(idsOf(runTask(invoices_->listDraftInvoices({}, std::nullopt, QString(), true, std::nullopt, 1))),
            (QStringList{"3", "4", "9001", "9002", "9003"}));

  // The two blank texts disappear from the query and the invoice id is trimmed to 3. Custom fields
  // follow the other parameters.
  const QList<InvoiceRecord> drafts = runTask(invoices_->listDraftInvoices(
      {{1, QStringLiteral("Window seat")}}, QStringLiteral("  "), QStringLiteral(" "), true, QStringLiteral(" 3 "), 1));
  EXPECT_EQ(idsOf(drafts), QStringList{"3"});
  EXPECT_EQ(drafts[0].raw.value("ref", ""), "D2001");
  EXPECT_EQ(requestsTo(backend(), kInvoices + "/drafts").back().queryItems(),
            (Query{{"per_page", "20"}, {"page", "1"}, {"invoice_id", "3"}, {"include_table_drafts", "true"},
                   {"custom_fields[0][id]", "1"}, {"custom_fields[0][value]", "Window seat"}}));
  EXPECT_EQ(idsOf(runTask(invoices_->listDraftInvoices({}, QStringLiteral(" khalid "), QString(), false, std::nullopt, 1))),
            QStringList{"4"});
}

TEST_F(InvoicesApiTest, PrintDataAndSendingToAPhone) {
  // The invoice id comes first and the template id second; the first goes into the path, the
  // second into the query.
  const Json print = runTask(invoices_->fetchPrintJson(QStringLiteral("1"), QStringLiteral("3")));
  EXPECT_EQ(requestsTo(backend(), kInvoices + "/1/print-json").back().rawQuery, QByteArray("pos_template_id=3"));
  EXPECT_EQ(print.value("paper_width", 0), 80);
  EXPECT_EQ(print.value("template_id", ""), "3");
  EXPECT_FALSE(print.value("blocks", Json::array()).empty());

  // A blank country falls back to SA, and the number is rewritten to its local form with a leading
  // 0.
  runTask(invoices_->sendInvoiceSms(QStringLiteral("  "), QStringLiteral("1"), QStringLiteral("+966 55 123 4567")));
  EXPECT_EQ(lastBody(kInvoices + "/1/send-sms"), R"({"phone":"0551234567","country":"SA"})");
  // For AE the number keeps its country code and just loses the plus sign and spaces. Note that
  // the flag for the PDF comes before the country in this call.
  runTask(invoices_->sendInvoiceWhatsapp(true, QStringLiteral(" AE "), QStringLiteral("1"), QStringLiteral("+971 50 123 4567")));
  EXPECT_EQ(lastBody(kInvoices + "/1/send-whatsapp"), R"({"phone":"971501234567","country":"AE","attach_pdf":true})");
  // Both sendings are recorded on the invoice in the order they were made, so index 1 is the
  // WhatsApp one.
  const Json messages = runTask(invoices_->getInvoice(QStringLiteral("1"))).raw["messages"];
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].value("channel", ""), "whatsapp");

  EXPECT_EQ(failureText(invoices_->sendInvoiceSms(QStringLiteral("SA"), QStringLiteral("1"), QStringLiteral("12"))),
            QStringLiteral("The phone format is invalid."));
  EXPECT_EQ(failureText(invoices_->sendInvoiceWhatsapp(false, QStringLiteral("SA"), QStringLiteral("3"), QStringLiteral("0551234567"))),
            QStringLiteral("A draft invoice cannot be sent."));
}

TEST_F(InvoicesApiTest, ValidationFailuresCarryTheFieldMessages) {
  Json sale = Json::object();
  sale["type"] = "simplified-tax-invoice";
  sale["draft"] = false;
  // A blank product name and a quantity of 0, with the unknown customer 99 below, make three field
  // errors in one answer.
  sale["items"] = Json::array({item(101, "P-101", " ", 0, "5")});
  sale["customer"] = Json{{"id", 99}, {"type", "c"}, {"name", "Ghost"}, {"phone", ""}, {"send_sms", false}};
  try {
    runTask(invoices_->createInvoice(sale));
    // Without this line the test would pass if the call wrongly succeeded, since the checks are in
    // the catch block.
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The given data was invalid."));
    EXPECT_EQ(e.fieldMessages(QStringLiteral("items.0.quantity")), QStringList{"The quantity must be greater than 0."});
    // The display text is the field messages, one to a line; the general message is not part of
    // it.
    EXPECT_EQ(e.displayMessage(), QStringLiteral("The product name field is required.\nThe quantity must be greater than 0.\n"
                                                 "The selected customer.id is invalid."));
  }
  // The line is valid again and the customer is gone, so the errors that follow are about the
  // payment alone.
  sale["items"] = Json::array({item(101, "P-101", "Chicken Shawarma", 1, "17.391304")});
  sale.erase("customer");
  sale["payment_status"] = "close";
  // One shawarma costs 20.00 with VAT, but the parts are 10 + 5 = 15. The missing payment_method
  // on the sale itself adds the other message.
  sale["payments"] = Json::array({{{"payment_method", "cash"}, {"amount", 10}}, {{"payment_method", "debit"}, {"amount", 5}}});
  EXPECT_EQ(failureText(invoices_->createInvoice(sale)),
            QStringLiteral("The payment method field is required.\nThe payments must add up to the invoice total."));
}

TEST_F(InvoicesApiTest, EachCallHasItsOwnFallbackText) {
  const Json body = Json::object();
  // Pairs a call with the request it makes and the text it must fall back on. The method and
  // pattern have to match what the client really sends, or the prepared failure would not be met.
  struct Case {
    QByteArray method;
    QString pattern;
    std::function<QCoro::Task<>(InvoicesApi&)> call;
    QString text;
  };
  // The {id} placeholder lets one pattern cover calls that use different invoice ids.
  const QString one = kInvoices + "/{id}";
  const Case cases[] = {
      {"GET", kInvoices, [](InvoicesApi& a) -> QCoro::Task<> { co_await a.listInvoices(1, 20); },
       "Failed to load transactions."},
      {"GET", kInvoices + "/drafts",
       [](InvoicesApi& a) -> QCoro::Task<> {
         // Braced arguments stay out of co_await (GCC 12 destroys them twice).
         auto listed = a.listDraftInvoices({}, std::nullopt, {}, false, std::nullopt, 1);
         co_await std::move(listed);
       },
       "Failed to load draft invoices."},
      {"POST", kInvoices, [](InvoicesApi& a) -> QCoro::Task<> { co_await a.createInvoice(Json::object()); },
       "Failed to create invoice."},
      {"GET", one, [](InvoicesApi& a) -> QCoro::Task<> { co_await a.getInvoice("1"); }, "Failed to load invoice."},
      {"POST", one, [](InvoicesApi& a) -> QCoro::Task<> { co_await a.updateDraft("3", Json::object()); },
       "Failed to update draft."},
      {"POST", one + "/issue", [](InvoicesApi& a) -> QCoro::Task<> { co_await a.issueInvoice("3", Json::object()); },
       "Failed to issue invoice."},
      {"POST", one + "/pay", [](InvoicesApi& a) -> QCoro::Task<> { co_await a.payOpenInvoice("2", Json::object()); },
       "Failed to record payment."},
      {"POST", one + "/return", [](InvoicesApi& a) -> QCoro::Task<> { co_await a.returnInvoice("1", Json::object()); },
       "Failed to return invoice items."},
      {"POST", one + "/cancel", [](InvoicesApi& a) { return a.cancelInvoice("1", Json::object()); },
       "Failed to cancel invoice."},
      {"DELETE", one, [](InvoicesApi& a) { return a.deleteDraftInvoice("3"); }, "Failed to delete draft invoice."},
      {"GET", one + "/print-json", [](InvoicesApi& a) -> QCoro::Task<> { co_await a.fetchPrintJson("1", "3"); },
       "Failed to load invoice print preview."},
      {"POST", one + "/send-sms", [](InvoicesApi& a) { return a.sendInvoiceSms("SA", "1", "0551234567"); },
       "Failed to send invoice SMS."},
      {"POST", one + "/send-whatsapp", [](InvoicesApi& a) { return a.sendInvoiceWhatsapp(false, "SA", "1", "0551234567"); },
       "Failed to send invoice via WhatsApp."},
  };
  for (const Case& c : cases) {
    // Prepared right before its call, so a failure is used up by the call it is meant for and
    // cannot spill into the next case.
    backend().failNext(c.method, c.pattern, 400);
    EXPECT_EQ(failureText(c.call(*invoices_)), c.text) << c.pattern.toStdString();
  }

  // Without a branch nothing is sent; the id checks of print data and sending come first.
  backend().clearRequests();
  session_->saveBranchId(QString());
  for (const Case& c : cases) {
    EXPECT_EQ(failureText(c.call(*invoices_)), QStringLiteral("Company and branch must be selected.")) << c.pattern.toStdString();
  }
  // These calls report a blank id even though the branch is missing too, whereas getInvoice below
  // reports the branch first.
  EXPECT_EQ(failureText(invoices_->fetchPrintJson("", "")), QStringLiteral("Invoice id is required."));
  EXPECT_EQ(failureText(invoices_->fetchPrintJson("1", "")), QStringLiteral("Template id is required."));
  EXPECT_EQ(failureText(invoices_->sendInvoiceSms("SA", "", "0551234567")), QStringLiteral("Invoice id is required."));
  EXPECT_EQ(failureText(invoices_->sendInvoiceWhatsapp(true, "SA", "", "0551234567")), QStringLiteral("Invoice id is required."));
  EXPECT_EQ(failureText(invoices_->getInvoice("")), QStringLiteral("Company and branch must be selected."));
  EXPECT_TRUE(backend().requests().empty());
}

// A list answer far larger than a page can need (rows the back end sent whole) is refused while it arrives,
// before anything parses it, and the list fails with its usual text.
TEST_F(InvoicesApiTest, AListAnswerLargerThanAPageFailsWithItsUsualText) {
  Json rows = Json::array();
  const std::string note(4096, 'n');
  // Each row carries a note of 4096 bytes and rows are added until the notes reach 9 MiB, which
  // takes 2304 of them.
  for (int id = 1; rows.size() * note.size() < 9u * 1024 * 1024; ++id) rows.push_back(Json{{"id", id}, {"notes", note}});
  const HttpResponse huge = HttpResponse::json(Json{{"data", rows}});
  // Checks the premise: if the body ever came out smaller, the failures below would no longer be
  // about its size.
  ASSERT_GT(huge.body.size(), 8 * 1024 * 1024);

  backend().failNext("GET", kInvoices, huge);
  EXPECT_EQ(failureText(invoices_->listInvoices(1, 100)), QStringLiteral("Failed to load transactions."));
  // The draft list is tested separately, as it makes its own request and has its own text.
  backend().failNext("GET", kInvoices + "/drafts", huge);
  auto drafts = invoices_->listDraftInvoices({}, std::nullopt, {}, false, std::nullopt, 1);
  EXPECT_EQ(failureText(std::move(drafts)), QStringLiteral("Failed to load draft invoices."));

  // The next page of a usual size is read as ever.
  EXPECT_FALSE(runTask(invoices_->listInvoices(1, 20)).isEmpty());
}

TEST_F(InvoicesApiTest, IdsAreOnePathSegment) {
  // The slashes must be encoded as %2F. Sent as they are, the path could resolve to invoice 2 and
  // act on the wrong invoice.
  EXPECT_EQ(failureText(invoices_->getInvoice("1/../2")), QStringLiteral("Invoice not found."));
  EXPECT_EQ(requestsTo(backend(), kInvoices + "/1%2F..%2F2").size(), 1u);
  EXPECT_EQ(failureText(invoices_->deleteDraftInvoice("")), QStringLiteral("Invoice id is required."));
  EXPECT_EQ(failureText(invoices_->cancelInvoice("", Json::object())), QStringLiteral("Invoice id is required."));
  // An empty id would leave the bare collection path, so such a call has to stop before it sends
  // anything.
  EXPECT_EQ(requestsTo(backend(), kInvoices).size(), 0u);
}

TEST_F(InvoicesApiTest, AnswersWithoutAnInvoice) {
  // An object under data is not enough: without an id it does not count as an invoice.
  backend().failNext("POST", kInvoices, HttpResponse::json(201, Json{{"data", {{"total", 5}}}}));
  EXPECT_EQ(failureText(invoices_->createInvoice(Json::object())), QStringLiteral("Unexpected invoice response from server."));
  backend().failNext("GET", kInvoices + "/{id}", HttpResponse::empty(200));
  EXPECT_EQ(failureText(invoices_->getInvoice("1")), QStringLiteral("Unexpected invoice response from server."));

  // A return succeeds whatever its answer holds.
  const HttpResponse answers[] = {HttpResponse::json(200, Json::object()), HttpResponse::text(200, QStringLiteral("ok")),
                                  HttpResponse::json(200, Json::array({1})), HttpResponse::json(200, Json{{"data", {{"credit_note_no", "CN-1"}}}}),
                                  HttpResponse::empty(204)};
  // None of these answers holds an invoice with an id, so the record falls back to the requested
  // id and an empty object. Failing here would suggest that a return already booked had not
  // happened.
  for (const HttpResponse& answer : answers) {
    backend().failNext("POST", kInvoices + "/{id}/return", answer);
    EXPECT_EQ(runTask(invoices_->returnInvoice(QStringLiteral("1"), Json::object())),
              (InvoiceRecord{QStringLiteral("1"), Json::object()}));
  }
  // With an id in the answer, its content becomes the record after all.
  backend().failNext("POST", kInvoices + "/{id}/return", HttpResponse::json(200, Json{{"data", {{"id", 1}, {"total", 52}}}}));
  EXPECT_EQ(runTask(invoices_->returnInvoice(QStringLiteral("1"), Json::object())).raw.value("total", 0), 52);
  // An empty answer to a print request gives an empty object, while the same answer to getInvoice
  // is an error.
  backend().failNext("GET", kInvoices + "/{id}/print-json", HttpResponse::empty(200));
  EXPECT_EQ(runTask(invoices_->fetchPrintJson("1", "3")), Json::object());
}

}  // namespace
}  // namespace orvo::test
