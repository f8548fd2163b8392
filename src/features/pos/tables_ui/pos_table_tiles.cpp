/*
 * Places table tiles in a grid and paints the small controls used with them. In the grid, a
 * changed layout setting, a new tile list or a resize leads to relayout, which sets each tile's
 * rectangle and then the height the grid needs. The chips and the pill paint themselves and cut
 * text that does not fit; the action chip first tries smaller fonts, and while its action runs a
 * spinner takes the label's place.
 */
#include "features/pos/tables_ui/pos_table_tiles.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

// ---- TileGrid --------------------------------------------------------------------------------------------

TileGrid::TileGrid(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("tableTileGrid")); }

void TileGrid::setAspectLayout(int columns, double aspectRatio, double inset, double gap) {
  fixedHeight_ = false;
  columns_ = std::max(1, columns);
  aspectRatio_ = aspectRatio;
  inset_ = inset;
  gap_ = gap;
  relayout();
}

void TileGrid::setFixedHeightLayout(double inset, double gap, double tileHeight) {
  fixedHeight_ = true;
  inset_ = inset;
  gap_ = gap;
  fixedTileHeight_ = tileHeight;
  relayout();
}

// Counts only in the fixed-height layout, where relayout picks the columns itself; the other
// layout keeps the columns it was given.
void TileGrid::setMinimumTileWidth(double width) {
  if (minimumTileWidth_ == width) return;
  minimumTileWidth_ = width;
  relayout();
}

void TileGrid::setTiles(const QList<QWidget*>& tiles) {
  for (QWidget* old : tiles_) {
    // Tiles in both lists are kept. The others are deleted once control is back in the event loop,
    // so a tile may still finish handling the click that led here.
    if (!tiles.contains(old)) old->deleteLater();
  }
  tiles_ = tiles;
  for (QWidget* tile : tiles_) {
    if (tile->parentWidget() != this) tile->setParent(this);
    // setParent hides a widget, so a tile that was just taken in has to be shown again.
    tile->show();
  }
  relayout();
}

void TileGrid::resizeEvent(QResizeEvent*) { relayout(); }

void TileGrid::relayout() {
  const double room = std::max(0.0, width() - 2 * inset_);
  if (fixedHeight_) {
    // With a room of 696 and a gap of 10, 696 / 178 = 3.9 gives 4 columns, and each tile is (696 -
    // 30) / 4 = 166.5 wide.
    columns_ = std::max(1, static_cast<int>(std::ceil(room / (168.0 + gap_))));
    // A tile too narrow for its action labels takes a column less.
    while (columns_ > 1 && (room - (columns_ - 1) * gap_) / columns_ < minimumTileWidth_) --columns_;
    tileHeight_ = fixedTileHeight_;
  }
  tileWidth_ = columns_ <= 1 ? room : (room - (columns_ - 1) * gap_) / columns_;
  // The column count alone does not keep tiles within 168: with a gap of 10, a room of 712 gives 4
  // columns of (712 - 30) / 4 = 170.5, and a column dropped for the minimum width widens them
  // further. The cap leaves the rest of the row empty.
  if (fixedHeight_) tileWidth_ = std::min(tileWidth_, 168.0);
  if (!fixedHeight_) tileHeight_ = aspectRatio_ > 0 ? tileWidth_ / aspectRatio_ : tileWidth_;
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < tiles_.size(); ++i) {
    const int row = i / columns_;
    const int column = i % columns_;
    double x = inset_ + column * (tileWidth_ + gap_);
    // Mirrors the place: in a grid 720 wide, a tile of 166.5 at 12 from the left moves to 541.5,
    // so the first column is at the right.
    if (rightToLeft) x = width() - x - tileWidth_;
    const double y = inset_ + row * (tileHeight_ + gap_);
    tiles_[i]->setGeometry(QRectF(x, y, tileWidth_, tileHeight_).toRect());
  }
  // Rounds up: 9 tiles in 4 columns make (9 + 3) / 4 = 3 rows. With tiles 100 high, a gap of 10
  // and an inset of 12, the height needed is 24 + 300 + 20 = 344.
  const int rows = tiles_.isEmpty() ? 0 : (static_cast<int>(tiles_.size()) + columns_ - 1) / columns_;
  const int needed = static_cast<int>(std::ceil(2 * inset_ + rows * tileHeight_ + std::max(0, rows - 1) * gap_));
  if (minimumHeight() != needed) setMinimumHeight(needed);
}

// ---- TableFilterChip -------------------------------------------------------------------------------------

TableFilterChip::TableFilterChip(const QColor& color, const QColor& idleFrame, QWidget* parent)
    : QAbstractButton(parent), color_(color), idleFrame_(idleFrame) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  AppUiZoom::setFontPx(this, 12.5, QFont::Normal);
}

void TableFilterChip::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

QSize TableFilterChip::sizeHint() const { return {90, fontMetrics().height() + 16}; }

QSize TableFilterChip::minimumSizeHint() const { return {40, fontMetrics().height() + 16}; }

void TableFilterChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  painter.setPen(QPen(selected_ ? color_ : idleFrame_, selected_ ? 1.5 : 1.0));
  painter.setBrush(selected_ ? withOpacity(color_, 0.12) : QColor(Qt::white));
  painter.drawRoundedRect(box, 6, 6);
  QFont font = this->font();
  font.setBold(selected_);
  painter.setFont(font);
  painter.setPen(selected_ ? color_.darker(125) : QColor(0x33, 0x33, 0x33));
  const QRect textBox = rect().adjusted(8, 0, -8, 0);
  painter.drawText(textBox, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width()));
  if (hasFocus()) {
    painter.setPen(QPen(color_, 1.0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 5, 5);
  }
}

// ---- TableStatusPill -------------------------------------------------------------------------------------

TableStatusPill::TableStatusPill(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tableStatusPill"));
  AppUiZoom::setFontPx(this, 10.5, QFont::DemiBold);
}

void TableStatusPill::setStatus(const QString& text, const QColor& color) {
  if (text_ == text && color_ == color) return;
  text_ = text;
  color_ = color;
  updateGeometry();
  update();
}

QSize TableStatusPill::sizeHint() const {
  // The 14 spare pixels here outweigh the 8 taken off when painting: a text 40 wide asks for 54
  // and gets 46 to draw in, so at this size it is not cut.
  return {fontMetrics().horizontalAdvance(text_) + 14, fontMetrics().height() + 4};
}

void TableStatusPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(color_, 0.12));
  const QRectF box(rect());
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.setPen(color_.darker(115));
  painter.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text_, Qt::ElideRight, width() - 8));
}

// ---- TableActionChip -------------------------------------------------------------------------------------

TableActionChip::TableActionChip(const QString& label, const QColor& color, std::optional<LineIcon> icon,
                                 QWidget* parent)
    : QAbstractButton(parent), color_(color), icon_(icon) {
  setText(label);
  setToolTip(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  AppUiZoom::setFontPx(this, 11, QFont::DemiBold);
  spinner_ = BusySpinner::centredIn(this, 14, color, 2.0);
  spinner_->hide();
}

void TableActionChip::setFadesWhenDisabled(bool fades) {
  fades_ = fades;
  if (fades && !dim_) {
    dim_ = new QGraphicsOpacityEffect(this);
    dim_->setOpacity(isEnabled() ? 1.0 : 0.45);
    setGraphicsEffect(dim_);
    fade_ = new QPropertyAnimation(dim_, "opacity", this);
    fade_->setDuration(120);
  }
}

// During a fade this is the value it is heading for, not the one on screen. Without the effect,
// 0.5 matches the alpha that paintEvent uses.
qreal TableActionChip::shownOpacity() const {
  if (dim_) return fade_ && fade_->state() == QAbstractAnimation::Running ? fade_->endValue().toReal() : dim_->opacity();
  return isEnabled() ? 1.0 : 0.5;
}

void TableActionChip::setState(bool running, bool enabled) {
  // Has to be read before setEnabled, or no change would be seen and the fade would not start.
  const bool changedEnabled = isEnabled() != enabled;
  running_ = running;
  setEnabled(enabled);
  spinner_->setVisible(running);
  if (dim_ && changedEnabled) {
    fade_->stop();
    // Starts from the present opacity, so a chip enabled again while still dimming at 0.7 goes
    // from 0.7 to 1.0 without a jump.
    fade_->setStartValue(dim_->opacity());
    fade_->setEndValue(enabled ? 1.0 : 0.45);
    fade_->start();
  }
  update();
}

QFont TableActionChip::labelFont() const {
  QFont font = this->font();
  const int room = width() - 2 * kLabelPadding;
  // Measured as painted: the label is whole once eliding it to the room leaves it as it is.
  for (int px = font.pixelSize(); px > kSmallestLabelPx && QFontMetrics(font).elidedText(text(), Qt::ElideRight, room) != text();
       --px) {
    // The next pass tests this smaller size, but kSmallestLabelPx itself is taken untested, so the
    // label may still need cutting when painted.
    font.setPixelSize(px - 1);
  }
  return font;
}

// Leaves the icon out of the sum: paintEvent drops the icon unless the whole label fits beside it,
// so a cut label has the full room.
QString TableActionChip::shownLabel() const {
  return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, width() - 2 * kLabelPadding);
}

// Measured at the smallest size because labelFont goes down to it before any text is cut.
int TableActionChip::widthToRead(const QString& label) {
  QFont font;
  font.setPixelSize(kSmallestLabelPx);
  font.setWeight(QFont::DemiBold);
  return QFontMetrics(font).horizontalAdvance(label) + 1 + 2 * kLabelPadding;
}

QSize TableActionChip::sizeHint() const { return {60, 28}; }

QSize TableActionChip::minimumSizeHint() const { return {24, 24}; }

void TableActionChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The classic chip shows its disabled state by itself; the modern one is dimmed by its effect.
  const qreal alpha = (fades_ || isEnabled()) ? 1.0 : 0.5;
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(withOpacity(color_, alpha), 1.0));
  painter.setBrush(withOpacity(color_, 0.12 * alpha));
  painter.drawRoundedRect(box, fades_ ? 8 : 4, fades_ ? 8 : 4);
  if (running_) return;  // the spinner stands in for the label
  const QColor ink = withOpacity(color_.darker(110), alpha);
  const QFont font = labelFont();
  const QFontMetrics metrics(font);
  painter.setFont(font);
  QRect textBox = rect().adjusted(kLabelPadding, 0, -kLabelPadding, 0);
  const int iconSize = 13;
  // The icon goes first when the chip is too narrow for it and the whole label.
  const bool withIcon = icon_ && metrics.horizontalAdvance(text()) + iconSize + 4 <= textBox.width();
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, textBox.width() - (withIcon ? iconSize + 4 : 0));
  const int textWidth = metrics.horizontalAdvance(shown);
  const int total = textWidth + (withIcon ? iconSize + 4 : 0);
  // Centres icon and label as one block: in a text box 70 wide, a label of 40 with 13 + 4 for the
  // icon takes 57 and starts 6 in.
  int x = textBox.left() + std::max(0, (textBox.width() - total) / 2);
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  if (withIcon) {
    // In a right-to-left layout the icon stands to the right of the text, so x stays where the
    // text begins.
    const int iconX = rightToLeft ? x + textWidth + 4 : x;
    paintLineIcon(painter, *icon_, QRectF(iconX, (height() - iconSize) / 2.0, iconSize, iconSize), ink);
    if (!rightToLeft) x += iconSize + 4;
  }
  painter.setPen(ink);
  painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, shown);
}

}  // namespace orvo
