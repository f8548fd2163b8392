#pragma once

// PriceListsVerticalSplit: the left pane of the price-list page, a top panel over a bottom panel with a
// 6-pixel handle between them. The handle shows three small grey dots in its middle, a lighter bar while it
// is dragged and the up-down resize cursor; a vertical drag moves the boundary.
//
// With the height H, the largest top height is max(H − minBottom − 6, minTop); the top panel is the current
// top height clamped to minTop … that largest height, and a drag adds its movement and clamps again.
#include <QWidget>

#include "platform/ui/drag_handle.h"

namespace orvo {

class PriceListsSplitHandle : public DragHandle {
  Q_OBJECT

public:
  static constexpr int kHeight = 6;
  explicit PriceListsSplitHandle(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

class PriceListsVerticalSplit : public QWidget {
  Q_OBJECT

public:
  // The least height of either panel, unless a page asks for more below.
  static constexpr double kMinPanel = 80;
  // Takes both panels.
  PriceListsVerticalSplit(QWidget* top, QWidget* bottom, double topHeight = 160, double minTop = 80,
                          double minBottom = 80, QWidget* parent = nullptr);

  double topHeight() const { return topHeight_; }
  // The top panel's height as laid out now.
  int shownTopHeight() const;
  double largestTopHeight() const;
  // A new least height of the bottom panel; the top gives way.
  void setMinBottom(double minBottom);
  PriceListsSplitHandle* handle() const { return handle_; }

  // What the handle does.
  void beginDrag();
  void dragBy(double dy);
  void endDrag();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void relayout();

  QWidget* top_;
  QWidget* bottom_;
  PriceListsSplitHandle* handle_;
  double topHeight_;
  double minTop_;
  double minBottom_;
};

}  // namespace orvo
