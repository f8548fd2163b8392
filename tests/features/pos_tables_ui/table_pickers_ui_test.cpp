// The table pickers and their flow on screen against the local back end: a board of six tables, two of
// them holding an open draft. What the chips count, how the panel's width is dragged and kept, what a
// release asks and answers, and how the sale follows the cashier's choice of table.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "backend/data/data_store.h"
#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/tables_ui/pos_modern_table_dialog.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_picker_dialog.h"
#include "features/pos/tables_ui/pos_table_picker_flow.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "support/qcoro_test.h"
#include "tables_ui_fixture.h"

namespace orvo::test {
namespace {

// What the flow told its caller.
struct FlowReport {
  // Every report in the order it came, so {true, false} means one load that began and ended, and
  // an empty list means the flow never went busy.
  QList<bool> busy;
  QList<PosCheckoutResult> results;
};

// A free coroutine rather than a coroutine lambda: parameters taken by value are moved or copied
// into the coroutine's frame and live as long as it does, while a lambda's captures stay in the
// lambda object. The co_return is what makes the body a coroutine, since nothing in it waits.
QCoro::Task<> keepResult(std::shared_ptr<FlowReport> report, PosCheckoutResult result) {
  report->results << result;
  co_return;
}

// Both callbacks hold the report by shared pointer, so it stays alive as long as the options do,
// even when the test keeps no copy. Handing one report to several flows adds their entries up in
// the same lists. The modern argument only sets useModern; the look itself is applied by the test.
PosTablePickerFlowOptions reportingTo(const std::shared_ptr<FlowReport>& report, bool modern = false) {
  PosTablePickerFlowOptions options;
  options.onBusyChanged = [report](bool busy) { report->busy << busy; };
  options.onCheckoutResult = [report](PosCheckoutResult result) { return keepResult(report, std::move(result)); };
  options.useModern = modern;
  return options;
}

// The qualified call is needed: inside this namespace the plain name finds this helper first and
// hides orvo::tr. Keys go through Latin-1, so they must be plain ASCII.
QString tr(const char* key, const QVariantMap& args = {}) { return orvo::tr(QString::fromLatin1(key), args); }

// One fixture for two kinds of test. TEST_P cases run once per language; TEST_F cases run once,
// have no parameter and open the window with the default language. A TEST_F that calls language()
// fails, because GetParam() works only in a parameterised test.
class TablePickersTest : public TablesUiFixture, public ::testing::WithParamInterface<const char*> {
protected:
  // An ASSERT that fails in the base SetUp returns from that function alone, so the failure is
  // checked here before the board is filled on top of a broken set-up.
  void SetUp() override {
    TablesUiFixture::SetUp();
    if (HasFatalFailure()) return;
    fillBoard();
  }
  // For TEST_P cases only; see the note on the class.
  QString language() const { return QString::fromLatin1(GetParam()); }

  // Looked up on screen at each call and null while the panel is not there, so it can be polled in
  // a wait and does not hand out a pointer kept from an earlier picker.
  PosTablePickerPanel* classicPanel() const { return shown<PosTablePickerPanel>(QStringLiteral("tablePickerPanel")); }
  PosModernTablePanel* modernPanel() const { return shown<PosModernTablePanel>(QStringLiteral("modernTablePanel")); }
  // Null when either the panel or the tile is missing, which lets a wait test it before the board
  // has loaded. Tests that go on to use the result wait for it first.
  PosClassicTableTile* classicTile(const char* id) const {
    PosTablePickerPanel* panel = classicPanel();
    return panel ? panel->tile(QString::fromLatin1(id)) : nullptr;
  }
  // The order is fixed as all, free, occupied, and tests rely on it: index 0 is the whole board
  // and index 1 the free tables. The panel is used without a null check, so call this only once it
  // is on screen.
  QStringList chipTexts() const {
    QStringList texts;
    for (TableFilter filter : {TableFilter::all, TableFilter::free, TableFilter::occupied}) {
      texts << classicPanel()->filterChip(filter)->text();
    }
    return texts;
  }
};

// Each TEST_P below runs twice, once in English and once in Arabic, so its expected texts must
// either come from tr or be the same in both.
INSTANTIATE_TEST_SUITE_P(Languages, TablePickersTest, ::testing::Values("en", "ar"));

TEST_P(TablePickersTest, TheChipsCountTheWholeBoardAndTheDraggedWidthIsKept) {
  openWindow(language());
  // The flow is started but not awaited, because it ends only when the picker is closed or a table
  // is chosen. The test drives the widgets meanwhile and checks flow.done() at the end.
  auto flow = start(runPosTablePickerFlow(screenView(), container()));
  // An open panel does not yet mean a loaded board, so the wait also asks for all six tiles. The
  // null check comes first because the condition is tried again and again from before the panel
  // exists.
  ORVO_WAIT_TRUE(classicPanel() != nullptr && classicPanel()->visibleTiles().size() == 6);
  EXPECT_EQ(chipTexts(), (QStringList{tr("pos.order_type.tables_all", {{"count", 6}}),
                                      tr("pos.order_type.tables_free", {{"count", 4}}),
                                      tr("pos.order_type.tables_occupied", {{"count", 2}})}));
  // The check above compares one translation with another and would pass with any wording. This
  // one pins the actual English text.
  if (language() == QLatin1String("en")) {
    EXPECT_EQ(chipTexts(), (QStringList{"All 6", "Free 4", "Occupied 2"}));
  }
  const TablesUiPalette palette = tablesUiPalette(Look::Classic);
  EXPECT_EQ(classicTile("2")->statusColor(), palette.tableOccupied);
  EXPECT_EQ(classicTile("3")->statusColor(), palette.tableFree);
  EXPECT_TRUE(classicTile("2")->actionChip(TableActionKind::release)->isVisible());
  // The free tile keeps its row of actions as a hidden child: findChild must still find it, and
  // only its visibility is off.
  EXPECT_FALSE(classicTile("3")->findChild<QWidget*>(QStringLiteral("tableTileActions"))->isVisible());
  EXPECT_EQ(classicPanel()->columns(), 2);  // 440, the stored width
  saveScreenshot(QStringLiteral("table_picker"));

  // The counts stay those of the whole board under another filter.
  click(classicPanel()->filterChip(TableFilter::occupied));
  ORVO_WAIT_EQ(classicPanel()->visibleTiles().size(), 2);
  EXPECT_EQ(chipTexts()[0], tr("pos.order_type.tables_all", {{"count", 6}}));

  // Dragged to 500: three columns, and the width is kept in the settings record.
  auto* handle = shown<PanelResizeHandle>(QStringLiteral("panelResizeHandle"));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->cursor().shape(), Qt::SplitHCursor);  // the column-resize cursor
  // Points are in the handle's own coordinates. Moving 60 to the right of the centre widens the
  // stored 440 to the 500 checked below, and the same direction widens the panel in both
  // languages.
  const QPoint grip = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + QPoint(60, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center());
  ORVO_WAIT_EQ(classicPanel()->columns(), 3);
  EXPECT_EQ(classicPanel()->width(), 500);
  // The panel's width and the stored setting are checked apart, the setting with a wait, so the
  // test does not assume that it is written at the moment the mouse is released.
  ORVO_WAIT_EQ(container().read(appSettingsProvider).tablePickerPanelWidth, 500.0);

  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
  // Closing without tapping a tile body picks nothing, whatever was filtered or dragged before.
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
}

TEST_P(TablePickersTest, ReleasingAsksToConfirmAndForThePasscodeThenTheTableIsFree) {
  requirePasscode();
  openWindow(language());
  auto flow = start(runPosTablePickerFlow(screenView(), container()));
  ORVO_WAIT_TRUE(classicTile("2") != nullptr);
  click(classicTile("2")->actionChip(TableActionKind::release));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("confirmDialog")) != nullptr);
  // The sentence is translated, but the table's name is data and reads "Table 2" in both
  // languages.
  EXPECT_EQ(shown<QLabel>(QStringLiteral("confirmMessage"))->text(),
            tr("pos.order_type.release_table_body", {{"table", "Table 2"}}));
  saveScreenshot(QStringLiteral("table_release_confirm"));
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));
  typePasscode(QStringLiteral("1234"));
  // Expected in English under both languages, unlike the question before it and the status pill
  // after it, which are compared through tr. The 1 is the single open draft that table 2 held.
  ORVO_WAIT_EQ(toast(), QStringLiteral("Table released. Open bill cleared (1 draft)."));
  const TablesUiPalette palette = tablesUiPalette(Look::Classic);
  // The toast does not prove that the board has been redrawn, so the new colour is waited for. The
  // tile is looked up afresh and checked for null on every try, in case it is being replaced.
  ORVO_WAIT_TRUE(classicTile("2") && classicTile("2")->statusColor() == palette.tableFree);
  EXPECT_EQ(classicTile("2")->statusPill()->text(), tr("pos.order_type.table_available"));
  // Four tables were free and the released one makes five; index 1 is the free chip.
  EXPECT_EQ(chipTexts()[1], tr("pos.order_type.tables_free", {{"count", 5}}));
  saveScreenshot(QStringLiteral("table_released"));
  // The picker stays open: the release answers nothing. (In Arabic the toast sits over its header.)
  EXPECT_FALSE(flow.done());
  // Taken away before the click, so that it cannot cover the close button in the header.
  PosToast::dismissCurrent();
  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

TEST_F(TablePickersTest, ACancelledReleaseChangesNothing) {
  requirePasscode();
  openWindow();
  auto flow = start(runPosTablePickerFlow(screenView(), container()));
  ORVO_WAIT_TRUE(classicTile("5") != nullptr);
  // Declined at the question.
  click(classicTile("5")->actionChip(TableActionKind::release));
  click(shown<QPushButton>(QStringLiteral("dialogCancel")));
  // Closed at the passcode.
  click(classicTile("5")->actionChip(TableActionKind::release));
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("passcodeDialog")) != nullptr);
  // The close button is searched for inside the passcode dialog, so a button of the same name
  // elsewhere on screen cannot be hit instead.
  click(shown<QWidget>(QStringLiteral("passcodeDialog"))->findChild<QAbstractButton*>(QStringLiteral("dialogClose")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("passcodeDialog")) == nullptr);
  // The checks that follow are for things that must not happen, and those cannot be waited for.
  // Pending work is given time to finish first, so that a late toast or change would be seen.
  settle();
  EXPECT_TRUE(toast().isEmpty());
  // Reads the back end's own invoices rather than the screen: the draft must still carry table 5
  // as its tag_id, so neither the declined question nor the closed passcode dialog let the release
  // through.
  for (const backend::Json& invoice : records("invoices")) {
    if (backend::DataStore::idText(invoice.value("id", backend::Json())) == draftOnTable5_) {
      EXPECT_EQ(backend::DataStore::idText(invoice.value("tag_id", backend::Json())), QStringLiteral("5"));
    }
  }
  EXPECT_EQ(classicTile("5")->statusColor(), tablesUiPalette(Look::Classic).tableOccupied);
  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

TEST_F(TablePickersTest, PrintJobsDecideTheActionsAndOneActionRunsPerTable) {
  // Switches just these two jobs by id and leaves the other print jobs as they were. It can be
  // called with the picker open, and the tiles are expected to follow.
  const auto printJobs = [this](bool receipt, bool kitchen) {
    setSettings([receipt, kitchen](AppSettings& settings) {
      for (PrintJobSetting& job : settings.printJobs) {
        if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = receipt;
        if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job.enabled = kitchen;
      }
    });
  };
  printJobs(false, false);
  openWindow();
  auto flow = start(runPosTablePickerFlow(screenView(), container()));
  ORVO_WAIT_TRUE(classicTile("2") != nullptr && classicTile("5") != nullptr);
  // Lists the visible actions by object name, in the order draft, print, release. The tile is
  // fetched again on each call, so a wait keeps working if the board is rebuilt after a settings
  // change.
  const auto shownActions = [this](const char* id) {
    QStringList names;
    for (TableActionKind kind : {TableActionKind::draft, TableActionKind::print, TableActionKind::release}) {
      if (classicTile(id)->actionChip(kind)->isVisible()) names << classicTile(id)->actionChip(kind)->objectName();
    }
    return names;
  };
  // The pairing is easy to misread: the receipt job brings the draft action and the kitchen ticket
  // job brings the print action. The release depends on neither, so it is what remains with both
  // off.
  EXPECT_EQ(shownActions("2"), QStringList{"tableActionRelease"});
  printJobs(true, false);
  ORVO_WAIT_EQ(shownActions("2"), (QStringList{"tableActionDraft", "tableActionRelease"}));
  printJobs(true, true);
  ORVO_WAIT_EQ(shownActions("2"), (QStringList{"tableActionDraft", "tableActionPrint", "tableActionRelease"}));

  // While table 2 is released, its actions wait and table 5's do not.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/{company}/branches/{branch}/invoices/{id}"), 1500);
  // The delay just set holds back each GET of a single invoice, which keeps the release under way
  // long enough to be observed. Without it the running state could be over before the wait looked.
  click(classicTile("2")->actionChip(TableActionKind::release));
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(classicTile("2")->actionChip(TableActionKind::release)->isRunning());
  EXPECT_FALSE(classicTile("2")->actionChip(TableActionKind::draft)->isEnabled());
  EXPECT_FALSE(classicTile("2")->actionChip(TableActionKind::print)->isEnabled());
  // The lock is per table: table 5 also holds a draft, and its actions stay usable while table 2
  // is busy.
  EXPECT_TRUE(classicTile("5")->actionChip(TableActionKind::draft)->isEnabled());
  EXPECT_TRUE(classicTile("5")->actionChip(TableActionKind::release)->isEnabled());
  saveScreenshot(QStringLiteral("table_release_running"));
  // This wait has its own limit, because the delayed request is still holding the release up.
  ORVO_WAIT_EQ_FOR(toast(), QStringLiteral("Table released. Open bill cleared (1 draft)."), 60000);
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/{company}/branches/{branch}/invoices/{id}"), 0);
  ORVO_WAIT_TRUE(classicTile("2")->statusColor() == tablesUiPalette(Look::Classic).tableFree);
  PosToast::dismissCurrent();
  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

// The modern dialog follows the print jobs as the classic picker does: the release alone as wide as the
// row while both are off, the bill with the receipt job, the kitchen order with the kitchen job.
TEST_F(TablePickersTest, TheModernDialogsActionsFollowThePrintJobs) {
  applyLook(Look::Modern);
  const auto printJobs = [this](bool receipt, bool kitchen) {
    setSettings([receipt, kitchen](AppSettings& settings) {
      for (PrintJobSetting& job : settings.printJobs) {
        if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = receipt;
        if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job.enabled = kitchen;
      }
    });
  };
  printJobs(false, false);
  openWindow();
  // The modern dialog is asked for through the option, besides the look applied above. The report
  // is not examined here, so it is made in place and kept alive by the callbacks.
  auto flow = start(runPosTablePickerFlow(screenView(), container(), reportingTo(std::make_shared<FlowReport>(), true)));
  ORVO_WAIT_TRUE(modernPanel() != nullptr && modernPanel()->tile(QStringLiteral("2")) != nullptr);
  const auto shownActions = [this] {
    QStringList names;
    TablePickerTile* tile = modernPanel()->tile(QStringLiteral("2"));
    for (TableActionKind kind : {TableActionKind::draft, TableActionKind::print, TableActionKind::release}) {
      if (tile->actionChip(kind)->isVisible()) names << tile->actionChip(kind)->objectName();
    }
    return names;
  };
  ORVO_WAIT_EQ(shownActions(), QStringList{"tableActionRelease"});
  TablePickerTile* tile = modernPanel()->tile(QStringLiteral("2"));
  // The release fills the tile less 16 in all, so a tile 144 wide gives a button of 128. It is
  // waited for because a layout may settle after the buttons have changed their visibility.
  ORVO_WAIT_EQ(tile->actionChip(TableActionKind::release)->width(), tile->width() - 16);
  printJobs(true, false);
  ORVO_WAIT_EQ(shownActions(), (QStringList{"tableActionDraft", "tableActionRelease"}));
  printJobs(true, true);
  ORVO_WAIT_EQ(shownActions(), (QStringList{"tableActionDraft", "tableActionPrint", "tableActionRelease"}));
  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

TEST_F(TablePickersTest, AnOccupiedTableLoadsItsDraftAndAFreeOneStartsAnEmptyOrder) {
  openWindow();
  auto report = std::make_shared<FlowReport>();
  auto loading = start(runPosTablePickerFlow(screenView(), container(), reportingTo(report)));
  ORVO_WAIT_TRUE(classicTile("5") != nullptr);
  click(classicTile("5")->body());
  // No close click is needed: choosing a table ends the picker, and the flow is done only after
  // the draft has been loaded, hence the separate limit.
  ORVO_WAIT_TRUE_FOR(loading.done(), 15000);
  EXPECT_EQ(report->busy, (QList<bool>{true, false}));
  // ASSERT rather than EXPECT, since the next lines index the list and must not run on an empty
  // one.
  ASSERT_EQ(report->results.size(), 1);
  EXPECT_TRUE(report->results[0].success);
  EXPECT_EQ(report->results[0].message, QStringLiteral("Loaded 1 item(s) from draft."));
  const PosOrderTypesState order = container().read(posOrderTypesProvider);
  EXPECT_EQ(order.selectedOrderTypeId, QStringLiteral("1"));
  ASSERT_TRUE(order.selectedTable.has_value());
  EXPECT_EQ(order.selectedTable->id, QStringLiteral("5"));
  EXPECT_EQ(order.draftInvoiceId, draftOnTable5_);
  EXPECT_EQ(cartState().lines.size(), 1);
  // The waiter is waited for even though the flow is done, so the test does not rely on it being
  // set by then. The customer is expected at once.
  ORVO_WAIT_TRUE(container().read(selectedPosWaiterProvider).has_value());
  EXPECT_EQ(container().read(selectedPosWaiterProvider)->id, QStringLiteral("2"));
  ASSERT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->id, QStringLiteral("2"));
  EXPECT_EQ(container().read(posCustomFieldValuesProvider), (PosCustomFieldValues{{1, QStringLiteral("Birthday")}}));

  // The order's own table is marked and offers to clear it; a free table starts an empty order on it.
  auto choosing = start(runPosTablePickerFlow(screenView(), container(), reportingTo(report)));
  ORVO_WAIT_TRUE(classicTile("3") != nullptr);
  EXPECT_TRUE(classicTile("5")->isSelected());
  EXPECT_NE(shown<QPushButton>(QStringLiteral("tablePickerClearTable")), nullptr);
  click(classicTile("3")->body());
  ORVO_WAIT_TRUE(choosing.done());
  // The report is shared with the first flow, so the two entries are still that load's true and
  // false.
  EXPECT_EQ(report->busy.size(), 2);  // no busy report for a free table
  EXPECT_TRUE(cartState().lines.isEmpty());
  // The waiter and customer came with table 5's draft and leave with it. An order that had no
  // table behaves differently and keeps them, as AFreeTableTakesAnOrderRungUpWithoutOne shows.
  EXPECT_FALSE(container().read(selectedPosWaiterProvider).has_value());
  EXPECT_FALSE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("3"));
  EXPECT_FALSE(container().read(posOrderTypesProvider).hasActiveDraft());

  // Tapping the order's own table clears it; the lines stay.
  cart().addProduct(product(QStringLiteral("Hummus")));
  auto clearing = start(runPosTablePickerFlow(screenView(), container(), reportingTo(report)));
  ORVO_WAIT_TRUE(classicTile("3") != nullptr);
  click(classicTile("3")->body());
  ORVO_WAIT_TRUE(clearing.done());
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(cartState().lines.size(), 1);
}

// Stands in for a dialog that has already been answered. The picker lambdas below are not
// coroutines themselves; they pass the outcome by value to this one, whose frame then owns it.
QCoro::Task<TablePickerOutcome> answerWith(TablePickerOutcome outcome) { co_return outcome; }

TEST_F(TablePickersTest, ASeatedTableCountsAsOccupiedAndAMissingDraftLeavesTheSaleAlone) {
  cart().addProduct(product(QStringLiteral("Hummus")));
  PosTable seated = table(QStringLiteral("3"));
  // The status is expected to be read without regard to case or surrounding spaces. Table 3 holds
  // no draft on the board, so being seated sends the flow to look for one that it cannot find.
  seated.rawStatus = QStringLiteral("  SEATED ");
  auto report = std::make_shared<FlowReport>();
  PosTablePickerFlowOptions options = reportingTo(report);
  options.picker = [seated](const QWidget*, ProviderContainer&, std::optional<PosTable>) {
    return answerWith(TablePickerOutcome::chosen(seated));
  };
  runTask(runPosTablePickerFlow(view_, container(), options));
  // The busy report is closed with false after a failed load as well, so a caller that blocks its
  // screen on true is let go again.
  EXPECT_EQ(report->busy, (QList<bool>{true, false}));
  ASSERT_EQ(report->results.size(), 1);
  EXPECT_FALSE(report->results[0].success);
  EXPECT_EQ(report->results[0].message,
            QStringLiteral("Could not find a draft invoice for this table. Try refreshing tables."));
  EXPECT_EQ(cartState().lines.size(), 1);
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());

  // A caller that went away while the picker was open: nothing changes, nothing is shown.
  view_->mounted = false;
  // The picker lowers the mounted flag and then still answers with a free table, so a valid choice
  // reaches a flow whose caller is gone. The table is looked up when the lambda is made, not when
  // it runs.
  options.picker = [free = table(QStringLiteral("4")), this](const QWidget*, ProviderContainer&,
                                                             std::optional<PosTable>) {
    view_->mounted = false;
    return answerWith(TablePickerOutcome::chosen(free));
  };
  runTask(runPosTablePickerFlow(view_, container(), options));
  EXPECT_EQ(cartState().lines.size(), 1);
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  // This covers both runs: the failed load before was reported through onCheckoutResult and put no
  // toast on the view either.
  EXPECT_TRUE(view_->toasts.empty());
}

// A free table chosen for an order rung up without one takes the order whole: lines, customer, waiter and
// order type stay, and no draft is named.
TEST_F(TablePickersTest, AFreeTableTakesAnOrderRungUpWithoutOne) {
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("1"));
  cart().addProduct(product(QStringLiteral("Hummus")));
  cart().addProduct(product(QStringLiteral("Bottled Water")));
  container().notifier(selectedPosCustomerProvider).setState(customer(QStringLiteral("2")));
  container().notifier(selectedPosWaiterProvider).setState(waiter(QStringLiteral("2")));
  // A copy of the lines themselves, so the comparison later catches a changed or reordered line
  // and not only a different count.
  const QList<CartLine> rungUp = cartState().lines;
  auto report = std::make_shared<FlowReport>();
  PosTablePickerFlowOptions options = reportingTo(report);
  const PosTable free = table(QStringLiteral("4"));
  options.picker = [free](const QWidget*, ProviderContainer&, std::optional<PosTable>) {
    return answerWith(TablePickerOutcome::chosen(free));
  };
  runTask(runPosTablePickerFlow(view_, container(), options));
  // A free table has no draft to fetch, so the flow takes the order over without reporting busy.
  EXPECT_TRUE(report->busy.isEmpty());
  EXPECT_EQ(cartState().lines, rungUp);
  ASSERT_TRUE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("4"));
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, QStringLiteral("1"));
  EXPECT_FALSE(container().read(posOrderTypesProvider).hasActiveDraft());
  ASSERT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->id, QStringLiteral("2"));
  ASSERT_TRUE(container().read(selectedPosWaiterProvider).has_value());
  EXPECT_EQ(container().read(selectedPosWaiterProvider)->id, QStringLiteral("2"));
  EXPECT_TRUE(view_->toasts.empty());
}

TEST_F(TablePickersTest, ClosingThePickerOrLosingTheScreenChangesNothing) {
  openWindow();
  cart().addProduct(product(QStringLiteral("Hummus")));
  container().notifier(posOrderTypesProvider).selectTable(table(QStringLiteral("3")));
  auto report = std::make_shared<FlowReport>();
  auto closing = start(runPosTablePickerFlow(screenView(), container(), reportingTo(report)));
  ORVO_WAIT_TRUE(classicPanel() != nullptr);
  // Escape is sent to the panel's frame and must end the flow as a close does, with table 3 still
  // selected rather than cleared.
  QTest::keyClick(shown<QWidget>(QStringLiteral("posSlidePanelFrame")), Qt::Key_Escape);
  ORVO_WAIT_TRUE(closing.done());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("3"));
  EXPECT_EQ(cartState().lines.size(), 1);
  EXPECT_TRUE(report->busy.isEmpty());
}

TEST_P(TablePickersTest, TheModernDialogShowsTheSameBoardInItsOwnGrid) {
  applyLook(Look::Modern);
  // Both jobs are switched on so that all three actions are visible for the colour checks below.
  setSettings([](AppSettings& settings) {
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt) || job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) {
        job.enabled = true;
      }
    }
  });
  openWindow(language());
  auto flow = start(runPosTablePickerFlow(screenView(), container(), reportingTo(std::make_shared<FlowReport>(), true)));
  ORVO_WAIT_TRUE(modernPanel() != nullptr && modernPanel()->tile(QStringLiteral("6")) != nullptr);
  EXPECT_EQ(modernPanel()->columns(), 3);  // 480 wide
  // Three tiles of 144 take 432 of the 480, which leaves 48 for margins and gaps. The tolerance
  // accepts 132 to 156.
  EXPECT_NEAR(modernPanel()->tileWidth(), 144, 12);  // less a scroll bar when one shows
  EXPECT_EQ(modernPanel()->filterButton(TableFilter::occupied)->text(),
            tr("pos.order_type.tables_occupied", {{"count", 2}}));
  const TablesUiPalette palette = tablesUiPalette(Look::Modern);
  EXPECT_EQ(modernPanel()->tile(QStringLiteral("2"))->statusColor(), palette.tableOccupied);
  EXPECT_EQ(modernPanel()->tile(QStringLiteral("1"))->statusColor(), palette.tableFree);
  // The bill and kitchen actions keep the classic tiles' grey and blue; only the release differs.
  const TablesUiPalette classic = tablesUiPalette(Look::Classic);
  const struct {
    TableActionKind kind;
    QColor colour;
  } actions[] = {{TableActionKind::draft, classic.draftAction},
                 {TableActionKind::print, classic.kitchenAction},
                 {TableActionKind::release, lookTokens(Look::Modern).colors.error}};
  for (const auto& action : actions) {
    // All three actions go through the same checks, so the trace adds the kind's number to a
    // failure to tell which one it was.
    SCOPED_TRACE(static_cast<int>(action.kind));
    TableActionChip* chip = modernPanel()->tile(QStringLiteral("2"))->actionChip(action.kind);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->color(), action.colour);
  }
  // The loop compares one palette with another and would not notice if the classic colours
  // themselves changed, so their values are pinned here.
  EXPECT_EQ(classic.draftAction, QColor(QStringLiteral("#6C757D")));
  EXPECT_EQ(classic.kitchenAction, QColor(QStringLiteral("#337AB7")));
  saveScreenshot(QStringLiteral("table_dialog_modern"));
  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

}  // namespace
}  // namespace orvo::test
