#pragma once

// Two panes one above the other with a 6-pixel bar between them that the user drags. The top pane's
// height is kept between the top minimum and H − bottom minimum − 6, so the bottom pane never shrinks
// below its minimum; a shorter window lowers the shown height without forgetting the dragged one.
//
//   ┌────────────┐
//   │ top        │  topHeight (clamped)
//   ├── • • • ───┤  bar, 6 px
//   │ bottom     │  the rest
//   └────────────┘
#include <QWidget>

#include "platform/ui/drag_handle.h"

namespace orvo {

class SalesHistoryVerticalSplit : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHandleHeight = 6;

  // Takes ownership of both panes.
  SalesHistoryVerticalSplit(QWidget* top, QWidget* bottom, double initialTopHeight, double minTopHeight,
                            double minBottomHeight, QWidget* parent = nullptr);

  // The top height as dragged and as shown now.
  double topHeight() const { return topHeight_; }
  int shownTopHeight() const;
  DragHandle* handle() const { return handle_; }
  bool isDragging() const { return dragging_; }

  // What a drag of the bar does: start, move by dy, end.
  void beginDrag();
  void dragBy(double dy);
  void endDrag();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  double greatestTop() const;
  void relayout();

  QWidget* top_;
  QWidget* bottom_;
  DragHandle* handle_;
  double topHeight_;
  double minTop_;
  double minBottom_;
  bool dragging_ = false;
};

}  // namespace orvo
