/*
 * Builds four label-and-amount lines once, in two blocks, and afterwards only moves and hides
 * those blocks. Each placement goes through relayout, which asks runOf for the span of a column
 * run. Signals from the table's header, scroll bar and model lead there, as do new totals and the
 * strip's own resize, show and direction events. The strip keeps a plain pointer to the table and
 * reads it on each placement, so the table must still exist then.
 */
#include "features/management/widgets/stock/stock_summary_footer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "core/utils/money.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"

namespace orvo {
namespace {

constexpr QRgb kAccent = 0xFF00A1E4;
constexpr QRgb kLabelGrey = 0xFF777777;
constexpr QRgb kAmountText = 0xFF333333;

QFont sized(const QFont& base, int px, int weight = QFont::Normal) {
  QFont font = base;
  font.setPixelSize(px);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

StockTotalLabel::StockTotalLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// A plain QLabel asks for the width of its text here; zero lets the layout squeeze the label and
// leave the elision to paintEvent.
QSize StockTotalLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void StockTotalLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  const QRect box = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
  // Placed by the strip's direction, read in the text's own: an English label keeps its colon at its end
  // on a right-to-left screen.
  const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
  // visualAlignment already swaps right for left on a right-to-left strip, and AlignAbsolute keeps
  // drawText from mirroring it again. AlignRight therefore draws at the left edge there, whichever
  // way the text reads.
  painter.drawText(box, static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::AlignAbsolute) | direction,
                   shown);
}

StockSummaryFooter::StockSummaryFooter(ManagementTable* table, QWidget* parent) : QWidget(parent), table_(table) {
  setObjectName(QStringLiteral("stockSummaryFooter"));
  setFixedHeight(kHeight);
  // Both arrays keep the order of the Total enum, because label() and amount() index with it; the
  // totals array in setTotals must match too.
  const char* texts[] = {"Total cost:", "Total cost inc. tax:", "Total:", "Total inc. tax:"};
  const char* names[] = {"totalCost", "totalCostInclTax", "totalValue", "totalValueInclTax"};
  for (int b = 0; b < 2; ++b) {
    auto* block = new QWidget(this);
    block->setObjectName(b == 0 ? QStringLiteral("stockCostBlock") : QStringLiteral("stockValueBlock"));
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 6, 0);
    lines->setSpacing(2);
    lines->addStretch(1);
    for (int i = b * 2; i < b * 2 + 2; ++i) {
      auto* line = new QHBoxLayout;
      line->setSpacing(6);
      auto* label = new StockTotalLabel(QString::fromLatin1(texts[i]));
      label->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Label"));
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setFont(sized(font(), 12));
      QPalette grey = label->palette();
      grey.setColor(QPalette::WindowText, QColor::fromRgba(kLabelGrey));
      label->setPalette(grey);
      auto* amount = new QLabel;
      amount->setObjectName(QString::fromLatin1(names[i]));
      amount->setFont(sized(font(), 12, QFont::Bold));
      QPalette dark = amount->palette();
      dark.setColor(QPalette::WindowText, QColor::fromRgba(kAmountText));
      amount->setPalette(dark);
      // The stretch gives spare width to the label alone, so in a narrow block the label shortens
      // before the amount does.
      line->addWidget(label, 1);
      line->addWidget(amount);
      lines->addLayout(line);
      labels_[i] = label;
      amounts_[i] = amount;
    }
    lines->addStretch(1);
    blocks_[b] = block;
  }
  setTotals(0, 0, 0, 0);
  // The blocks follow the columns: their widths, the stretch of the name column and the sideways scroll.
  QHeaderView* header = static_cast<QHeaderView*>(table_->header());
  connect(header, &QHeaderView::sectionResized, this, &StockSummaryFooter::relayout);
  connect(header, &QHeaderView::geometriesChanged, this, &StockSummaryFooter::relayout);
  connect(table_->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &StockSummaryFooter::relayout);
  connect(table_->model(), &QAbstractItemModel::modelReset, this, &StockSummaryFooter::relayout);
}

void StockSummaryFooter::setTotals(double cost, double costInclTax, double value, double valueInclTax) {
  const double totals[] = {cost, costInclTax, value, valueInclTax};
  for (int i = 0; i < 4; ++i) amounts_[i]->setText(formatMoney(totals[i]));
  relayout();
}

QRect StockSummaryFooter::runOf(const QString& first, const QString& last) const {
  const QList<ManagementTableColumn> columns = table_->columns();
  int from = -1;
  int to = -1;
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].id == first) from = i;
    if (columns[i].id == last) to = i;
  }
  // A missing last column leaves `to` at -1, below any found `from`, so the second test catches it
  // together with a reversed run.
  if (from < 0 || to < from) return {};
  // Only once the strip sits in the table does it stand under the header.
  if (!table_->isAncestorOf(this)) return {};
  auto* header = static_cast<QHeaderView*>(table_->header());
  // Both origins are taken in the table's coordinates, so their difference turns a header x into a
  // strip x: a header viewport at 30 and a strip at 10 give 20, and a section at 100 lands at 120.
  const int shift = header->viewport()->mapTo(table_, QPoint(0, 0)).x() - mapTo(table_, QPoint(0, 0)).x();
  int left = std::numeric_limits<int>::max();
  int right = std::numeric_limits<int>::min();
  for (int i = from; i <= to; ++i) {
    const int x = shift + header->sectionViewportPosition(i);
    // On a right-to-left header later columns lie further left, so the outer edges are searched
    // for: sections at 300 and 200, each 100 wide, give 200 to 400.
    left = std::min(left, x);
    right = std::max(right, x + header->sectionSize(i));
  }
  return QRect(left, 1, right - left, height() - 1);
}

void StockSummaryFooter::relayout() {
  const QRect costs = runOf(QStringLiteral("costPrice"), QStringLiteral("costInclTax"));
  const QRect values = runOf(QStringLiteral("value"), QStringLiteral("valueInclTax"));
  blocks_[0]->setGeometry(costs);
  blocks_[1]->setGeometry(values);
  // A span is empty when a column is missing, the strip is outside the table or the columns have
  // no width.
  blocks_[0]->setVisible(!costs.isEmpty());
  blocks_[1]->setVisible(!values.isEmpty());
}

void StockSummaryFooter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// A placement made before the strip sat in the table found no span and hid both blocks, so it is
// done again here.
void StockSummaryFooter::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  relayout();
}

void StockSummaryFooter::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

// sendEvent delivers at once and takes no ownership, so the received event can be passed on.
void StockSummaryFooter::wheelEvent(QWheelEvent* event) {
  // The strip cannot scroll by itself: the wheel scrolls the table.
  QApplication::sendEvent(table_->view()->viewport(), event);
}

void StockSummaryFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // Painted after the white, which would cover it; the blocks start at y 1 and leave this row
  // free.
  painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(kAccent));
}

}  // namespace orvo
