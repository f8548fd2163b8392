#pragma once

// PosTileButton: the one painted button of the classic selling screen (toolbar cells, tab chips, pay and
// draft buttons, cart header buttons). It shows an icon and/or a label, stacked or side by side, in a
// tone of the look (colours read from the look's tokens when it paints); a payment method may bring its
// own colours. While busy a spinner replaces the icon (or the label when there is no icon) and taps do
// nothing; an inert button keeps its look but ignores taps. An optional small cross (in the top end
// corner, or at the end of the row) reports its own tap.
#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <chrono>

#include <optional>

#include "platform/ui/line_icons.h"

class QVariantAnimation;

namespace orvo {

class BusySpinner;

enum class PosTone {
  plain,         // surface, grey border, near-black content
  highlighted,   // pale accent fill, accent border and content
  accent,        // accent fill, content on it
  danger,        // error fill, white content
  success,       // success fill, white content
  outline,       // no fill, grey border
  pale,          // a button that cannot act now: pale border and content
  flat,          // no fill and no border (menu entries); a pale fill under the pointer
  custom,        // the colours given by setCustomColors (payment methods)
};

class PosTileButton : public QAbstractButton {
  Q_OBJECT

public:
  enum class Arrangement { stacked, row };
  enum class CloseMark { none, topCorner, trailing };

  explicit PosTileButton(QWidget* parent = nullptr);

  void setIcon(std::optional<LineIcon> icon);
  void setIconPx(qreal size);
  void setLabel(const QString& text);
  QString label() const { return label_; }
  void setLabelPx(qreal size);
  void setBold(bool bold);
  // A weight of its own for the label (it wins over setBold).
  void setLabelWeight(QFont::Weight weight);
  QFont labelFont() const;
  void setMaxLines(int lines);
  // Shrink the label (down to 70 %) rather than cut it.
  void setShrinkToFit(bool shrink);
  void setArrangement(Arrangement arrangement);
  void setTone(PosTone tone);
  PosTone tone() const { return tone_; }
  // Takes the tone with its colours blending from those of `from` over `duration`, easing out; a later
  // tone change ends the blend.
  void animateTone(PosTone from, PosTone to, std::chrono::milliseconds duration);
  // The colours drawn now: part-way between two tones while a change is animated.
  struct Colors {
    QColor background;
    QColor border;
    QColor foreground;
  };
  Colors shownColors() const;
  // The running tone change, if any.
  QVariantAnimation* toneAnimation() const { return toneChange_; }
  void setCustomColors(const QColor& background, const QColor& foreground, const QColor& border);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // An inert button keeps its look and ignores taps.
  void setInert(bool inert);
  bool isInert() const { return inert_; }
  void setCloseMark(CloseMark mark, qreal size = 12);
  void setPadding(qreal horizontal, qreal vertical, qreal gap);
  void setCornerRadius(qreal radius);
  // Side by side only: the icon and label start at the leading edge instead of the middle.
  void setLeading(bool leading);
  // Side by side only: a short text (a number) in a small round badge before the label; empty for none.
  void setBadge(const QString& text);
  QString badge() const { return badge_; }
  void setTooltipText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {8, 8}; }

  // Where the cross lies (empty without one), in the button's coordinates.
  QRectF closeMarkRect() const;
  // Side by side only: where the icon and the label are drawn (empty boxes for what is not shown), in the
  // button's coordinates.
  struct RowBoxes {
    QRectF icon;
    QRectF badge;
    QRectF label;
  };
  RowBoxes rowBoxes() const;

Q_SIGNALS:
  // A tap on the button (outside its cross) while it is neither busy nor inert.
  void tapped();
  // A tap on the cross.
  void closeTapped();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  Colors colors() const;
  Colors toneColors(PosTone tone) const;
  void placeSpinner();
  // The badge's side (0 without one) and its font.
  qreal badgeSide() const;
  QFont badgeFont() const;

  std::optional<LineIcon> icon_;
  qreal iconPx_ = 24;
  QString label_;
  qreal labelPx_ = 12;
  bool bold_ = false;
  std::optional<QFont::Weight> weight_;
  int maxLines_ = 1;
  bool shrink_ = false;
  Arrangement arrangement_ = Arrangement::stacked;
  PosTone tone_ = PosTone::plain;
  Colors custom_;
  bool busy_ = false;
  bool inert_ = false;
  CloseMark closeMark_ = CloseMark::none;
  qreal closeSize_ = 12;
  qreal padH_ = 4;
  qreal padV_ = 4;
  qreal gap_ = 2;
  qreal radius_ = -1;  // the look's control radius
  bool leading_ = false;
  QString badge_;
  bool hovered_ = false;
  BusySpinner* spinner_ = nullptr;
  Colors fromColors_;
  QVariantAnimation* toneChange_ = nullptr;
};

}  // namespace orvo
