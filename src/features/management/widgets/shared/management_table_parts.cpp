/*
 * Draws the header, footer, cells and scrolling body of a table, and turns mouse and wheel input
 * into calls on the ManagementTable that owns them. The parts keep just passing state such as the
 * hovered or pressed section; columns come from the table's model, and sort, selection, resize and
 * drag state from the table itself. Header section positions are the shared measure: the footer
 * and the trailing widget line up by them. The body appends that trailing widget below the last
 * row by extending the vertical scroll range and moving the widget whenever the view scrolls or
 * its geometry changes.
 */
#include "features/management/widgets/shared/management_table_parts.h"

#include "features/management/widgets/shared/management_table.h"
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"

namespace orvo {
namespace {

// The cell text's horizontal alignment as the model gives it.
Qt::Alignment cellAlignment(const QModelIndex& index) {
  // Drops the vertical part of the model's alignment, so the caller can add its own.
  return Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
}

// Left/right alignment read in the layout direction (Qt::AlignLeft means the start edge here).
Qt::Alignment visualAlignment(Qt::Alignment alignment, Qt::LayoutDirection direction) {
  // Left and right swap in a right-to-left layout, while centred stays as it is.
  return QStyle::visualAlignment(direction, alignment);
}

}  // namespace

// ---- header ---------------------------------------------------------------------------------------

ManagementTableHeader::ManagementTableHeader(ManagementTable* table)
    : QHeaderView(Qt::Horizontal, table), table_(table) {
  setObjectName(QStringLiteral("managementTableHeader"));
  // The base class's own clicking, moving and resizing stay off, because the mouse handlers below
  // do the sorting, dragging and resizing through the table.
  setSectionsClickable(false);
  setSectionsMovable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Fixed);
  setStretchLastSection(false);
  // Lets the table set narrow columns that the style's default minimum would otherwise widen.
  setMinimumSectionSize(1);
  // Hover colour and the resize cursor need move events while no button is down.
  setMouseTracking(true);
}

// The grip lies inside its own section, at the end edge: right in left-to-right layouts, left
// otherwise. With x 100, width 80 and a grip of 8 it starts at 172. A section narrower than the
// grip is covered by it entirely.
QRect ManagementTableHeader::gripRect(int logicalIndex) const {
  const int x = sectionViewportPosition(logicalIndex);
  const int w = sectionSize(logicalIndex);
  if (isRightToLeft()) return QRect(x, 0, std::min(kGripWidth, w), height());
  return QRect(x + w - std::min(kGripWidth, w), 0, std::min(kGripWidth, w), height());
}

int ManagementTableHeader::gripAt(const QPoint& pos) const {
  const int logical = logicalIndexAt(pos);
  if (logical < 0 || logical >= table_->model()->columns().size()) return -1;
  // Static columns have no grip, so a press there goes on as an ordinary press.
  if (!table_->model()->columns()[logical].sortable) return -1;
  return gripRect(logical).contains(pos) ? logical : -1;
}

bool ManagementTableHeader::isDropTarget(int logicalIndex) const {
  const QList<ManagementTableColumn>& columns = table_->model()->columns();
  // An empty target means that nothing is being dragged over a column, and must not match a column
  // whose id is empty.
  return logicalIndex >= 0 && logicalIndex < columns.size() && !table_->columnDropTarget().isEmpty() &&
         table_->columnDropTarget() == columns[logicalIndex].id;
}

QString ManagementTableHeader::labelAsDrawn(int logicalIndex) const {
  const QList<ManagementTableColumn>& columns = table_->model()->columns();
  if (logicalIndex < 0 || logicalIndex >= columns.size()) return {};
  const ManagementTableColumn& column = columns[logicalIndex];
  const ManagementTableStyle& style = ManagementTableStyle::of(table_);
  const QFont font = style.headerFont(table_->headerFontSize());
  const bool sorted = column.sortable && table_->sortState().isSorted(column.id);
  // Must stay equal to arrowSpace in paintSection, or the label is cut for a different room than
  // it is drawn in. A sorted column with a 12 pixel font that is not modern gives up 12 + 4 = 16
  // pixels.
  const int arrowSpace = sorted ? (style.modern ? font.pixelSize() + 1 : font.pixelSize()) + 4 : 0;
  const int room = sectionSize(logicalIndex) - 2 * style.cellHorizontalPadding - arrowSpace;
  // Whole when it fits, else cut at its end with an ellipsis. A joined script's cut keeps its letters'
  // joined forms, which can come out a little wider than asked: then it is cut again, shorter.
  const QFontMetricsF metrics(font);
  const QString label = table_->shownLabel(column.id);
  qreal target = std::max(0, room);
  QString shown = metrics.elidedText(label, Qt::ElideRight, target);
  for (int tries = 0; tries < 4 && shown != label && metrics.horizontalAdvance(shown) > room; ++tries) {
    // Takes off the excess plus one pixel, so the target shrinks on every try. With room 60 and a
    // cut text 63 wide, the next target is 60 - 4 = 56. After four tries the text is used as it
    // is, and the clip in paintSection holds it in.
    target -= metrics.horizontalAdvance(shown) - room + 1;
    shown = metrics.elidedText(label, Qt::ElideRight, std::max<qreal>(0, target));
  }
  return shown;
}

void ManagementTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QList<ManagementTableColumn>& columns = table_->model()->columns();
  if (logicalIndex < 0 || logicalIndex >= columns.size()) return;
  const ManagementTableColumn& column = columns[logicalIndex];
  const ManagementTableStyle& style = ManagementTableStyle::of(table_);
  const TableSortState& sort = table_->sortState();
  const bool sorted = column.sortable && sort.isSorted(column.id);
  const bool resizing = table_->resizingColumn() == column.id;
  // The last pixel line of the section is left out here, as the header divider fills it at the
  // end.
  const QRect cell(rect.x(), rect.y(), rect.width(), rect.height() - 1);
  const bool rtl = isRightToLeft();

  painter->save();
  QColor background = sorted ? style.sortedHeaderBackground : style.headerBackground;
  if (style.modern && column.sortable && hovered_ == logicalIndex && !sorted) {
    QColor hover = style.sortedHeaderBackground;
    hover.setAlphaF(0.7);
    // The hover colour is partly transparent, so the plain background has to be painted beneath it
    // first.
    painter->fillRect(cell, background);
    background = hover;
  }
  painter->fillRect(cell, background);
  // A column dragged over this cell tints it with the drop-target colour.
  if (isDropTarget(logicalIndex)) painter->fillRect(cell, style.dropTargetHeaderBackground);

  // Label and arrow inside the cell padding. A start-aligned label leaves the arrow at the end edge;
  // centred and end-aligned labels keep the arrow right after them.
  const int pad = style.cellHorizontalPadding;
  const QRect content = cell.adjusted(pad, 0, -pad, 0);
  const QFont font = style.headerFont(table_->headerFontSize());
  painter->setFont(font);
  painter->setPen(column.sortable ? style.text : style.mutedText);
  const QFontMetrics metrics(font);
  const int arrowSize = sorted ? (style.modern ? font.pixelSize() + 1 : font.pixelSize()) : 0;
  const int arrowSpace = sorted ? arrowSize + 4 : 0;
  const QString label = labelAsDrawn(logicalIndex);
  // Rounded up so that a fraction of a pixel does not cost the last letter, then capped so that
  // label and arrow together fit the content.
  const int labelWidth = std::min(static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(label))),
                                  std::max(0, content.width() - arrowSpace));
  const int used = labelWidth + arrowSpace;
  int labelX = 0;
  int arrowX = 0;
  if (!column.centred && !column.rightAligned) {
    labelX = rtl ? content.right() + 1 - labelWidth : content.x();
    // QRect::right() is the last pixel inside the rectangle, so the + 1 gives the edge itself
    // before the size is taken off.
    arrowX = rtl ? content.x() : content.right() + 1 - arrowSize;
  } else {
    // Label and arrow are placed as one group. With content at 10, 100 wide, a 40 wide label and a
    // 12 pixel arrow, used is 56 and a centred group starts at 10 + 22 = 32. The arrow then stands
    // at 32 + 40 + 4 = 76; right to left it stands at 32 and the label at 48.
    const int groupX = column.centred ? content.x() + (content.width() - used) / 2
                                      : (rtl ? content.x() : content.right() + 1 - used);
    labelX = rtl ? groupX + arrowSpace : groupX;
    arrowX = rtl ? groupX : groupX + labelWidth + 4;
  }
  painter->setClipRect(content);
  // Anchored at the label's start, so that anything past its box would lose its end, never its start.
  painter->drawText(QRect(labelX, content.y(), labelWidth, content.height()),
                    Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), label);
  if (sorted) {
    const QRectF arrowBox(arrowX, cell.center().y() - arrowSize / 2.0, arrowSize, arrowSize);
    const bool up = sort.direction == SortDirection::ascending;
    QPolygonF triangle;
    // A quarter is left free on each side: an arrow of 12 has an inset of 3 and draws a triangle 6
    // wide and 6 high.
    const qreal inset = arrowSize * 0.25;
    if (up) {
      triangle << QPointF(arrowBox.center().x(), arrowBox.top() + inset)
               << QPointF(arrowBox.right() - inset, arrowBox.bottom() - inset)
               << QPointF(arrowBox.left() + inset, arrowBox.bottom() - inset);
    } else {
      triangle << QPointF(arrowBox.left() + inset, arrowBox.top() + inset)
               << QPointF(arrowBox.right() - inset, arrowBox.top() + inset)
               << QPointF(arrowBox.center().x(), arrowBox.bottom() - inset);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(style.modern ? style.sortIndicator : style.text);
    painter->drawPolygon(triangle);
    painter->setRenderHint(QPainter::Antialiasing, false);
  }
  // The edges and dividers below lie outside the padded content, so the clip would swallow them.
  painter->setClipping(false);

  // The trailing edge: 2 accent pixels while resizing, else one border pixel.
  const int edgeWidth = resizing ? 2 : 1;
  const QColor edge = resizing ? style.sortIndicator : style.border;
  const int edgeX = rtl ? cell.left() : cell.right() + 1 - edgeWidth;
  painter->fillRect(QRect(edgeX, cell.top(), edgeWidth, cell.height()), edge);
  if (style.modern) {
    QColor bottom = style.border;
    bottom.setAlphaF(0.9);
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), bottom);
  }
  // The header divider under the row.
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), style.headerDivider());
  painter->restore();
}

void ManagementTableHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The grip is tested first and leaves pressed_ alone, so the release that ends a resize does not
  // count as a click that sorts.
  const int grip = gripAt(event->position().toPoint());
  if (grip >= 0) {
    resizing_ = true;
    table_->beginColumnResize(table_->model()->columns()[grip].id, event->globalPosition().x());
    return;
  }
  pressed_ = logicalIndexAt(event->position().toPoint());
  // Held long enough, the press picks the column up instead of sorting.
  if (table_->columnsMovable() && pressed_ >= 0) {
    const int held = pressed_;
    QPointer<ManagementTableHeader> self(this);
    QTimer::singleShot(ManagementTable::kColumnDragDelayMs, this, [self, held] {
      // By the time the timer fires, the button may be up, another section pressed or a resize
      // begun; pressed_ and resizing_ tell. The columns are read afresh because the set may have
      // changed during the wait.
      if (!self || self->pressed_ != held || self->resizing_) return;
      const QList<ManagementTableColumn>& columns = self->table_->model()->columns();
      if (held < columns.size() && columns[held].sortable) self->table_->beginColumnDrag(columns[held].id);
    });
  }
}

void ManagementTableHeader::mouseMoveEvent(QMouseEvent* event) {
  // A resize wins over a column drag, and both win over hovering, so cursor and hover colour stay
  // still while either runs.
  if (resizing_) {
    table_->updateColumnResize(table_->resizingColumn(), event->globalPosition().x());
    return;
  }
  const QPoint pos = event->position().toPoint();
  if (!table_->draggedColumn().isEmpty()) {
    const int over = logicalIndexAt(pos);
    const QList<ManagementTableColumn>& columns = table_->model()->columns();
    // Static columns and the space beside the columns take no drop, which the table is told by an
    // empty id.
    table_->hoverColumnDrag(over >= 0 && over < columns.size() && columns[over].sortable ? columns[over].id : QString());
    return;
  }
  setCursor(gripAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
  const int hovered = logicalIndexAt(pos);
  if (hovered != hovered_) {
    hovered_ = hovered;
    viewport()->update();
  }
}

void ManagementTableHeader::mouseReleaseEvent(QMouseEvent* event) {
  if (resizing_) {
    resizing_ = false;
    table_->endColumnResize();
    return;
  }
  if (!table_->draggedColumn().isEmpty()) {
    pressed_ = -1;
    const int over = logicalIndexAt(event->position().toPoint());
    const QList<ManagementTableColumn>& columns = table_->model()->columns();
    // The target is set once more from the release position, since the last move event may have
    // been over another column. It must come before endColumnDrag, which finishes the drag.
    table_->hoverColumnDrag(over >= 0 && over < columns.size() && columns[over].sortable ? columns[over].id : QString());
    table_->endColumnDrag(true);
    return;
  }
  const int released = logicalIndexAt(event->position().toPoint());
  // Cleared wherever the release lands, so a hold timer that fires with nothing pressed starts no
  // drag. A click sorts only when press and release hit the same section.
  const int pressed = std::exchange(pressed_, -1);
  if (released < 0 || released != pressed) return;
  const QList<ManagementTableColumn>& columns = table_->model()->columns();
  if (released < columns.size() && columns[released].sortable) table_->toggleSort(columns[released].id);
}

// Qt sends a double click in place of the second press. Without passing it on, pressed_ would be
// -1 at the second release and two quick clicks would toggle the sort once.
void ManagementTableHeader::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ManagementTableHeader::leaveEvent(QEvent* event) {
  hovered_ = -1;
  viewport()->update();
  QHeaderView::leaveEvent(event);
}

// ---- footer ---------------------------------------------------------------------------------------

ManagementTableFooter::ManagementTableFooter(ManagementTable* table) : QWidget(table), table_(table) {
  setObjectName(QStringLiteral("managementTableFooter"));
  // Stays hidden until setTexts brings at least one text.
  hide();
}

void ManagementTableFooter::setTexts(const QHash<QString, QString>& texts) {
  texts_ = texts;
  setVisible(!texts_.isEmpty());
  update();
}

// paintEvent takes the positions from the header, so a new offset just has to cause a repaint.
void ManagementTableFooter::setOffset(int offset) {
  if (offset_ == offset) return;
  offset_ = offset;
  update();
}

void ManagementTableFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ManagementTableStyle& style = ManagementTableStyle::of(table_);
  painter.fillRect(rect(), style.headerBackground);
  painter.fillRect(QRect(0, 0, width(), 1), style.border);
  const QList<ManagementTableColumn>& columns = table_->model()->columns();
  ManagementTableHeader* header = table_->header();
  painter.setFont(style.cellFont(600));
  painter.setPen(style.text);
  const int pad = style.cellHorizontalPadding;
  // Cells stand under the header's cells, whose viewport may start past a scroll bar.
  const int shift = header->viewport()->mapTo(table_, QPoint(0, 0)).x() - mapTo(table_, QPoint(0, 0)).x();
  for (int i = 0; i < columns.size(); ++i) {
    const QRect cell(shift + header->sectionViewportPosition(i), 1, header->sectionSize(i), height() - 1);
    // A column without a text yields an empty string, and its cell still gets the separator.
    const QString text = texts_.value(columns[i].id);
    const Qt::Alignment align = columns[i].centred ? Qt::AlignHCenter
                                                   : (columns[i].rightAligned ? Qt::AlignRight : Qt::AlignLeft);
    const QRect content = cell.adjusted(pad, 0, -pad, 0);
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, content.width());
    painter.drawText(content, Qt::AlignVCenter | visualAlignment(align, layoutDirection()), shown);
    const int edgeX = isRightToLeft() ? cell.left() : cell.right();
    painter.fillRect(QRect(edgeX, cell.top(), 1, cell.height()), style.cellSeparator());
  }
}

// ---- cells ----------------------------------------------------------------------------------------

ManagementCellDelegate::ManagementCellDelegate(ManagementTable* table) : QStyledItemDelegate(table), table_(table) {}

QSize ManagementCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The extra pixel is the row divider that paint() draws at the bottom of the cell.
  return QSize(100, table_->rowHeight() + 1);
}

void ManagementCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const ManagementTableStyle& style = ManagementTableStyle::of(table_);
  auto* view = static_cast<ManagementTableView*>(table_->view());
  const QRect full = option.rect;
  // Cell content leaves the divider line free: of 41 pixels, the upper 40 are the row and the last
  // one is the divider.
  const QRect row(full.x(), full.y(), full.width(), full.height() - 1);
  const QString key = index.data(ManagementTableModel::kRowKeyRole).toString();
  // An empty selected key means no selection; without that test, rows with an empty key would look
  // selected.
  const bool selected = !table_->selectedKey().isEmpty() && key == table_->selectedKey();
  const bool hovered = view->hoveredRow() == index.row();
  const bool rtl = option.direction == Qt::RightToLeft;

  painter->fillRect(row, selected ? style.selectedRowBackground : (hovered ? style.rowHover : style.rowBackground));

  const QVariantList emphasis = index.data(ManagementTableModel::kEmphasisRole).toList();
  const bool bold = emphasis.value(0).toBool();
  const bool muted = emphasis.value(1).toBool();
  const int weight = emphasis.value(3).toInt();
  // A weight from the source wins. Without one, bold gives 600 and plain text 400.
  const QFont font = style.cellFont(weight > 0 ? weight : (bold ? 600 : 400));
  painter->setFont(font);
  const QVariant tone = emphasis.value(2);
  painter->setPen(tone.isValid() ? tone.value<QColor>() : style.cellTextColor(muted));
  const int pad = style.cellHorizontalPadding;
  const QRect content = row.adjusted(pad, 0, -pad, 0);
  const QString text = index.data(Qt::DisplayRole).toString();
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, content.width()));
  // A cell reads in the direction of its own text, in its column's place: a date or a negative amount in a
  // right-to-left screen keeps its day first and its sign in front ("5 Mar 2024", "-30.00").
  QTextOption textOption(Qt::AlignVCenter | visualAlignment(cellAlignment(index), option.direction));
  textOption.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  textOption.setWrapMode(QTextOption::NoWrap);
  painter->drawText(QRectF(content), shown, textOption);

  // The trailing cell separator and the row divider.
  painter->fillRect(QRect(rtl ? row.left() : row.right(), row.top(), 1, row.height()), style.cellSeparator());
  painter->fillRect(QRect(full.left(), full.bottom(), full.width(), 1), style.rowDivider());

  // The outline is put together cell by cell: top and bottom lines here, the sides from the first
  // and last column. It comes last to lie over the separators, and inside row, so the divider
  // below stays visible.
  if (selected && style.outlineSelectedRow) {
    const int columns = index.model()->columnCount();
    const bool first = index.column() == 0;
    const bool last = index.column() == columns - 1;
    painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), style.accent);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), style.accent);
    if (first) painter->fillRect(QRect(rtl ? row.right() : row.left(), row.top(), 1, row.height()), style.accent);
    if (last) painter->fillRect(QRect(rtl ? row.left() : row.right(), row.top(), 1, row.height()), style.accent);
  }
}

// ---- body -----------------------------------------------------------------------------------------

ManagementTableView::ManagementTableView(ManagementTable* table) : QTableView(table), table_(table) {
  setObjectName(QStringLiteral("managementTableBody"));
  setShowGrid(false);
  // Selection is held as a key by the table and drawn by the delegate, so the view keeps none of
  // its own.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // updateGeometries sets the vertical range in pixels, which fits this mode and not scrolling by
  // item.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setFrameShape(QFrame::NoFrame);
  setCornerButtonEnabled(false);
  setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
}

void ManagementTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The columns go first, as the trailing widget takes its width from the header's length.
  table_->relayoutColumns();
  placeTrailing();
}

void ManagementTableView::setTrailing(QWidget* trailing) {
  if (trailing_ == trailing) return;
  if (trailing_) {
    // The filter goes before the delete, so that events sent while the old widget is being
    // destroyed do not lead back into updateGeometries. The view owns the widget it was given and
    // deletes it on replacement.
    trailing_->removeEventFilter(this);
    delete trailing_;
  }
  trailing_ = trailing;
  if (trailing_) {
    // Hidden by its owner stays hidden; otherwise it shows with the rows.
    const bool hidden = trailing_->testAttribute(Qt::WA_WState_ExplicitShowHide) && trailing_->isHidden();
    // Changing the parent hides a widget, which is why its hidden state was read beforehand and it
    // is shown again here.
    trailing_->setParent(viewport());
    if (!hidden) trailing_->show();
    trailing_->installEventFilter(this);
  }
  // Also needed when the trailing widget was removed, to bring the scroll range back to the rows
  // alone.
  updateGeometries();
}

int ManagementTableView::trailingHeight() const {
  if (!trailing_ || trailing_->isHidden()) return 0;
  const int width = viewport()->width();
  const int forWidth = trailing_->hasHeightForWidth() ? trailing_->heightForWidth(width) : -1;
  // A negative heightForWidth falls back to the size hint. That hint may itself be -1 for a widget
  // without a layout, and the 0 below catches it.
  const int height = forWidth >= 0 ? forWidth : trailing_->sizeHint().height();
  return std::max({height, trailing_->minimumHeight(), 0});
}

void ManagementTableView::updateGeometries() {
  // The base class sets a range for the rows alone, so it must run before the range is widened.
  // Rows of 400, a trailing height of 60 and a viewport of 300 give 160 instead of 100.
  QTableView::updateGeometries();
  if (!trailing_) return;
  // The scroll reaches past the last row by the trailing element's height.
  const int extent = verticalHeader()->length() + trailingHeight() - viewport()->height();
  verticalScrollBar()->setRange(0, std::max(0, extent));
  placeTrailing();
}

void ManagementTableView::scrollContentsBy(int dx, int dy) {
  // The base call moves the header offsets that placeTrailing reads, so it comes first.
  QTableView::scrollContentsBy(dx, dy);
  placeTrailing();
}

void ManagementTableView::placeTrailing() {
  if (!trailing_ || trailing_->isHidden()) return;
  // As wide as the rows (the whole table, scrolled sideways with them), at least the visible width.
  const int top = verticalHeader()->length() - verticalOffset();
  const int width = std::max(horizontalHeader()->length(), viewport()->width());
  const int offset = horizontalHeader()->offset();
  // Right to left, the widget's right edge meets the viewport's at offset 0: 500 wide in a
  // viewport of 300 puts x at -200. Left to right, an offset of 50 puts x at -50.
  const int x = isRightToLeft() ? viewport()->width() - width + offset : -offset;
  trailing_->setGeometry(x, top, width, trailingHeight());
}

bool ManagementTableView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == trailing_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      // These events can change the height the widget takes up, so range and position are worked
      // out again. The event still goes on to the widget.
      case QEvent::LayoutRequest: updateGeometries(); break;
      default: break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

bool ManagementTableView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize: {
      // The viewport also changes width when a vertical scroll bar comes or goes. The base handles
      // the event first, then the columns are fitted to the new width.
      const bool handled = QTableView::viewportEvent(event);
      table_->relayoutColumns();
      return handled;
    }
    case QEvent::MouseMove:
      // rowAt gives -1 below the last row, which clears the hover.
      setHoveredRow(rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y()));
      break;
    case QEvent::Leave: setHoveredRow(-1); break;
    default: break;
  }
  return QTableView::viewportEvent(event);
}

void ManagementTableView::setHoveredRow(int row) {
  // Moves within one row stop here; otherwise each of them would repaint the whole viewport.
  if (hoveredRow_ == row) return;
  hoveredRow_ = row;
  viewport()->update();
}

void ManagementTableView::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  // Touchpads report exact pixels; a plain wheel leaves them null and the angle is used instead.
  const QPoint delta = pixels.isNull() ? event->angleDelta() : pixels;
  QScrollBar* across = horizontalScrollBar();
  if (delta.x() != 0) {
    across->setValue(across->value() - delta.x());
    event->accept();
    return;
  }
  if (delta.y() == 0) return;
  // With nothing to scroll vertically but columns overflowing, the wheel moves the table sideways
  // instead. At value 100, a delta of -120 asks for 220, held to the bar's maximum.
  if (verticalScrollBar()->maximum() > 0 || !table_->isOverflowing()) {
    QTableView::wheelEvent(event);
    return;
  }
  across->setValue(std::clamp(across->value() - delta.y(), across->minimum(), across->maximum()));
  event->accept();
}

void ManagementTableView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (model() && model()->rowCount() == 0) {
    // An empty list still shows one row divider across the table.
    QPainter painter(viewport());
    const ManagementTableStyle& style = ManagementTableStyle::of(table_);
    int width = 0;
    for (int i = 0; i < horizontalHeader()->count(); ++i) width += horizontalHeader()->sectionSize(i);
    // Follows the horizontal scroll in the same way as placeTrailing does.
    const int x = isRightToLeft() ? viewport()->width() - width + horizontalHeader()->offset()
                                  : -horizontalHeader()->offset();
    painter.fillRect(QRect(x, 0, width, 1), style.rowDivider());
  }
}

}  // namespace orvo
