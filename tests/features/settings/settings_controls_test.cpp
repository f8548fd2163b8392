// The settings controls show what they are given and report changes only through their callbacks.
#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "features/settings/views/printer_print_options.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/ui/look_style_sheet.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo::test {
namespace {

// Builds single settings controls on bare widgets, without the settings page, and checks what they
// show, what they report and where they lie. Where reports matter, the callback given at
// construction appends to a list that the test compares afterwards. The look comes from a mark on
// an ancestor, so a frame is marked before its controls are created. Tests that depend on
// positions or real clicks show their window and wait for it first.
TEST(SettingsControlsTest, SteppersNeverReportAValueOutOfRange) {
  struct Case {
    int value;
    bool minusEnabled;
    bool plusEnabled;
  };
  // A value outside the range shows as it is, with the step further out disabled.
  for (const Case& c : {Case{1, false, true}, Case{50, true, true}, Case{99, true, false}, Case{0, false, true},
                        Case{120, true, false}}) {
    QWidget host;
    QList<int> reported;
    // The range is 1 to 99, both ends included, which is why the cases 1 and 99 each have one
    // button disabled.
    SettingsNumberStepper stepper(c.value, [&](int next) { reported << next; }, 1, 99, 56, &host);
    EXPECT_EQ(stepper.valueLabel()->text(), QString::number(c.value));
    EXPECT_EQ(stepper.minus()->isEnabled(), c.minusEnabled) << c.value;
    EXPECT_EQ(stepper.plus()->isEnabled(), c.plusEnabled) << c.value;
    // A click on a disabled button does nothing, so from 1 only plus reports, with 2.
    stepper.minus()->click();
    stepper.plus()->click();
    // Out of range, only the step back towards the range reports.
    for (int next : reported) {
      // Both reports are measured from the value given, as the stepper does not move by itself:
      // from 50 the two clicks must report 49 and 51. Had minus changed the stepper's own value,
      // plus would report 50 and fail here.
      EXPECT_TRUE(std::abs(next - c.value) == 1) << c.value << " reported " << next;
      // From 120 a step back gives 119, which is still out of range, so the bounds are checked
      // only for cases that start inside them.
      if (c.value >= 1 && c.value <= 99) {
        EXPECT_TRUE(next >= 1 && next <= 99) << c.value << " reported " << next;
      }
    }
  }
}

TEST(SettingsControlsTest, TheSameControlTakesTheLookOfItsScope) {
  for (bool modern : {false, true}) {
    QWidget frame;
    SettingsModernScope::mark(&frame, modern);
    QWidget inner(&frame);
    EXPECT_EQ(SettingsModernScope::isActive(&inner), modern);
    // The chip's parent carries no mark of its own; the look has to be found on the frame above
    // it.
    SettingsChoiceChip chip(QStringLiteral("Bold"), true, {}, &inner);
    EXPECT_EQ(chip.property("tabChip").toString(), modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  }
  // Without a marked ancestor a control counts as classic.
  QWidget outside;
  EXPECT_FALSE(SettingsModernScope::isActive(&outside));
}

// The margin fields sit at the paper's own edges: the left margin on the left in Arabic too.
TEST(SettingsControlsTest, TheMarginsCrossKeepsEachFieldAtItsEdgeOfThePaper) {
  using Side = PrinterMarginsCross::Side;
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    QWidget frame;
    frame.setLayoutDirection(direction);
    frame.resize(420, 260);
    // The third and fourth margins are left and right. Four different numbers make a swapped field
    // show in its text as well as in its position. The frame owns the cross through Qt's parent
    // link.
    auto* cross = new PrinterMarginsCross(PrinterMargins{1, 2, 3, 4}, {}, &frame);
    cross->setGeometry(0, 0, 420, 260);
    frame.show();
    ORVO_WAIT_TRUE(cross->field(Side::left)->isVisible() && cross->field(Side::right)->isVisible());
    // Centres are mapped into the frame, so fields can be compared whatever their direct parents
    // are. The top field stands in the middle and serves as the reference for both sides.
    const auto centre = [&](Side side) { return cross->field(side)->mapTo(&frame, cross->field(side)->rect().center()); };
    EXPECT_LT(centre(Side::left).x(), centre(Side::top).x()) << direction;
    EXPECT_GT(centre(Side::right).x(), centre(Side::top).x()) << direction;
    EXPECT_EQ(cross->field(Side::left)->text(), QStringLiteral("3"));
    EXPECT_EQ(cross->field(Side::right)->text(), QStringLiteral("4"));
  }
}

TEST(SettingsControlsTest, TheModernDropdownListsValuedItemsBelowItsBoxWithinItsBounds) {
  QWidget frame;
  SettingsModernScope::mark(&frame, true);
  frame.resize(900, 700);
  // Forty-one items go in, the first with an empty value, and forty are expected to be listed.
  QList<SettingsDropdown::Item> items{{QString(), QStringLiteral("Choose")}};
  for (int i = 0; i < 40; ++i) {
    items.append({QString::number(i), QStringLiteral("A rather long printer queue name number %1").arg(i)});
  }
  auto* dropdown = new SettingsDropdown(QStringLiteral("3"), items, {}, 200, &frame);
  dropdown->move(20, 20);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

  EXPECT_EQ(dropdown->count(), 40);  // the item without a value is left out
  dropdown->showPopup();
  // The view sits inside a popup window of its own, and it is that window's size and place that
  // are checked.
  QWidget* popup = dropdown->view()->window();
  ORVO_WAIT_TRUE(popup->isVisible());
  // The box is 200 wide: the popup may not be narrower, and the long names may widen it to 280 at
  // most.
  EXPECT_GE(popup->width(), 200);
  EXPECT_LE(popup->width(), 280);
  EXPECT_LE(popup->height(), SettingsDropdown::kModernPopupMaxHeight);
  // Compared in screen coordinates, because the popup is a separate window: its top must meet the
  // bottom of the box exactly.
  EXPECT_EQ(popup->geometry().top(), dropdown->mapToGlobal(QPoint(0, dropdown->height())).y());
  dropdown->hidePopup();
}

// With the look applied as the program applies it, a list opened near the screen's bottom opens above its
// box rather than running off the screen: the cashier sees at least six entries wherever the box sits.
TEST(SettingsControlsTest, TheModernDropdownShowsSixEntriesOnTheScreenWhereverItSits) {
  // Row heights and popup borders depend on the style sheet, so the look is applied before any
  // widget is built.
  applyLook(::orvo::Look::Modern);
  struct Case {
    const char* name;
    // Distance from the screen's lower edge to the top of the box; a negative value means near the
    // top instead.
    int fromScreenBottom;  // where the box sits
  };
  for (const Case& c : {Case{"near the top", -1}, Case{"half way", 400}, Case{"at the bottom", 60}}) {
    QWidget frame;
    SettingsModernScope::mark(&frame, true);
    const QRect screen = frame.screen()->geometry();
    // The frame fills the screen, so a position in it is also a position on the screen.
    frame.setGeometry(screen);
    QList<SettingsDropdown::Item> items;
    for (int i = 0; i < 12; ++i) items.append({QString::number(i), QStringLiteral("Language %1").arg(i)});
    auto* dropdown = new SettingsDropdown(QStringLiteral("3"), items, {}, 200, &frame);
    // On a screen 800 high, 60 puts the box at 740, which leaves too little room below for six
    // rows.
    dropdown->move(20, c.fromScreenBottom < 0 ? 20 : screen.height() - c.fromScreenBottom);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    dropdown->showPopup();
    QAbstractItemView* list = dropdown->view();
    ORVO_WAIT_TRUE(list->isVisible());
    // The viewport is measured rather than the popup, so borders do not count as visible rows.
    const QRect onScreen(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    const int seen = onScreen.intersected(screen).height();
    // With rows 30 high, at least 180 pixels of the list must lie on the screen. The lower bound
    // of 1 keeps the message from dividing by zero when there is no row height.
    EXPECT_GE(seen, 6 * list->sizeHintForRow(0)) << c.name << ": rows seen " << seen / std::max(1, list->sizeHintForRow(0));
    // Being on the screen is not enough: a list pushed up over its own box would hide the current
    // choice.
    EXPECT_FALSE(list->window()->geometry().intersects(QRect(dropdown->mapToGlobal(QPoint(0, 0)), dropdown->size())))
        << c.name << ": the list covers its box";
    dropdown->hidePopup();
  }
  // The style sheet belongs to the whole application, so it is cleared for the tests that run
  // after this one.
  qApp->setStyleSheet(QString());
}

TEST(SettingsControlsTest, ToggleAndChipReportTheNegatedValue) {
  QWidget host;
  host.resize(300, 100);
  QList<bool> toggled;
  auto* toggle = new SettingsToggle(true, [&](bool on) { toggled << on; }, &host);
  QList<bool> chosen;
  auto* chip = new SettingsChoiceChip(QStringLiteral("Regular"), false, [&](bool on) { chosen << on; }, &host);
  // Both controls start at the host's top left corner; moving the chip keeps it from taking the
  // toggle's clicks.
  chip->move(0, 40);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  ASSERT_TRUE(clickWhenReady(toggle));
  ASSERT_TRUE(clickWhenReady(chip));
  EXPECT_EQ(toggled, QList<bool>{false});
  EXPECT_TRUE(toggle->value());  // it shows what its owner gives it
  EXPECT_EQ(chosen, QList<bool>{true});
  // A busy switch ignores presses.
  toggle->setBusy(true);
  QTest::mouseClick(toggle, Qt::LeftButton);
  // Still the one report from the first press.
  EXPECT_EQ(toggled.size(), 1);
}

TEST(SettingsControlsTest, ABlankHintShowsNoIconButKeepsTheSlot) {
  QWidget host;
  host.resize(900, 100);
  // Three spaces count as no hint, because the text is trimmed before it is tested; " Why " below
  // becomes "Why" in the same way.
  SettingsFormRow blank(QStringLiteral("Label"), new QLabel(QStringLiteral("x")), QStringLiteral("   "), &host);
  EXPECT_EQ(blank.findChild<SettingsHintIcon*>(), nullptr);
  SettingsFormRow hinted(QStringLiteral("Label"), new QLabel(QStringLiteral("x")), QStringLiteral(" Why "), &host);
  ASSERT_NE(hinted.findChild<SettingsHintIcon*>(), nullptr);
  EXPECT_EQ(hinted.findChild<SettingsHintIcon*>()->toolTip(), QStringLiteral("Why"));
}

}  // namespace
}  // namespace orvo::test
