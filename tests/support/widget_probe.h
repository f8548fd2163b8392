#pragma once

// Looking at shown widgets the way a cashier would: the first shown widget of a kind, whether a click
// at a widget's centre reaches it, a click once it does, and pictures of a window taken once it is
// still (no pending layout or deletion, no animation with an end still running), saved under
// <build>/screenshots for a person to look at.
#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvo::test {

// The first shown widget of that type (and object name, when given) below `root`.
template <typename T>
T* firstShown(const QObject* root, const QString& name = {}) {
  if (!root) return nullptr;
  for (T* widget : root->findChildren<T*>(name)) {
    if (widget->isVisible()) return widget;
  }
  return nullptr;
}

// A click at the widget's centre reaches it: shown, enabled, laid out and not covered. A view that was
// just rebuilt may still hold the button it replaced (hidden, waiting to be deleted) or a new one not yet
// laid out; clicking either reaches nothing, so tests wait for this first.
inline bool canTakeClick(QWidget* widget) {
  if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
  QWidget* top = widget->window();
  QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
  return hit && (hit == widget || widget->isAncestorOf(hit));
}

// Scrolls every scroll area the widget sits in until it is in view, as a cashier would (also a list
// whose rows end with it, such as a "load more" row).
inline void scrollIntoView(QWidget* widget) {
  for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
      scroll->ensureWidgetVisible(widget);
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(widget)) {
      const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
      QScrollBar* bar = area->verticalScrollBar();
      if (shown.bottom() >= area->viewport()->height()) {
        bar->setValue(bar->value() + shown.bottom() + 1 - area->viewport()->height());
      } else if (shown.top() < 0) {
        bar->setValue(bar->value() + shown.top());
      }
    }
  }
}

// Clicks the centre of `target` once a click can reach it (`beforeEachTry` runs before every look, e.g.
// scrollIntoView); fails when there is nothing to click or it stays out of reach.
inline ::testing::AssertionResult clickWhenReady(QWidget* target, int ms = 60000,
                                                 const std::function<void(QWidget*)>& beforeEachTry = {}) {
  if (!target) return ::testing::AssertionFailure() << "nothing to click";
  QPointer<QWidget> guarded(target);
  const std::string name = target->objectName().toStdString();
  const bool ready = QTest::qWaitFor([&] {
    if (guarded && beforeEachTry) beforeEachTry(guarded);
    return guarded && canTakeClick(guarded);
  }, ms);
  if (!ready) return ::testing::AssertionFailure() << "cannot click " << name;
  QTest::mouseClick(guarded, Qt::LeftButton, {}, guarded->rect().center());
  return ::testing::AssertionSuccess();
}

// Counts the paint events a widget receives while this lives (a grab() paints it too). Either may go first.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  int count() const { return count_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == widget_) ++count_;
    return false;
  }

private:
  QPointer<QWidget> widget_;
  int count_ = 0;
};

// Delivers what is posted: layouts, deferred deletions and what they post in turn.
inline void settleEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// An animation below `root` is running that will end (a fade, a slide; not a spinner that turns forever).
inline bool endingAnimationRunning(const QObject* root) {
  for (const QAbstractAnimation* animation : root->findChildren<QAbstractAnimation*>()) {
    if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
  }
  return false;
}

// Waits until nothing is posted for the window and its animations that end have ended.
inline bool waitUntilStill(QWidget* window, int ms = 60000) {
  return QTest::qWaitFor([window] {
    settleEvents();
    return !endingAnimationRunning(window);
  }, ms);
}

// Saves a picture of the still window as <build>/screenshots/<path>.png; answers the file.
inline QString saveWindowPicture(QWidget* window, const QString& path) {
  EXPECT_TRUE(waitUntilStill(window)) << "still moving: " << path.toStdString();
  const QString file = QDir(qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral("."))).filePath(
      QStringLiteral("screenshots/") + path + QStringLiteral(".png"));
  QDir().mkpath(QFileInfo(file).absolutePath());
  window->grab().save(file);
  return file;
}

}  // namespace orvo::test
