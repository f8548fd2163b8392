/*
 * Shows toasts in a test window and reads them back through PosToast::current(), which tracks the
 * one toast on show. The tests cover its lifetime, its place and width, the presses it lets
 * through, its colours and texts, and its reading direction. The current toast and the display
 * duration are static, so they carry over from one test to the next unless the fixture resets
 * them. A dismissed toast leaves current() at once but its widget is deleted later, which is why
 * settle() follows many of the steps.
 */
#include "core/widgets/pos_notifications.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <stdexcept>
#include <utility>

#include "core/models/api_exception.h"
#include "core/widgets/overlay_window.h"
#include "platform/ui/pos_toast.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::OverlayWindow;

class ToastTest : public ::testing::Test {
protected:
  // The test's own window is already destroyed here, so dismissCurrent() may find nothing to
  // close. The duration goes back to the default because some tests shorten it to as little as 40
  // ms.
  void TearDown() override {
    PosToast::dismissCurrent();
    PosToast::setDisplayDuration(PosToast::kDefaultDuration);
    OverlayWindow::settle();
  }
};

TEST_F(ToastTest, ANewToastReplacesTheVisibleOneAndGetsItsFullTime) {
  PosToast::setDisplayDuration(std::chrono::milliseconds(600));
  OverlayWindow window;
  showPosNotification(window.content(), QStringLiteral("first"));
  // A QPointer turns null when the toast is deleted, so the test can watch it disappear without
  // touching freed memory.
  QPointer<PosToast> first = PosToast::current();
  ASSERT_NE(first, nullptr);
  // Half of its time has gone by.
  ORVO_WAIT_TRUE(first.isNull() || first->remainingTime() <= 300);
  // On a slow machine the toast may run out before the wait sees it; this reports that case apart
  // from a faulty replacement.
  ASSERT_FALSE(first.isNull()) << "the first toast went before half of its time was seen";
  // Marks the moment the first toast would have closed by itself, at most 300 ms from now.
  const QDeadlineTimer firstEnds(first->remainingTime());

  showPosNotification(window.content(), QStringLiteral("second"));
  QPointer<PosToast> second = PosToast::current();
  OverlayWindow::settle();
  EXPECT_TRUE(first.isNull());  // gone at once, not queued
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->message(), QStringLiteral("second"));
  EXPECT_EQ(window.host()->overlays(OverlayHost::Layer::Toast).size(), 1);

  // The second toast started with 600 ms when the first had at most 300 left, so about 300 ms
  // remain once this deadline passes. If the first toast's timer still acted on the current toast,
  // or the second had inherited the shorter time, the next check would fail.
  ORVO_WAIT_TRUE(firstEnds.hasExpired());  // past the first toast's time, within the second's
  EXPECT_EQ(PosToast::current(), second.data());
  ORVO_WAIT_TRUE(PosToast::current() == nullptr);
}

TEST_F(ToastTest, AToastGoesByItselfAndItsCloseButtonOnlyClosesItself) {
  PosToast::setDisplayDuration(std::chrono::milliseconds(40));
  OverlayWindow window;
  showPosNotification(window.content(), QStringLiteral("short"));
  ORVO_WAIT_TRUE_FOR(PosToast::current() == nullptr, 60000);

  // Back to the long duration, so that the next toast cannot leave by itself before its close
  // button is clicked.
  PosToast::setDisplayDuration(PosToast::kDefaultDuration);
  showPosNotification(window.content(), QStringLiteral("closed by hand"));
  QPointer<PosToast> closed = PosToast::current();
  QTest::mouseClick(closed->findChild<QToolButton*>(QStringLiteral("posToastClose")), Qt::LeftButton);
  EXPECT_EQ(PosToast::current(), nullptr);
  // Shown while the deletion of the closed toast may still be pending. When settle() runs that
  // deletion, it must not clear current(), which by then belongs to the new toast.
  showPosNotification(window.content(), QStringLiteral("after"));
  OverlayWindow::settle();
  EXPECT_TRUE(closed.isNull());
  ASSERT_NE(PosToast::current(), nullptr);
  EXPECT_EQ(PosToast::current()->message(), QStringLiteral("after"));
}

TEST_F(ToastTest, SitsAtTheTopEndCornerWithinItsWidthLimits) {
  // One unbroken word, wider than every limit in the table, so the toast grows to the limit
  // itself.
  const QString longText(300, QLatin1Char('x'));
  struct Case {
    const char* name;
    int windowWidth;
    Qt::LayoutDirection direction;
    QString message;
    int expectedWidth;  // 0: narrower than the limit
    int limit;
  };
  // The limit is 0.42 of the window's width, kept between 240 and 380: a width of 500 gives 210
  // and is raised to 240, 800 gives 336, and 2000 gives 840 and is cut to 380.
  const Case cases[] = {
      {"narrow window keeps the minimum", 500, Qt::LeftToRight, longText, 240, 240},
      {"wide window stops at 380", 2000, Qt::LeftToRight, longText, 380, 380},
      {"0.42 of a middle window", 800, Qt::LeftToRight, longText, 336, 336},
      {"a short text shrinks", 2000, Qt::LeftToRight, QStringLiteral("Saved"), 0, 380},
      {"right to left sits on the left", 800, Qt::RightToLeft, longText, 336, 336},
  };
  for (const Case& c : cases) {
    OverlayWindow window({c.windowWidth, 600}, c.direction);
    showPosNotification(window.content(), c.message);
    PosToast* toast = PosToast::current();
    ASSERT_NE(toast, nullptr) << c.name;
    const QRect box = toast->geometry();
    if (c.expectedWidth) {
      EXPECT_EQ(box.width(), c.expectedWidth) << c.name;
    } else {
      EXPECT_LT(box.width(), c.limit) << c.name;
    }
    EXPECT_EQ(box.top(), 12) << c.name;
    // In a right-to-left window the end edge is the left one.
    if (c.direction == Qt::RightToLeft) {
      EXPECT_EQ(box.left(), 16) << c.name;
    } else {
      // QRect::right() is left + width - 1, so 1 is added to get the outer edge: 784 in a window
      // 800 wide, which leaves the margin of 16.
      EXPECT_EQ(box.right() + 1, c.windowWidth - 16) << c.name;
    }
    EXPECT_GT(box.height(), 20) << c.name;
    // Each round has its own window, so the toast is taken down before that window goes.
    PosToast::dismissCurrent();
    OverlayWindow::settle();
  }
}

// A panel at the window's left edge whatever the reading direction (as the table and waiter pickers
// are), its header holding buttons at both ends, the toast shown while it is open.
TEST_F(ToastTest, ItKeepsClearOfTheButtonsOfAnOpenPanel) {
  struct Case {
    const char* name;
    Qt::LayoutDirection direction;
    QList<QRect> buttons;  // in the window
    bool atEnd;            // at the end edge rather than the start edge
    int minTop;
  };
  // The two boxes mirror each other: 8 from the left edge, and 758 + 34 = 792, which is 8 from the
  // right edge of 800. Both reach from y 10 to 44 and so lie across the corners where a toast
  // would sit, 12 down and 16 in.
  const QRect closeAtLeft(8, 10, 34, 34);
  const QRect closeAtRight(758, 10, 34, 34);
  // With one corner taken the toast changes sides if it has to and stays at the top. With both
  // taken it goes back to the end edge and moves down: the buttons end at 44, and the usual gap of
  // 12 puts its top at 56 or lower.
  const Case cases[] = {
      {"right to left: the close button at the left sends it to the right", Qt::RightToLeft, {closeAtLeft}, false, 12},
      {"left to right: a button at the right sends it to the left", Qt::LeftToRight, {closeAtRight}, false, 12},
      {"left to right: a button at the left leaves it at the right", Qt::LeftToRight, {closeAtLeft}, true, 12},
      {"buttons in both corners: below them at the end edge", Qt::RightToLeft, {closeAtLeft, closeAtRight}, true,
       44 + 12},
  };
  for (const Case& c : cases) {
    OverlayWindow window({800, 600}, c.direction);
    auto* panel = new QWidget;
    QList<QPushButton*> buttons;
    for (const QRect& box : c.buttons) {
      auto* button = new QPushButton(QStringLiteral("x"), panel);
      button->setGeometry(box);
      buttons << button;
    }
    window.host()->showOverlay(panel, OverlayHost::Layer::Dialog);
    // Lets the panel and its buttons settle into place before the toast looks for a free spot.
    OverlayWindow::settle();
    showPosNotification(window.content(), QStringLiteral("Table released. Open bill cleared (1 draft)."));
    PosToast* toast = PosToast::current();
    ASSERT_NE(toast, nullptr) << c.name;
    const QRect box = toast->geometry();
    for (QPushButton* button : buttons) {
      // A button's own geometry is relative to the panel; it is mapped to the window to be
      // comparable with the toast's box.
      const QRect buttonBox(button->mapTo(window.window(), QPoint(0, 0)), button->size());
      EXPECT_FALSE(box.intersects(buttonBox)) << c.name;
    }
    // Only the two margins of 16 are accepted, so a toast pushed somewhere in between fails even
    // if it misses the buttons.
    const bool onTheLeft = box.left() == 16;
    const bool onTheRight = box.right() + 1 == 800 - 16;
    EXPECT_TRUE(onTheLeft || onTheRight) << c.name;
    // The end edge is the left one in a right-to-left window and the right one otherwise.
    EXPECT_EQ(c.atEnd, c.direction == Qt::RightToLeft ? onTheLeft : onTheRight) << c.name;
    EXPECT_GE(box.top(), c.minTop) << c.name;
    PosToast::dismissCurrent();
    OverlayWindow::settle();
  }
}

// A toast over a control lets a press beside its close mark through: a tap on the covered control reaches
// it while the toast still shows, whether the control lies in the window's content or in an open panel.
TEST_F(ToastTest, APressOnTheToastReachesTheControlItCovers) {
  struct Case {
    const char* name;
    bool inPanel;
    Qt::LayoutDirection direction;
  };
  for (const Case& c : {Case{"content, left to right", false, Qt::LeftToRight},
                        Case{"content, right to left", false, Qt::RightToLeft},
                        Case{"a button in a side panel", true, Qt::LeftToRight}}) {
    OverlayWindow window({800, 600}, c.direction);
    // The control that should receive the press: the content button, which fills the window,
    // unless a panel covers it.
    QPushButton* covered = window.content();
    if (c.inPanel) {
      // A panel whose whole face is one button, so every toast spot lies over it.
      auto* panel = new QPushButton(QStringLiteral("panel"));
      panel->setObjectName(QStringLiteral("panelButton"));
      window.host()->showOverlay(panel, OverlayHost::Layer::SidePanel);
      OverlayWindow::settle();
      covered = panel;
    }
    QSignalSpy clicks(covered, &QPushButton::clicked);
    // Without a panel both spies watch the same button, so this one is only checked in the panel
    // case, where the content must get nothing.
    QSignalSpy contentClicks(window.content(), &QPushButton::clicked);
    showPosNotification(window.content(), QStringLiteral("Printing…"));
    PosToast* toast = PosToast::current();
    ASSERT_NE(toast, nullptr) << c.name;
    OverlayWindow::settle();
    auto* text = toast->findChild<QLabel*>(QStringLiteral("posToastMessage"));
    ASSERT_NE(text, nullptr);
    // The middle of the message text, clear of the close mark, in window coordinates as both
    // childAt() and the click on the window need.
    const QPoint onTheToast = text->mapTo(window.window(), text->rect().center());
    // What a cashier's tap there lands on first is the toast.
    ASSERT_TRUE(toast->isAncestorOf(window.window()->childAt(onTheToast)) ||
                window.window()->childAt(onTheToast) == toast) << c.name;
    // Through the window, as a real tap arrives: the window finds the widget under the point.
    QTest::mouseClick(window.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, onTheToast);
    EXPECT_EQ(clicks.count(), 1) << c.name;
    if (c.inPanel) {
      EXPECT_EQ(contentClicks.count(), 0) << c.name << ": the press went past the panel";
    }
    // Letting the press through must not dismiss the toast as a side effect.
    EXPECT_EQ(PosToast::current(), toast) << c.name << ": the toast went away";
    // Its own close mark still closes it and nothing else.
    QTest::mouseClick(toast->findChild<QToolButton*>(QStringLiteral("posToastClose")), Qt::LeftButton);
    EXPECT_EQ(PosToast::current(), nullptr) << c.name;
    EXPECT_EQ(clicks.count(), 1) << c.name;
    OverlayWindow::settle();
  }
}

TEST_F(ToastTest, KindsAndErrorTexts) {
  OverlayWindow window;
  struct Case {
    const char* name;
    std::function<void()> show;
    QString text;
    QColor colour;
  };
  // The last two rows share one fallback text: a message of blanks counts as none, and an
  // exception that is not an ApiException has no message meant for the user. Both keep the error
  // colour.
  const Case cases[] = {
      {"neutral", [&] { showPosNotification(window.content(), QStringLiteral("n")); }, "n", QColor(0x33, 0x33, 0x33)},
      {"error", [&] { showPosErrorNotification(window.content(), QStringLiteral("e")); }, "e", QColor(0xD9, 0x53, 0x4F)},
      {"success", [&] { showPosSuccessNotification(window.content(), QStringLiteral("s")); }, "s",
       QColor(0x5C, 0xB8, 0x5C)},
      {"any colour", [&] { showPosNotification(window.content(), QStringLiteral("c"), QColor(Qt::blue)); }, "c",
       QColor(Qt::blue)},
      {"api error with its message",
       [&] { showApiErrorNotification(window.content(), ApiException(QStringLiteral("Branch is closed."))); },
       "Branch is closed.", QColor(0xD9, 0x53, 0x4F)},
      {"api error without a message",
       [&] { showApiErrorNotification(window.content(), ApiException(QStringLiteral("  "))); },
       "Something went wrong. Please try again.", QColor(0xD9, 0x53, 0x4F)},
      {"a failure that is no api error",
       [&] { showApiErrorNotification(window.content(), std::make_exception_ptr(std::runtime_error(""))); },
       "Something went wrong. Please try again.", QColor(0xD9, 0x53, 0x4F)},
  };
  for (const Case& c : cases) {
    // Nothing is dismissed between rows, since each new toast replaces the one before it.
    c.show();
    ASSERT_NE(PosToast::current(), nullptr) << c.name;
    EXPECT_EQ(PosToast::current()->message(), c.text) << c.name;
    EXPECT_EQ(PosToast::current()->background(), c.colour) << c.name;
  }
}

// A toast's text reads in its own direction whatever the window's: the fixed English texts keep their
// full stop at the end in the Arabic screen, and an Arabic text keeps it at its end in the English one.
TEST_F(ToastTest, EachTextReadsInItsOwnDirection) {
  struct Case {
    const char* name;
    QString message;
    Qt::LayoutDirection reads;
  };
  const Case cases[] = {
      {"English", QStringLiteral("Table released. Open bill cleared (2 drafts)."), Qt::LeftToRight},
      {"Arabic", QStringLiteral("\u062A\u0645 \u0627\u0644\u062D\u0641\u0638."), Qt::RightToLeft},
  };
  // The whole application reads in the window's direction, as it does once the language is chosen.
  const auto shownText = [](Qt::LayoutDirection window, const QString& message) {
    QGuiApplication::setLayoutDirection(window);
    OverlayWindow host({800, 600}, window);
    showPosNotification(host.content(), message);
    PosToast* toast = PosToast::current();
    // An ASSERT would return without a value, which a lambda returning a pair cannot do; hence
    // EXPECT followed by an explicit return.
    EXPECT_NE(toast, nullptr);
    // The return type is deduced, so this pair must have the same types as `shown`. The null image
    // is caught by the ASSERT in the loop.
    if (!toast) return std::pair{Qt::LayoutDirectionAuto, QImage()};
    auto* label = toast->findChild<QLabel*>(QStringLiteral("posToastMessage"));
    // Taken before the toast is dismissed, because the label goes with it; the QImage keeps its
    // own pixels.
    const std::pair shown{label->layoutDirection(), label->grab().toImage()};
    PosToast::dismissCurrent();
    OverlayWindow::settle();
    // The direction is set for the whole application, so it is put back before anything else is
    // shown.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return shown;
  };
  for (const Case& c : cases) {
    // The same text is drawn once in each kind of window, and both the label's direction and its
    // pixels are compared.
    const auto [leftToRightDirection, inLeftToRight] = shownText(Qt::LeftToRight, c.message);
    const auto [rightToLeftDirection, inRightToLeft] = shownText(Qt::RightToLeft, c.message);
    EXPECT_EQ(leftToRightDirection, c.reads) << c.name << " in a left-to-right window";
    EXPECT_EQ(rightToLeftDirection, c.reads) << c.name << " in a right-to-left window";
    // The same picture in both windows: the full stop never jumps to the other end.
    ASSERT_FALSE(inLeftToRight.isNull()) << c.name;
    EXPECT_EQ(inLeftToRight, inRightToLeft) << c.name;
  }
}

TEST_F(ToastTest, AWindowWithoutAnOverlayHostShowsNothing) {
  QWidget bare;
  bare.resize(400, 300);
  showPosErrorNotification(&bare, QStringLiteral("nowhere"));
  // A null context is accepted too and shows nothing.
  showPosErrorNotification(nullptr, QStringLiteral("nowhere"));
  EXPECT_EQ(PosToast::current(), nullptr);
}

TEST_F(ToastTest, AToastShowsAboveAnOpenDialog) {
  OverlayWindow window;
  auto* dialog = new QWidget;
  window.host()->showOverlay(dialog, OverlayHost::Layer::Dialog);
  showPosNotification(window.content(), QStringLiteral("over the dialog"));
  PosToast* toast = PosToast::current();
  // childAt() returns the topmost widget at a point, so a hit on the toast or one of its children
  // at the toast's centre means that it lies above the dialog.
  const QPoint inside = toast->geometry().center();
  QWidget* hit = window.window()->childAt(inside);
  EXPECT_TRUE(hit == toast || toast->isAncestorOf(hit));
}

}  // namespace
}  // namespace orvo
