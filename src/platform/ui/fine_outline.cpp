/*
 * Lays a mouse-transparent child over a control and strokes its edge. An event filter on the
 * control calls follow() on a resize or a change of `selected`, which sets size and visibility
 * together. Colour and radius are read from the look at paint time, so a look change needs only a
 * repaint.
 */
#include "platform/ui/fine_outline.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

FineOutline::FineOutline(QWidget* target, Role role, qreal alpha, qreal width, Radius radius)
    : QWidget(target), target_(target), role_(role), alpha_(alpha), width_(width), radius_(radius) {
  setObjectName(QStringLiteral("fineOutline"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  target_->installEventFilter(this);
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
  // The control may already have its size and `selected` value, for which no event will come.
  follow();
}

FineOutline* FineOutline::of(const QWidget* target) {
  // Direct children only, so the outline of a control nested inside the target is not taken for
  // the target's own.
  return target ? target->findChild<FineOutline*>(QStringLiteral("fineOutline"), Qt::FindDirectChildrenOnly) : nullptr;
}

QColor FineOutline::colour() const {
  QColor colour = tokensOf(target_).colors.*role_;
  colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha_));
  return colour;
}

qreal FineOutline::cornerRadius() const { return tokensOf(target_).radii.*radius_; }

QRectF FineOutline::strokeRect() const {
  const qreal half = width_ / 2;
  return QRectF(target_->rect()).adjusted(half, half, -half, -half);
}

void FineOutline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour(), width_));
  painter.setBrush(Qt::NoBrush);
  // The radius shrinks with the inset: a control radius of 8 and a width of 1.5 give 7.25 at the
  // pen's middle, so the stroke's outer edge is rounded by 8.
  const qreal radius = std::max<qreal>(0, cornerRadius() - width_ / 2);
  painter.drawRoundedRect(strokeRect(), radius, radius);
}

bool FineOutline::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    if (event->type() == QEvent::Resize) {
      follow();
    } else if (event->type() == QEvent::DynamicPropertyChange &&
               static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "selected") {
      follow();
    } else if (event->type() == QEvent::ChildAdded) {
      // Stays above what the control lays out later.
      raise();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FineOutline::follow() {
  setGeometry(target_->rect());
  const QVariant selected = target_->property("selected");
  // The property may be set as text or as a bool; an unset one reads as not selected.
  const bool shown = selected.toString() == QLatin1String("true") || (selected.typeId() == QMetaType::Bool && selected.toBool());
  setVisible(shown);
  if (shown) raise();
  update();
}

}  // namespace orvo
