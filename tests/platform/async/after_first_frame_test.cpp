/*
 * Checks that afterFirstFrame runs its callback once, on a later turn of the event loop, when the
 * widget has been painted, and drops it if the widget goes first. The tests register a callback
 * that sets a counter or flag, then show, repaint, hide or delete the widget and spin the event
 * loop until a condition holds or the loop is idle. The paint count of CountingWidget tells
 * whether a frame came before the callback.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "platform/async/after_first_frame.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// Fills its whole area on each paint, which a widget marked WA_OpaquePaintEvent has to do itself.
class CountingWidget : public QWidget {
public:
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::white);
  }
};

TEST(AfterFirstFrameTest, RunsOnceAfterTheFirstPaint) {
  CountingWidget widget;
  widget.resize(120, 80);
  int calls = 0;
  // Stays -1 if the callback never ran, which differs from 0, a run before the first paint.
  int paintsSeen = -1;
  afterFirstFrame(&widget, [&] {
    ++calls;
    paintsSeen = widget.paints;
  });

  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(calls, 0) << "ran before the widget was shown";

  widget.show();
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
  EXPECT_GE(paintsSeen, 1);

  widget.repaint();
  widget.hide();
  // Taken while hidden, so the wait below needs a fresh paint; a callback still attached to paints
  // would then raise calls to 2.
  const int paintsBeforeShowingAgain = widget.paints;
  widget.show();
  ASSERT_TRUE(test::waitUntil([&] { return widget.paints > paintsBeforeShowingAgain; }));
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(calls, 1);
}

TEST(AfterFirstFrameTest, ACoveringChildsPaintCounts) {
  // A container fully covered by an opaque child never gets a paint event of its own.
  QWidget container;
  container.resize(100, 100);
  auto* layout = new QVBoxLayout(&container);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* child = new CountingWidget;
  child->setAttribute(Qt::WA_OpaquePaintEvent);
  layout->addWidget(child);
  int calls = 0;
  afterFirstFrame(&container, [&] { ++calls; });

  container.show();
  ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
  EXPECT_GE(child->paints, 1);
}

TEST(AfterFirstFrameTest, AnAlreadyShownWidgetGetsTheNextTurn) {
  CountingWidget widget;
  widget.resize(50, 50);
  widget.show();
  ASSERT_TRUE(test::waitUntil([&] { return widget.paints > 0; }));

  int calls = 0;
  afterFirstFrame(&widget, [&] { ++calls; });
  EXPECT_EQ(calls, 0) << "must not run inline";
  // Nothing asks for another repaint here, so a callback that waited for the next paint could miss
  // this time limit.
  ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }, 500ms));
}

TEST(AfterFirstFrameTest, NeverRunsAfterTheWidgetIsDestroyed) {
  enum Moment { BeforeShow, ShownNotYetPainted, AlreadyPainted };
  for (Moment moment : {BeforeShow, ShownNotYetPainted, AlreadyPainted}) {
    SCOPED_TRACE(moment);
    int calls = 0;
    auto widget = std::make_unique<CountingWidget>();
    widget->resize(40, 40);
    if (moment == AlreadyPainted) {
      widget->show();
      ASSERT_TRUE(test::waitUntil([&] { return widget->paints > 0; }));
    }
    afterFirstFrame(widget.get(), [&] { ++calls; });
    if (moment == ShownNotYetPainted) widget->show();
    // The event loop has not run since the registration or the show, so whatever was queued for
    // the callback is still pending when the widget dies.
    widget.reset();
    ASSERT_TRUE(test::runUntilIdle());
    EXPECT_EQ(calls, 0);
  }

  afterFirstFrame(nullptr, [] { FAIL() << "ran without a widget"; });
  ASSERT_TRUE(test::runUntilIdle());
}

TEST(AfterFirstFrameTest, TheCallbackMayDestroyTheWidget) {
  auto* widget = new CountingWidget;
  widget->resize(40, 40);
  bool ran = false;
  afterFirstFrame(widget, [&] {
    ran = true;
    delete widget;
  });
  widget->show();
  ASSERT_TRUE(test::waitUntil([&] { return ran; }));
  ASSERT_TRUE(test::runUntilIdle());
}

}  // namespace
}  // namespace orvo
