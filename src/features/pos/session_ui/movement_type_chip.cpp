/*
 * Draws a two-state chip by blending between a resting and a chosen appearance. A single number,
 * share_, runs from 0 to 1 and drives fill, border, label colour and shadow, so a half-finished
 * change is drawn consistently. setChosen() records the target and either jumps there or starts
 * the animation, whose ticks go through setShare(), which then asks for a repaint. Colours come
 * from the current look's tokens whenever they are needed.
 */
#include "features/pos/session_ui/movement_type_chip.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVariantAnimation>

#include "platform/ui/look.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {
namespace {

constexpr int kChipIconPx = 16;
constexpr int kChipIconGap = 6;
constexpr qreal kChipClassicTint = 0.12;
constexpr int kChipShadowAlpha = 90;

QColor chipMix(const QColor& from, const QColor& to, qreal share) {
  // Linear per channel: from 100 to 200 at share 0.6 gives 160. Alpha is blended the same way.
  const auto mix = [share](int a, int b) { return qRound(a + (b - a) * share); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                mix(from.alpha(), to.alpha()));
}

// The ease-out curve: a cubic from (0, 0) through the controls (0, 0) and (0.58, 1) to (1, 1).
QEasingCurve chipEaseOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

MovementTypeChip::MovementTypeChip(bool cashIn, bool modern, QWidget* parent)
    : QToolButton(parent), cashIn_(cashIn), modern_(modern) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the pointer enters or leaves, which the hover tint in fill() depends on.
  setAttribute(Qt::WA_Hover);
  setIconSize(QSize(kChipIconPx, kChipIconPx));
  if (modern_) {
    change_ = new QVariantAnimation(this);
    change_->setObjectName(QStringLiteral("movementTypeChange"));
    change_->setDuration(kChangeMs);
    change_->setEasingCurve(chipEaseOut());
    connect(change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setShare(value.toReal()); });
    shadow_ = addSoftShadow(this, 14, 4, Qt::transparent);
  }
}

void MovementTypeChip::setChosen(bool chosen) {
  // Asking for the state the chip already rests in starts no animation, but still goes through
  // setShare(), which takes the shadow's colour from the current tokens again.
  if (chosen == chosen_ && (!change_ || change_->state() != QAbstractAnimation::Running)) {
    setShare(chosen ? 1 : 0);
    return;
  }
  chosen_ = chosen;
  // The classic look has no animation, and a chip that is not visible has nobody to show one to,
  // so both jump to the end. A running change is stopped first, or its next tick would overwrite
  // the share.
  if (!change_ || !isVisible()) {
    if (change_) change_->stop();
    setShare(chosen ? 1 : 0);
    return;
  }
  change_->stop();
  // Starts from where the chip is now, not from 0 or 1: reversed at 0.4, it runs from 0.4 back to
  // 0 without a visible jump.
  change_->setStartValue(share_);
  change_->setEndValue(chosen ? 1.0 : 0.0);
  change_->start();
}

void MovementTypeChip::setShare(qreal share) {
  share_ = std::clamp<qreal>(share, 0, 1);
  if (shadow_) {
    QColor glow = typeColour();
    // The glow fades in with the share: at 0.5 its alpha is 45, and at 0 it is fully transparent.
    glow.setAlpha(qRound(kChipShadowAlpha * share_));
    shadow_->setColor(glow);
  }
  update();
}

QColor MovementTypeChip::typeColour() const {
  const ColorTokens c = tokensOf(this).colors;
  return cashIn_ ? c.success : c.error;
}

QColor MovementTypeChip::fill() const {
  const ColorTokens c = tokensOf(this).colors;
  // The hover tint belongs to the resting colour only, so it fades out as the share approaches 1.
  const QColor rest = underMouse() && !chosen_ && isEnabled() ? chipMix(c.surface, c.neutralTile, 0.6) : c.surface;
  const QColor chosenFill = modern_ ? typeColour() : chipMix(c.surface, typeColour(), kChipClassicTint);
  return chipMix(rest, chosenFill, share_);
}

QColor MovementTypeChip::borderColour() const {
  const ColorTokens c = tokensOf(this).colors;
  const QColor rest = hasFocus() && !chosen_ ? c.primary : (modern_ ? c.border : c.borderStrong);
  return chipMix(rest, typeColour(), share_);
}

// Grows from 1 pixel at rest to kChosenBorder; halfway it is 1.25.
qreal MovementTypeChip::borderWidth() const { return 1 + (kChosenBorder - 1) * share_; }

QColor MovementTypeChip::labelColour() const {
  const ColorTokens c = tokensOf(this).colors;
  const QColor rest = modern_ ? c.onNeutralTile : c.onSurface;
  return chipMix(rest, modern_ ? c.onStatus : typeColour(), share_);
}

QFont MovementTypeChip::labelFont() const {
  QFont label = font();
  // The classic chosen label is bold; the modern label keeps its weight and changes colour only.
  if (!modern_ && chosen_) label.setBold(true);
  return label;
}

QSize MovementTypeChip::sizeHint() const {
  // Measured in bold even for a chip that is not chosen, so that choosing it does not change its
  // size and shift its neighbours. A classic label 40 wide needs 20 + 16 + 6 + 40 = 82 and is
  // raised to 96.
  QFont bold = font();
  bold.setBold(true);
  const int label = QFontMetrics(bold).horizontalAdvance(text());
  const int padding = modern_ ? 14 : 10;
  const int width = 2 * padding + kChipIconPx + kChipIconGap + label;
  return QSize(modern_ ? width : std::max(96, width), modern_ ? 36 : 34);
}

void MovementTypeChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  const qreal border = borderWidth();
  // The pen is centred on the outline, so the box is inset by half the border to keep the whole
  // stroke inside the widget.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  const qreal radius = modern_ ? box.height() / 2 : tokensOf(this).radii.control;
  painter.setPen(QPen(borderColour(), border));
  painter.setBrush(fill());
  painter.drawRoundedRect(box, radius, radius);

  // Arrow and label together, centred; the arrow leads in the reading direction.
  const QFont label = labelFont();
  const int textWidth = QFontMetrics(label).horizontalAdvance(text());
  const int content = kChipIconPx + kChipIconGap + textWidth;
  const int left = (width() - content) / 2;
  const bool rtl = isRightToLeft();
  // For a chip 110 wide with text 50 wide, the content takes 72 and starts at 19. Left to right
  // the icon sits at 19 and the text at 41; right to left the text sits at 19 and the icon at 75.
  const QRect iconBox(rtl ? left + textWidth + kChipIconGap : left, (height() - kChipIconPx) / 2, kChipIconPx, kChipIconPx);
  const QRect textBox(rtl ? left : left + kChipIconPx + kChipIconGap, 0, textWidth, height());
  icon().paint(&painter, iconBox);
  painter.setFont(label);
  painter.setPen(labelColour());
  painter.drawText(textBox, Qt::AlignCenter, text());
}

}  // namespace orvo
