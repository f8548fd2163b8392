/*
 * Lays out two panes either side by side with a drag handle or stacked with a strip of chips on
 * top, and paints the handle, the chips and the dividing line. Whatever changes the geometry ends
 * in relayout(), which picks the mode, works out the bounds of the start pane and places the
 * children by hand, without a QLayout. A drag is clamped to the bounds that the last side-by-side
 * layout left in lastMin_ and lastMax_. A tap runs from GroupChip through the strip's selected
 * signal to options_.onSelect; the strip does not restyle itself, so a new choice shows once
 * setChipGroups() has built a new strip.
 */
#include "features/management/widgets/products/product_group_split.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

#include "core/layout/app_adaptive.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

// fromRgba() keeps the top byte as alpha; the QColor constructor that takes a QRgb would ignore
// it.
QColor splitArgb(quint32 value) { return QColor::fromRgba(value); }

int handleWidthFor(const QWidget* widget) { return ManagementModernScope::isActive(widget) ? 8 : 6; }

// One chip of the phone strip.
class GroupChip : public QWidget {
public:
  GroupChip(QString value, QString label, bool selected, std::function<void(const QString&)> tapped, QWidget* parent)
      : QWidget(parent), value_(std::move(value)), label_(std::move(label)), selected_(selected),
        tapped_(std::move(tapped)) {
    setObjectName(QStringLiteral("groupChip"));
    setAccessibleName(label_);
    setCursor(Qt::PointingHandCursor);
    QFont font;
    font.setPixelSize(12);
    setFont(font);
    // As wide as its label, up to a width that leaves room for its neighbours: a longer label is cut
    // with an ellipsis and read whole in the tooltip. As tall as the row leaves above the strip's scroll bar.
    const QFontMetrics metrics(font);
    shown_ = metrics.elidedText(label_, Qt::ElideRight, kMaxTextWidth);
    if (shown_ != label_) setToolTip(label_);
    setProperty("shownLabel", shown_);
    // Text width plus icon (14), gap (6) and 10 of padding at each end. paintEvent() relies on the
    // same sum: a label 50 wide gives a chip of 90, whose text box is again 90 - 40 = 50, so the
    // text shortened here fits exactly.
    setFixedWidth(metrics.horizontalAdvance(shown_) + 14 + 6 + 20);
    setMinimumHeight(16);
  }

  static constexpr int kMaxTextWidth = 180;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(selected_ ? QPen(splitArgb(0xFF00A1E4)) : QPen(splitArgb(0xFFDCDCDC)));
    painter.setBrush(selected_ ? splitArgb(0xFF00A1E4) : QColor(Qt::white));
    painter.drawRoundedRect(box, 2, 2);
    const QColor content = selected_ ? QColor(Qt::white) : splitArgb(0xFF333333);
    const bool rtl = isRightToLeft();
    // Mirrored by hand: in a chip 90 wide the icon starts at 10 left to right and at 66 right to
    // left, with the text box at 30 or at 10.
    const QRectF icon(rtl ? width() - 10 - 14 : 10, (height() - 14) / 2.0, 14, 14);
    paintLineIcon(painter, LineIcon::folderOpen, icon, content);
    painter.setPen(content);
    const QRect text = rtl ? QRect(10, 0, width() - 30 - 10, height()) : QRect(30, 0, width() - 30 - 10, height());
    // The rectangle and side are already mirrored; AlignAbsolute stops Qt from swapping left and
    // right a second time.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the chip does not count as a tap.
    if (rect().contains(event->position().toPoint())) tapped_(value_);
  }

private:
  QString value_;
  QString label_;
  QString shown_;  // the label as drawn: whole, or cut with an ellipsis
  bool selected_;
  std::function<void(const QString&)> tapped_;
};

}  // namespace

// A v that is not finite falls back to the lower bound. Crossed bounds are sorted out before
// std::clamp, which is undefined for them: a positive upper bound wins, then a positive lower one,
// then 0. So (142, 100, 60) gives 60 and (142, 100, -20) gives 100.
double safeClampWidth(double v, double lo, double hi) {
  if (!std::isfinite(v)) return std::isfinite(lo) ? lo : 0;
  if (lo <= hi) return std::clamp(v, lo, hi);
  if (std::isfinite(hi) && hi > 0) return hi;
  if (lo > 0) return lo;
  return 0;
}

// ---- handle ---------------------------------------------------------------------------------------

ProductGroupSplitHandle::ProductGroupSplitHandle(QWidget* parent) : DragHandle(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("splitHandle"));
}

void ProductGroupSplitHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool modern = ManagementModernScope::isActive(this);
  QColor bar;
  if (modern) {
    bar = isActive() ? splitArgb(0xFF3B82F6) : splitArgb(0xFFE2E8F0);
    if (isActive()) bar.setAlphaF(0.12);
  } else {
    bar = isActive() ? splitArgb(0xFFE0E0E0) : splitArgb(0xFFDCDCDC);
  }
  painter.fillRect(rect(), bar);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(splitArgb(0xFF9A9A9A));
  const double cx = width() / 2.0;
  // Three dots at a pitch of 7, centred: at height 100, top is 39.5 and the dots start at 41.5,
  // 48.5 and 55.5, so the middle of the second lies at 50.
  const double top = height() / 2.0 - (3 * 7) / 2.0;
  for (int i = 0; i < 3; ++i) painter.drawEllipse(QRectF(cx - 1.5, top + 2 + i * 7, 3, 3));
}

// ---- split ----------------------------------------------------------------------------------------

ProductGroupSplit::ProductGroupSplit(QWidget* left, QWidget* right, Options options, QWidget* parent)
    : QWidget(parent), left_(left), right_(right), options_(std::move(options)),
      leftWidth_(options_.initialLeftWidth) {
  setObjectName(QStringLiteral("productGroupSplit"));
  // Reparenting makes the split the owner of both panes, which are deleted with it.
  left_->setParent(this);
  right_->setParent(this);
  handle_ = new ProductGroupSplitHandle(this);
  connect(handle_, &DragHandle::dragStarted, this, &ProductGroupSplit::beginDrag);
  connect(handle_, &DragHandle::dragUpdated, this, &ProductGroupSplit::dragBy);
  connect(handle_, &DragHandle::dragEnded, this, &ProductGroupSplit::endDrag);
  if (options_.groups && options_.selected && options_.onSelect) {
    chips_ = new ProductGroupChips(*options_.groups, *options_.selected, options_.bucketKey, options_.bucketLabel, this,
                                   options_.rootValue);
    connect(chips_, &ProductGroupChips::selected, this, [this](const QString& value) { options_.onSelect(value); });
  }
  relayout();
}

// Unlike the constructor, this can also create the strip for a split that began without groups. An
// unchanged list and selection keep the present strip, and with it the scroll position.
void ProductGroupSplit::setChipGroups(const QStringList& groups, const QString& selected) {
  if (!options_.onSelect) return;
  if (chips_ && options_.groups == groups && options_.selected == selected) return;
  options_.groups = groups;
  options_.selected = selected;
  if (chips_) {
    // The call may come out of a tap on a chip of this very strip, so it is hidden now and deleted
    // only after the event handler has returned.
    chips_->hide();
    chips_->deleteLater();
  }
  chips_ = new ProductGroupChips(groups, selected, options_.bucketKey, options_.bucketLabel, this, options_.rootValue);
  connect(chips_, &ProductGroupChips::selected, this, [this](const QString& value) { options_.onSelect(value); });
  relayout();
}

void ProductGroupSplit::setInitialLeftWidth(double width) {
  // A repeated value changes nothing, so a width the user dragged to survives a host that passes
  // the same number again.
  if (options_.initialLeftWidth == width) return;
  options_.initialLeftWidth = width;
  // During a drag the value is only stored; endDrag() then keeps the dragged width.
  if (!dragging_) {
    leftWidth_ = width;
    relayout();
  }
}

void ProductGroupSplit::beginDrag() {
  dragging_ = true;
  handle_->setActive(true);
}

void ProductGroupSplit::dragBy(double dx) {
  if (!dragging_) return;
  // The start pane lies on the right in a right-to-left layout and grows as the handle moves left:
  // from 142, a dx of 10 gives 152, or 132 when mirrored.
  leftWidth_ = safeClampWidth(leftWidth_ + (isRightToLeft() ? -dx : dx), lastMin_, lastMax_);
  relayout();
}

void ProductGroupSplit::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  handle_->setActive(false);
  // The stored width can be larger than the one shown after the window has narrowed. Ending a drag
  // adopts what is on screen: stored 300 but shown 200 becomes 200, and stays so when the window
  // widens again.
  leftWidth_ = shownLeft_;
  relayout();
}

// Clamps into shownLeft_ and leaves leftWidth_ alone, so a pane squeezed by a narrow window
// regains its width when there is room again.
void ProductGroupSplit::relayout() {
  const int w = width();
  const int h = height();
  stacked_ = AppAdaptive::isMobile(this);
  if (stacked_) {
    handle_->hide();
    int y = 0;
    if (chips_) {
      chips_->show();
      left_->hide();
      chips_->setGeometry(0, 0, w, 48);
      y = 48;
    } else {
      const int band = static_cast<int>(std::lround(AppAdaptive::scale(this, 148, 120) + options_.stackedExtraHeight));
      left_->show();
      left_->setGeometry(0, 0, w, band);
      y = band + 1;  // the line under the band is painted
    }
    right_->setGeometry(0, y, w, std::max(0, h - y));
    // The divider can move or vanish without the split itself being resized, so a repaint is asked
    // for.
    update();
    return;
  }
  if (chips_) chips_->hide();
  left_->show();
  handle_->show();
  const double handleWidth = handleWidthFor(this);
  const double usable = std::clamp(w - handleWidth, 0.0, static_cast<double>(w));
  // With the default options and a usable width of 800 this is min(280, 580) = 280: a current
  // width of 142 is shown as it is, 350 is cut to 280.
  const double maximum = std::min(options_.maxLeftFraction * usable, usable - options_.minRightWidth);
  const double minimum = std::clamp(options_.minLeftWidth, 0.0, usable);
  // In tight space the start pane's minimum beats the end pane's: with 300 usable, the maximum of
  // 80 is raised to the minimum of 100.
  const double upper = safeClampWidth(maximum, minimum, usable);
  lastMin_ = minimum;
  lastMax_ = upper;
  shownLeft_ = safeClampWidth(leftWidth_, minimum, upper);
  const int leftPx = static_cast<int>(std::lround(shownLeft_));
  const int handlePx = static_cast<int>(handleWidth);
  // Taken from the rounded start width, so that no gap or overlap of a pixel appears between the
  // parts.
  const int rightPx = std::max(0, w - leftPx - handlePx);
  if (isRightToLeft()) {
    left_->setGeometry(w - leftPx, 0, leftPx, h);
    handle_->setGeometry(w - leftPx - handlePx, 0, handlePx, h);
    right_->setGeometry(0, 0, rightPx, h);
  } else {
    left_->setGeometry(0, 0, leftPx, h);
    handle_->setGeometry(leftPx, 0, handlePx, h);
    right_->setGeometry(leftPx + handlePx, 0, rightPx, h);
  }
}

void ProductGroupSplit::resizeEvent(QResizeEvent*) { relayout(); }

void ProductGroupSplit::showEvent(QShowEvent*) { relayout(); }

void ProductGroupSplit::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of direction brings no resize, yet the hand-placed panes must swap sides.
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

void ProductGroupSplit::paintEvent(QPaintEvent*) {
  // With chips, the strip draws its own bottom line.
  if (!stacked_ || chips_) return;
  QPainter painter(this);
  painter.fillRect(QRect(0, left_->geometry().bottom() + 1, width(), 1), splitArgb(0xFFDCDCDC));
}

// ---- chips ----------------------------------------------------------------------------------------

ProductGroupChips::ProductGroupChips(QStringList groups, QString selected, std::optional<QString> bucketKey,
                                     std::optional<QString> bucketLabel, QWidget* parent, const QString& rootValue)
    : QWidget(parent) {
  setObjectName(QStringLiteral("productGroupChips"));
  setFixedHeight(48);
  // values_, labels_ and chips_ share one index. Only the bucket can have a label that differs
  // from its value.
  values_ << rootValue;
  labels_ << rootValue;
  for (const QString& group : groups) {
    values_ << group;
    labels_ << group;
  }
  if (bucketKey) {
    values_ << *bucketKey;
    labels_ << bucketLabel.value_or(QStringLiteral("Uncategorized"));
  }
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setWidgetResizable(true);
  auto* strip = new QWidget;
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(6);
  for (int i = 0; i < values_.size(); ++i) {
    // The constructor's parameter hides the signal of the same name, hence this->selected in the
    // callback.
    auto* chip = new GroupChip(values_[i], labels_[i], values_[i] == selected,
                               [this](const QString& value) { Q_EMIT this->selected(value); }, strip);
    row->addWidget(chip);
    chips_ << chip;
  }
  row->addStretch(1);
  scroll_->setWidget(strip);
  scroll_->viewport()->setAutoFillBackground(false);
  // The strip is built anew on each choice: the chosen chip is brought into view once it is laid out.
  if (const qsizetype index = values_.indexOf(selected); index >= 0) {
    // The strip may be replaced before the timer fires; the guarded pointers then turn the scroll
    // into nothing.
    QPointer<QScrollArea> area(scroll_);
    QPointer<QWidget> target(chips_.at(index));
    QTimer::singleShot(0, scroll_, [area, target] {
      if (area && target) area->ensureWidgetVisible(target, 8, 0);
    });
  }
  auto* layout = new QHBoxLayout(this);
  // The bottom pixel stays free for the line that paintEvent() draws.
  layout->setContentsMargins(0, 0, 0, 1);
  layout->addWidget(scroll_);
}

QStringList ProductGroupChips::values() const { return values_; }

QStringList ProductGroupChips::labels() const { return labels_; }

// An index out of range gives a null pointer.
QWidget* ProductGroupChips::chip(int index) const { return chips_.value(index); }

void ProductGroupChips::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.fillRect(QRect(0, height() - 1, width(), 1), splitArgb(0xFFDCDCDC));
}

}  // namespace orvo
