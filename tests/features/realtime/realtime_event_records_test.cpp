// The records every realtime event becomes: paid QR-menu orders and waiter calls, read from the uneven
// payloads the channel carries.
#include <gtest/gtest.h>

#include "core/models/qr_menu_paid_order.h"
#include "core/models/waiter_call_request.h"
#include "platform/async/fake_clock.h"

namespace orvo {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// The name counts when it holds order, paid, and, confirmed in that order with a hyphen or
// underscore between them, in upper or lower case. The separators are required, so the
// run-together forms fail, and order-paid-confirmed fails for its missing "and".
TEST(QrMenuPaidOrderTest, RecognisesPaidOrderEventNames) {
  struct Case {
    const char* name;
    bool paid;
  };
  const Case cases[] = {
      {"order-paid-and-confirmed", true},
      {".order_paid_and_confirmed", true},
      {"  ORDER-PAID-AND-CONFIRMED  ", true},
      // A name that holds it, as a namespaced name does.
      {"App\\Events\\QrMenu.order-paid-and-confirmed", true},
      {"qr-menu.Order_Paid_And_Confirmed.v2", true},
      // The words run together, or only that an order was paid.
      {"orderpaidandconfirmed", false},
      {"App\\Events\\OrderPaidAndConfirmed", false},
      {"order-paid", false},
      {"order-paid-confirmed", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QrMenuPaidOrder::isPaidOrderEvent(QString::fromUtf8(c.name)), c.paid) << c.name;
  }
}

TEST(QrMenuPaidOrderTest, ReadsNestedInvoiceWithTextTableId) {
  const QrMenuPaidOrder order =
      QrMenuPaidOrder::fromPusherEvent(parse(R"({"data": {"invoice": {"id": 55, "ref": "R55", "table_id": "4"}}})"));
  EXPECT_EQ(order.invoiceId, "55");
  EXPECT_EQ(order.invoiceRef, QStringLiteral("R55"));
  EXPECT_EQ(order.tableId, 4);
  EXPECT_FALSE(order.tableName.has_value());
  ASSERT_TRUE(order.invoice.has_value());

  // No table name was found, so the label is built from the table id, 4 giving "Table 4". The
  // request id is the invoice id 55 behind the "qr-order:" prefix.
  const WaiterCallRequest request = WaiterCallRequest::fromPaidOrder(
      QStringLiteral("order-paid-and-confirmed"), order.invoiceId, order.invoice, order.invoiceRef, order.tableId,
      order.tableName);
  EXPECT_EQ(request.id, "qr-order:55");
  EXPECT_EQ(request.tableName, "Table 4");
  EXPECT_EQ(request.requestType, "order");
  EXPECT_TRUE(request.isPaidOrder);
  EXPECT_EQ(request.invoiceRef, QStringLiteral("R55"));
}

TEST(QrMenuPaidOrderTest, PicksInvoiceIdAndInvoiceObject) {
  struct Case {
    const char* data;
    const char* invoiceId;
    bool hasInvoice;
  };
  // A bare id of 9 gives an invoice id but no invoice object; beside invoice_items it gives both.
  // The text "null" counts as absent, so the search goes on to invoiceId and finds 12. An id
  // nested under payload and attributes is found too.
  const Case cases[] = {
      {R"({"id": 9})", "9", false},
      {R"({"id": 9, "invoice_items": [{"id": 1}]})", "9", true},
      {R"({"invoice_id": "null", "invoiceId": 12})", "12", false},
      {R"({"payload": {"attributes": {"invoice_id": 77}}})", "77", false},
      {R"({"message": "hello"})", "", false},
  };
  for (const Case& c : cases) {
    const QrMenuPaidOrder order = QrMenuPaidOrder::fromPusherEvent(parse(c.data));
    EXPECT_EQ(order.invoiceId, QString::fromUtf8(c.invoiceId)) << c.data;
    EXPECT_EQ(order.invoice.has_value(), c.hasInvoice) << c.data;
  }
  EXPECT_EQ(QrMenuPaidOrder::fromPusherEvent(std::nullopt).invoiceId, "");
}

TEST(QrMenuPaidOrderTest, FindsTableNamesAndOrderTypeLabels) {
  // A blank name does not end the search, so the label beside it is taken. The text "null" further
  // down is passed over in the same way.
  EXPECT_EQ(QrMenuPaidOrder::extractTableName(parse(R"({"table": {"name": " ", "label": "T7"}})")),
            QStringLiteral("T7"));
  EXPECT_EQ(QrMenuPaidOrder::extractTableName(parse(R"({"tag": "  T9 "})")), QStringLiteral("T9"));
  EXPECT_EQ(QrMenuPaidOrder::extractTableName(parse(R"({"tag_name": "null", "dining_table": {"title": "Patio"}})")),
            QStringLiteral("Patio"));
  // A number under table is not a name, so the result is empty and not the text "5".
  EXPECT_FALSE(QrMenuPaidOrder::extractTableName(parse(R"({"table": 5})")).has_value());

  // With no order type given, a table name alone means Dine In, and without one the label is QR
  // Menu.
  EXPECT_EQ(QrMenuPaidOrder::extractOrderTypeLabel(parse(R"({"table_name": "T1"})")), "Dine In");
  EXPECT_EQ(QrMenuPaidOrder::extractOrderTypeLabel(parse(R"({})")), "QR Menu");
  EXPECT_EQ(QrMenuPaidOrder::extractOrderTypeLabel(parse(R"({"order_type": "takeaway"})")), "QR Menu");
  EXPECT_EQ(QrMenuPaidOrder::extractOrderTypeLabel(parse(R"({"orderType": {"name_en": "Delivery"}})")), "Delivery");
  EXPECT_EQ(QrMenuPaidOrder::extractOrderTypeLabel(parse(R"({"order_type_name": "Pickup", "table_name": "T"})")),
            "Pickup");
}

TEST(WaiterCallRequestTest, WaiterCallIdsAreStableAcrossDeliveries) {
  const Json data = parse(R"({"tableName": "Terrace 2", "requestType": "bill"})");
  const auto first = WaiterCallRequest::tryParse(data, QStringLiteral("waiter-called"));
  const auto second = WaiterCallRequest::tryParse(data, QStringLiteral("waiter-called"));
  ASSERT_TRUE(first.has_value());
  // Without a request id in the payload, the id is joined from six fields with bars between them:
  // here the table name is third, the type fourth and the event name last. No arrival time enters
  // it, so a second delivery gives the same id.
  EXPECT_EQ(first->id, "||Terrace 2|bill||waiter-called");
  EXPECT_EQ(first->id, second->id);
  EXPECT_EQ(first->tableName, "Terrace 2");
  EXPECT_EQ(first->requestType, "bill");
  EXPECT_FALSE(first->isPaidOrder);
}

TEST(WaiterCallRequestTest, DefaultsOfAWaiterCall) {
  struct Case {
    const char* data;
    const char* id;
    const char* tableName;
    const char* type;
  };
  // The joined id can differ from what is shown. Table id 3 fills the second field while the name
  // field stays empty, though the table is shown as Table 3. A missing requestType enters the id
  // as assistance; an empty one stays empty there, and only the shown type falls back. A request
  // id in the payload replaces the joined id, trimmed or turned from number to text.
  const Case cases[] = {
      {R"({"table_id": 3})", "|3||assistance||e", "Table 3", "assistance"},
      {R"({"requestType": ""})", "|||||e", "Table", "assistance"},
      {R"({"data": {"clientRequestId": " abc ", "table": {"name_en": "T4"}}})", "abc", "T4", "assistance"},
      {R"({"request_id": 8, "branch_id": "2", "tableId": 5, "requested_at": "10:00"})", "8", "Table 5", "assistance"},
  };
  for (const Case& c : cases) {
    const auto request = WaiterCallRequest::tryParse(parse(c.data), QStringLiteral("e"));
    ASSERT_TRUE(request.has_value()) << c.data;
    EXPECT_EQ(request->id, QString::fromUtf8(c.id)) << c.data;
    EXPECT_EQ(request->tableName, QString::fromUtf8(c.tableName)) << c.data;
    EXPECT_EQ(request->requestType, QString::fromUtf8(c.type)) << c.data;
  }
  // Data without any mark of a waiter call is not one.
  EXPECT_FALSE(WaiterCallRequest::tryParse(parse(R"({"message": "hi"})"), QStringLiteral("e")).has_value());
  EXPECT_FALSE(WaiterCallRequest::tryParse(Json::object(), QStringLiteral("e")).has_value());
}

TEST(WaiterCallRequestTest, UnrecognisedEventBecomesAGenericCallWithItsRawText) {
  FakeClock clock(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
  const QString received = QString(300, u'x');
  const WaiterCallRequest request =
      WaiterCallRequest::fromPusherEvent(QStringLiteral("menu-updated"), parse(R"({"message": "hi"})"), received, clock);
  EXPECT_EQ(request.tableName, "menu-updated");
  EXPECT_EQ(request.requestType, "assistance");
  ASSERT_TRUE(request.rawText.has_value());
  // The 300 characters are cut to 120 and an ellipsis is added, which makes 121.
  EXPECT_EQ(request.rawText->size(), 121);
  EXPECT_TRUE(request.rawText->endsWith(QChar(0x2026)));
  // Only the event name and the clock's milliseconds are compared; what follows the last bar is
  // left open.
  EXPECT_TRUE(request.id.startsWith(QStringLiteral("menu-updated|1700000000000|")));

  // With an empty event name the label falls back to fixed words, and absent text stays absent.
  const WaiterCallRequest bare = WaiterCallRequest::fromPusherEvent(QString(), std::nullopt, std::nullopt, clock);
  EXPECT_EQ(bare.tableName, "Waiter call");
  EXPECT_FALSE(bare.rawText.has_value());
}

TEST(WaiterCallRequestTest, PaidOrderWithoutInvoiceIdGetsATimedId) {
  FakeClock clock(QDateTime::fromMSecsSinceEpoch(42, Qt::UTC));
  const WaiterCallRequest request = WaiterCallRequest::fromPaidOrder(
      QStringLiteral("order-paid-and-confirmed"), QStringLiteral("  "), std::nullopt, std::nullopt, std::nullopt,
      QStringLiteral(" "), clock);
  // An invoice id of blanks counts as none, so the event name and the clock's 42 milliseconds form
  // the id. The blank table name is dropped too, which leaves the label QR menu.
  EXPECT_EQ(request.id, "qr-order|order-paid-and-confirmed|42");
  EXPECT_EQ(request.tableName, "QR menu");
  EXPECT_FALSE(request.invoiceId.has_value());
}

}  // namespace
}  // namespace orvo
