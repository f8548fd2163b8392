#pragma once

// The inner parts of ManagementTable: its header row, its body view and its footer. Only the table
// creates them; tests reach them through ManagementTable to look at what they show.
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

namespace orvo {

class ManagementTable;

// The header row: one painted cell per column (sorted background and arrow, resize grip at the trailing
// edge, a 2-pixel accent edge while resizing) over the header divider line.
class ManagementTableHeader : public QHeaderView {
  Q_OBJECT

public:
  static constexpr int kGripWidth = 8;

  explicit ManagementTableHeader(ManagementTable* table);

  // The grip of the section in viewport coordinates (its trailing 8 pixels).
  QRect gripRect(int logicalIndex) const;
  // A dragged column hovers over the section: it is drawn in the drop-target colour.
  bool isDropTarget(int logicalIndex) const;
  // The section's label as drawn: whole when it fits beside the sort arrow, else cut with an ellipsis.
  QString labelAsDrawn(int logicalIndex) const;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  int gripAt(const QPoint& pos) const;

  ManagementTable* table_;
  int pressed_ = -1;
  int hovered_ = -1;
  bool resizing_ = false;
};

// The footer row, painted at the columns' places and scrolled with the body.
class ManagementTableFooter : public QWidget {
  Q_OBJECT

public:
  explicit ManagementTableFooter(ManagementTable* table);

  void setTexts(const QHash<QString, QString>& texts);
  const QHash<QString, QString>& texts() const { return texts_; }
  int offset() const { return offset_; }
  void setOffset(int offset);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  ManagementTable* table_;
  QHash<QString, QString> texts_;
  int offset_ = 0;
};

// The body: rows of painted cells, hover and the selected row, the sideways wheel rule.
class ManagementTableView : public QTableView {
  Q_OBJECT

public:
  explicit ManagementTableView(ManagementTable* table);

  int hoveredRow() const { return hoveredRow_; }

  // An element placed after the last row, inside the body's scroll: the rows scroll up to make room for
  // it, and it moves with them, up and down and sideways. It is as wide as the rows; a hidden one takes no room.
  void setTrailing(QWidget* trailing);
  QWidget* trailing() const { return trailing_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  void setHoveredRow(int row);
  int trailingHeight() const;
  void placeTrailing();

  ManagementTable* table_;
  QWidget* trailing_ = nullptr;
  int hoveredRow_ = -1;
};

class ManagementCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit ManagementCellDelegate(ManagementTable* table);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  ManagementTable* table_;
};

}  // namespace orvo
