// Payment methods, order types and tables against the local back end.
#include <gtest/gtest.h>

#include <functional>

#include "api_fixture.h"
#include "core/services/order_types_api.h"
#include "core/services/payment_methods_api.h"
#include "core/services/pos_tags_api.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_wall_clock.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

// The concrete path for the company and branch saved in SetUp(). It serves both as the place to
// arrange faults and as the expected path of recorded requests; a trailing {id} makes a fault
// match any order type.
const QString kBranch = QStringLiteral("/api/pos/v1/companies/1/branches/1");

// Runs three clients over one HTTP client and one session against the local back end. Each test
// calls a client and checks both what it made of the answer and the requests the back end
// recorded. Faults replace the answer to the next matching request.
class SaleClientsTest : public ApiFixture {
protected:
  // The order matters: the base creates the HTTP client and session, the login gives the session
  // its token, and the company and branch must be stored before any client call, which fails
  // without them.
  void SetUp() override {
    ApiFixture::SetUp();
    runTask(auth_->login(kDemoEmail, kDemoPassword));
    session_->saveCompanyId(QStringLiteral("1"));
    session_->saveBranchId(QStringLiteral("1"));
    paymentMethods_ = std::make_unique<PaymentMethodsApi>(client_->http(), session_);
    orderTypes_ = std::make_unique<OrderTypesApi>(client_->http(), session_);
    tags_ = std::make_unique<PosTagsApi>(client_->http(), session_);
    // Drops the requests made by the login, so that requests()[0] is the first one a test causes
    // itself.
    backend().clearRequests();
  }

  // The failure text of an operation that must fail.
  template <typename T>
  QString failureOf(QCoro::Task<T> task) {
    // Only an ApiException counts as the expected failure; any other exception passes through and
    // fails the test. If the task succeeds, the failure is recorded without ending the test, and
    // the empty text returned then fails the caller's comparison too. ADD_FAILURE is used because
    // the fatal macros cannot return a value.
    try {
      runTask(std::move(task));
    } catch (const ApiException& e) {
      return e.displayMessage();
    }
    ADD_FAILURE() << "no failure";
    return {};
  }

  // Held by pointer because they can be built only in SetUp(), once the HTTP client exists.
  std::unique_ptr<PaymentMethodsApi> paymentMethods_;
  std::unique_ptr<OrderTypesApi> orderTypes_;
  std::unique_ptr<PosTagsApi> tags_;
};

TEST_F(SaleClientsTest, PaymentMethodsOfTheBranchWithoutInactiveOnes) {
  const QList<PosPaymentMethod> methods = runTask(paymentMethods_->fetchPaymentMethods());
  QStringList keys;
  for (const PosPaymentMethod& m : methods) keys << m.methodKey;
  EXPECT_EQ(keys, (QStringList{"cash", "card", "mada"}));
  EXPECT_EQ(methods[0].label, "Cash");
  EXPECT_EQ(methods[1].backgroundColor, "#1e88e5");

  ASSERT_EQ(backend().requests().size(), 1u);
  EXPECT_EQ(backend().requests()[0].path, kBranch + "/payment-methods");
  // This is the whole query: the client does not ask the back end to leave out inactive methods.
  EXPECT_EQ(backend().requests()[0].rawQuery, "per_page=100");
}

// The answer may also be a plain list of names with no wrapper. Three entries give two methods:
// the blank one is dropped, "mada" gets the label "Mada", and a method without a flag counts as
// active.
TEST_F(SaleClientsTest, PaymentMethodsAsABareListOfNames) {
  backend().failNext("GET", kBranch + "/payment-methods", HttpResponse::json(200, Json::array({"cash", "mada", " "})));
  const QList<PosPaymentMethod> methods = runTask(paymentMethods_->fetchPaymentMethods());
  ASSERT_EQ(methods.size(), 2);
  EXPECT_EQ(methods[0].label, "Cash");
  EXPECT_EQ(methods[1].label, "Mada");
  EXPECT_TRUE(methods[1].isActive);
}

// Unlike payment methods, disabled order types stay in the list, and the query asks for them.
TEST_F(SaleClientsTest, OrderTypesDisabledIncludedAndSorted) {
  const QList<OrderType> types = runTask(orderTypes_->fetchOrderTypes());
  QStringList codes;
  for (const OrderType& t : types) codes << t.code;
  EXPECT_EQ(codes, (QStringList{"dine_in", "takeaway", "delivery", "catering"}));
  EXPECT_TRUE(types[0].requiresTable);
  EXPECT_TRUE(types[0].isPrimary);
  EXPECT_TRUE(types[2].requiresDeliveryAddress);
  EXPECT_FALSE(types[3].isActive);
  EXPECT_EQ(backend().requests()[0].rawQuery, "with_disabled=1&per_page=300");

  // Sort order first, then name; types without a usable id are dropped.
  backend().failNext("GET", kBranch + "/order-types", HttpResponse::json(200, Json::parse(R"({"data": [
      {"id": 1, "name": "B", "sort_order": 2}, {"id": 2, "name": "C", "sort_order": 1},
      {"id": 3, "name": "A", "sort_order": 1}, {"id": 0, "name": "Zero"}, {"id": " ", "name": "Blank"},
      {"id": "9", "type": "order-types", "attributes": {"name": "Json Api", "sort_order": 5}}]})")));
  QStringList names;
  for (const OrderType& t : runTask(orderTypes_->fetchOrderTypes())) names << t.name;
  // A and C share sort order 1 and so go by name, then come B with 2 and the last entry with 5,
  // whose name is read from its attributes. The ids 0 and blank are the two that drop out.
  EXPECT_EQ(names, (QStringList{"A", "C", "B", "Json Api"}));
}

TEST_F(SaleClientsTest, OrderTypeCreatedChangedDisabledAndEnabled) {
  // The fields go by position: name, code, the flags for table, customer and delivery address,
  // then the sort order, as the request body below shows.
  const OrderType created =
      runTask(orderTypes_->createOrderType({"Drive Thru", "drive_thru", false, false, false, 5}));
  EXPECT_EQ(created.code, "drive_thru");
  EXPECT_FALSE(created.id.isEmpty());
  const auto posts = requestsTo(backend(), kBranch + "/order-types");
  ASSERT_EQ(posts.size(), 1u);
  // Compared as text, which fixes the order of the keys and the flags being sent as 0 and not
  // false.
  EXPECT_EQ(posts[0].body, R"({"name":"Drive Thru","code":"drive_thru","requires_table":0,"requires_customer":0,)"
                           R"("requires_delivery_address":0,"sort_order":5})");

  const OrderType changed =
      runTask(orderTypes_->updateOrderType(created.id, {"Drive-Thru", "drive_thru", true, false, false, 6}));
  EXPECT_EQ(changed.name, "Drive-Thru");
  EXPECT_TRUE(changed.requiresTable);
  EXPECT_EQ(changed.sortOrder, 6);

  // The spaces around the id must be trimmed before it goes into the path.
  runTask(orderTypes_->disableOrderType(QStringLiteral(" ") + created.id + QStringLiteral(" ")));
  // Fetches the list anew on each call, so it reports what the back end has stored and not what
  // the client returned. An id that is not found gives a default OrderType.
  const auto find = [this](const QString& id) {
    for (const OrderType& t : runTask(orderTypes_->fetchOrderTypes())) {
      if (t.id == id) return t;
    }
    return OrderType{};
  };
  EXPECT_FALSE(find(created.id).isActive);

  // The back end serves neither "/enable" nor "/restore": the update takes it.
  backend().clearRequests();
  runTask(orderTypes_->enableOrderType(created.id));
  const QString typePath = kBranch + "/order-types/" + created.id;
  QStringList sent;
  for (const auto& r : backend().requests()) sent << QString::fromLatin1(r.method) + " " + r.path;
  // Enabling tries one way after another until one is accepted. Here the third succeeds, so no
  // further attempt follows.
  EXPECT_EQ(sent, (QStringList{"POST " + typePath + "/enable", "POST " + typePath + "/restore", "PUT " + typePath}));
  EXPECT_EQ(backend().requests()[2].body, R"({"is_active":1})");
  // Asked only after the requests were compared, because the lookup sends one of its own.
  EXPECT_TRUE(find(created.id).isActive);
}

// With PUT and PATCH refused too, all five ways are tried: enable, restore, PUT, PATCH, and at
// last a POST that names PUT in its _method field.
TEST_F(SaleClientsTest, EnableFallsThroughToTheMethodField) {
  const QString typePath = kBranch + "/order-types/{id}";
  backend().failNext("PUT", typePath, 405);
  backend().failNext("PATCH", typePath, 405);
  runTask(orderTypes_->enableOrderType(QStringLiteral("4")));
  ASSERT_EQ(backend().requests().size(), 5u);
  EXPECT_EQ(backend().requests()[4].method, "POST");
  EXPECT_EQ(backend().requests()[4].body, R"({"_method":"PUT","is_active":1})");

  // When every attempt fails, the last failure is shown.
  backend().clearRequests();
  // The first round used up its faults, so they are set again. A 500 moves on to the next way just
  // as the 405 did.
  backend().failNext("PUT", typePath, 500);
  backend().failNext("PATCH", typePath, 500);
  backend().failNext("POST", typePath, 422, Json{{"message", "The type is archived."}});
  EXPECT_EQ(failureOf(orderTypes_->enableOrderType(QStringLiteral("4"))), "The type is archived.");
  // Five again: the last failure ends the attempts, with no second round.
  EXPECT_EQ(backend().requests().size(), 5u);
}

// Shows where each text comes from: the client's own check of the id, the back end's message, or a
// fallback when the answer carries none.
TEST_F(SaleClientsTest, OrderTypeFailures) {
  EXPECT_EQ(failureOf(orderTypes_->disableOrderType(QStringLiteral(" 0 "))), "Invalid order type id.");
  EXPECT_EQ(failureOf(orderTypes_->enableOrderType(QString())), "Invalid order type id.");
  // An id that is empty, or 0 after trimming, is refused before anything is sent.
  EXPECT_TRUE(backend().requests().empty());

  EXPECT_EQ(failureOf(orderTypes_->createOrderType({"  ", "", false, false, false, 1})), "The name field is required.");
  EXPECT_EQ(failureOf(orderTypes_->createOrderType({"Dine In 2", "dine_in", false, false, false, 1})),
            "The code has already been taken.");
  EXPECT_EQ(failureOf(orderTypes_->updateOrderType(QStringLiteral("404"), {"X", "x", false, false, false, 1})),
            "Order type not found.");
  // Without a message in the answer, a 500 gives the general server text, while the 400 below
  // gives the text of the failed call.
  backend().failNext("DELETE", kBranch + "/order-types/{id}", 500);
  EXPECT_EQ(failureOf(orderTypes_->disableOrderType(QStringLiteral("2"))), "Server error. Please try again later.");
  backend().failNext("GET", kBranch + "/order-types", 400);
  EXPECT_EQ(failureOf(orderTypes_->fetchOrderTypes()), "Failed to load order types.");

  // Ids travel as one path segment.
  backend().clearRequests();
  failureOf(orderTypes_->updateOrderType(QStringLiteral("1/../2?x"), {"X", "x", false, false, false, 1}));
  ASSERT_EQ(backend().requests().size(), 1u);
  // Each slash becomes %2F and the question mark %3F. Unescaped, the id would climb out of its
  // segment, point at type 2 and turn the rest into a query.
  EXPECT_EQ(backend().requests()[0].path, kBranch + "/order-types/1%2F..%2F2%3Fx");
}

TEST_F(SaleClientsTest, TablesWithTheirDrafts) {
  const QList<PosTable> tables = runTask(tags_->fetchTables());
  ASSERT_EQ(tables.size(), 12);
  EXPECT_EQ(backend().requests()[0].rawQuery, "per_page=300");

  QStringList occupied;
  for (const PosTable& t : tables) {
    // Four tables count as occupied, Table 7 among them although it has no bill; the check
    // therefore looks at more than the draft.
    if (isPosTableOccupied(t)) occupied << t.name;
  }
  EXPECT_EQ(occupied, (QStringList{"Table 2", "Table 5", "Table 7", "Table 9"}));

  // The list follows the table numbers, so index 1 is Table 2 and index 6 is Table 7.
  const PosTable& two = tables[1];
  EXPECT_EQ(two.draftInvoiceId, "9001");
  EXPECT_EQ(two.status, PosTableStatus::occupied);
  ASSERT_TRUE(two.since.has_value());
  // Must hold before the dereferences below; a fatal check ends the test here instead of reading
  // an empty optional.
  ASSERT_TRUE(two.currentInvoice.has_value());
  EXPECT_EQ((*two.currentInvoice)["waiter_id"], 1);
  EXPECT_EQ((*two.currentInvoice)["waiter"]["name"], "Khalid");

  // The invoice readers over the draft as the back end sends it.
  const Json& draft = *two.currentInvoice;
  EXPECT_DOUBLE_EQ(resolveInvoiceTotalInclVat(draft), 43.7);
  EXPECT_EQ(resolveInvoiceRef(draft), "D-9001");
  EXPECT_EQ(resolveInvoiceIrn(draft), std::nullopt);
  EXPECT_TRUE(isInvoiceDraft(draft));
  EXPECT_FALSE(isInvoicePaymentSettled(draft));
  EXPECT_EQ(displayInvoiceCustomerName(draft), "Walk in Customer");
  EXPECT_EQ(invoiceTimeLabel(draft), "01/05/2024 12:12:00");
  EXPECT_EQ(kotOrderRefForInvoice(*two.draftInvoiceId, draft, true), "D-9001");
  // The table's start time is the draft's own time, read by the same function that dates invoices.
  EXPECT_EQ(two.since, resolveInvoiceDateTime(draft));

  const PosTable& seven = tables[6];  // reserved without a bill
  EXPECT_EQ(seven.draftInvoiceId, std::nullopt);
  EXPECT_FALSE(isPosTableAvailable(seven));
  EXPECT_TRUE(isPosTableAvailable(tables[0]));
}

// The current invoice is a JSON:API document of its own inside the table's attributes. Its waiter
// is only a reference, which is looked up by type and id among the included entries and written
// into the invoice.
TEST_F(SaleClientsTest, TablesFromJsonApiAnswerGainTheirWaiter) {
  backend().failNext("GET", kBranch + "/tags", HttpResponse::json(200, Json::parse(R"({"data": [
      {"id": "3", "type": "tags", "attributes": {"name": "Patio", "current_invoice":
          {"data": {"id": 70, "items": [], "relationships": {"waiter": {"data": {"type": "waiters", "id": "4"}}}},
           "included": [{"type": "waiters", "id": "4", "attributes": {"name": "Reem"}}]}}},
      {"type": "tags", "attributes": {"name": "No id"}}]})")));
  const QList<PosTable> tables = runTask(tags_->fetchTables());
  ASSERT_EQ(tables.size(), 1);
  // The ids change type on the way: the invoice's number 70 becomes text, and the waiter's text
  // "4" becomes a number. The second row has no id and is dropped.
  EXPECT_EQ(tables[0].draftInvoiceId, "70");
  ASSERT_TRUE(tables[0].currentInvoice.has_value());
  EXPECT_EQ((*tables[0].currentInvoice)["waiter_id"], 4);
  EXPECT_EQ((*tables[0].currentInvoice)["waiter"]["name"], "Reem");
}

// The company and branch are checked before everything else: even an empty order type gets this
// message and not one about its fields, and no request is sent.
TEST_F(SaleClientsTest, EveryClientNeedsACompanyAndBranch) {
  session_->clearTenant();
  const QString message = QStringLiteral("Company and branch must be selected.");
  EXPECT_EQ(failureOf(paymentMethods_->fetchPaymentMethods()), message);
  EXPECT_EQ(failureOf(orderTypes_->fetchOrderTypes()), message);
  EXPECT_EQ(failureOf(orderTypes_->createOrderType({})), message);
  EXPECT_EQ(failureOf(orderTypes_->enableOrderType(QStringLiteral("1"))), message);
  EXPECT_EQ(failureOf(tags_->fetchTables()), message);
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(SaleClientsTest, ListFailuresShowTheirFallbackTexts) {
  const struct {
    QString path;
    // Held as a function so the request is made only when called, after the fault is in place. A
    // task created in the table would already have started.
    std::function<QString()> call;
    QString text;
  } cases[] = {
      {kBranch + "/payment-methods", [this] { return failureOf(paymentMethods_->fetchPaymentMethods()); },
       "Failed to load payment methods."},
      {kBranch + "/tags", [this] { return failureOf(tags_->fetchTables()); }, "Failed to load tables."},
  };
  for (const auto& c : cases) {
    // A 400 without a message shows the text of the client concerned; the 403 below shows one text
    // shared by all. Each fault covers a single request, so it is set again before the second
    // call.
    backend().failNext("GET", c.path, 400);
    EXPECT_EQ(c.call(), c.text) << c.path.toStdString();
    backend().failNext("GET", c.path, 403);
    EXPECT_EQ(c.call(), "You do not have permission to perform this action.") << c.path.toStdString();
  }
}

}  // namespace
}  // namespace orvo::test
