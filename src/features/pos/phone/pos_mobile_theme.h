#pragma once

// PosMobileTheme: the bordered surface of the phone layout (the screen's bars, the sheets' boxes and
// tiles): a fill (the look's surface when none is given), a one-pixel border (the look's border when
// none is given) and corners of radius 2.
#include <QColor>
#include <QFrame>
#include <QRectF>

#include <optional>

class QPainter;

namespace orvo {

struct PosMobileTheme {
  static constexpr double kBorderRadius = 2;

  // Paints the surface into `box` of `widget` (its look's tokens fill in what is not given).
  static void paintBorderedSurface(QPainter& painter, const QWidget* widget, const QRectF& box,
                                   std::optional<QColor> fill = std::nullopt,
                                   std::optional<QColor> border = std::nullopt);
};

// A plain box drawn as the bordered surface, for the phone layout's cards and bars.
class PosMobileSurface : public QFrame {
public:
  explicit PosMobileSurface(QWidget* parent = nullptr, std::optional<QColor> fill = std::nullopt,
                            std::optional<QColor> border = std::nullopt);
  void setColors(std::optional<QColor> fill, std::optional<QColor> border);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::optional<QColor> fill_;
  std::optional<QColor> border_;
};

}  // namespace orvo
