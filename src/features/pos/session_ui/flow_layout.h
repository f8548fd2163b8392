#pragma once

// A layout that places its items in rows from the start edge, wrapping onto a new row when the next item
// does not fit (chips of a choice).
#include <QLayout>
#include <QList>

namespace orvo {

class FlowLayout : public QLayout {
public:
  FlowLayout(QWidget* parent, int margin, int horizontalSpacing, int verticalSpacing);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& rect) override;

private:
  // Places the items inside `rect` (or only measures); answers the height used.
  int arrange(const QRect& rect, bool measureOnly) const;

  QList<QLayoutItem*> items_;
  int horizontal_;
  int vertical_;
};

}  // namespace orvo
