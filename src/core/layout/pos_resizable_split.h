#pragma once

// PosResizableSplit: the cart panel and the catalogue side by side with a draggable divider. The cart's
// width starts at the initial width and follows the divider between the minimum and the fraction of the
// available width; it is kept only while the view lives.
#include <QPointer>
#include <QWidget>

namespace orvo {

class PosColumnResizeHandle;

class PosResizableSplit : public QWidget {
  Q_OBJECT

public:
  struct Options {
    bool mirrored = false;  // the settings' writing direction is right to left
    double initialCartWidth = 300;
    double minCartWidth = 220;
    double maxCartWidthFraction = 0.55;
  };

  // Takes ownership of both panes.
  PosResizableSplit(QWidget* cartPane, QWidget* cataloguePane, Options options, QWidget* parent = nullptr);

  // The remembered width (what the divider was dragged to), before the limits of the current width.
  double cartWidth() const { return cartWidth_; }
  // The width the cart pane is shown at now.
  double shownCartWidth() const;
  bool isDragging() const { return dragging_; }
  // Whether the cart pane lies on the left of the divider as laid out now.
  bool cartOnLeft() const;
  PosColumnResizeHandle* handle() const { return handle_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  double limitedWidth(double width, double available) const;
  void relayout();
  void onDrag(qreal dx);

  QPointer<QWidget> cart_;
  QPointer<QWidget> catalogue_;
  PosColumnResizeHandle* handle_;
  Options options_;
  double cartWidth_;
  double lastAvailable_ = 0;
  bool dragging_ = false;
};

}  // namespace orvo
