#include "platform/ui/soft_shadow.h"

#include <QBackingStore>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>

// Qt's own blur of an image's alpha, the one its drop shadow uses (exported by Qt Widgets).
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed);

namespace orvo {

namespace {

// A drop shadow whose shadow is drawn from the widget's outline once per size: on the screen the widget itself
// is drawn in place, region by region, over the kept shadow.
//
// The outline is read by drawing the widget into an image of its own, never through sourcePixmap(): Qt keeps
// the picture sourcePixmap() makes and drawSource() then copies that picture instead of drawing the widget,
// until something inside the widget changes. A picture made for another drawing (a blurred backdrop drawn at a
// fraction of the size) would then show on the screen in place of the widget.
class OutlineShadow final : public QGraphicsDropShadowEffect {
 public:
  explicit OutlineShadow(QWidget* widget) : QGraphicsDropShadowEffect(widget), widget_(widget) {}

 protected:
  void draw(QPainter* painter) override {
    if ((blurRadius() <= 0 && offset().isNull()) || !widget_) {
      drawSource(painter);
      return;
    }
    // The painter is in the widget's own coordinates; a drawing at another scale scales the kept shadow.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const Key key{widget_->size(), ratio, color().rgba(), blurRadius(), offset()};
    Kept* kept = nullptr;
    for (Kept& entry : kept_) {
      if (!entry.shadow.isNull() && entry.key == key) kept = &entry;
    }
    if (!kept) {
      const QRect padded = boundingRectFor(QRectF(widget_->rect())).toAlignedRect();
      QImage source((QSizeF(padded.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      if (source.isNull()) return;
      source.setDevicePixelRatio(ratio);
      source.fill(0);
      // Inside its own effect's drawing the widget draws itself plain.
      widget_->render(&source, -padded.topLeft(), QRegion(), QWidget::DrawChildren);
      // Two sizes are kept: the widget on screen and a drawing of it at another pixel ratio.
      kept = &kept_[next_];
      next_ = (next_ + 1) % static_cast<int>(kept_.size());
      *kept = Kept{key, shadowOf(source), padded.topLeft()};
    }
    painter->drawImage(kept->at, kept->shadow);
    if (drawsInPlace(painter)) {
      drawSource(painter);
      return;
    }
    // Anywhere else the widget is drawn into a picture of its own first, as Qt's drop shadow does.
    QPixmap picture((QSizeF(widget_->size()) * ratio).toSize());
    if (picture.isNull()) return;
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(QPoint(0, 0), picture);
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
    QPoint at;  // from the widget's top left
  };

  // The shadow alone of `source`, as Qt's drop shadow makes it: its alpha moved by the offset, blurred and
  // filled with the colour.
  QImage shadowOf(const QImage& source) const {
    QImage moved(source.size(), QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(source.devicePixelRatio());
    moved.fill(0);
    QPainter mover(&moved);
    mover.setCompositionMode(QPainter::CompositionMode_Source);
    mover.drawImage(offset(), source);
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

  // Whether the widget may be drawn in place, region by region: only into the window's own picture, where the
  // repaint goes through no painter of another drawing, and only while nothing inside it has an effect of its
  // own (that effect would begin a second painter on the picture this effect's painter holds, and draw nothing).
  bool drawsInPlace(const QPainter* painter) const {
    QBackingStore* store = widget_->window()->backingStore();
    if (!store || painter->device() != store->paintDevice()) return false;
    const QList<QWidget*> inside = widget_->findChildren<QWidget*>();
    return std::none_of(inside.begin(), inside.end(), [](const QWidget* child) {
      return child->graphicsEffect() && child->graphicsEffect()->isEnabled();
    });
  }

  QPointer<QWidget> widget_;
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
