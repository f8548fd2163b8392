/*
 * Sizes and paints the label itself instead of leaving it to QLabel. The fill and ink are kept as
 * member pointers and looked up in the look at each paint, so a look change needs only the repaint
 * connected in the constructor.
 */
#include "platform/ui/capsule_label.h"

#include <QPainter>

namespace orvo {

namespace {
constexpr int kPadX = 10;
constexpr int kPadY = 3;
}  // namespace

CapsuleLabel::CapsuleLabel(const QString& text, Role fill, Role ink, QWidget* parent)
    : QLabel(text, parent), fill_(fill), ink_(ink) {
  setAlignment(Qt::AlignCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

QSize CapsuleLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void CapsuleLabel::paintEvent(QPaintEvent*) {
  const ColorTokens colours = tokensOf(this).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  // A font height of 16 gives a box 22 high and a radius of 11, so each end is a half circle.
  const qreal radius = box.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours.*fill_);
  painter.drawRoundedRect(box, radius, radius);
  painter.setPen(colours.*ink_);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace orvo
