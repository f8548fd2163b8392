/*
 * Lays out a band of tool cells, paints them and runs a tool's action on a click. The row owns the
 * tool list and builds one button per tool; a button keeps its own copy, so a changed state
 * reaches the screen through setTools, which replaces the buttons. Changes of tools, width or
 * visibility all end in relayout, which picks the shared or the scrolling arrangement and gives
 * each button its place and sizes. The button then fits icon and label into its cell while
 * painting. The fixed tool lists at the end feed the same row.
 */
#include "features/management/widgets/shared/management_toolbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

ManagementToolButton::ManagementToolButton(LocalizedToolDef tool, bool last, QWidget* parent)
    : QWidget(parent), tool_(std::move(tool)), last_(last) {
  setObjectName(QStringLiteral("tool_") + tool_.id);
  setAccessibleName(tool_.label);
  setCursor(tool_.pressable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (tool_.busy) {
    // iconSize_ still has its default of 24 here. setSizes later brings the spinner to the row's
    // size, and paintEvent gives it its place and current colour.
    spinner_ = new BusySpinner(iconSize_, contentColor(), 2.0, this);
    spinner_->setObjectName(QStringLiteral("toolSpinner"));
  }
}

// Disabled wins over active: a tool that is both is drawn muted, though paintEvent still lays the
// accent tint behind it.
QColor ManagementToolButton::contentColor() const {
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  if (!tool_.enabled) return style.mutedText;
  return tool_.active ? style.accent : style.text;
}

void ManagementToolButton::setSizes(int iconSize, qreal labelSize) {
  iconSize_ = iconSize;
  labelSize_ = labelSize;
  if (spinner_) spinner_->setFixedSize(iconSize_, iconSize_);
  update();
}

void ManagementToolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  QColor accentTint = style.accent;
  accentTint.setAlphaF(0.08);
  if (tool_.active) painter.fillRect(rect(), accentTint);
  if (tool_.pressable() && (pressed_ || hovered_)) {
    QColor press = style.text;
    // A held press outranks hover, so the wash is 10 % of the text colour while pressed and 4 %
    // under a resting pointer. It goes over the accent tint, so an active tool shows both.
    press.setAlphaF(pressed_ ? 0.10 : 0.04);
    painter.fillRect(rect(), press);
  }
  if (!last_) {
    // The divider stands on the trailing edge: the right one, or the left one in a right-to-left
    // layout.
    const int x = isRightToLeft() ? 0 : width() - 1;
    painter.fillRect(QRect(x, 0, 1, height()), style.border);
  }
  const QColor colour = contentColor();
  QFont font;
  // setPixelSize refuses sizes of zero or less, hence the floor of 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(labelSize_))));
  const QFontMetrics metrics(font);
  const int lineHeight = static_cast<int>(std::ceil(metrics.height() * 1.05));
  const QString label = tool_.label;
  const int textWidth = width() - 6;
  // At most two lines, the second cut with an ellipsis.
  QStringList lines;
  {
    QString rest = label;
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    int used = 0;
    // Fills the first line word by word until the next word no longer fits. With 60 pixels, words
    // 40 and 30 wide are split over two lines. The first word is taken even when too wide, so the
    // loop always moves on, and that word is then cut with an ellipsis.
    for (; used < words.size(); ++used) {
      const QString candidate = first.isEmpty() ? words[used] : first + QLatin1Char(' ') + words[used];
      if (metrics.horizontalAdvance(candidate) > textWidth && !first.isEmpty()) break;
      first = candidate;
    }
    lines << metrics.elidedText(first, Qt::ElideRight, textWidth);
    if (used < words.size()) {
      lines << metrics.elidedText(QStringList(words.mid(used)).join(QLatin1Char(' ')), Qt::ElideRight, textWidth);
    }
  }
  // An empty label still yields one empty line, so its icon sits as high as that of a one-line
  // label. With icon 24 and one line of 13 the block is 41, and a cell 55 high puts its top at 7.
  const int blockHeight = iconSize_ + 4 + lineHeight * static_cast<int>(lines.size());
  const int top = (height() - blockHeight) / 2;
  const QRect iconBox((width() - iconSize_) / 2, top, iconSize_, iconSize_);
  if (spinner_) {
    spinner_->move(iconBox.topLeft());
    // The cast holds because the constructor stores nothing but a BusySpinner in spinner_.
    static_cast<BusySpinner*>(spinner_)->setColor(colour);
  } else {
    paintLineIcon(painter, tool_.icon, iconBox, colour);
  }
  painter.setFont(font);
  painter.setPen(colour);
  int y = top + iconSize_ + 4;
  for (const QString& line : lines) {
    painter.drawText(QRect(3, y, textWidth, lineHeight), Qt::AlignCenter, line);
    y += lineHeight;
  }
}

void ManagementToolButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tool_.pressable()) {
    pressed_ = true;
    update();
  }
}

void ManagementToolButton::mouseReleaseEvent(QMouseEvent* event) {
  // The press is cleared before the checks, so a release outside the cell cancels the click and
  // still removes the pressed wash.
  const bool wasPressed = std::exchange(pressed_, false);
  update();
  if (!wasPressed || !rect().contains(event->position().toPoint()) || !tool_.pressable()) return;
  // A copy runs: the action may end the row, and this button with it.
  const std::function<void()> action = tool_.onPressed;
  // Must stay the last statement: no member may be touched once the action has run.
  action();
}

void ManagementToolButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ManagementToolButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

ManagementToolbarRow::ManagementToolbarRow(QList<LocalizedToolDef> tools, qreal toolbarHeight, qreal toolWidth,
                                           QWidget* parent)
    : QWidget(parent), toolbarHeight_(toolbarHeight), toolWidth_(toolWidth) {
  setObjectName(QStringLiteral("managementToolbar"));
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The strip keeps the size relayout gives it; a resizable one would be fitted to the viewport by
  // the scroll area.
  scroll_->setWidgetResizable(false);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QString());
  scroll_->viewport()->setAutoFillBackground(false);
  strip_ = new QWidget;
  strip_->setAutoFillBackground(false);
  // setWidget makes the scroll area the strip's owner, which is why the strip is created without a
  // parent.
  scroll_->setWidget(strip_);
  // Comes last because setTools puts buttons on strip_ and relayout uses scroll_.
  setTools(std::move(tools));
}

// Deletes the old buttons at once, so pointers obtained from button() or buttons() are invalid
// afterwards, and hover and press states start afresh.
void ManagementToolbarRow::setTools(QList<LocalizedToolDef> tools) {
  tools_ = std::move(tools);
  qDeleteAll(buttons_);
  buttons_.clear();
  for (int i = 0; i < tools_.size(); ++i) {
    auto* button = new ManagementToolButton(tools_[i], i == tools_.size() - 1, strip_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    buttons_ << button;
  }
  relayout();
}

// Returns the first match, or nullptr when no tool has the id.
ManagementToolButton* ManagementToolbarRow::button(const QString& toolId) const {
  for (ManagementToolButton* button : buttons_) {
    if (button->tool().id == toolId) return button;
  }
  return nullptr;
}

void ManagementToolbarRow::setToolWidth(qreal toolWidth) {
  if (toolWidth_ == toolWidth) return;
  toolWidth_ = toolWidth;
  relayout();
}

void ManagementToolbarRow::setKeepsToolWidth(bool keep) {
  if (keepsToolWidth_ == keep) return;
  keepsToolWidth_ = keep;
  relayout();
}

void ManagementToolbarRow::resizeEvent(QResizeEvent*) { relayout(); }

void ManagementToolbarRow::showEvent(QShowEvent*) { relayout(); }

void ManagementToolbarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  painter.fillRect(rect(), Qt::white);
  // This bottom pixel stays visible because relayout makes the scroll area one pixel shorter than
  // the band.
  painter.fillRect(QRect(0, height() - 1, width(), 1), style.border);
}

void ManagementToolbarRow::relayout() {
  const int bandHeight = static_cast<int>(std::lround(AppAdaptive::scale(this, toolbarHeight_, 56)));
  const qreal toolWidth = AppAdaptive::scale(this, toolWidth_, 52);
  // A changed height brings a resizeEvent and with it another relayout; setting an equal height
  // does nothing, which ends the chain.
  setFixedHeight(bandHeight);
  const int count = static_cast<int>(buttons_.size());
  const int available = width();
  scroll_->setGeometry(0, 0, available, bandHeight - 1);
  // Also keeps the division by count below from dividing by zero.
  if (count == 0) return;
  // Ten tools of 80 need 800 pixels: a band of 800 shares its width, one of 799 scrolls.
  scrolling_ = available < toolWidth * count;
  int x = 0;
  if (!scrolling_) {
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const qreal share = keepsToolWidth_ ? std::round(toolWidth) : static_cast<qreal>(available) / count;
    const int iconSize = static_cast<int>(std::lround(std::clamp(share * 0.38, 20.0, 28.0)));
    const qreal labelSize = std::clamp(share * 0.14, 9.0, 11.0);
    strip_->resize(available, bandHeight - 1);
    for (int i = 0; i < count; ++i) {
      // Rounds each cell's far edge, not its width, so rounding errors cannot add up to a gap.
      // Three tools in 100 pixels end at 33, 67 and 100, giving widths 33, 34 and 33.
      const int next = static_cast<int>(std::lround(share * (i + 1)));
      buttons_[i]->setGeometry(QRect(x, 0, next - x, bandHeight - 1));
      buttons_[i]->setSizes(iconSize, labelSize);
      x = next;
    }
  } else {
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const qreal factor = AppAdaptive::factor(this);
    const int iconSize = static_cast<int>(std::lround(24 * factor));
    const int width = static_cast<int>(std::lround(toolWidth));
    // The scroll bar is always on in this arrangement, so its height is taken off the cells, which
    // would otherwise need to scroll vertically.
    const int height = bandHeight - 1 - scroll_->horizontalScrollBar()->sizeHint().height();
    strip_->resize(width * count, height);
    for (int i = 0; i < count; ++i) {
      buttons_[i]->setGeometry(QRect(i * width, 0, width, height));
      buttons_[i]->setSizes(iconSize, 10 * factor);
    }
  }
  if (isRightToLeft() && !scrolling_) {
    for (int i = 0; i < count; ++i) {
      QRect g = buttons_[i]->geometry();
      // Mirrors the cell within the band. QRect::right() is the last pixel inside, hence the 1: in
      // a band of 100, a cell over 0 to 32 moves to 67 to 99.
      g.moveLeft(available - g.right() - 1);
      buttons_[i]->setGeometry(g);
    }
  } else if (isRightToLeft()) {
    // A scrolling row is mirrored within the whole strip, which is wider than the band.
    const int width = strip_->width();
    for (int i = 0; i < count; ++i) {
      QRect g = buttons_[i]->geometry();
      g.moveLeft(width - g.right() - 1);
      buttons_[i]->setGeometry(g);
    }
  }
}

namespace {

// onPressed stays empty, so pressable() is false even for an enabled tool; enabled only decides
// the colour here. The label is looked up now and stored as text.
LocalizedToolDef fixedTool(const char* section, const char* id, LineIcon icon, bool enabled) {
  LocalizedToolDef tool;
  tool.id = QString::fromLatin1(id);
  tool.icon = icon;
  tool.label = toolbarLabel(QString::fromLatin1(section), tool.id);
  tool.enabled = enabled;
  return tool;
}

}  // namespace

QList<LocalizedToolDef> paymentTypeTools() {
  const char* s = "payment_types";
  return {fixedTool(s, "refresh", LineIcon::refresh, true), fixedTool(s, "new", LineIcon::plus, true),
          fixedTool(s, "edit", LineIcon::pencil, false), fixedTool(s, "delete", LineIcon::trash, false),
          fixedTool(s, "help", LineIcon::helpCircle, true)};
}

QList<LocalizedToolDef> priceListTools() {
  const char* s = "price_lists";
  return {fixedTool(s, "refresh", LineIcon::refresh, true),      fixedTool(s, "new", LineIcon::plus, true),
          fixedTool(s, "edit", LineIcon::pencil, false),         fixedTool(s, "delete", LineIcon::trash, false),
          fixedTool(s, "print", LineIcon::printer, true),        fixedTool(s, "save_pdf", LineIcon::receipt, true),
          fixedTool(s, "excel", LineIcon::gridTiles, true),      fixedTool(s, "copy", LineIcon::orderTabs, true),
          fixedTool(s, "edit_prices", LineIcon::percent, true),  fixedTool(s, "product_prices", LineIcon::coins, true),
          fixedTool(s, "help", LineIcon::helpCircle, true)};
}

QList<LocalizedToolDef> stockTools() {
  const char* s = "stock";
  return {fixedTool(s, "refresh", LineIcon::refresh, true),        fixedTool(s, "history", LineIcon::clock, true),
          fixedTool(s, "print", LineIcon::printer, true),          fixedTool(s, "save_pdf", LineIcon::receipt, true),
          fixedTool(s, "excel", LineIcon::gridTiles, true),        fixedTool(s, "inventory_report", LineIcon::formList, true),
          fixedTool(s, "quick_inventory", LineIcon::sparkles, true), fixedTool(s, "help", LineIcon::helpCircle, true)};
}

}  // namespace orvo
