#pragma once

// A layout that places its items in rows, left to right (right to left in an Arabic interface), starting
// a new row when the next item does not fit: chips of add-on options and tax rates.
#include <QLayout>
#include <QList>

namespace orvo {

class PosFlowLayout : public QLayout {
public:
  // `spacing` between the items of a row and between rows, unless `rowSpacing` gives the latter.
  explicit PosFlowLayout(QWidget* parent = nullptr, int spacing = 6, int rowSpacing = -1);
  ~PosFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;
  // Removes and deletes every item and its widget.
  void clear();

private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int gap_;
  int rowGap_;
};

}  // namespace orvo
