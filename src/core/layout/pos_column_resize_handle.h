#pragma once

// PosColumnResizeHandle: the draggable divider between two columns. It takes every pointer event over
// its strip and reports the drag: start, each horizontal movement, end.
#include <QWidget>

#include <functional>

namespace orvo {

class PosColumnResizeHandle : public QWidget {
  Q_OBJECT

public:
  static constexpr int kDefaultWidth = 10;

  explicit PosColumnResizeHandle(QWidget* parent = nullptr, int stripWidth = kDefaultWidth);

  void setActive(bool active);
  bool isActive() const { return active_; }
  int stripWidth() const { return stripWidth_; }
  QSize sizeHint() const override { return {stripWidth_, 40}; }

Q_SIGNALS:
  void dragStarted();
  // Horizontal movement since the last report, logical pixels, positive to the right.
  void dragUpdated(qreal dx);
  void dragEnded();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  int stripWidth_;
  bool active_ = false;
  bool dragging_ = false;
  qreal lastX_ = 0;
};

}  // namespace orvo
