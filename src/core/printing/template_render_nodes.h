#pragma once

// The small layout tree the template renderer builds: each node takes a width, answers its height and
// paints itself into a rectangle at least that tall (rows stretch their cells to the tallest).
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/printing/print_alignment.h"
#include "core/printing/print_table_cell.h"
#include "core/printing/styled_text_layout.h"

namespace orvo::render {

class Node {
public:
  virtual ~Node() = default;
  // Lays out at `width`; answers the height.
  virtual double layout(double width) = 0;
  // The width the node wants without a limit (rows give it to children that keep their own width).
  virtual double intrinsicWidth() const { return 0; }
  virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
  double height() const { return height_; }

protected:
  double height_ = 0;
};

using NodePtr = std::unique_ptr<Node>;

// Where a shrink-wrapped child sits across a wider rectangle.
enum class Placement { left, center, right };

// A paragraph. Filling: the text box is the whole width and lines align inside it. Shrink-wrapped: the
// box is as wide as the text (or the width once it wraps) and sits at `placement`.
class TextNode final : public Node {
public:
  TextNode(QList<StyledRun> runs, StyledTextOptions options, QColor color = Qt::black);
  TextNode& shrinkWrap(Placement placement);
  double layout(double width) override;
  double intrinsicWidth() const override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  QList<StyledRun> runs_;
  StyledTextOptions options_;
  QColor color_;
  bool shrink_ = false;
  Placement placement_ = Placement::left;
  std::unique_ptr<StyledTextLayout> layout_;
  double width_ = 0;
};

class SpaceNode final : public Node {
public:
  explicit SpaceNode(double height) : fixed_(height) {}
  double layout(double) override { return height_ = fixed_; }
  void paint(QPainter&, const QRectF&) const override {}

private:
  double fixed_;
};

class PaddingNode final : public Node {
public:
  PaddingNode(NodePtr child, double left, double top, double right, double bottom);
  double layout(double width) override;
  double intrinsicWidth() const override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  NodePtr child_;
  double left_, top_, right_, bottom_;
};

// Children top to bottom, each stretched to the width.
class ColumnNode final : public Node {
public:
  void add(NodePtr child) { children_.push_back(std::move(child)); }
  bool empty() const { return children_.empty(); }
  double layout(double width) override;
  double intrinsicWidth() const override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  std::vector<NodePtr> children_;
  std::vector<double> heights_;
};

// Children side by side: flexible ones share the width left after the fixed ones (a flex of 0 keeps the
// child's own width). Right to left, the first child sits at the right.
class RowNode final : public Node {
public:
  enum class Cross { top, stretch, center };
  RowNode(bool rightToLeft, Cross cross) : rtl_(rightToLeft), cross_(cross) {}
  void add(NodePtr child, int flex) { children_.push_back({std::move(child), flex, 0}); }
  void addGap(double width);
  double layout(double width) override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  struct Slot {
    NodePtr node;
    int flex;
    double width;
  };
  bool rtl_;
  Cross cross_;
  std::vector<Slot> children_;
};

// Thin black sides around a child with inner space; the child sits at the top at `placement`.
class BorderNode final : public Node {
public:
  BorderNode(NodePtr child, PrintTableCellBorders sides, double padX, double padY, QColor color = Qt::black,
             double stroke = 1.0);
  double layout(double width) override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  NodePtr child_;
  PrintTableCellBorders sides_;
  double padX_, padY_;
  QColor color_;
  double stroke_;
};

// A picture drawn at a width, its height following its aspect ratio.
class ImageNode final : public Node {
public:
  ImageNode(QImage image, double width, Placement placement);
  double layout(double width) override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  QImage image_;
  double width_;
  Placement placement_;
};

// A fixed-size box painted by a function (QR codes, barcodes, placeholders, rules).
class PaintNode final : public Node {
public:
  using Painter = std::function<void(QPainter&, const QRectF&)>;
  PaintNode(double width, double height, Placement placement, Painter paint);
  double layout(double width) override;
  void paint(QPainter& painter, const QRectF& rect) const override;

private:
  double width_;  // < 0: the whole width
  double fixedHeight_;
  Placement placement_;
  Painter painter_;
};

}  // namespace orvo::render
