#pragma once

// One paragraph of styled runs laid out with QTextLayout: wrapping at a width, alignment by the text's
// direction, and a line height given as a multiple of the font size. Shared by the printer rasters and
// the template renderer.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

#include <limits>
#include <memory>

#include "core/printing/print_alignment.h"

class QPainter;
class QTextLayout;

namespace orvo {

struct StyledRun {
  QString text;
  QFont font;
  double lineHeight = 0;  // a multiple of the font size; 0 keeps the font's own line height
};

struct StyledTextOptions {
  LayoutAlign align = LayoutAlign::start;
  bool rightToLeft = false;
  // The line box of every line but the first's top and the last's bottom (false keeps the font's own
  // ascent above the first line and descent below the last).
  bool heightAppliesToFirstAscent = true;
  bool heightAppliesToLastDescent = true;
  bool underline = false;
};

class StyledTextLayout {
public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

  StyledTextLayout(QList<StyledRun> runs, StyledTextOptions options);
  ~StyledTextLayout();
  StyledTextLayout(StyledTextLayout&&) noexcept;
  StyledTextLayout& operator=(StyledTextLayout&&) noexcept;

  // Wraps at `maxWidth` (unbounded: one line per line break); lines are aligned inside `boxWidth`,
  // which defaults to the widest line.
  void layout(double maxWidth = kUnbounded, double boxWidth = -1);

  double contentWidth() const { return contentWidth_; }  // the widest line
  bool wrapped() const { return wrapped_; }              // some line was broken at the wrap width
  double boxWidth() const { return boxWidth_; }
  double height() const { return height_; }
  int lineCount() const;
  bool isEmpty() const;

  // Paints the text with its top-left box corner at `origin`.
  void paint(QPainter& painter, QPointF origin, const QColor& color = Qt::black) const;

private:
  QList<StyledRun> runs_;
  StyledTextOptions options_;
  std::unique_ptr<QTextLayout> layout_;
  double contentWidth_ = 0;
  double boxWidth_ = 0;
  double height_ = 0;
  bool wrapped_ = false;
};

}  // namespace orvo
