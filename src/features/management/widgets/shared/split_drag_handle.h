#pragma once

// SplitDragHandle: the bar between two panes that a drag moves. It reports the drag's start, each movement
// along its direction (from the pointer's global position, so the handle moving under it does not feed back)
// and its end; the panes' owner moves the boundary, a subclass paints the bar.
#include <QWidget>

namespace orvo {

class SplitDragHandle : public QWidget {
  Q_OBJECT

public:
  // Horizontal: the handle stands between panes side by side and moves left and right.
  explicit SplitDragHandle(Qt::Orientation movement, QWidget* parent = nullptr);
  void setDragging(bool dragging);
  bool isDragging() const { return dragging_; }

Q_SIGNALS:
  void dragStarted();
  void dragMoved(double delta);
  void dragEnded();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  double along(QMouseEvent* event) const;

  Qt::Orientation movement_;
  bool dragging_ = false;
  double last_ = 0;
};

}  // namespace orvo
