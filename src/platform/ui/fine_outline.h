#pragma once

// The outline of a chosen control where it is thinner or thicker than a whole pixel: the style sheet counts
// border widths in whole pixels, so a control outlined 1.5 pixels wide when chosen keeps a transparent
// border of the sheet's for room and carries a FineOutline, which lies over it, follows its size and its
// `selected` property (shown while it reads "true"), and strokes its edge in a colour role of the look.
//
//   ┌────────────────┐   the pen's middle runs half its width inside the control's edge, so the stroke
//   │  Chili · +2.00 │   ends exactly at the edge; its corners follow the control's radius
//   └────────────────┘
#include <QWidget>

#include "platform/ui/look.h"

namespace orvo {

class FineOutline : public QWidget {
  Q_OBJECT

public:
  using Role = QColor ColorTokens::*;
  using Radius = int RadiusTokens::*;

  // `alpha` (0 to 1) is laid over the role's colour; `radius` is the corner radius the sheet gives the
  // control in the look it lies in.
  FineOutline(QWidget* target, Role role, qreal alpha, qreal width, Radius radius);

  // The outline of `target`, if it has one.
  static FineOutline* of(const QWidget* target);

  qreal penWidth() const { return width_; }
  QColor colour() const;
  qreal cornerRadius() const;
  // Where the pen's middle runs, in the control's coordinates.
  QRectF strokeRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void follow();

  QWidget* target_;
  Role role_;
  qreal alpha_;
  qreal width_;
  Radius radius_;
};

}  // namespace orvo
