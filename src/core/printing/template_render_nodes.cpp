/*
 * Lays out and paints a page as a tree of boxes: text, images and custom drawings are the leaves,
 * while padding, borders, columns and rows place their children. Layout goes down the tree with
 * the width each child may use, and heights come back up and are kept in the nodes. Paint then
 * goes down with a rectangle and relies on those kept heights and widths, so layout must run first
 * and again after a change to the tree. A row also asks its unflexed children for their intrinsic
 * width before it shares out the rest.
 */
#include "core/printing/template_render_nodes.h"

#include <algorithm>
#include <cmath>

namespace orvo::render {

namespace {

// Callers cap `width` at `available`, so the offset does not go negative. With 200 available and a
// width of 50, the offsets are 0, 75 and 150.
double placeX(Placement placement, double available, double width) {
  switch (placement) {
    case Placement::left: return 0;
    case Placement::center: return (available - width) / 2;
    case Placement::right: return available - width;
  }
  return 0;
}

}  // namespace

// ---- TextNode ----

TextNode::TextNode(QList<StyledRun> runs, StyledTextOptions options, QColor color)
    : runs_(std::move(runs)), options_(options), color_(color) {}

// Takes effect at the next layout, since the text layout already built keeps the mode it was
// given.
TextNode& TextNode::shrinkWrap(Placement placement) {
  shrink_ = true;
  placement_ = placement;
  return *this;
}

double TextNode::layout(double width) {
  width_ = std::max(1.0, width);
  layout_ = std::make_unique<StyledTextLayout>(runs_, options_);
  layout_->layout(width_, shrink_ ? -1 : width_);
  return height_ = layout_->height();
}

double TextNode::intrinsicWidth() const {
  StyledTextLayout probe(runs_, options_);
  probe.layout();
  // Rounded up so that a row slot of exactly this width is not a fraction too narrow for the text:
  // 41.2 gives 42.
  return std::ceil(probe.contentWidth());
}

void TextNode::paint(QPainter& painter, const QRectF& rect) const {
  if (!layout_) return;
  double x = rect.x();
  if (shrink_) x += placeX(placement_, rect.width(), std::min(layout_->boxWidth(), rect.width()));
  layout_->paint(painter, QPointF(x, rect.y()), color_);
}

// ---- PaddingNode ----

PaddingNode::PaddingNode(NodePtr child, double left, double top, double right, double bottom)
    : child_(std::move(child)), left_(left), top_(top), right_(right), bottom_(bottom) {}

double PaddingNode::layout(double width) {
  // The padding counts in the height even when it leaves the child no width.
  return height_ = top_ + child_->layout(std::max(0.0, width - left_ - right_)) + bottom_;
}

double PaddingNode::intrinsicWidth() const { return left_ + child_->intrinsicWidth() + right_; }

void PaddingNode::paint(QPainter& painter, const QRectF& rect) const {
  // A rectangle taller than the layout height, as in a stretched row, passes its extra height to
  // the child: 40 high with 4 above and below gives a child of 20 a height of 32.
  child_->paint(painter, QRectF(rect.x() + left_, rect.y() + top_, std::max(0.0, rect.width() - left_ - right_),
                                std::max(child_->height(), rect.height() - top_ - bottom_)));
}

// ---- ColumnNode ----

double ColumnNode::layout(double width) {
  // One height per child, in the same order: paint indexes this list by child, so a child added
  // later needs a new layout first.
  heights_.clear();
  double total = 0;
  for (const NodePtr& child : children_) {
    const double h = child->layout(width);
    heights_.push_back(h);
    total += h;
  }
  return height_ = total;
}

double ColumnNode::intrinsicWidth() const {
  double widest = 0;
  for (const NodePtr& child : children_) widest = std::max(widest, child->intrinsicWidth());
  return widest;
}

void ColumnNode::paint(QPainter& painter, const QRectF& rect) const {
  // Children wholly outside the clip are passed over (with a margin for ink past a child's box): a long
  // page drawn band by band then costs each band only its own rows.
  constexpr double kInkMargin = 16;
  const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  double y = rect.y();
  for (size_t i = 0; i < children_.size(); ++i) {
    // With a clip from 100 to 200, a child ending at 83 or starting at 217 is skipped. An empty
    // `visible` skips nothing.
    const bool outside = !visible.isEmpty() && (y + heights_[i] < visible.top() - kInkMargin || y > visible.bottom() + kInkMargin);
    if (!outside) children_[i]->paint(painter, QRectF(rect.x(), y, rect.width(), heights_[i]));
    y += heights_[i];
  }
}

// ---- RowNode ----

void RowNode::addGap(double width) {
  // A negative flex marks a slot whose width is already set, which layout leaves as it is.
  children_.push_back({std::make_unique<SpaceNode>(0), -1, width});
}

// Unflexed slots and gaps take their width first, then flex slots share the rest by weight. At
// width 300, a child of 80 and a gap of 20 leave 200, so flexes 1 and 3 get 50 and 150.
double RowNode::layout(double width) {
  int flexTotal = 0;
  double fixed = 0;
  for (Slot& slot : children_) {
    if (slot.flex > 0) {
      flexTotal += slot.flex;
    } else if (slot.flex == 0) {
      slot.width = std::min(slot.node->intrinsicWidth(), std::max(0.0, width - fixed));
      fixed += slot.width;
    } else {
      fixed += slot.width;
    }
  }
  const double free = std::max(0.0, width - fixed);
  double tallest = 0;
  for (Slot& slot : children_) {
    if (slot.flex > 0) slot.width = free * slot.flex / flexTotal;
    tallest = std::max(tallest, slot.node->layout(slot.width));
  }
  return height_ = tallest;
}

void RowNode::paint(QPainter& painter, const QRectF& rect) const {
  // Right to left, x starts at the right edge and each width is taken off before painting, so the
  // first child is rightmost.
  double x = rtl_ ? rect.right() : rect.x();
  for (const Slot& slot : children_) {
    if (rtl_) x -= slot.width;
    double y = rect.y();
    double h = slot.node->height();
    if (cross_ == Cross::stretch) h = rect.height();
    if (cross_ == Cross::center) y += (rect.height() - h) / 2;
    slot.node->paint(painter, QRectF(x, y, slot.width, h));
    if (!rtl_) x += slot.width;
  }
}

// ---- BorderNode ----

BorderNode::BorderNode(NodePtr child, PrintTableCellBorders sides, double padX, double padY, QColor color, double stroke)
    : child_(std::move(child)), sides_(sides), padX_(padX), padY_(padY), color_(color), stroke_(stroke) {}

double BorderNode::layout(double width) {
  // One drawn side insets the content on all four, so it sits the same whichever sides are drawn.
  // Paint must use the same inset as layout.
  const double inset = sides_.any() ? stroke_ : 0;
  return height_ = child_->layout(std::max(0.0, width - 2 * padX_ - 2 * inset)) + 2 * padY_ + 2 * inset;
}

void BorderNode::paint(QPainter& painter, const QRectF& rect) const {
  const double inset = sides_.any() ? stroke_ : 0;
  if (sides_.any()) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // Lines are filled rectangles inside the box, so they are `stroke_` thick and do not spill
    // over its edges.
    if (sides_.top) painter.drawRect(QRectF(rect.left(), rect.top(), rect.width(), stroke_));
    if (sides_.bottom) painter.drawRect(QRectF(rect.left(), rect.bottom() - stroke_, rect.width(), stroke_));
    if (sides_.left) painter.drawRect(QRectF(rect.left(), rect.top(), stroke_, rect.height()));
    if (sides_.right) painter.drawRect(QRectF(rect.right() - stroke_, rect.top(), stroke_, rect.height()));
    painter.restore();
  }
  child_->paint(painter, QRectF(rect.x() + padX_ + inset, rect.y() + padY_ + inset,
                                std::max(0.0, rect.width() - 2 * padX_ - 2 * inset), child_->height()));
}

// ---- ImageNode ----

ImageNode::ImageNode(QImage image, double width, Placement placement)
    : image_(std::move(image)), width_(width), placement_(placement) {}

double ImageNode::layout(double width) {
  if (image_.isNull() || image_.width() < 1) return height_ = 0;
  const double w = std::min(width_, width);
  // Keeps the image's proportions: a 400 by 100 image wanted at 200 but given 150 is 37.5 high.
  return height_ = w * image_.height() / image_.width();
}

void ImageNode::paint(QPainter& painter, const QRectF& rect) const {
  if (image_.isNull() || image_.width() < 1) return;
  const double w = std::min(width_, rect.width());
  const double h = w * image_.height() / image_.width();
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QRectF(rect.x() + placeX(placement_, rect.width(), w), rect.y(), w, h), image_);
  painter.restore();
}

// ---- PaintNode ----

PaintNode::PaintNode(double width, double height, Placement placement, Painter paint)
    : width_(width), fixedHeight_(height), placement_(placement), painter_(std::move(paint)) {}

double PaintNode::layout(double) { return height_ = fixedHeight_; }

void PaintNode::paint(QPainter& painter, const QRectF& rect) const {
  // A negative width means the whole width of the rectangle, whatever the placement.
  const double w = width_ < 0 ? rect.width() : std::min(width_, rect.width());
  painter.save();
  painter_(painter, QRectF(rect.x() + placeX(placement_, rect.width(), w), rect.y(), w, fixedHeight_));
  painter.restore();
}

}  // namespace orvo::render
