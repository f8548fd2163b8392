// The toolbar's Table button right after Dine In was chosen, with the program's routes and the table
// picker sliding in as it does at the counter: a tap on it while the picker is on its way opens no
// second picker and does not close the one coming, and the table is then chosen in it.
#include <gtest/gtest.h>

#include "app/app_pos_screen_routes.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_picker_dialog.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

enum class TableTap { whileThePickerOpens, whileThePickerSlidesIn };

struct TableTapCase {
  const char* name;
  const char* language;
  TableTap tap;
};

class TableButton : public test::SellingScreenHarness, public ::testing::WithParamInterface<TableTapCase> {
protected:
  std::vector<ProviderOverride> extraOverrides() override {
    return {posScreenRoutesProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosScreenRoutes> {
              return std::make_shared<AppPosScreenRoutes>(container());
            }),
            posScreenWidgetsProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<AppPosScreenWidgets>(); })};
  }
  QList<PosTablePickerPanel*> shownPickers() const {
    QList<PosTablePickerPanel*> shown;
    for (PosTablePickerPanel* panel : window_->findChildren<PosTablePickerPanel*>(QStringLiteral("tablePickerPanel"))) {
      if (panel->isVisible()) shown << panel;
    }
    return shown;
  }
  PosSlidePanelFrame* slidingFrame() const {
    for (PosSlidePanelFrame* frame : window_->findChildren<PosSlidePanelFrame*>()) {
      if (frame->isVisible() && !frame->isSettled()) return frame;
    }
    return nullptr;
  }
  // A tap on the window where the toolbar's Table button is, reaching whatever lies there now.
  void tapWhereTheTableButtonIs(PosClassicScreen* pos) {
    QWidget* table = pos->toolbar()->cell(QStringLiteral("table"));
    const QPoint at = table->mapTo(window_.get(), table->rect().center());
    QWidget* target = window_->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window_.get(), at));
  }
};

TEST_P(TableButton, ATapOnTableRightAfterDineInLeavesOnePickerOpen) {
  const TableTapCase c = GetParam();
  ASSERT_GT(PosSlidePanelFrame::slideDuration().count(), 0);
  PosClassicScreen* pos = openSellingScreen(QString::fromLatin1(c.language));
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("2"));  // take away: no table
  ASSERT_TRUE(test::clickWhenReady(pos->toolbar()->cell(QStringLiteral("order_type"))));
  QWidget* dineIn = nullptr;
  ORVO_WAIT_TRUE([&] {
    for (QWidget* row : window_->findChildren<QWidget*>(QStringLiteral("orderTypeRow"))) {
      if (row->isVisible() && row->property("orderTypeId").toString() == QLatin1String("1")) dineIn = row;
    }
    return dineIn != nullptr;
  }());
  ASSERT_TRUE(test::clickWhenReady(dineIn));
  ORVO_WAIT_TRUE(pos->toolbar()->cell(QStringLiteral("table"))->isVisible());

  switch (c.tap) {
    case TableTap::whileThePickerOpens:
      // Dine In opens the picker by itself; the cashier's tap on Table asks for it again meanwhile.
      pos->openTablePicker();
      break;
    case TableTap::whileThePickerSlidesIn:
      ORVO_WAIT_TRUE(slidingFrame() != nullptr);
      tapWhereTheTableButtonIs(pos);
      break;
  }
  ORVO_WAIT_TRUE(!shownPickers().isEmpty());
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  ASSERT_EQ(shownPickers().size(), 1);
  PosTablePickerPanel* picker = shownPickers().first();
  ORVO_WAIT_TRUE(picker->tile(QStringLiteral("1")) != nullptr);
  ASSERT_TRUE(test::clickWhenReady(picker->tile(QStringLiteral("1"))->body()));
  ORVO_WAIT_TRUE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("1"));
  ORVO_WAIT_TRUE(shownPickers().isEmpty());
  // Nothing else comes up after it.
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_TRUE(shownPickers().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Taps, TableButton,
                         ::testing::Values(TableTapCase{"en_while_it_opens", "en", TableTap::whileThePickerOpens},
                                           TableTapCase{"en_while_it_slides_in", "en", TableTap::whileThePickerSlidesIn},
                                           TableTapCase{"ar_while_it_slides_in", "ar", TableTap::whileThePickerSlidesIn}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
