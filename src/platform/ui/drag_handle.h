#pragma once

// DragHandle: a bar between two panes that a pointer drag moves. It takes the pointer events over it and
// reports the drag: its start, each movement along its direction and its end. Movements are measured on
// the pointer's global position, so a handle that moves under the pointer does not feed back; a grab taken
// away (a pop-up, the window losing the pointer) ends the drag as a release would. The panes' owner moves
// the boundary and marks the handle active while it is dragged; a subclass paints the bar.
#include <QWidget>

namespace orvo {

class DragHandle : public QWidget {
  Q_OBJECT

public:
  // Horizontal: the handle stands between panes side by side and moves left and right.
  explicit DragHandle(Qt::Orientation movement, QWidget* parent = nullptr);

  Qt::Orientation movement() const { return movement_; }
  // Shown as dragged; the owner sets it.
  void setActive(bool active);
  bool isActive() const { return active_; }

Q_SIGNALS:
  void dragStarted();
  // Movement along the handle's direction since the last report, logical pixels, positive to the right or
  // downwards.
  void dragUpdated(qreal delta);
  void dragEnded();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  qreal along(const QMouseEvent* event) const;
  void end();

  Qt::Orientation movement_;
  bool active_ = false;
  bool dragging_ = false;
  qreal last_ = 0;
};

}  // namespace orvo
