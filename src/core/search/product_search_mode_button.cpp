/*
 * Paints a mode button whose colours are blended by accent_, which runs from 0 to 1. setCurrent
 * picks the target, the animation moves accent_ towards it and asks for a repaint at each step,
 * and paintEvent uses the same value for the background and the sign. The look's colours are
 * fetched at each paint, so a change of look needs no more than an update.
 */
#include "core/search/product_search_mode_button.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "platform/ui/look.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

constexpr int kAnimationMs = 200;
constexpr int kSignPx = 16;

// Blends each channel in a straight line: red 0.2 to 0.6 at t 0.5 gives 0.4. Alpha is not taken
// over, so the result is opaque.
QColor mix(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                          from.blueF() + (to.blueF() - from.blueF()) * t);
}

}  // namespace

ProductSearchModeButton::ProductSearchModeButton(ProductSearchMode mode, int height, int width, QWidget* parent)
    : QAbstractButton(parent), mode_(mode), size_(width, height), animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("productSearchMode_") + productSearchModeName(mode));
  setFixedSize(size_);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);  // the search field keeps the focus while the mode changes
  animation_->setDuration(kAnimationMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    accent_ = value.toReal();
    update();
  });
}

void ProductSearchModeButton::setCurrent(bool current) {
  if (current == current_) return;
  current_ = current;
  animation_->stop();
  // Starts from the shade reached so far, so a change in the middle of an animation does not jump:
  // stopped at 0.4 on the way up, it goes back from 0.4 to 0.
  animation_->setStartValue(accent_);
  animation_->setEndValue(current ? 1.0 : 0.0);
  if (isVisible()) {
    animation_->start();
  } else {
    // A hidden button takes the final shade at once. This is how the initial mode, set while the
    // row is being built, is already fully accented when first shown.
    accent_ = current ? 1.0 : 0.0;
  }
}

void ProductSearchModeButton::changeEvent(QEvent* event) {
  // The look changed: paint with its colours.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) update();
  QAbstractButton::changeEvent(event);
}

void ProductSearchModeButton::paintEvent(QPaintEvent*) {
  const ColorTokens colors = lookTokens(currentLook()).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), mix(colors.surface, colors.primary, accent_));
  painter.fillRect(QRect(width() - 1, 0, 1, height()), colors.border);

  const QColor sign = mix(colors.muted, colors.onPrimary, accent_);
  // On a 36 by 36 button the box starts at (36 - 16) / 2 = 10 both ways, so the long line runs
  // from x 12 to 24 at y 15.5 and the short one from 12 to 20 at y 20.5.
  const QRectF box(QPointF((width() - kSignPx) / 2.0, (height() - kSignPx) / 2.0), QSizeF(kSignPx, kSignPx));
  if (mode_ == ProductSearchMode::name) {
    // A short-text icon: a long line over a short one.
    QPen pen(sign, 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal left = box.left() + 2;
    painter.drawLine(QPointF(left, box.top() + 5.5), QPointF(box.right() - 2, box.top() + 5.5));
    painter.drawLine(QPointF(left, box.top() + 10.5), QPointF(box.left() + 10, box.top() + 10.5));
    return;
  }
  QFont font = this->font();
  font.setPixelSize(kSignPx);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(sign);
  painter.drawText(rect(), Qt::AlignCenter, mode_ == ProductSearchMode::code ? QStringLiteral("#") : QStringLiteral("*"));
}

}  // namespace orvo
