/*
 * Paints a small status circle over a toolbar and keeps it in its corner by watching the toolbar's
 * events. The constructor installs the event filter and places the dot; place() then runs again
 * when the toolbar is resized, shown, mirrored or given a child.
 */
#include "features/management/widgets/products/toolbar_connection_dot.h"

#include <QEvent>
#include <QPainter>

namespace orvo {

ToolbarConnectionDot::ToolbarConnectionDot(QWidget* toolbar) : QWidget(toolbar) {
  setObjectName(QStringLiteral("connectionDot"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kSide, kSide);
  setProperty("online", online_);
  toolbar->installEventFilter(this);
  place();
  show();
}

void ToolbarConnectionDot::setOnline(bool online) {
  if (online_ == online) return;
  online_ = online;
  setProperty("online", online_);
  update();
}

bool ToolbarConnectionDot::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::LayoutDirectionChange:
      case QEvent::Show:
      case QEvent::ChildAdded:
        place();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ToolbarConnectionDot::place() {
  QWidget* toolbar = parentWidget();
  if (!toolbar) return;
  // With a toolbar 400 wide the dot starts at 400 - 8 - 8 = 384; right to left it starts at 8.
  const int x = toolbar->isRightToLeft() ? kEnd : toolbar->width() - kEnd - kSide;
  move(x, kTop);
  // Tools laid out after the dot must not cover it.
  raise();
}

void ToolbarConnectionDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour());
  painter.drawEllipse(QRectF(0, 0, kSide, kSide));
}

}  // namespace orvo
