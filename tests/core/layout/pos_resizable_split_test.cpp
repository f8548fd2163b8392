/*
 * Checks a two-pane split in which a draggable divider sets the cart's width and the catalogue
 * takes what is left. A helper builds and shows the widgets and sends mouse events to the divider,
 * after which the tests read the geometry back. Two widths have to be kept apart: the one
 * remembered from the last drag, and the one laid out, which the current window may limit. The
 * last test covers the divider's own colours and cursor.
 */
#include "core/layout/pos_resizable_split.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/layout/pos_column_resize_handle.h"
#include "platform/ui/look.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {
namespace {

struct SplitWindow {
  SplitWindow(PosResizableSplit::Options options, int width, Qt::LayoutDirection direction = Qt::LeftToRight) {
    cart = new QWidget;
    cart->setObjectName(QStringLiteral("cart"));
    catalogue = new QWidget;
    catalogue->setObjectName(QStringLiteral("catalogue"));
    split = new PosResizableSplit(cart, catalogue, options);
    split->setLayoutDirection(direction);
    split->resize(width, 600);
    split->show();
  }
  // Only the split is deleted, which relies on it having taken both panes as children.
  ~SplitWindow() { delete split; }

  // Drags the divider by dx pixels.
  void drag(int dx) {
    PosColumnResizeHandle* handle = split->handle();
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // A drag is reported by Qt as a move that no button caused while the left one is still held,
    // so the two button arguments differ. Local and global positions describe the same point,
    // whichever of them the handle reads.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)), handle->mapToGlobal(QPointF(from + QPoint(dx, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    // The handle may already have moved with the divider, which puts this local point further out
    // on the screen than the move was. The expected widths count dx once, so the release must not
    // resize again.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(dx, 0));
  }

  PosResizableSplit* split;
  QWidget* cart;
  QWidget* catalogue;
};

TEST(PosResizableSplit, TheCartStartsAtItsWidthAndTheCatalogueTakesTheRest) {
  SplitWindow w({.initialCartWidth = 300, .minCartWidth = 220, .maxCartWidthFraction = 0.55}, 1280);
  // The divider takes 10 pixels of its own: 300 + 10 + 970 = 1280.
  EXPECT_EQ(w.cart->geometry(), QRect(0, 0, 300, 600));
  EXPECT_EQ(w.split->handle()->geometry(), QRect(300, 0, 10, 600));
  EXPECT_EQ(w.catalogue->geometry(), QRect(310, 0, 970, 600));
}

TEST(PosResizableSplit, DraggingStopsAtTheLimitsAndFollowsThePointerOnEitherSide) {
  struct Case {
    const char* name;
    bool mirrored;
    Qt::LayoutDirection direction;
    int drag;
    double expectedWidth;
    bool cartOnLeft;
  };
  // 1000 wide: between 220 and 550.
  const Case cases[] = {
      {"wider, cart on the left", false, Qt::LeftToRight, 100, 400, true},
      {"past the fraction", false, Qt::LeftToRight, 900, 550, true},
      {"past the minimum", false, Qt::LeftToRight, -500, 220, true},
      {"mirrored: cart on the right widens leftwards", true, Qt::LeftToRight, -100, 400, false},
      {"right-to-left screen: cart on the right", false, Qt::RightToLeft, -100, 400, false},
      {"mirrored right-to-left: cart back on the left", true, Qt::RightToLeft, 100, 400, true},
  };
  // Starting from 300, a drag of 900 asks for 1200 and is cut to 0.55 × 1000 = 550, while -500
  // asks for -200 and is raised to 220. With the cart on the right the sign turns round, so -100
  // widens it to 400.
  for (const Case& c : cases) {
    SplitWindow w({.mirrored = c.mirrored, .initialCartWidth = 300, .minCartWidth = 220, .maxCartWidthFraction = 0.55},
                  1000, c.direction);
    // Mirroring and a right-to-left direction each move the cart to the other side, so together
    // they cancel out.
    EXPECT_EQ(w.split->cartOnLeft(), c.cartOnLeft) << c.name;
    w.drag(c.drag);
    EXPECT_DOUBLE_EQ(w.split->cartWidth(), c.expectedWidth) << c.name;
    EXPECT_EQ(w.cart->width(), static_cast<int>(c.expectedWidth)) << c.name;
    EXPECT_EQ(w.cart->x() == 0, c.cartOnLeft) << c.name;
    EXPECT_FALSE(w.split->isDragging()) << c.name;
  }
}

TEST(PosResizableSplit, ANarrowerWindowShowsTheLimitAndKeepsTheRememberedWidth) {
  SplitWindow w({.initialCartWidth = 300, .minCartWidth = 220, .maxCartWidthFraction = 0.55}, 1000);
  w.drag(200);
  ASSERT_DOUBLE_EQ(w.split->cartWidth(), 500);
  w.split->resize(800, 600);
  EXPECT_EQ(w.cart->width(), 440);  // 0.55 of 800
  // The remembered width is not cut down with the window, which is why going back to 1000 brings
  // 500 back without another drag.
  EXPECT_DOUBLE_EQ(w.split->cartWidth(), 500);
  w.split->resize(1000, 600);
  EXPECT_EQ(w.cart->width(), 500);

  // So narrow that the fraction falls below the minimum: the minimum holds and the catalogue shrinks.
  w.split->resize(300, 600);
  // 0.55 × 300 = 165 is under the minimum of 220, which leaves 300 - 220 - 10 = 70 for the
  // catalogue.
  EXPECT_EQ(w.cart->width(), 220);
  EXPECT_EQ(w.catalogue->width(), 70);
}

// The handle's edges are #D8D8D8 at rest and #B0B0B0 while dragged, its dots #888888, in both looks.
TEST(PosColumnResizeHandle, EdgesDarkenWhileDraggedAndTheDotsAreGrey) {
  struct Case {
    Look look;
    bool active;
    QColor edge;
  };
  const Case cases[] = {{Look::Classic, false, QColor(0xD8, 0xD8, 0xD8)},
                        {Look::Classic, true, QColor(0xB0, 0xB0, 0xB0)},
                        {Look::Modern, false, QColor(0xD8, 0xD8, 0xD8)},
                        {Look::Modern, true, QColor(0xB0, 0xB0, 0xB0)}};
  for (const Case& c : cases) {
    QWidget host;
    wearLook(&host, c.look);
    auto* handle = new PosColumnResizeHandle(&host);
    // The active flag is set directly, so the dragged colours can be read without sending mouse
    // events.
    handle->setActive(c.active);
    EXPECT_EQ(handle->edgeColor(), c.edge) << static_cast<int>(c.look) << c.active;
    EXPECT_EQ(handle->dotColor(), QColor(0x88, 0x88, 0x88)) << static_cast<int>(c.look);
    EXPECT_EQ(handle->cursor().shape(), Qt::SplitHCursor);
  }
}

}  // namespace
}  // namespace orvo
