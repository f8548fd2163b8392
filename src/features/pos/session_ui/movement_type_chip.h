#pragma once

// The choice of a new cash movement's direction, cash in or cash out, in the session summary: one chip
// per direction, drawn in the direction's colour (success for in, error for out).
//
//   classic  ┌──────────────┐   a box 34 high, at least 96 wide; chosen: the colour at 12 % behind, a
//            │ ↓  Cash in   │   1.5-pixel border, the arrow and a bold label in the colour; otherwise
//            └──────────────┘   the surface, the light border and dark text.
//   modern   (  ↓  Cash in  )   a pill 36 high; chosen: filled with the colour, white arrow and text, a
//                               1.5-pixel border and a soft shadow of the colour; otherwise the surface,
//                               the theme border and slate text. A change runs 140 ms, easing out.
#include <QFont>
#include <QToolButton>

class QGraphicsDropShadowEffect;
class QVariantAnimation;

namespace orvo {

class MovementTypeChip : public QToolButton {
  Q_OBJECT

public:
  static constexpr int kChangeMs = 140;
  static constexpr qreal kChosenBorder = 1.5;

  MovementTypeChip(bool cashIn, bool modern, QWidget* parent = nullptr);

  // Moves to chosen or not: at once in the classic look, over kChangeMs in the modern one.
  void setChosen(bool chosen);
  bool isChosen() const { return chosen_; }
  // How far the chip has come towards chosen, 0 to 1 (0.5 is drawn halfway).
  qreal chosenShare() const { return share_; }
  // What the chip draws now: its fill, its border's colour and width, its label's colour and font.
  QColor fill() const;
  QColor borderColour() const;
  qreal borderWidth() const;
  QColor labelColour() const;
  QFont labelFont() const;
  // The modern chip's shadow (none in the classic look).
  QGraphicsDropShadowEffect* shadow() const { return shadow_; }
  QVariantAnimation* change() const { return change_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor typeColour() const;
  void setShare(qreal share);

  bool cashIn_;
  bool modern_;
  bool chosen_ = false;
  qreal share_ = 0;
  QVariantAnimation* change_ = nullptr;
  QGraphicsDropShadowEffect* shadow_ = nullptr;
};

}  // namespace orvo
