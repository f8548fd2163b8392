#include "platform/ui/soft_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <array>

// Qt's own blur of an image's alpha, the one its drop shadow uses (exported by Qt Widgets).
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed);

namespace orvo {

namespace {

// A drop shadow whose shadow is drawn from the widget's outline once per size: the widget itself is drawn
// in place, region by region, over the kept shadow.
class OutlineShadow final : public QGraphicsDropShadowEffect {
 public:
  using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

 protected:
  void draw(QPainter* painter) override {
    if (blurRadius() <= 0 && offset().isNull()) {
      drawSource(painter);
      return;
    }
    const QRect device = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect();
    const Key key{device.size(), painter->device() ? painter->device()->devicePixelRatioF() : 1.0,
                  color().rgba(), blurRadius(), offset()};
    Kept* kept = nullptr;
    for (Kept& entry : kept_) {
      if (!entry.shadow.isNull() && entry.key == key) kept = &entry;
    }
    if (!kept) {
      QPoint at;
      const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
      if (source.isNull()) return;
      // Two sizes are kept: the widget on screen and a drawing of it at another scale (a blurred backdrop).
      kept = &kept_[next_];
      next_ = (next_ + 1) % static_cast<int>(kept_.size());
      *kept = Kept{key, shadowOf(source), at - device.topLeft()};
    }
    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(device.topLeft() + kept->at, kept->shadow);
    painter->setWorldTransform(restore);
    drawSource(painter);
  }

 private:
  struct Key {
    QSize size;
    qreal ratio = 1;
    QRgb colour = 0;
    qreal radius = 0;
    QPointF offset;
    bool operator==(const Key&) const = default;
  };
  struct Kept {
    Key key;
    QImage shadow;
    QPoint at;  // from the top left of the widget's rectangle on the device
  };

  // The shadow alone of `source`, as Qt's drop shadow makes it: its alpha moved by the offset, blurred and
  // filled with the colour.
  QImage shadowOf(const QPixmap& source) const {
    QImage moved(source.size(), QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(source.devicePixelRatio());
    moved.fill(0);
    QPainter mover(&moved);
    mover.setCompositionMode(QPainter::CompositionMode_Source);
    mover.drawPixmap(offset(), source);
    mover.end();
    QImage shadow(moved.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    shadow.fill(0);
    QPainter blurrer(&shadow);
    qt_blurImage(&blurrer, moved, blurRadius(), false, true, 0);
    blurrer.end();
    QPainter tinter(&shadow);
    tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tinter.fillRect(shadow.rect(), color());
    tinter.end();
    return shadow;
  }

  std::array<Kept, 2> kept_;
  int next_ = 0;
};

template <typename Effect>
QGraphicsDropShadowEffect* addShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour) {
  auto* shadow = new Effect(widget);
  shadow->setBlurRadius(blurRadius);
  shadow->setOffset(0, offsetY);
  shadow->setColor(colour);
  widget->setGraphicsEffect(shadow);
  return shadow;
}

}  // namespace

QGraphicsDropShadowEffect* addSoftShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour) {
  return addShadow<QGraphicsDropShadowEffect>(widget, blurRadius, offsetY, colour);
}

QGraphicsDropShadowEffect* addOutlineShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour) {
  return addShadow<OutlineShadow>(widget, blurRadius, offsetY, colour);
}

}  // namespace orvo
