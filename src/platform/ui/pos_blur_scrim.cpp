#include "platform/ui/pos_blur_scrim.h"

#include "platform/ui/look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

#include "platform/ui/image_blur.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

PosBlurScrim::PosBlurScrim(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("posBlurScrim"));
  if (!options_.onTap) setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PosBlurScrim::captureBackdrop() {
  recapturePending_ = false;
  OverlayHost* host = OverlayHost::of(this);
  if (!host) return;
  // The overlay this scrim belongs to decides which layers lie below it.
  for (const QWidget* w = this; w && w != host; w = w->parentWidget()) {
    if (const auto layer = host->layerOf(w)) {
      const QPixmap below = host->snapshotBelow(*layer);
      const QPoint offset = mapTo(host, QPoint(0, 0));
      backdrop_ = blurPixmap(below, options_.blur).copy(QRect(offset * below.devicePixelRatio(),
                                                               size() * below.devicePixelRatio()));
      backdrop_.setDevicePixelRatio(below.devicePixelRatio());
      update();
      return;
    }
  }
}

void PosBlurScrim::setOpacity(qreal opacity) {
  opacity_ = opacity;
  update();
}

void PosBlurScrim::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(opacity_);
  if (!backdrop_.isNull()) painter.drawPixmap(0, 0, backdrop_);
  QColor tint = options_.tint.isValid() ? options_.tint : tokensOf(this).colors.scrim;
  tint.setAlphaF(static_cast<float>(options_.tintOpacity));
  painter.fillRect(rect(), tint);
}

void PosBlurScrim::showEvent(QShowEvent*) {
  if (backdrop_.isNull()) captureBackdrop();
}

void PosBlurScrim::resizeEvent(QResizeEvent*) {
  if (backdrop_.isNull() || backdrop_.deviceIndependentSize().toSize() == size() || recapturePending_) return;
  // Once the resize has settled, not in the middle of a layout pass.
  recapturePending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (recapturePending_) captureBackdrop();
  });
}

void PosBlurScrim::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void PosBlurScrim::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tapped && options_.onTap) options_.onTap();
}

}  // namespace orvo
