// The toolbar row, the side editor frame, the two-pane split with its phone chips and the section frame.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <cmath>

#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// A top-level window of the given width, so the adaptive rules see that width.
std::unique_ptr<QWidget> windowOf(int width, int height = 700) {
  // The caller owns the window. Widgets created with it as their parent are deleted along with it,
  // so the tests keep plain pointers to them.
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  return window;
}

// The actions keep the pointer, so the counter must outlive the toolbar.
QList<LocalizedToolDef> eightTools(int* presses) {
  QList<LocalizedToolDef> tools;
  for (int i = 0; i < 8; ++i) {
    LocalizedToolDef tool;
    tool.id = QStringLiteral("t%1").arg(i);
    tool.label = QStringLiteral("Tool %1").arg(i);
    tool.onPressed = [presses] { ++*presses; };
    tools << tool;
  }
  // Tools 1 to 3 are each blocked for a different reason: disabled, busy, and without an action.
  // Tool 0 and tools 4 to 7 can be pressed.
  tools[1].enabled = false;
  tools[2].busy = true;
  tools[3].onPressed = nullptr;
  return tools;
}

TEST(ManagementToolbarTest, ScrollsWithFixedToolsWhenNarrowAndSharesTheWidthWhenWide) {
  int presses = 0;
  for (int width : {600, 1000}) {
    auto window = windowOf(width);
    auto* toolbar = new ManagementToolbarRow(eightTools(&presses), 76, 88, window.get());
    toolbar->setGeometry(0, 0, width, 76);
    toolbar->show();
    ORVO_WAIT_TRUE(toolbar->isVisible());
    // The scale changes at a window width of 768, so 600 uses 0.92 and 1000 uses 0.96.
    const qreal factor = width < 768 ? 0.92 : 0.96;
    if (width == 600) {
      EXPECT_TRUE(toolbar->isScrolling());
      // 88 × 0.92 is 80.96, so 81. Eight tools of that width need at least 648, more than the 600
      // there is, so the row scrolls.
      EXPECT_EQ(toolbar->buttons()[0]->width(), qRound(88 * factor));
      EXPECT_EQ(toolbar->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      EXPECT_EQ(toolbar->buttons()[0]->iconSize(), qRound(24 * factor));
    } else {
      EXPECT_FALSE(toolbar->isScrolling());
      // Wide enough to share: 1000 / 8 is 125 for each tool.
      EXPECT_EQ(toolbar->buttons()[0]->width(), 125);
      EXPECT_EQ(toolbar->buttons()[0]->iconSize(), 28);  // 125 × 0.38 clamped
      EXPECT_DOUBLE_EQ(toolbar->buttons()[0]->labelSize(), 11);
    }
    // The height never goes below 56. Here 76 gives 69.92, so 70, at the narrow width and 72.96,
    // so 73, at the wide one.
    EXPECT_EQ(toolbar->height(), 76 * factor < 56 ? 56 : qRound(76 * factor));
  }
}

TEST(ManagementToolbarTest, OnlyEnabledIdleToolsWithAnActionReactToAPress) {
  int presses = 0;
  auto window = windowOf(1000);
  auto* toolbar = new ManagementToolbarRow(eightTools(&presses), 76, 88, window.get());
  toolbar->setGeometry(0, 0, 1000, 76);
  // One click each on the pressable tool and the three blocked ones, so the shared counter must
  // end at 1.
  for (int i = 0; i < 4; ++i) {
    QWidget* button = toolbar->buttons()[i];
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(toolbar->buttons()[1]->contentColor(), ManagementTableStyle::classicStyle().mutedText);
  EXPECT_TRUE(toolbar->buttons()[2]->findChild<QWidget*>(QStringLiteral("toolSpinner")));
  EXPECT_EQ(paymentTypeTools().size(), 5);
  EXPECT_FALSE(paymentTypeTools()[2].enabled);
  EXPECT_EQ(priceListTools().size(), 11);
  EXPECT_EQ(stockTools().size(), 8);
  // The stock page's tools are shown, but not one of them reacts to a press.
  for (const LocalizedToolDef& tool : stockTools()) EXPECT_FALSE(tool.pressable());
}

TEST(ManagementEditorTest, SaveAndCancelFollowBusyAndCanSave) {
  auto window = windowOf(900);
  auto* form = new QLabel(QStringLiteral("form"));
  auto* editor = new ManagementEditorScaffold(QStringLiteral("New"), form, window.get());
  editor->setGeometry(0, 0, 400, 600);
  editor->show();
  int saves = 0;
  int cancels = 0;
  QObject::connect(editor, &ManagementEditorScaffold::saveRequested, [&saves] { ++saves; });
  QObject::connect(editor, &ManagementEditorScaffold::cancelRequested, [&cancels] { ++cancels; });
  QPushButton* save = editor->footer()->saveButton();
  QPushButton* cancel = editor->footer()->cancelButton();
  struct Case {
    bool canSave;
    bool busy;
    int saves;
    int cancels;
  };
  // Being unable to save blocks only the save button, while being busy blocks cancel as well. The
  // busy case comes last because the spinner check after the loop needs the editor still busy.
  for (const Case& c : {Case{true, false, 1, 1}, Case{false, false, 0, 1}, Case{true, true, 0, 0}}) {
    saves = cancels = 0;
    editor->setCanSave(c.canSave);
    editor->setBusy(c.busy);
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(saves, c.saves) << c.canSave << c.busy;
    EXPECT_EQ(cancels, c.cancels) << c.canSave << c.busy;
  }
  EXPECT_TRUE(save->findChild<QWidget*>(QStringLiteral("editorSaveSpinner"))->isVisible());
  EXPECT_FALSE(editor->tabs());
  EXPECT_TRUE(editor->scrollArea());
  // A centred body is placed without a scroll area, unlike the default one above.
  auto* centred = new ManagementEditorScaffold(QStringLiteral("Loading"), new QLabel(QStringLiteral("…")), window.get(),
                                               ManagementEditorScaffold::Body::centred);
  EXPECT_FALSE(centred->scrollArea());
  EXPECT_EQ(ManagementEditorFieldLabel(QStringLiteral("Name"), true).text(), QStringLiteral("Name *"));
  EXPECT_EQ(ManagementEditorFieldLabel(QStringLiteral("Name"), false).text(), QStringLiteral("Name"));
}

TEST(ProductGroupSplitTest, KeepsTheStartPaneWithinItsLimits) {
  auto window = windowOf(1200);
  struct Case {
    int width;
    double initial;
    double expected;
  };
  // Products page values: 142 initial, 100 minimum, 220 for the end pane, 35 %.
  const Case cases[] = {
      {1006, 142, 142},  // usable 1000 allows 350
      {1006, 900, 350},
      {300, 142, 100},   // usable − 220 is below the minimum: the minimum wins
      {1006, 20, 100},
  };
  // The divider takes 6, so 1006 leaves 1000, and 35 % of that caps the start pane at 350. A width
  // of 300 leaves 294, and 294 - 220 is 74, below the minimum of 100.
  for (const Case& c : cases) {
    auto* split = new ProductGroupSplit(new QWidget, new QWidget, {.initialLeftWidth = c.initial}, window.get());
    split->setGeometry(0, 0, c.width, 500);
    split->show();
    EXPECT_DOUBLE_EQ(split->shownLeftWidth(), c.expected) << c.width << " " << c.initial;
    // Removed before the next case, so the splits do not pile up in the one window.
    delete split;
  }
  // NaN gives the lower limit. When the limits cross, the upper one wins, unless it is negative;
  // then the lower one is used.
  EXPECT_EQ(safeClampWidth(std::nan(""), 5, 10), 5);
  EXPECT_EQ(safeClampWidth(7, 10, 3), 3);
  EXPECT_EQ(safeClampWidth(7, 10, -3), 10);
}

TEST(ProductGroupSplitTest, DragsMirrorRightToLeftAndTheHostsWidthWinsWhenIdle) {
  auto window = windowOf(1200);
  // Set before the split is created, so it is laid out right to left from the start.
  window->setLayoutDirection(Qt::RightToLeft);
  auto* left = new QWidget;
  auto* split = new ProductGroupSplit(left, new QWidget, {.initialLeftWidth = 142}, window.get());
  split->setGeometry(0, 0, 1006, 500);
  split->show();
  // 1006 - 142 puts the pane's left edge at about 864.
  EXPECT_GT(left->geometry().left(), 800);  // the start pane stands on the right
  split->beginDrag();
  // The offset is in screen direction, so its sign is turned round in this layout: 142 + 50 gives
  // 192.
  split->dragBy(-50);  // towards the left widens it
  EXPECT_DOUBLE_EQ(split->shownLeftWidth(), 192);
  split->setInitialLeftWidth(300);  // ignored while dragging
  EXPECT_DOUBLE_EQ(split->currentLeftWidth(), 192);
  // This would ask for 1192; the pane stops at 350, 35 % of the usable 1000.
  split->dragBy(-1000);
  split->endDrag();
  EXPECT_DOUBLE_EQ(split->currentLeftWidth(), 350);
  // With the drag over, the host's width replaces the dragged one.
  split->setInitialLeftWidth(200);
  EXPECT_DOUBLE_EQ(split->shownLeftWidth(), 200);
}

TEST(ProductGroupSplitTest, PhoneWidthsStackThePanesOrShowTheChips) {
  auto window = windowOf(600, 900);
  auto* band = new QWidget;
  auto* plain = new ProductGroupSplit(band, new QWidget, {}, window.get());
  plain->setGeometry(0, 0, 600, 900);
  plain->show();
  EXPECT_TRUE(plain->isStacked());
  // The start pane becomes a band across the top: 148 × 0.92 is 136.16, so 136. With the panes
  // stacked there is nothing to drag, so the handle is hidden.
  EXPECT_EQ(band->height(), qRound(148 * 0.92));
  EXPECT_FALSE(plain->handle()->isVisible());

  QString chosen;
  ProductGroupSplit::Options options;
  options.groups = QStringList{"Drinks", "Products"};
  options.selected = QStringLiteral("Products");
  options.onSelect = [&chosen](const QString& value) { chosen = value; };
  // The key is what a choice reports and the label is what the chip shows; the click below must
  // give the key.
  options.bucketKey = QStringLiteral("__ungrouped__");
  options.bucketLabel = QStringLiteral("No group");
  auto* withChips = new ProductGroupSplit(new QWidget, new QWidget, options, window.get());
  withChips->setGeometry(0, 0, 600, 900);
  withChips->show();
  ASSERT_TRUE(withChips->chips());
  // One chip stands ahead of the groups, which keep their given order, and the bucket comes last.
  // That makes it index 3.
  EXPECT_EQ(withChips->chips()->values(), (QStringList{"Products", "Drinks", "Products", "__ungrouped__"}));
  EXPECT_EQ(withChips->chips()->labels().last(), QStringLiteral("No group"));
  QWidget* bucket = withChips->chips()->chip(3);
  QTest::mouseClick(bucket, Qt::LeftButton, {}, bucket->rect().center());
  EXPECT_EQ(chosen, QStringLiteral("__ungrouped__"));
}

TEST(ManagementSectionFrameTest, ShowsStatesAndPutsTheEditorBesideOrInPlaceOfTheList) {
  for (int width : {1280, 600}) {
    auto window = windowOf(width, 800);
    auto* frame = new ManagementSectionFrame(window.get());
    frame->setGeometry(0, 0, width, 800);
    frame->setToolbar(new ManagementToolbarRow(paymentTypeTools(), 76, 96));
    frame->show();
    frame->showEmpty(QStringLiteral("No waiters yet."));
    EXPECT_EQ(frame->stateText(), QStringLiteral("No waiters yet."));
    auto* table = new QLabel(QStringLiteral("table"));
    frame->showContent(table);
    // At 1280 the list and editor share a split and the toolbar stays. At 600 the editor takes the
    // place of both the list and the toolbar.
    frame->openEditor(new QLabel(QStringLiteral("editor")));
    if (width == 1280) {
      ASSERT_TRUE(frame->split());
      EXPECT_DOUBLE_EQ(frame->split()->shownLeftWidth(), ManagementSectionFrame::editorListWidth(width));
      EXPECT_TRUE(frame->findChild<ManagementToolbarRow*>()->isVisible());
    } else {
      EXPECT_FALSE(frame->split());
      EXPECT_FALSE(table->isVisible());
      EXPECT_FALSE(frame->findChild<ManagementToolbarRow*>()->isVisible());
    }
    frame->closeEditor();
    EXPECT_FALSE(frame->isEditorOpen());
    // The same table widget has to come back, so the frame must hide it while the editor is open,
    // not delete it.
    ORVO_WAIT_TRUE(table->isVisible());
    EXPECT_TRUE(frame->findChild<ManagementToolbarRow*>()->isVisible());
  }
}

}  // namespace
}  // namespace orvo
