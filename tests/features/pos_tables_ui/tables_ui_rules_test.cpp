// The rules under the table, waiter-call, custom-field and customer views that need no screen: panel
// widths and grids, which tables a filter keeps and what their tiles show, the texts of waiter calls and
// paid QR-menu orders, the bell's colour, the inbox's size, the customer search and the custom-field draft.
#include <gtest/gtest.h>

#include <cmath>

#include "core/utils/money.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/tables_ui/pos_modern_customer_dialog.h"
#include "features/pos/tables_ui/pos_table_board.h"
#include "features/pos/tables_ui/pos_waiter_call_alert.h"
#include "features/pos/tables_ui/pos_waiter_notifications_button.h"
#include "features/pos/tables_ui/table_picker_layout.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/l10n/translation_loader.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

// The expected widths follow from 32 pixels of side padding and 10 between tiles: 600 wide gives
// (600 - 32 - 2 * 10) / 3 = 182.667. A further column appears once every tile can be 148 wide, so
// 338 gives two columns of (338 - 32 - 10) / 2 = 148, while 337.9 stays at one. Four is the most,
// even at 2000.
TEST(TablePickerLayoutTest, ColumnsTileWidthAndRatioFollowThePanelWidth) {
  struct Case {
    double width;
    int columns;
    double tileWidth;
    double ratio;
  };
  // The ratio depends on the tile's width, not directly on the panel's: tiles of 148 and 159.5
  // give 1.3, those from 179.5 to 199 give 1.45, and those of 248 and more give 1.6. It therefore
  // drops when a new column narrows the tiles, as from 337.9 to 338.
  const Case cases[] = {
      {280, 1, 248, 1.6},   {337.9, 1, 305.9, 1.6}, {338, 2, 148, 1.3},  {440, 2, 199, 1.45},
      {496, 3, 148, 1.3},   {600, 3, 182.667, 1.45}, {654, 4, 148, 1.3}, {700, 4, 159.5, 1.3},
      {780, 4, 179.5, 1.45}, {2000, 4, 484.5, 1.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const int columns = TablePickerLayout::columnsForWidth(c.width);
    EXPECT_EQ(columns, c.columns);
    EXPECT_NEAR(TablePickerLayout::tileWidth(columns, c.width), c.tileWidth, 0.001);
    EXPECT_DOUBLE_EQ(TablePickerLayout::tileAspectRatio(columns, c.width), c.ratio);
  }
  // A width that is not a number fails every comparison, yet must still give a usable ratio, the
  // one for wide tiles.
  EXPECT_DOUBLE_EQ(TablePickerLayout::tileAspectRatio(2, std::nan("")), 1.6);
  // A panel too narrow for even one tile of 148 still gets a column, so the tile width never
  // divides by zero columns.
  EXPECT_EQ(TablePickerLayout::columnsForWidth(100), 1);
}

// Both pickers are at least 280 wide and at most 90 percent of the screen, with a fixed cap of 780
// for tables and 520 for waiters. A wish of 900 on a screen of 800 gives 720 for tables, as 800 *
// 0.9 is under 780, and 520 for waiters. On a screen of 300 the upper bound is 270, below the
// minimum of 280, and the upper bound wins even for a wish of 50.
TEST(TablePickerLayoutTest, WidthsStayWithinTheirBoundsAndANarrowScreenGivesItsUpperBound) {
  struct Case {
    double wished;
    double screen;
    double table;
    double waiter;
  };
  const Case cases[] = {
      {100, 1280, 280, 280}, {900, 1280, 780, 520}, {900, 800, 720, 520}, {500, 500, 450, 450},
      {440, 1280, 440, 440}, {50, 300, 270, 270},   {900, 300, 270, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 on %2").arg(c.wished).arg(c.screen).toStdString());
    EXPECT_DOUBLE_EQ(TablePickerLayout::clampWidth(c.wished, c.screen), c.table);
    EXPECT_DOUBLE_EQ(WaiterPickerLayout::clampWidth(c.wished, c.screen), c.waiter);
  }
}

// The modern grid's numbers follow from 28 pixels of side padding and 10 between tiles: 480 wide
// gives (480 - 28 - 20) / 3 = 144, 360 gives (360 - 28 - 10) / 2 = 161 and 720 gives (720 - 28 -
// 30) / 4 = 165.5.
TEST(TablePickerLayoutTest, TheModernGridAndSidePanelWidths) {
  EXPECT_EQ(ModernTableGrid::forPanelWidth(480), (ModernTableGrid{3, 144}));
  EXPECT_EQ(ModernTableGrid::forPanelWidth(360), (ModernTableGrid{2, 161}));
  EXPECT_EQ(ModernTableGrid::forPanelWidth(720), (ModernTableGrid{4, 165.5}));
  // Within [min, max], the maximum never above the window less 16, the minimum never above the maximum.
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(480, 1280, 360, 720), 480);
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(900, 1280, 360, 720), 720);
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(100, 1280, 360, 720), 360);
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(900, 500, 360, 720), 484);
  // The window allows only 300 - 16 = 284, so the minimum of 360 gives way and the panel stays
  // inside the window.
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(400, 300, 360, 720), 284);
  // The side menu (340, 300 to 440) on a window 400 wide: at most 384, at least 300.
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(1000, 400, 300, 440), 384);
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(0, 400, 300, 440), 300);
  // A window narrower than the strip still leaves the panel one pixel, never a negative width.
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(340, 10, 300, 440), 1);
  EXPECT_DOUBLE_EQ(modernSidePanelWidth(340, 16, 300, 440), 1);
}

// Status and raw status are set apart on purpose: the status follows only from whether a draft id
// is given, while the raw text is passed as the back end might send it. A case can so combine a
// raw "open" with a draft, or a raw "seated" without one.
PosTable tableOf(const char* id, std::optional<QString> rawStatus, std::optional<QString> draftId = std::nullopt,
                 std::optional<Json> current = std::nullopt) {
  PosTable table;
  table.id = QString::fromLatin1(id);
  table.name = QStringLiteral("Table ") + table.id;
  table.rawStatus = std::move(rawStatus);
  table.draftInvoiceId = std::move(draftId);
  table.currentInvoice = std::move(current);
  table.status = table.draftInvoiceId ? PosTableStatus::occupied : PosTableStatus::free;
  return table;
}

// The two filters are not opposites. Table 2 is "open" yet holds a draft, so both keep it; table 3
// is being cleaned without a bill, so neither does. Table 4 counts as occupied from its raw status
// alone, whatever its case and surrounding spaces, but has no draft and so shows neither bill nor
// actions.
TEST(TableBoardRulesTest, FiltersAndTilesByTheTablesOwnStatus) {
  struct Case {
    const char* what;
    PosTable table;
    bool free;
    bool occupied;
    bool classicBill;
    bool classicActions;
    bool modernBill;
  };
  const Case cases[] = {
      {"free", tableOf("1", QStringLiteral("available")), true, false, false, false, false},
      {"open with a draft", tableOf("2", QStringLiteral("open"), QStringLiteral("77")), true, true, true, true, true},
      {"cleaning without a bill", tableOf("3", QStringLiteral("cleaning")), false, false, false, false, false},
      {"seated without a draft", tableOf("4", QStringLiteral("  SEATED ")), false, true, false, false, false},
      {"occupied with a draft", tableOf("5", QStringLiteral("occupied"), QStringLiteral("78")), false, true, true, true,
       true},
  };
  QList<PosTable> board;
  for (const Case& c : cases) board << c.table;
  const auto ids = [](const QList<PosTable>& tables) {
    QStringList out;
    for (const PosTable& t : tables) out << t.id;
    return out;
  };
  // The order of the board is kept by every filter, as the lists are compared in sequence.
  EXPECT_EQ(ids(filterTables(board, TableFilter::all)), (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(ids(filterTables(board, TableFilter::free)), (QStringList{"1", "2"}));
  EXPECT_EQ(ids(filterTables(board, TableFilter::occupied)), (QStringList{"2", "4", "5"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TableTileFacts classic = TableTileFacts::classic(c.table);
    const TableTileFacts modern = TableTileFacts::modern(c.table);
    // A tile's facts must agree with the filters above, so the same expected flags serve both;
    // otherwise a table could be listed as free while its tile says something else.
    EXPECT_EQ(classic.available, c.free);
    EXPECT_EQ(classic.occupied, c.occupied);
    EXPECT_EQ(classic.showBill, c.classicBill);
    EXPECT_EQ(classic.showActions, c.classicActions);
    EXPECT_EQ(classic.canRelease, !classic.draftIds.isEmpty());
    EXPECT_EQ(modern.showBill, c.modernBill);
    // In the modern look the bill and the actions appear together, so one expected value covers
    // both.
    EXPECT_EQ(modern.showActions, c.modernBill);
  }
}

// The amount arrives as text in the invoice and is still read as a number. A table with a draft id
// but no current invoice shows a dash instead of a zero, since its total is unknown.
TEST(TableBoardRulesTest, TheBillTotalReadsTheCurrentInvoice) {
  Json invoice = Json::object();
  invoice["gross_amount"] = "42.5";
  EXPECT_EQ(tableBillTotal(tableOf("1", QStringLiteral("occupied"), QStringLiteral("9"), invoice)), formatSar(42.5));
  EXPECT_EQ(tableBillTotal(tableOf("1", QStringLiteral("occupied"), QStringLiteral("9"))), QStringLiteral("SAR —"));
}

class TranslatedRulesTest : public ::testing::Test {
protected:
  // The expected sentences below are the shipped English texts, so these tests also fail when a
  // translation's wording changes.
  void SetUp() override { test::useShippedTranslations(QStringLiteral("en")); }
};

// The defaults describe an ordinary call. Giving raw text marks an event that could not be read as
// a call; the message then shows that text in place of the request type.
WaiterCallRequest callOf(const QString& table, const QString& type, std::optional<QString> raw = std::nullopt,
                         const QString& event = QStringLiteral("waiter-called")) {
  WaiterCallRequest call;
  call.id = QStringLiteral("r1");
  call.tableName = table;
  call.requestType = type;
  call.eventName = event;
  call.rawText = std::move(raw);
  return call;
}

// A paid order is told apart by its flag. The reference and the invoice id are separate so that a
// case can leave out either or both.
WaiterCallRequest paidOf(const QString& table, std::optional<QString> ref, std::optional<QString> invoiceId) {
  WaiterCallRequest call = callOf(table, QStringLiteral("order"));
  call.isPaidOrder = true;
  call.invoiceRef = std::move(ref);
  call.invoiceId = std::move(invoiceId);
  return call;
}

TEST_F(TranslatedRulesTest, WaiterCallMessagesNameTheTableAndTheRequest) {
  // A type without a text of its own shows as it came.
  EXPECT_EQ(waiterCallTypeLabel(QStringLiteral("cleaning")), QStringLiteral("cleaning"));
  EXPECT_EQ(waiterCallMessage(callOf(QStringLiteral("T5"), QStringLiteral("cleaning"))),
            orvo::tr(QStringLiteral("pos.waiter_call.message"),
                     {{QStringLiteral("table"), QStringLiteral("T5")}, {QStringLiteral("type"), QStringLiteral("cleaning")}}));
  EXPECT_EQ(waiterCallMessage(callOf(QStringLiteral("T5"), QStringLiteral("bill"))), QStringLiteral("T5 asks for the bill."));
  // An event that was no readable call: its title, a line break and its text.
  EXPECT_EQ(waiterCallMessage(callOf(QStringLiteral("custom-event"), QStringLiteral("assistance"), QStringLiteral("hello"),
                                     QStringLiteral("custom-event"))),
            QStringLiteral("custom-event\nhello"));
  EXPECT_EQ(waiterCallMessage(callOf(QStringLiteral("Waiter call"), QStringLiteral("assistance"), QStringLiteral("hi"),
                                     QString())),
            QStringLiteral("Waiter call\nhi"));
  // The same event without data is an ordinary call of that table.
  EXPECT_EQ(waiterCallMessage(callOf(QStringLiteral("custom-event"), QStringLiteral("assistance"), std::nullopt,
                                     QStringLiteral("custom-event"))),
            QStringLiteral("custom-event asks for assistance."));
}

// The order is named by its reference, else by its trimmed invoice id, so " 88 " reads as 88. With
// neither, the message shows a dash and the subtitle drops its suffix. The table leads the
// sentence only when it is a real name: a blank one, or the general "QR menu", gives the sentence
// that names no table.
TEST_F(TranslatedRulesTest, PaidOrderMessagesAndInboxSubtitles) {
  struct Case {
    WaiterCallRequest call;
    QString message;
    QString subtitle;
  };
  const Case cases[] = {
      {paidOf(QStringLiteral("Table 7"), QStringLiteral("QR-12"), QStringLiteral("88")),
       QStringLiteral("Table 7: order QR-12 was paid."), QStringLiteral("Paid QR order · QR-12")},
      {paidOf(QStringLiteral("Table 7"), std::nullopt, QStringLiteral(" 88 ")), QStringLiteral("Table 7: order 88 was paid."),
       QStringLiteral("Paid QR order · 88")},
      {paidOf(QStringLiteral("QR menu"), std::nullopt, std::nullopt), QStringLiteral("Order — was paid through the QR menu."),
       QStringLiteral("Paid QR order")},
      {paidOf(QStringLiteral("  "), QStringLiteral("R-1"), std::nullopt),
       QStringLiteral("Order R-1 was paid through the QR menu."), QStringLiteral("Paid QR order · R-1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    EXPECT_EQ(qrPaidOrderMessage(c.call), c.message);
    EXPECT_EQ(waiterInboxSubtitle(c.call), c.subtitle);
  }
  EXPECT_EQ(waiterInboxSubtitle(callOf(QStringLiteral("T1"), QStringLiteral("cleaning"))), QStringLiteral("cleaning"));
}

// Unread calls win over the connection: three unread calls during an error still show the
// attention colour, not the error one. Being connected is not enough for green, which needs a
// subscribed channel; until then the bell looks as it does while connecting. Green is the same
// fixed colour in both looks, while the modern look takes the others from its theme.
TEST(WaiterBellRulesTest, TheColourShowsUnreadCallsElseTheConnection) {
  struct Case {
    int unread;
    PosPusherStatus status;
    QColor classic;
    QColor modern;
  };
  const ColorTokens modern = lookTokens(Look::Modern).colors;
  const Case cases[] = {
      {3, PosPusherStatus::error, QColor(0xD9, 0x77, 0x06), modern.primary},
      {0, PosPusherStatus::subscribed, QColor(0x16, 0xA3, 0x4A), QColor(0x16, 0xA3, 0x4A)},
      {0, PosPusherStatus::connecting, QColor(0xD9, 0x77, 0x06), modern.primary},
      {0, PosPusherStatus::connected, QColor(0xD9, 0x77, 0x06), modern.primary},
      {0, PosPusherStatus::authFailed, QColor(0xDC, 0x26, 0x26), modern.error},
      {0, PosPusherStatus::error, QColor(0xDC, 0x26, 0x26), modern.error},
      {0, PosPusherStatus::disconnected, QColor(0x55, 0x55, 0x55), modern.muted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(posPusherStatusName(c.status).toStdString());
    EXPECT_EQ(waiterBellColor(Look::Classic, c.unread, c.status), c.classic);
    EXPECT_EQ(waiterBellColor(Look::Modern, c.unread, c.status), c.modern);
  }
}

// On a window 400 wide both inboxes take 400 - 24 = 376, although the modern one is only 360 on a
// wide window, so its width is no plain minimum of the two. The heights follow the window within
// bounds: at 600 they are 330 and 300, the classic one stops at 480, and the modern one does not
// go below 260.
TEST(WaiterBellRulesTest, InboxSizesFollowTheWindow) {
  EXPECT_EQ(classicWaiterInboxSize({400, 800}).width(), 376);
  EXPECT_EQ(modernWaiterInboxSize({400, 800}).width(), 376);
  EXPECT_EQ(classicWaiterInboxSize({1200, 600}), QSize(380, 330));
  EXPECT_EQ(modernWaiterInboxSize({1200, 600}), QSize(360, 300));
  EXPECT_EQ(classicWaiterInboxSize({1200, 2000}).height(), 480);
  EXPECT_EQ(modernWaiterInboxSize({1200, 300}).height(), 260);
}

MgmtCustomer customerOf(const char* id, const char* name, const char* phone = "", const char* card = "") {
  MgmtCustomer c;
  c.id = QString::fromLatin1(id);
  c.name = QString::fromUtf8(name);
  c.phone = QString::fromLatin1(phone);
  c.loyaltyCard = QString::fromLatin1(card);
  return c;
}

// A blank query keeps the whole list in its order. Otherwise the trimmed query may stand anywhere
// in the name, phone or loyalty card, in either case: "123" finds Sara by the middle of her phone
// number and "lc-77" finds Omar by his card. Scripts are not matched across, so " SAR " leaves out
// the Arabic spelling of the name.
TEST(CustomerPanelRulesTest, TheLocalFilterLooksInTheListedTextsOnly) {
  const QList<MgmtCustomer> list{customerOf("1", "Sara", "0551234567"), customerOf("2", "Omar", "", "LC-77"),
                                 customerOf("3", "سارة")};
  const auto names = [](const QList<MgmtCustomer>& customers) {
    QStringList out;
    for (const MgmtCustomer& c : customers) out << c.name;
    return out;
  };
  EXPECT_EQ(names(filterCustomers(list, QStringLiteral("  "))), (QStringList{"Sara", "Omar", QStringLiteral("سارة")}));
  EXPECT_EQ(names(filterCustomers(list, QStringLiteral(" SAR "))), QStringList{"Sara"});
  EXPECT_EQ(names(filterCustomers(list, QStringLiteral("lc-77"))), QStringList{"Omar"});
  EXPECT_EQ(names(filterCustomers(list, QStringLiteral("123"))), QStringList{"Sara"});
  EXPECT_EQ(names(filterCustomers(list, QStringLiteral("سار"))), QStringList{QStringLiteral("سارة")});
  // What the back end answered for a query but does not hold the query stays out.
  EXPECT_TRUE(filterCustomers(list, QStringLiteral("zzz")).isEmpty());
}

// When both customers have an id, it alone decides: the same id matches despite another name, and
// two people called Sara with different ids stay apart. The name counts only when the sale's
// customer has no id. Without a customer on the sale nothing matches, not even an entry with an
// empty id and name.
TEST(CustomerPanelRulesTest, TheSalesCustomerIsMatchedByIdElseByName) {
  EXPECT_TRUE(isSaleCustomer(customerOf("1", "Sara"), customerOf("1", "Sara A.")));
  EXPECT_FALSE(isSaleCustomer(customerOf("1", "Sara"), customerOf("4", "Sara")));
  EXPECT_TRUE(isSaleCustomer(customerOf("", "Sara"), customerOf("4", "Sara")));
  EXPECT_FALSE(isSaleCustomer(std::nullopt, customerOf("", "")));
}

// The helper returns the changed values, so each result has to be assigned back. Texts are trimmed
// before they are stored, and one that is blank after trimming removes its field: from fields 1
// and 2, adding 3 and blanking 1 leaves 2 and 3.
TEST(CustomFieldDraftTest, BlankTextsRemoveAFieldAndOthersKeepTheirPlace) {
  PosCustomFieldValues values{{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
  values = withCustomFieldValue(values, 1, QStringLiteral("  x  "));
  EXPECT_EQ(values, (PosCustomFieldValues{{1, QStringLiteral("x")}, {2, QStringLiteral("b")}}));
  values = withCustomFieldValue(values, 3, QStringLiteral("c"));
  values = withCustomFieldValue(values, 1, QStringLiteral("   "));
  EXPECT_EQ(values, (PosCustomFieldValues{{2, QStringLiteral("b")}, {3, QStringLiteral("c")}}));
  // Blanking a field that was never set leaves the values empty and adds no blank entry.
  EXPECT_EQ(withCustomFieldValue({}, 5, QString()), PosCustomFieldValues{});
  EXPECT_EQ(customFieldValue(values, 3), QStringLiteral("c"));
  // A removed field reads as absent, not as an empty text.
  EXPECT_EQ(customFieldValue(values, 1), std::nullopt);
}

}  // namespace
}  // namespace orvo
