/*
 * Joins a model, a QTableView, a header and a footer into one table and decides how wide the
 * columns are shown. The model holds each column's own width; relayoutColumns() reads those and
 * writes only the header's section sizes, so stretching a column never alters its own width.
 * Changes to columns, fill column or look therefore end in a new layout pass. applyStyle() reads
 * the look again whenever it may have changed. Resizing and dragging a column are each a begin,
 * follow and end sequence whose state is kept here, and a follow call without its begin does
 * nothing.
 */
#include "features/management/widgets/shared/management_table.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"

namespace orvo {

// ---- table ----------------------------------------------------------------------------------------

ManagementTable::ManagementTable(QWidget* parent)
    : QWidget(parent), model_(new ManagementTableModel(this)) {
  setObjectName(QStringLiteral("managementTable"));
  view_ = new ManagementTableView(this);
  header_ = new ManagementTableHeader(this);
  view_->setHorizontalHeader(header_);
  view_->setModel(model_);
  view_->setItemDelegate(new ManagementCellDelegate(this));
  footer_ = new ManagementTableFooter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_);

  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, &ManagementTableFooter::setOffset);
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    const QString key = model_->rowKey(index.row());
    // Selected before the signal goes out, so a receiver of rowClicked already finds this key in
    // selectedKey().
    setSelectedKey(key);
    Q_EMIT rowClicked(key);
  });
  connect(view_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { Q_EMIT rowDoubleClicked(model_->rowKey(index.row())); });
  // Setting columns or rows can reset the model, and a reset can leave header sections at sizes
  // that no longer match the columns' own widths.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { relayoutColumns(); });
  applyStyle();
}

ManagementTable::~ManagementTable() = default;

QTableView* ManagementTable::view() const { return view_; }

void ManagementTable::applyStyle() {
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  // Must run before the layout pass, which reads the own widths that this may raise.
  fitWidthsToLabels();
  relayoutColumns();
  // The extra pixel is the divider line; paintedCellRect() takes it off again when a cell is
  // painted. The header and footer heights get one in the same way.
  view_->verticalHeader()->setDefaultSectionSize(rowHeight() + 1);
  header_->setFixedHeight(headerHeight() + 1);
  footer_->setFixedHeight(style.rowHeight + 1);
  QPalette palette = view_->palette();
  palette.setColor(QPalette::Base, style.rowBackground);
  view_->setPalette(palette);
  view_->viewport()->update();
  header_->viewport()->update();
}

void ManagementTable::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new parent can lie inside or outside a modern scope, so heights, colours and label widths
  // are worked out again.
  if (event->type() == QEvent::ParentChange) applyStyle();
  if (event->type() == QEvent::LayoutDirectionChange) relayoutColumns();
}

void ManagementTable::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends ParentChange only to the widget that is moved. When a container further up was moved
  // under a marked widget, this is where the table picks up the new look.
  applyStyle();
  relayoutColumns();
}

void ManagementTable::setColumns(QList<ManagementTableColumn> columns) {
  // A resize under way refers to a column that the new set may not contain, so it is dropped and
  // later moves are ignored.
  resizingColumn_.clear();
  model_->setColumns(std::move(columns));
  fitWidthsToLabels();
  relayoutColumns();
}

void ManagementTable::setModernWidthsFitLabels(bool fit) {
  modernWidthsFitLabels_ = fit;
  fitWidthsToLabels();
  relayoutColumns();
}

void ManagementTable::fitWidthsToLabels() {
  if (!modernWidthsFitLabels_) return;
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  // The look is known once the table sits in its page; the classic look keeps the given widths.
  if (!style.modern) return;
  const QFont font = style.headerFont(headerFontSize());
  const QFontMetrics metrics(font);
  // As the header cell draws it: the padding on both sides, the label, and a sort arrow with its gap.
  const int arrowSpace = font.pixelSize() + 1 + 4;
  for (int i = 0; i < model_->columns().size(); ++i) {
    ManagementTableColumn& column = model_->column(i);
    // Once per column: a width dragged since, or a set given again, stays as it is.
    if (column.label.isEmpty() || fittedColumns_.contains(column.id)) continue;
    fittedColumns_.insert(column.id);
    // With a label 60 pixels wide, padding of 12, a 12-pixel font and a sortable column, this is
    // 60 + 24 + 17 + 1 = 102.
    const double needed = metrics.horizontalAdvance(column.label) + 2.0 * style.cellHorizontalPadding +
                          (column.sortable ? arrowSpace : 0) + 1;
    // Only ever widens: for a need of 102, a column of 90 grows to 102 and one of 120 stays. The
    // cap applies to the need alone, so a column given more than 480 keeps its width.
    column.width = std::max(column.width, std::min(needed, kMaxColumnWidth));
  }
}

void ManagementTable::setFillColumn(const QString& columnId) {
  fillColumn_ = columnId;
  relayoutColumns();
}

void ManagementTable::setMinimumColumnWidth(double width) { minimumColumnWidth_ = width; }

void ManagementTable::setShortenLabels(bool shorten) {
  shortenLabels_ = shorten;
  header_->viewport()->update();
}

QString ManagementTable::shownLabel(const QString& columnId) const {
  const int index = columnIndex(columnId);
  if (index < 0) return {};
  const QString& label = model_->columns()[index].label;
  // Cuts to the section size, which includes any spare width, so a stretched column shows more of
  // its label than its own width would allow.
  return shortenLabels_ ? truncateColumnLabel(label, header_->sectionSize(index)) : label;
}

void ManagementTable::setSource(std::shared_ptr<const ManagementTableSource> source) {
  model_->setSource(std::move(source));
}

void ManagementTable::setTextFilter(const QString& needle, const QStringList& columnIds) {
  model_->setTextFilter(needle, columnIds);
}

void ManagementTable::setSearchTextsAhead(bool ahead) { model_->setSearchTextsAhead(ahead); }

void ManagementTable::setRowFilter(std::function<bool(int)> accept) { model_->setRowFilter(std::move(accept)); }

void ManagementTable::setPageSize(int rows) { model_->setPageSize(rows); }

void ManagementTable::setPage(int page) { model_->setPage(page); }

void ManagementTable::toggleSort(const QString& columnId) {
  TableSortState next = model_->sort();
  next.toggle(columnId);
  model_->setSort(next);
  header_->viewport()->update();
}

void ManagementTable::setSelectedKey(const QString& key) {
  if (selectedKey_ == key) return;
  selectedKey_ = key;
  view_->viewport()->update();
}

void ManagementTable::setTrailing(QWidget* trailing) { view_->setTrailing(trailing); }

QWidget* ManagementTable::trailing() const { return view_->trailing(); }

void ManagementTable::setFooterWidget(QWidget* footer) {
  // Handing in the current footer again must stop here, or the next line would delete the widget
  // that is about to be kept.
  if (footerWidget_ == footer) return;
  // The table owns its footer widget and deletes it on replacement, so a caller must not go on
  // using the old one.
  delete footerWidget_;
  footerWidget_ = footer;
  // Index 0 is the view and footer_ comes last, so index 1 puts the widget directly under the body
  // and above the text footer.
  if (footerWidget_) static_cast<QVBoxLayout*>(layout())->insertWidget(1, footerWidget_);
}

void ManagementTable::setFooterTexts(const QHash<QString, QString>& texts) {
  footer_->setTexts(texts);
  // The scroll bar reports only changes, so a body that is already scrolled sideways has to pass
  // its position on here.
  footer_->setOffset(view_->horizontalScrollBar()->value());
}

int ManagementTable::columnIndex(const QString& columnId) const {
  const QList<ManagementTableColumn>& columns = model_->columns();
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].id == columnId) return i;
  }
  return -1;
}

double ManagementTable::naturalWidth() const {
  double total = 0;
  for (const ManagementTableColumn& column : model_->columns()) total += column.width;
  return total;
}

int ManagementTable::shownWidth(const QString& columnId) const {
  const int index = columnIndex(columnId);
  return index < 0 ? 0 : header_->sectionSize(index);
}

void ManagementTable::setHeaderFontSizes(int classic, int modern) {
  if (classicHeaderFontSize_ == classic && modernHeaderFontSize_ == modern) return;
  classicHeaderFontSize_ = classic;
  modernHeaderFontSize_ = modern;
  header_->viewport()->update();
}

void ManagementTable::setRowHeights(std::optional<int> classic, std::optional<int> modern) {
  if (classicRowHeight_ == classic && modernRowHeight_ == modern) return;
  classicRowHeight_ = classic;
  modernRowHeight_ = modern;
  applyStyle();
}

int ManagementTable::rowHeight() const {
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  return (style.modern ? modernRowHeight_ : classicRowHeight_).value_or(style.rowHeight);
}

void ManagementTable::setHeaderHeights(std::optional<int> classic, std::optional<int> modern) {
  if (classicHeaderHeight_ == classic && modernHeaderHeight_ == modern) return;
  classicHeaderHeight_ = classic;
  modernHeaderHeight_ = modern;
  applyStyle();
}

int ManagementTable::headerHeight() const {
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  return (style.modern ? modernHeaderHeight_ : classicHeaderHeight_).value_or(style.headerHeight);
}

int ManagementTable::headerFontSize() const {
  return ManagementTableStyle::of(this).modern ? modernHeaderFontSize_ : classicHeaderFontSize_;
}

double ManagementTable::ownWidth(const QString& columnId) const {
  const int index = columnIndex(columnId);
  return index < 0 ? 0 : model_->columns()[index].width;
}

QStringList ManagementTable::visibleKeys() const {
  QStringList keys;
  for (int row = 0; row < model_->rowCount(); ++row) keys << model_->rowKey(row);
  return keys;
}

void ManagementTable::relayoutColumns() {
  const QList<ManagementTableColumn>& columns = model_->columns();
  // The header may not have as many sections as the model has columns yet; sizing by index would
  // then reach sections that do not exist.
  if (columns.isEmpty() || header_->count() != columns.size()) return;
  const double available = view_->viewport()->width();
  const double natural = naturalWidth();
  // Own widths are fractional, so half a pixel is tolerated: 800.4 in a viewport of 800 still
  // counts as fitting.
  overflowing_ = natural > available + 0.5;
  int fill = columnIndex(fillColumn_);
  if (fill < 0) fill = 0;
  QList<int> widths;
  int others = 0;
  for (int i = 0; i < columns.size(); ++i) {
    widths << static_cast<int>(std::lround(columns[i].width));
    if (i != fill) others += widths.last();
  }
  int shares = 0;
  int fixed = 0;
  for (int i = 0; i < columns.size(); ++i) {
    // Zero and negative shares both mean a fixed column, here and in the tests below.
    shares += std::max(0, columns[i].shares);
    if (columns[i].shares <= 0) fixed += widths[i];
  }
  if (!overflowing_ && shares > 0) {
    // The width the fixed columns leave, split by shares; the last sharing column takes what rounding left.
    const int free = static_cast<int>(std::floor(available)) - fixed;
    int given = 0;
    int seen = 0;
    int last = -1;
    for (int i = 0; i < columns.size(); ++i) {
      if (columns[i].shares <= 0) continue;
      seen += columns[i].shares;
      // Rounds the running total instead of each part, so rounding errors do not add up. With 500
      // free and three columns of one share each, the totals are 166, 333 and 500, giving widths
      // of 166, 167 and 167, provided their own widths are smaller.
      const int upTo = static_cast<int>(std::floor(static_cast<double>(free) * seen / shares));
      widths[i] = std::max(widths[i], upTo - given);
      given = upTo;
      last = i;
    }
    int used = 0;
    for (int w : widths) used += w;
    if (last >= 0 && used < static_cast<int>(std::floor(available))) widths[last] += static_cast<int>(std::floor(available)) - used;
  } else if (!overflowing_) {
    // Own widths of 180 (fill) and 120 in a viewport of 500 give the fill column 500 - 120 = 380.
    // The maximum keeps it from falling below its own width when rounding has used up the space.
    widths[fill] = std::max(widths[fill], static_cast<int>(std::floor(available)) - others);
  }
  for (int i = 0; i < columns.size(); ++i) {
    if (header_->sectionSize(i) != widths[i]) header_->resizeSection(i, widths[i]);
  }
  // The bar follows the decision above, not the rounded sizes. Two columns of 100.5 fit a viewport
  // of 201, yet round to 101 each, and an as-needed bar would appear for that one extra pixel.
  view_->setHorizontalScrollBarPolicy(overflowing_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  footer_->update();
}

void ManagementTable::beginColumnResize(const QString& columnId, double globalX) {
  const int index = columnIndex(columnId);
  if (index < 0) return;
  resizingColumn_ = columnId;
  resizeStartX_ = globalX;
  resizeStartWidth_ = model_->columns()[index].width;
  header_->viewport()->update();
}

void ManagementTable::updateColumnResize(const QString& columnId, double globalX) {
  // Moves count only for the column whose resize was begun, so late moves after the end, or after
  // a new column set, change nothing.
  if (resizingColumn_.isEmpty() || resizingColumn_ != columnId) return;
  const int index = columnIndex(columnId);
  if (index < 0) return;
  // In right-to-left layouts a column grows towards the left: a pointer going from 500 to 460
  // travels -40, which becomes +40 of width. Measuring from the start position, not the last move,
  // lets the width follow the pointer back exactly after it has hit a limit.
  const double travel = (globalX - resizeStartX_) * (isRightToLeft() ? -1 : 1);
  // std::clamp needs an upper bound no smaller than the lower one. With a minimum set to 600 both
  // become 600, and the minimum wins over the usual cap.
  model_->column(index).width = std::clamp(resizeStartWidth_ + travel, minimumColumnWidth_,
                                           std::max(minimumColumnWidth_, kMaxColumnWidth));
  relayoutColumns();
  header_->viewport()->update();
  view_->viewport()->update();
}

void ManagementTable::endColumnResize() {
  resizingColumn_.clear();
  header_->viewport()->update();
}

void ManagementTable::moveColumn(const QString& draggedId, const QString& targetId) {
  if (draggedId == targetId) return;
  const int from = columnIndex(draggedId);
  const int to = columnIndex(targetId);
  if (from < 0 || to < 0) return;
  // The copy carries the current own widths, so columns the user has resized keep their size after
  // the move.
  QList<ManagementTableColumn> columns = model_->columns();
  // For A B C D, dropping A on C moves index 0 to 2 and gives B C A D; dropping D on B moves 3 to
  // 1 and gives A D B C.
  columns.move(from, to);
  setColumns(std::move(columns));
  header_->viewport()->update();
}

void ManagementTable::beginColumnDrag(const QString& columnId) {
  if (!columnsMovable_ || columnIndex(columnId) < 0) return;
  draggedColumn_ = columnId;
  columnDropTarget_.clear();
  header_->viewport()->update();
}

void ManagementTable::hoverColumnDrag(const QString& targetId) {
  if (draggedColumn_.isEmpty()) return;
  // Hovering over the dragged column itself counts as no target, so letting go there leaves the
  // order alone.
  const QString target = targetId == draggedColumn_ ? QString() : targetId;
  if (target == columnDropTarget_) return;
  columnDropTarget_ = target;
  header_->viewport()->update();
}

void ManagementTable::endColumnDrag(bool drop) {
  // Both ids are taken out and cleared before the move, so whatever reacts to the new column set
  // already sees the drag as finished. A cancelled drag is cleared the same way.
  const QString dragged = std::exchange(draggedColumn_, QString());
  const QString target = std::exchange(columnDropTarget_, QString());
  if (drop && !dragged.isEmpty() && !target.isEmpty()) moveColumn(dragged, target);
  header_->viewport()->update();
}

void ManagementTable::setKeepSourceOrder(bool keep) { model_->setKeepSourceOrder(keep); }

}  // namespace orvo
