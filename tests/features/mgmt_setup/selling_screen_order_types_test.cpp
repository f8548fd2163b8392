// The back office's order types, seen from the classic selling screen of the whole program against the
// local back end: a new order type joins the order-type picker and leaves it once disabled, the device's
// primary type is chosen on a fresh start, a table made optional lets a dine-in sale go without one, and
// the payment types section leaves the selling side's payment methods as they are.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/app_pos_screen_routes.h"
#include "features/management/screens/management_shell.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/setup/order_types_section.h"
#include "features/management/widgets/setup/payment_types_section.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "features/pos_screen/selling_screen_harness.h"
#include "platform/async/spawn.h"

namespace orvo {
namespace {

using test::press;

// Runs the selling screen with the program's own routes and screen widgets, so that the back
// office opens over it on the same container. The tests change something on one side and look for
// the effect on the other.
class SetupOnSellingScreen : public test::SellingScreenHarness {
protected:
  void SetUp() override {
    SellingScreenHarness::SetUp();
    // The duration is a static setting that outlives the test, which is why TearDown sets it to
    // 260 ms again. At zero the tests need not wait for panels to slide.
    PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    SellingScreenHarness::TearDown();
    PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(260));
  }
  std::vector<ProviderOverride> extraOverrides() override {
    return {posScreenRoutesProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosScreenRoutes> {
              return std::make_shared<AppPosScreenRoutes>(container());
            }),
            posScreenWidgetsProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<AppPosScreenWidgets>(); })};
  }

  // Waits until the target can take a click, because a panel or dialog may still be opening. A
  // failure returns from this helper only; the caller carries on and meets the missing effect in
  // its own next wait.
  void clickWhenReady(QWidget* target) {
    ASSERT_NE(target, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(target));
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }

  // Opens the back office over the selling screen on that section, as the side menu does.
  ManagementShell* openBackOffice(const QString& section) {
    PosClassicScreen* pos = screen();
    if (!pos) return nullptr;
    // The flow is started without waiting for its end. What matters here is the shell on top of
    // the page stack, which the next wait polls for.
    spawn(Lifetime::unowned(), [&] { return container().read(posScreenRoutesProvider)->openManagement(posViewContextOf(pos), section, false, false, false); },
          "test back office");
    PosPageStack* stack = PosPageStack::of(pos);
    // Each failure on the way answers null, so callers assert on the result before using it. The
    // shell can be on the stack before its section is selected, hence the second wait below.
    if (!stack || !QTest::qWaitFor([stack] { return qobject_cast<ManagementShell*>(stack->top()) != nullptr; }, 15000)) {
      return nullptr;
    }
    auto* shell = qobject_cast<ManagementShell*>(stack->top());
    if (!QTest::qWaitFor([shell, section] { return shell->selectedSection() == section; }, 15000)) return nullptr;
    return shell;
  }
  void closeBackOffice(ManagementShell* shell) {
    // The stack is fetched from the selling screen before the shell is told to close, so the wait
    // does not touch a shell that may be gone. Depth 0 means that no page lies over the selling
    // screen any more.
    PosPageStack* stack = PosPageStack::of(screen());
    Q_EMIT shell->closeRequested();
    ORVO_WAIT_EQ(stack->depth(), 0);
  }

  // The ids of the order-type picker's rows, read from the picker the toolbar opens; the picker is then
  // answered with `choose` (a row's id) or closed.
  QStringList pickerRows(const QString& choose = {}) {
    QStringList ids;
    [&] {
      clickWhenReady(screen()->toolbar()->cell(QStringLiteral("order_type")));
      ORVO_WAIT_TRUE(test::firstShown<QWidget>(window_.get(), QStringLiteral("orderTypePicker")) != nullptr);
      QWidget* chosen = nullptr;
      // findChildren also returns hidden widgets, so rows that are not visible are skipped and do
      // not count as offered types.
      for (QWidget* row : window_->findChildren<QWidget*>(QStringLiteral("orderTypeRow"))) {
        if (!row->isVisible()) continue;
        ids << row->property("orderTypeId").toString();
        if (ids.last() == choose) chosen = row;
      }
      // When no row matched, chosen is still null and the picker is closed by its own button,
      // leaving the selected order type alone.
      if (chosen) {
        clickWhenReady(chosen);
      } else {
        QWidget* picker = test::firstShown<QWidget>(window_.get(), QStringLiteral("orderTypePicker"));
        clickWhenReady(picker->findChild<QWidget*>(QStringLiteral("panelClose")));
      }
      // Waiting for the picker to go keeps the next call from reading the rows of this one.
      ORVO_WAIT_TRUE(test::firstShown<QWidget>(window_.get(), QStringLiteral("orderTypePicker")) == nullptr);
    }();
    return ids;
  }

  // Creates "Curbside!" in the back office's order types; its id.
  QString createCurbside(bool primary) {
    QString id;
    // GoogleTest's fatal assertions leave by a plain return, which a function with a result does
    // not allow. Inside a void lambda they end the steps early, and the outer function still
    // returns the id, empty if the save was not reached.
    [&] {
      ManagementShell* shell = openBackOffice(QStringLiteral("order_types"));
      ASSERT_NE(shell, nullptr);
      auto* view = qobject_cast<ManagementOrderTypesView*>(shell->page());
      ASSERT_NE(view, nullptr);
      ORVO_WAIT_TRUE(!view->table()->visibleKeys().isEmpty());
      press(view->toolbar(), "new");
      ORVO_WAIT_TRUE(view->editor());
      NewOrderTypePanel* editor = view->editor();
      clickWhenReady(editor->nameField());
      QTest::keyClicks(editor->nameField(), QStringLiteral("Curbside!"));
      EXPECT_EQ(editor->codeField()->text(), QStringLiteral("curbside"));
      if (primary) clickWhenReady(editor->toggle(QStringLiteral("primary")));
      clickWhenReady(editor->scaffold()->footer()->saveButton());
      // The editor closing is the sign that the save went through; if it stays open, the toast is
      // printed to tell why.
      ORVO_WAIT_TRUE(!view->editor()) << toastText().toStdString();
      // The id is read before the back office closes, because the view belongs to the shell.
      id = view->selectedId();
      closeBackOffice(shell);
    }();
    return id;
  }
};

TEST_F(SetupOnSellingScreen, ANewOrderTypeJoinsThePickerAndLeavesItWhenDisabled) {
  ASSERT_NE(openSellingScreen(), nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  const QStringList before = pickerRows();
  ASSERT_FALSE(before.isEmpty());

  const QString id = createCurbside(false);
  ASSERT_FALSE(id.isEmpty());
  // The id is set before the back office is closed, so a failure in closing would leave it filled.
  // This check catches that case, which the one above cannot.
  ASSERT_FALSE(HasFatalFailure());
  // Reads the rows and also picks the new type, so the sale runs under it. Without that the last
  // check of this test would prove nothing.
  const QStringList with = pickerRows(id);
  EXPECT_EQ(with.size(), before.size() + 1);
  EXPECT_TRUE(with.contains(id));
  ORVO_WAIT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>(id));
  saveScreenshot(QStringLiteral("mgmt_setup/selling_screen_curbside_chosen"));

  ManagementShell* shell = openBackOffice(QStringLiteral("order_types"));
  ASSERT_NE(shell, nullptr);
  auto* view = qobject_cast<ManagementOrderTypesView*>(shell->page());
  ASSERT_NE(view, nullptr);
  ORVO_WAIT_TRUE(view->table()->visibleKeys().contains(id));
  view->select(id);
  press(view->toolbar(), "delete");
  ORVO_WAIT_TRUE(view->disableDialog() && view->disableDialog()->isVisible());
  clickWhenReady(view->disableDialog()->findChild<QPushButton*>(QStringLiteral("confirm")));
  ORVO_WAIT_EQ(toastText(), QStringLiteral("Order type disabled."));
  closeBackOffice(shell);

  // Compares the whole list, so the remaining types must also be in their earlier order.
  EXPECT_EQ(pickerRows(), before);
  // The sale no longer runs under the disabled type.
  EXPECT_NE(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>(id));
}

TEST_F(SetupOnSellingScreen, APrimaryOrderTypeIsChosenOnAFreshStart) {
  ASSERT_NE(openSellingScreen(), nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  // Type 1 is selected before the new primary exists, so the check after the restart cannot pass
  // by default.
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>("1"));
  const QString id = createCurbside(true);
  ASSERT_FALSE(id.isEmpty());
  ASSERT_FALSE(HasFatalFailure());

  // The window goes first, then the objects waiting on deleteLater, which sendPostedEvents
  // destroys without a turn of the event loop, and last the shell is stopped. In this order the
  // widgets are gone before what they were built on.
  window_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  shell_.stop();
  ASSERT_NE(openSellingScreen(), nullptr);
  ORVO_WAIT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>(id));
  saveScreenshot(QStringLiteral("mgmt_setup/selling_screen_primary_after_restart"));
}

TEST_F(SetupOnSellingScreen, DineInWithTheTableMadeOptionalSellsWithoutATable) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  // Sets up the refusal: type 1 is selected, it requires a table, and no table is chosen. The
  // assertion below stops the test if the seeded type does not require one.
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("1"));
  container().notifier(posOrderTypesProvider).selectTable(std::nullopt);
  ASSERT_TRUE(container().read(posOrderTypesProvider).selectedOrderType()->requiresTable);
  const std::vector<int> cells = plainProductCells(1);
  ASSERT_EQ(cells.size(), 1u);
  clickCell(cells[0]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  // While the table is required the sale is refused.
  clickWhenReady(pos->cartPanel()->payButton(QStringLiteral("cash")));
  ORVO_WAIT_EQ(toastText(), QStringLiteral("Select a table for this order type."));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
  // The old message is cleared so that later waits on the toast cannot match it.
  PosToast::dismissCurrent();

  ManagementShell* shell = openBackOffice(QStringLiteral("order_types"));
  ASSERT_NE(shell, nullptr);
  auto* view = qobject_cast<ManagementOrderTypesView*>(shell->page());
  ASSERT_NE(view, nullptr);
  ORVO_WAIT_TRUE(view->table()->visibleKeys().contains(QStringLiteral("1")));
  view->select(QStringLiteral("1"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->editor());
  clickWhenReady(view->editor()->tableOptionalOption());
  clickWhenReady(view->editor()->scaffold()->footer()->saveButton());
  ORVO_WAIT_TRUE(!view->editor()) << toastText().toStdString();
  closeBackOffice(shell);

  // The open selling screen has to pick up the changed option without a restart, keeping the
  // selected type and still without a table. The cart line from before is then what gets sold.
  ORVO_WAIT_TRUE(container().read(posOrderTypesProvider).selectedOrderType()->tableSelectionOptional);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>("1"));
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  PosToast::dismissCurrent();
  clickWhenReady(pos->cartPanel()->payButton(QStringLiteral("cash")));
  // The emptied cart marks the completed sale; it gets a longer limit of 15 seconds because the
  // payment has to go through the back end first.
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  ORVO_WAIT_TRUE(toastText().startsWith(QStringLiteral("Sale completed (")));
  waitForSalePrinting(1);
}

TEST_F(SetupOnSellingScreen, ThePaymentTypesSectionLeavesTheSellingSidesMethodsAsTheyAre) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(container().read(posPaymentMethodsProvider).hasValue() &&
                 !container().read(posPaymentMethodsProvider).valueOrNull()->isEmpty());
  const auto methodsBefore = container().read(posPaymentMethodsProvider).valueOrNull();
  ASSERT_NE(pos->cartPanel()->payButton(QStringLiteral("cash")), nullptr);
  // Cleared after the selling screen has loaded its own payment methods, so that the loop below
  // sees just what opening and closing the section sent.
  backend().clearRequests();
  ManagementShell* shell = openBackOffice(QStringLiteral("payment_types"));
  ASSERT_NE(shell, nullptr);
  auto* view = qobject_cast<ManagementPaymentTypesView*>(shell->page());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->table()->visibleKeys(), (QStringList{"Cash", "Card", "Check"}));
  saveScreenshot(QStringLiteral("mgmt_setup/selling_screen_payment_types"));
  closeBackOffice(shell);
  // Judged by path and not by method, so even a read of the payment methods would fail the test.
  for (const backend::HttpRequest& request : backend().requests()) {
    EXPECT_FALSE(request.path.contains(QStringLiteral("payment"))) << request.path.toStdString();
  }
  EXPECT_EQ(container().read(posPaymentMethodsProvider).valueOrNull(), methodsBefore);
  EXPECT_NE(pos->cartPanel()->payButton(QStringLiteral("cash")), nullptr);
}

}  // namespace
}  // namespace orvo
