#include "platform/ui/drop_down_guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace orvo {

namespace {

// The drop-down an event is for: the box itself or the line edit of an editable one.
QComboBox* dropDownOf(QObject* watched) {
  if (auto* box = qobject_cast<QComboBox*>(watched)) return box;
  if (auto* widget = qobject_cast<QWidget*>(watched)) return qobject_cast<QComboBox*>(widget->parentWidget());
  return nullptr;
}

// The nearest scrolling area around the widget.
QAbstractScrollArea* scrollingAround(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) return area;
    if (up->isWindow()) break;
  }
  return nullptr;
}

}  // namespace

void DropDownGuard::install(QApplication* app) {
  static QPointer<DropDownGuard> installed;
  if (!app || installed) return;
  installed = new DropDownGuard(app);
  app->installEventFilter(installed);
}

bool DropDownGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish) {
    // The wheel gives no focus: a drop-down under a scrolling finger or wheel stays as it is.
    if (auto* box = qobject_cast<QComboBox*>(watched); box && box->focusPolicy() == Qt::WheelFocus) {
      box->setFocusPolicy(Qt::StrongFocus);
    }
    return false;
  }
  if (event->type() != QEvent::Wheel) return false;
  QComboBox* box = dropDownOf(watched);
  if (!box || box->hasFocus()) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  if (QAbstractScrollArea* area = scrollingAround(box)) {
    QWidget* viewport = area->viewport();
    const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                       wheel->modifiers(), wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized,
                       wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &passed);
    return true;
  }
  // Nothing scrolls around it: the event goes on to its parents untouched by the drop-down.
  event->ignore();
  return true;
}

}  // namespace orvo
