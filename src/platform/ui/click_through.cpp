/*
 * Filters the mouse events of an overlay and the widgets in it. A press looks up the widget
 * beneath; if there is one, the press, the moves after it and the release are sent there and
 * withheld from the overlay. Without a target the events take their usual course.
 */
#include "platform/ui/click_through.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/overlay_host.h"

namespace orvo {

namespace {

class ClickThrough : public QObject {
public:
  explicit ClickThrough(QWidget* overlay) : QObject(overlay), overlay_(overlay) { adopt(overlay); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // A child is still being constructed when it is added, so its type is tested only once it is
      // polished.
      case QEvent::ChildPolished:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) adopt(child);
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        target_ = widgetBeneath(mouse->globalPosition().toPoint());
        if (!target_) return false;
        pass(mouse);
        return true;
      }
      case QEvent::MouseMove:
        if (!target_) return false;
        pass(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseButtonRelease: {
        if (!target_) return false;
        pass(static_cast<QMouseEvent*>(event));
        target_ = nullptr;
        return true;
      }
      default:
        return false;
    }
  }

private:
  // Watches the widget and what it holds, buttons (and what they hold) left out: a label may take a press
  // for itself before its parent would see it.
  void adopt(QWidget* widget) {
    if (qobject_cast<QAbstractButton*>(widget)) return;
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) adopt(child);
  }

  // What the window shows at `global` below the overlay's layer (and below the host where no other
  // overlay lies there).
  QWidget* widgetBeneath(const QPoint& global) const {
    QWidget* window = overlay_->window();
    QWidget* layer = overlay_->parentWidget();
    // The parent is about to be made transparent to the mouse; were it the window itself, there
    // would be nothing left to search.
    if (!layer || layer == window) return nullptr;
    OverlayHost* host = OverlayHost::of(overlay_);
    const QPoint at = window->mapFromGlobal(global);
    // childAt() skips a transparent widget along with its children, which uncovers what lies under
    // the layer. The attribute is reset before returning, or the layer's own buttons would stop
    // taking presses.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* hit = window->childAt(at);
    if (host && (hit == host || hit == layer)) {
      host->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      hit = window->childAt(at);
      host->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (hit && (hit == overlay_ || overlay_->isAncestorOf(hit))) return nullptr;
    return hit ? hit : window;
  }

  void pass(QMouseEvent* event) {
    QWidget* target = target_;
    const QPointF global = event->globalPosition();
    // Positions are worked out anew from the global one, as the original's local position belongs
    // to the overlay's widget.
    QMouseEvent passed(event->type(), target->mapFromGlobal(global), target->window()->mapFromGlobal(global), global,
                       event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(target, &passed);
  }

  QWidget* overlay_;
  // Turns null if the target is deleted while the button is held; later moves are then no longer
  // passed on.
  QPointer<QWidget> target_;
};

}  // namespace

void passPressesThrough(QWidget* overlay) {
  if (overlay) new ClickThrough(overlay);
}

}  // namespace orvo
