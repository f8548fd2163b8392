// The classic selling screen with the program's routes in place: its order-type button opens the
// order-type picker, a dine-in order without a table goes on into the table picker, and the toolbar's
// bell and the cart's custom-field summary are the real ones.
#include <gtest/gtest.h>

#include "platform/l10n/translation_loader.h"
#include "app/app_pos_screen_routes.h"
#include "backend/data/data_store.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_picker_dialog.h"
#include "features/pos/tables_ui/pos_waiter_call_alert.h"
#include "features/pos/tables_ui/pos_waiter_notifications_button.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "features/pos/widgets/pos_waiter_call_host.h"
#include "features/pos_screen/selling_screen_harness.h"

namespace orvo {
namespace {

// Each test runs once per language; the parameter is the language code handed to
// openSellingScreen().
class ClassicScreenTables : public test::SellingScreenHarness, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    SellingScreenHarness::SetUp();
    // Without a slide a panel has no travel time, so clicks need not wait for it to reach its
    // place.
    PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    // The banner and the slide duration are reached through free and static functions, not through
    // the fixture, so each test has to hand them back for the next one.
    hidePosWaiterBanner();
    SellingScreenHarness::TearDown();
    PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(260));
  }
  // The routes are built in a lambda because they need container(): it is called when the provider
  // is built, not while this list is being put together.
  std::vector<ProviderOverride> extraOverrides() override {
    return {posScreenRoutesProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosScreenRoutes> {
              return std::make_shared<AppPosScreenRoutes>(container());
            }),
            posScreenWidgetsProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<AppPosScreenWidgets>(); }),
            posWaiterCallAlertsProvider.overrideWithValue(
                std::shared_ptr<PosWaiterCallAlertsFactory>(std::make_shared<PosWaiterCallAlertsAttacher>()))};
  }
  template <typename T>
  T* shownAnywhere(const QString& name) const {
    // Several widgets can carry the same name, hidden ones among them, so the first visible one
    // counts. The null answer when there is none lets the tests poll this inside a wait.
    for (T* widget : window_->findChildren<T*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  void clickWhenReady(QWidget* target) {
    // A null target ends this helper with a failure, but the calling test goes on to its next
    // line.
    ASSERT_NE(target, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(target));
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, ClassicScreenTables, ::testing::Values("en", "ar"));

TEST_P(ClassicScreenTables, ADineInOrderGoesOnToTheTablePicker) {
  const QString language = QString::fromLatin1(GetParam());
  PosClassicScreen* pos = openSellingScreen(language);
  ASSERT_NE(pos, nullptr);
  // The real bell and custom-field summary sit in the screen, and the host alerts for waiter calls.
  ORVO_WAIT_TRUE(shownAnywhere<PosWaiterNotificationsButton>(QStringLiteral("waiterNotificationsButton")) != nullptr);
  ORVO_WAIT_TRUE(shownAnywhere<PosCustomFieldsSummary>(QStringLiteral("posCustomFieldsSummary")) != nullptr);
  auto* host = window_->findChild<PosWaiterCallHost*>(QStringLiteral("posWaiterCallHost"));
  ASSERT_NE(host, nullptr);
  EXPECT_NE(host->findChild<PosWaiterCallAlerts*>(QStringLiteral("posWaiterCallAlerts")), nullptr);

  // The order types arrive after the screen opens, so the selection waits until an active one is
  // listed.
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  // Starting from take away makes the later tap on dine-in a real change of type, with no table
  // chosen yet.
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("2"));  // take away: no table
  ASSERT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  clickWhenReady(pos->toolbar()->cell(QStringLiteral("order_type")));
  ORVO_WAIT_TRUE(shownAnywhere<QWidget>(QStringLiteral("orderTypePicker")) != nullptr);
  QWidget* dineIn = nullptr;
  // If no visible row has the id 1, dineIn stays null and clickWhenReady() reports it.
  for (QWidget* row : window_->findChildren<QWidget*>(QStringLiteral("orderTypeRow"))) {
    if (row->isVisible() && row->property("orderTypeId").toString() == QLatin1String("1")) dineIn = row;
  }
  saveScreenshot(QStringLiteral("classic_screen_order_type_") + language);
  clickWhenReady(dineIn);
  ORVO_WAIT_TRUE(shownAnywhere<PosTablePickerPanel>(QStringLiteral("tablePickerPanel")) != nullptr);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, QStringLiteral("1"));
  auto* panel = shownAnywhere<PosTablePickerPanel>(QStringLiteral("tablePickerPanel"));
  // The panel can be on screen before its tables are, so the tile gets a wait of its own.
  ORVO_WAIT_TRUE(panel->tile(QStringLiteral("1")) != nullptr);
  saveScreenshot(QStringLiteral("classic_screen_table_picker_") + language);
  clickWhenReady(panel->tile(QStringLiteral("1"))->body());
  ORVO_WAIT_TRUE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("1"));
}

// A dine-in sale rung up before its table was chosen: Cash asks for the table, and the free table the
// cashier then picks takes the order as it is; the next Cash sells it on that table.
TEST_P(ClassicScreenTables, AFreeTableChosenAfterCashAskedForOneKeepsTheOrder) {
  PosClassicScreen* pos = openSellingScreen(QString::fromLatin1(GetParam()));
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("1"));  // dine in: a table is needed
  ASSERT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  const std::vector<int> cells = plainProductCells(2);
  ASSERT_EQ(cells.size(), 2u);
  // Two different product cells give two cart lines; tapping one cell twice would not prove the
  // same.
  for (int cell : cells) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  // A copy of the lines as rung up. It is compared after the refused Cash and again after the
  // table is picked, so a lost, changed or reordered line fails the test.
  const QList<CartLine> rungUp = container().read(cartProvider).lines;

  PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
  ASSERT_NE(cash, nullptr);
  clickWhenReady(cash);
  ORVO_WAIT_EQ(toastText(), QStringLiteral("Select a table for this order type."));
  EXPECT_EQ(container().read(cartProvider).lines, rungUp);

  clickWhenReady(pos->toolbar()->cell(QStringLiteral("table")));
  PosTablePickerPanel* panel = nullptr;
  // The assignment sits inside the condition, so each poll looks again and panel holds the widget
  // found by the last one.
  ORVO_WAIT_TRUE((panel = shownAnywhere<PosTablePickerPanel>(QStringLiteral("tablePickerPanel"))) != nullptr);
  ORVO_WAIT_TRUE(panel->tile(QStringLiteral("1")) != nullptr);
  clickWhenReady(panel->tile(QStringLiteral("1"))->body());
  ORVO_WAIT_TRUE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("1"));
  EXPECT_EQ(container().read(cartProvider).lines, rungUp);
  // Picking a free table must attach the table to the order without turning the order into an open
  // draft.
  EXPECT_FALSE(container().read(posOrderTypesProvider).hasActiveDraft());

  // Remembers how many requests were already logged, so the search below looks at those sent from
  // the second Cash on.
  const std::size_t before = backend().requests().size();
  clickWhenReady(cash);
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  // "Sale completed (…)" in the screen's language.
  const QString completed = orvo::tr(QStringLiteral("pos.checkout.completed"), {{QStringLiteral("invoice"), QString()}});
  // The invoice number is not known here, so the text is translated with an empty one and cut just
  // after the opening bracket. In English the toast then has to start with "Sale completed (".
  ORVO_WAIT_TRUE(toastText().startsWith(completed.left(completed.indexOf(QLatin1Char('(')) + 1)));
  bool soldOnTable = false;
  const auto& requests = backend().requests();
  for (std::size_t i = before; i < requests.size(); ++i) {
    const auto& request = requests[i];
    // Skips everything but invoice posts with a JSON body, as other traffic may fall in the same
    // stretch of the log.
    if (request.method != "POST" || !request.path.endsWith(QStringLiteral("/invoices")) || !request.json) continue;
    const QString table = backend::DataStore::idText(request.json->value("tag_id", backend::Json()));
    // The table travels as tag_id and is compared as text. Both conditions must hold for the same
    // invoice: table 1 and two items. With more than one invoice the last one decides.
    soldOnTable = table == QStringLiteral("1") && request.json->value("items", backend::Json::array()).size() == 2;
  }
  EXPECT_TRUE(soldOnTable);
  // Lets the sale's printing finish before the fixture is taken down.
  waitForSalePrinting(1);
}

}  // namespace
}  // namespace orvo
