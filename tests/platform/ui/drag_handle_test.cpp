/*
 * Feeds made-up mouse events to a DragHandle and compares the signals it emits, noted as a list of
 * words and numbers, with an expected list. Each table row is a script of steps played on a fresh
 * Watched, which keeps a global pointer position and turns every step into one event sent straight
 * to the handle. Because the events bypass the window system, the handle is never shown and the
 * loss of a grab is delivered by hand.
 */
#include "platform/ui/drag_handle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>

namespace orvo {
namespace {

enum class Step { pressLeft, pressRight, moveBy, releaseLeft, releaseRight, ungrab };

// A handle at (100, 100) with its reports written down in order.
struct Watched {
  // The connections capture this, so a Watched must stay where it was built and not be copied or
  // moved.
  explicit Watched(Qt::Orientation movement) : handle(movement) {
    handle.setGeometry(100, 100, 10, 10);
    QObject::connect(&handle, &DragHandle::dragStarted, [this] { reports << QStringLiteral("start"); });
    QObject::connect(&handle, &DragHandle::dragUpdated, [this](qreal d) { reports << QString::number(d); });
    QObject::connect(&handle, &DragHandle::dragEnded, [this] { reports << QStringLiteral("end"); });
  }

  // The local position stays at (5, 5) and only the global one changes, so a handle that measured
  // by local position would see no movement at all.
  void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local(5, 5);
    QMouseEvent event(type, local, local, pointer, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&handle, &event);
  }

  void run(Step step, QPointF by = {}) {
    switch (step) {
      case Step::pressLeft: send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); break;
      case Step::pressRight: send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton); break;
      case Step::moveBy:
        // The pointer shifts before the event is built, so the event carries the new position.
        // Every move claims that the left button is held, even with no press before it; the handle
        // therefore has to remember its own press to ignore such moves.
        pointer += by;
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        break;
      case Step::releaseLeft: send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); break;
      case Step::releaseRight: send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton); break;
      case Step::ungrab: {
        QEvent event(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(&handle, &event);
        break;
      }
    }
  }

  DragHandle handle;
  QPointF pointer{300, 300};  // global: the handle may move under it
  QStringList reports;
};

TEST(DragHandleTest, ReportsADragAlongItsDirectionFromPressToRelease) {
  struct Case {
    const char* name;
    Qt::Orientation movement;
    std::vector<std::pair<Step, QPointF>> steps;
    QStringList expected;
  };
  // Reports are distances since the previous move, not since the press: 12 and then -5, never 7.
  // Only the axis of movement counts, so (12, 40) gives 12 on a horizontal handle, and (9, 0) on a
  // vertical one gives no report rather than a zero. In the two-button row the 30 is travelled
  // before the left press, so the next report is 4, not 34. After an ungrab, the later move and
  // release add nothing, which keeps the end from being reported twice.
  const Case cases[] = {
      {"left and right",
       Qt::Horizontal,
       {{Step::pressLeft, {}}, {Step::moveBy, {12, 40}}, {Step::moveBy, {-5, 0}}, {Step::releaseLeft, {}}},
       {"start", "12", "-5", "end"}},
      {"up and down",
       Qt::Vertical,
       {{Step::pressLeft, {}}, {Step::moveBy, {40, -7}}, {Step::releaseLeft, {}}},
       {"start", "-7", "end"}},
      {"no movement across is no report", Qt::Vertical,
       {{Step::pressLeft, {}}, {Step::moveBy, {9, 0}}, {Step::releaseLeft, {}}}, {"start", "end"}},
      {"moves without a press on the handle are ignored", Qt::Horizontal,
       {{Step::moveBy, {30, 0}}, {Step::releaseLeft, {}}}, {}},
      {"another button neither starts nor ends", Qt::Horizontal,
       {{Step::pressRight, {}}, {Step::moveBy, {30, 0}}, {Step::pressLeft, {}}, {Step::releaseRight, {}},
        {Step::moveBy, {4, 0}}, {Step::releaseLeft, {}}},
       {"start", "4", "end"}},
      {"a grab taken away ends the drag once", Qt::Horizontal,
       {{Step::pressLeft, {}}, {Step::moveBy, {3, 0}}, {Step::ungrab, {}}, {Step::moveBy, {8, 0}},
        {Step::releaseLeft, {}}},
       {"start", "3", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watched watched(c.movement);
    for (const auto& [step, by] : c.steps) watched.run(step, by);
    EXPECT_EQ(watched.reports, c.expected);
  }
}

}  // namespace
}  // namespace orvo
