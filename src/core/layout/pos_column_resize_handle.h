#pragma once

// PosColumnResizeHandle: the draggable divider between two columns, a strip with an edge on each side and
// three dots in its middle. It reports the drag as every drag handle does.
#include <QColor>

#include "platform/ui/drag_handle.h"

namespace orvo {

class PosColumnResizeHandle : public DragHandle {
  Q_OBJECT

public:
  static constexpr int kDefaultWidth = 10;

  explicit PosColumnResizeHandle(QWidget* parent = nullptr, int stripWidth = kDefaultWidth);

  int stripWidth() const { return stripWidth_; }
  QSize sizeHint() const override { return {stripWidth_, 40}; }
  // What it is drawn in now: the two edge lines (darker while dragged) and the three dots.
  QColor edgeColor() const;
  QColor dotColor() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int stripWidth_;
};

}  // namespace orvo
