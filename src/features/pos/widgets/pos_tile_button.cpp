/*
 * Paints and runs a flat push button that can carry an icon, a label, a badge, a busy spinner and
 * a small closing cross. Setters store state and ask for a repaint; paintEvent then works out
 * colours, boxes and fonts afresh from that state, so little is cached. In the row arrangement
 * sizeHint and rowBoxes must add up the same widths and gaps, or a label would be cut at its own
 * preferred size. Input ends in one of two signals: tapped, withheld while the button is busy or
 * inert, and closeTapped for a release on the cross.
 */
#include "features/pos/widgets/pos_tile_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

#include "features/pos/widgets/pos_text_paint.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"
#include "platform/ui/reading_direction.h"

namespace orvo {

namespace {

// A badge is a circle `side` across for a short text, or a pill that fits a longer one.
qreal badgeWidth(const QFont& font, const QString& text, qreal side) {
  // Half a side is added as end room, and the result is never narrower than the badge is high.
  // With a side of 18, a text 6 wide needs 15 and gets the 18 circle; a text 20 wide gets a pill
  // of 29.
  return std::max(side, QFontMetricsF(font).horizontalAdvance(text) + side / 2);
}

}  // namespace

PosTileButton::PosTileButton(QWidget* parent) : QAbstractButton(parent) {
  // Makes Qt send the HoverEnter and HoverLeave events from which event() keeps hovered_.
  setAttribute(Qt::WA_Hover);
  // Focus comes by keyboard only, so a mouse click leaves it where it was.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
  // A busy or inert button stays enabled and still emits clicked; the filter sits here, so users
  // of the button must listen to tapped to be spared those clicks.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!busy_ && !inert_) Q_EMIT tapped();
  });
}

void PosTileButton::setIcon(std::optional<LineIcon> icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  update();
}

void PosTileButton::setIconPx(qreal size) {
  iconPx_ = size;
  update();
}

void PosTileButton::setLabel(const QString& text) {
  if (label_ == text) return;
  label_ = text;
  // The label doubles as the accessible name; setTooltipText supplies one only while there is no
  // label.
  setAccessibleName(text);
  updateGeometry();
  update();
}

void PosTileButton::setLabelPx(qreal size) {
  labelPx_ = size;
  updateGeometry();
  update();
}

void PosTileButton::setBold(bool bold) {
  bold_ = bold;
  update();
}

void PosTileButton::setLabelWeight(QFont::Weight weight) {
  weight_ = weight;
  updateGeometry();
  update();
}

QFont PosTileButton::labelFont() const {
  QFont f = font();
  // A font's pixel size must be above zero, hence the floor of 1.
  f.setPixelSize(std::max(1, qRound(labelPx_)));
  // An explicit weight wins over the bold flag, which counts only while no weight has been set.
  if (weight_) {
    f.setWeight(*weight_);
  } else {
    f.setBold(bold_);
  }
  return f;
}

void PosTileButton::setMaxLines(int lines) {
  maxLines_ = std::max(1, lines);
  update();
}

void PosTileButton::setShrinkToFit(bool shrink) {
  shrink_ = shrink;
  update();
}

void PosTileButton::setArrangement(Arrangement arrangement) {
  arrangement_ = arrangement;
  updateGeometry();
  update();
}

void PosTileButton::setTone(PosTone tone) {
  if (tone_ == tone) return;
  // Ends a running blend so that the new tone shows at once. Asking for the tone already set
  // returns earlier and leaves a blend running.
  if (toneChange_) toneChange_->stop();
  tone_ = tone;
  if (spinner_) spinner_->setColor(colors().foreground);
  update();
}

// Sets the target tone first, then blends towards it from the colours of `from`. Those are
// resolved once here, while the target is read again for each frame. Equal tones just switch
// without a blend.
void PosTileButton::animateTone(PosTone from, PosTone to, std::chrono::milliseconds duration) {
  setTone(to);
  if (from == to) return;
  fromColors_ = toneColors(from);
  if (!toneChange_) {
    toneChange_ = new QVariantAnimation(this);
    toneChange_->setStartValue(0.0);
    toneChange_->setEndValue(1.0);
    toneChange_->setEasingCurve(QEasingCurve::OutCubic);
    connect(toneChange_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  // setTone does not stop the blend when `to` is already the current tone, and start() has no
  // effect on a running animation, so without this stop the blend would not begin again.
  toneChange_->stop();
  toneChange_->setDuration(static_cast<int>(duration.count()));
  toneChange_->start();
  update();
}

// Answers the target colours unless a blend is running; otherwise each channel, alpha included,
// moves linearly by the eased progress. A red of 0.2 going to 0.8 is 0.35 at progress 0.25.
PosTileButton::Colors PosTileButton::shownColors() const {
  const Colors to = colors();
  if (!toneChange_ || toneChange_->state() != QAbstractAnimation::Running) return to;
  const qreal t = toneChange_->currentValue().toReal();
  const auto mix = [t](const QColor& a, const QColor& b) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(x.redF() + (y.redF() - x.redF()) * t, x.greenF() + (y.greenF() - x.greenF()) * t,
                            x.blueF() + (y.blueF() - x.blueF()) * t, x.alphaF() + (y.alphaF() - x.alphaF()) * t);
  };
  return {mix(fromColors_.background, to.background), mix(fromColors_.border, to.border),
          mix(fromColors_.foreground, to.foreground)};
}

void PosTileButton::setCustomColors(const QColor& background, const QColor& foreground, const QColor& border) {
  // Colors is ordered background, border, foreground, unlike the parameters of this method.
  custom_ = {background, border, foreground};
  tone_ = PosTone::custom;
  if (spinner_) spinner_->setColor(foreground);
  update();
}

void PosTileButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  if (busy_) {
    if (!spinner_) {
      // The spinner is made on the first busy spell and then kept, with its size taken from that
      // moment. For a 20 px icon, a button 40 high gives 20, one 24 high gives 16, and one 12 high
      // gives the minimum of 10.
      const int diameter = std::max(10, qRound(std::min<qreal>(iconPx_, height() - 8)));
      spinner_ = new BusySpinner(diameter, colors().foreground, 2.0, this);
      spinner_->setObjectName(QStringLiteral("tileSpinner"));
      // Lets presses on the spinner reach the button beneath, so its cross and its own click
      // handling go on working.
      spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    placeSpinner();
    spinner_->show();
  } else if (spinner_) {
    spinner_->hide();
  }
  setCursor(busy_ || inert_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

// Inert withholds tapped, the hand cursor and the hover shade, yet leaves the button enabled and
// its colours unfaded.
void PosTileButton::setInert(bool inert) {
  if (inert_ == inert) return;
  inert_ = inert;
  setCursor(busy_ || inert_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void PosTileButton::setCloseMark(CloseMark mark, qreal size) {
  closeMark_ = mark;
  closeSize_ = size;
  update();
}

void PosTileButton::setPadding(qreal horizontal, qreal vertical, qreal gap) {
  padH_ = horizontal;
  padV_ = vertical;
  gap_ = gap;
  update();
}

void PosTileButton::setCornerRadius(qreal radius) {
  radius_ = radius;
  update();
}

void PosTileButton::setLeading(bool leading) {
  leading_ = leading;
  update();
}

void PosTileButton::setBadge(const QString& text) {
  if (badge_ == text) return;
  badge_ = text;
  updateGeometry();
  update();
}

QFont PosTileButton::badgeFont() const {
  QFont f = font();
  f.setPixelSize(std::max(1, qRound(labelPx_ - 2)));
  f.setBold(true);
  return f;
}

qreal PosTileButton::badgeSide() const {
  // Zero stands for no badge, and the callers test for it; a badge shows only in the row
  // arrangement.
  if (badge_.isEmpty() || arrangement_ != Arrangement::row) return 0;
  const QFontMetricsF metrics(badgeFont());
  // Round for one or two digits; wider texts stretch it into a pill.
  return std::max<qreal>(metrics.height() + 2, 16);
}

void PosTileButton::setTooltipText(const QString& text) {
  setToolTip(plainToolTip(text));
  if (label_.isEmpty()) setAccessibleName(text);
}

// Measures the label on a single line, whatever maxLines_ allows. A row with padding 10, icon 20,
// gap 4 and a label 50 wide asks for 20 + 26 + 50 = 96. Sizes are rounded up so that the label is
// not cut for a fraction of a pixel.
QSize PosTileButton::sizeHint() const {
  QFont f = labelFont();
  const QFontMetricsF metrics(f);
  const qreal text = label_.isEmpty() ? 0 : metrics.horizontalAdvance(label_);
  if (arrangement_ == Arrangement::row) {
    const qreal badge = badgeSide() > 0 ? badgeWidth(badgeFont(), badge_, badgeSide()) + gap_ + 2 : 0;
    const qreal w = padH_ * 2 + (icon_ ? iconPx_ + (text > 0 ? gap_ + 2 : 0) : 0) + badge + text +
                    (closeMark_ == CloseMark::trailing ? closeSize_ + 4 : 0);
    return QSize(qCeil(w), qCeil(std::max<qreal>(iconPx_, metrics.height()) + padV_ * 2));
  }
  return QSize(qCeil(std::max<qreal>(iconPx_, text) + padH_ * 2),
               qCeil(iconPx_ + (text > 0 ? gap_ + metrics.height() : 0) + padV_ * 2));
}

// Shared by painting and by the hit test in mouseReleaseEvent, so the cross is drawn where it
// reacts. It keeps to the trailing side: for a size of 14 in a button 100 wide, the corner mark
// starts at 81, or at 1 in right-to-left.
QRectF PosTileButton::closeMarkRect() const {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  switch (closeMark_) {
    case CloseMark::none:
      return {};
    case CloseMark::topCorner: {
      const qreal side = closeSize_ + 4;
      return QRectF(rtl ? 1 : width() - side - 1, 1, side, side);
    }
    case CloseMark::trailing: {
      const qreal side = closeSize_ + 4;
      return QRectF(rtl ? 2 : width() - side - 2, (height() - side) / 2, side, side);
    }
  }
  return {};
}

PosTileButton::RowBoxes PosTileButton::rowBoxes() const {
  // Laid out from the left as in left-to-right text, then mirrored as a whole for right-to-left: the
  // cross's room is kept at the trailing end in either direction.
  QRectF content = QRectF(rect()).adjusted(padH_, padV_, -padH_, -padV_);
  if (closeMark_ == CloseMark::trailing) content.adjust(0, 0, -(closeSize_ + 4), 0);
  QFont f = labelFont();
  const QFontMetricsF metrics(f);
  // Without an icon the spinner takes the middle of the button, so the label gives way to it while
  // busy.
  const bool showLabel = !label_.trimmed().isEmpty() && !(busy_ && !icon_);
  const qreal side = badgeSide();
  const qreal badge = side > 0 ? badgeWidth(badgeFont(), badge_, side) : 0;
  // What the icon and badge leave for the label. With content 100 wide, icon 20, gap 4 and badge
  // 18, that is 100 - 26 - 24 = 50, so a label 80 wide gets a box of 50 and is drawn with an
  // ellipsis.
  const qreal room = content.width() - (icon_ ? iconPx_ + gap_ + 2 : 0) - (badge > 0 ? badge + gap_ + 2 : 0);
  const qreal textWidth = showLabel ? std::max<qreal>(0, std::min(metrics.horizontalAdvance(label_), room)) : 0;
  const qreal total = (icon_ ? iconPx_ : 0) + (showLabel && icon_ ? gap_ + 2 : 0) +
                      (badge > 0 ? badge + (showLabel ? gap_ + 2 : 0) : 0) + textWidth;
  // Centred unless leading_ is set. The offset never goes below zero, so content that is too wide
  // starts at the padding and runs over at the trailing end.
  qreal x = content.left() + (leading_ ? 0 : std::max<qreal>(0, (content.width() - total) / 2));
  const qreal cy = content.center().y();
  RowBoxes boxes;
  if (icon_) {
    boxes.icon = QRectF(x, cy - iconPx_ / 2, iconPx_, iconPx_);
    x += iconPx_ + (showLabel || badge > 0 ? gap_ + 2 : 0);
  }
  if (badge > 0) {
    boxes.badge = QRectF(x, cy - side / 2, badge, side);
    x += badge + (showLabel ? gap_ + 2 : 0);
  }
  if (showLabel) boxes.label = QRectF(x, content.top(), textWidth, content.height());
  if (layoutDirection() == Qt::RightToLeft) {
    const auto mirror = [this](const QRectF& r) {
      // Reflects around the whole width: in a button 100 wide, a box from 10 to 30 moves to 70 to
      // 90. Null boxes are left alone so that absent parts stay null.
      return r.isNull() ? r : QRectF(width() - r.right(), r.top(), r.width(), r.height());
    };
    boxes.icon = mirror(boxes.icon);
    boxes.badge = mirror(boxes.badge);
    boxes.label = mirror(boxes.label);
  }
  return boxes;
}

PosTileButton::Colors PosTileButton::colors() const { return toneColors(tone_); }

// Reads the look's tokens on each call, so a changed look needs only a repaint; custom colours are
// returned as they were given.
PosTileButton::Colors PosTileButton::toneColors(PosTone tone) const {
  const ColorTokens c = tokensOf(this).colors;
  switch (tone) {
    case PosTone::plain:
      return {c.surface, c.border, c.onSurface};
    case PosTone::highlighted:
      return {c.primarySubtle, c.primary, c.primary};
    case PosTone::accent:
      return {c.primary, c.primary, c.onPrimary};
    case PosTone::danger:
      return {c.error, c.error, c.onStatus};
    case PosTone::success:
      return {c.success, c.success.darker(112), c.onStatus};
    case PosTone::outline:
      return {Qt::transparent, c.border, c.onSurface};
    case PosTone::pale: {
      QColor fg = c.muted;
      fg.setAlphaF(0.6);
      return {c.surface, c.border, fg};
    }
    case PosTone::flat:
      return {Qt::transparent, Qt::transparent, c.onSurface};
    case PosTone::custom:
      return custom_;
  }
  return {c.surface, c.border, c.onSurface};
}

void PosTileButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Colors col = shownColors();
  if (!isEnabled()) {
    // Alpha is multiplied, not replaced, so that a tone already faint gets fainter still: the pale
    // foreground goes from 0.6 to 0.27.
    col.foreground.setAlphaF(col.foreground.alphaF() * 0.45);
    col.border.setAlphaF(col.border.alphaF() * 0.6);
  }
  QColor background = col.background;
  // Light backgrounds darken a little and others lighten, since white could not get lighter. A
  // fully transparent background would stay invisible either way, so it takes the neutral tile
  // colour in the next branch.
  if (hovered_ && isEnabled() && !busy_ && !inert_ && background.alpha() > 0) {
    background = background.lightness() > 200 ? background.darker(104) : background.lighter(112);
  } else if (hovered_ && isEnabled() && !busy_ && !inert_) {
    background = tokensOf(this).colors.neutralTile;
  }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // A negative radius_ means the look's own corner radius.
  const qreal radius = radius_ >= 0 ? radius_ : tokensOf(this).cornerRadius;
  // The half pixel inset puts a one pixel outline fully inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(hasFocus() ? tokensOf(this).colors.primary : col.border, hasFocus() ? 2 : 1));
  p.setBrush(background);
  p.drawRoundedRect(frame, radius, radius);

  QRectF content = QRectF(rect()).adjusted(padH_, padV_, -padH_, -padV_);
  // Only the stacked arrangement draws from this rectangle, so the cross's room is taken from the
  // true trailing side here; rowBoxes trims and mirrors its own.
  if (closeMark_ == CloseMark::trailing) {
    const qreal reserve = closeSize_ + 4;
    content = rtl ? content.adjusted(reserve, 0, 0, 0) : content.adjusted(0, 0, -reserve, 0);
  }
  QFont f = labelFont();
  PosTextBlock text{label_, f, maxLines_, Qt::AlignCenter, 0};
  p.setPen(col.foreground);

  const bool showIcon = icon_.has_value() && !busy_;
  // Arrows point along the reading direction.
  const auto drawIcon = [&p, rtl, this](const QRectF& box, const QColor& colour) {
    p.save();
    // Flips the icon around the centre of its box by scaling x by -1. The save and restore around
    // it keep what is drawn next from being mirrored too.
    if (rtl && isDirectionalLineIcon(*icon_)) {
      p.translate(box.center());
      p.scale(-1, 1);
      p.translate(-box.center());
    }
    paintLineIcon(p, *icon_, box, colour);
    p.restore();
  };
  const bool showLabel = !label_.trimmed().isEmpty() && !(busy_ && !icon_);
  if (arrangement_ == Arrangement::stacked) {
    qreal labelWidth = content.width();
    if (showLabel && shrink_) {
      // The label shrinks (to 70 %) to fit whole words in the room the icon leaves.
      const qreal room = content.height() - (icon_ ? iconPx_ + gap_ : 0);
      // The fitting works on a copy of the block, so the size found must be put into the font
      // afterwards. A 14 px label is tried downwards in half pixel steps, with 9.8 as the floor.
      const qreal px = posFittingPixelSize(text, labelWidth, labelPx_, labelPx_ * 0.7, room);
      text.font.setPixelSize(std::max(1, qRound(px)));
      // Even the smallest size can be too tall. The lines are then limited to what the room holds,
      // at least one: a room of 30 with lines of 12 keeps two, the last ending in an ellipsis if
      // text is left over.
      if (posTextHeight(text, labelWidth) > room + 0.5) {
        text.maxLines = std::max(1, static_cast<int>(room / QFontMetricsF(text.font).lineSpacing()));
      }
    }
    const qreal textHeight = showLabel ? posTextHeight(text, labelWidth) : 0;
    // Depends on icon_, not showIcon, so the icon's room is kept while the spinner stands in for
    // it and the label does not jump.
    const qreal iconHeight = icon_ ? iconPx_ : 0;
    const qreal block = iconHeight + (showLabel && icon_ ? gap_ : 0) + textHeight;
    qreal y = content.top() + std::max<qreal>(0, (content.height() - block) / 2);
    if (showIcon) {
      const QRectF iconBox(content.center().x() - iconPx_ / 2, y, iconPx_, iconPx_);
      drawIcon(iconBox, col.foreground);
    }
    y += iconHeight + (showLabel && icon_ ? gap_ : 0);
    if (showLabel) drawPosText(p, text, QRectF(content.left(), y, labelWidth, textHeight));
  } else {
    const RowBoxes boxes = rowBoxes();
    if (showIcon) drawIcon(boxes.icon, col.foreground);
    if (!boxes.badge.isEmpty()) {
      // The badge in the content colour, faint, with its text in full strength.
      QColor fill = col.foreground;
      fill.setAlphaF(fill.alphaF() * 0.18);
      p.save();
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      const qreal r = boxes.badge.height() / 2;
      p.drawRoundedRect(boxes.badge, r, r);
      p.setPen(col.foreground);
      p.setFont(badgeFont());
      p.drawText(boxes.badge, Qt::AlignCenter, badge_);
      p.restore();
    }
    if (showLabel) {
      // A row has one line only, whatever maxLines_ says.
      text.maxLines = 1;
      if (leading_) text.alignment = Qt::AlignLeading | Qt::AlignVCenter;
      // The box can be exactly as wide as the measured text; one pixel more on each side keeps
      // rounding from cutting a label that fits.
      drawPosText(p, text, boxes.label.adjusted(-1, 0, 1, 0));
    }
  }

  if (closeMark_ != CloseMark::none) {
    const QRectF mark = closeMarkRect();
    const qreal inset = mark.width() * 0.22;
    p.setPen(QPen(col.foreground, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mark.topLeft() + QPointF(inset, inset), mark.bottomRight() - QPointF(inset, inset));
    p.drawLine(QPointF(mark.right() - inset, mark.top() + inset), QPointF(mark.left() + inset, mark.bottom() - inset));
  }
}

void PosTileButton::mouseReleaseEvent(QMouseEvent* event) {
  // Only the release point decides, within 3 px around the cross, provided the button is still
  // held down. Returning before the base handler keeps clicked, and with it tapped, from firing
  // for the same release. The button is raised before the signal goes out, and busy or inert do
  // not hold closeTapped back.
  if (event->button() == Qt::LeftButton && isDown() && closeMark_ != CloseMark::none &&
      closeMarkRect().adjusted(-3, -3, 3, 3).contains(event->position())) {
    setDown(false);
    event->accept();
    if (isEnabled()) Q_EMIT closeTapped();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void PosTileButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Going through click() sends the keys down the same path as the mouse, so a disabled button
    // ignores them and a busy or inert one emits no tapped.
    click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void PosTileButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  // Box positions and arrow direction follow the layout direction, and the fading follows the
  // enabled state; both are read while painting, so a repaint is enough.
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::EnabledChange) update();
}

void PosTileButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  // The spinner is a child widget placed by hand, so no layout moves it when the button changes
  // size.
  placeSpinner();
}

bool PosTileButton::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
      hovered_ = true;
      update();
      break;
    case QEvent::HoverLeave:
      hovered_ = false;
      update();
      break;
    default:
      break;
  }
  // Hover events are only noted above and still go on to the base class.
  const bool handled = QAbstractButton::event(event);
  return handled;
}

void PosTileButton::placeSpinner() {
  if (!spinner_) return;
  const QSize size = spinner_->sizeHint();
  QRect box(QPoint(0, 0), size);
  // Estimates the icon's centre from a one-line label 1.3 times its pixel size high. With height
  // 80, vertical padding 8, icon 24, gap 4 and label 14, 17.8 is left over, so the centre lies at
  // 8 + 12 + 8.9, rounded to 29. Other cases use the middle of the button.
  if (icon_ && arrangement_ == Arrangement::stacked && !label_.trimmed().isEmpty()) {
    // Where the icon sits.
    box.moveCenter(QPoint(width() / 2, qRound(padV_ + iconPx_ / 2 + std::max<qreal>(0, (height() - padV_ * 2 -
                                                                                       iconPx_ - gap_ - labelPx_ * 1.3) /
                                                                                      2))));
  } else {
    box.moveCenter(rect().center());
  }
  spinner_->setGeometry(box);
}

}  // namespace orvo
