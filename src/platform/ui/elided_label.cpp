#include "platform/ui/elided_label.h"

#include <QPainter>
#include <QStyle>

#include "platform/ui/reading_direction.h"

namespace orvo {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setToolTip(plainToolTip(text));
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  // Placed by the widget's direction, but read in the text's own: a phone number or a Latin name stays
  // in its order on a right-to-left screen.
  const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
  const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
  painter.drawText(contentsRect(), static_cast<int>(horizontal | Qt::AlignVCenter | Qt::AlignAbsolute) | direction,
                   shownText());
}

}  // namespace orvo
