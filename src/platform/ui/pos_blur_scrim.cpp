#include "platform/ui/pos_blur_scrim.h"

#include "platform/ui/look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

#include "platform/async/next_signal.h"
#include "platform/async/spawn.h"
#include "platform/async/work_pool.h"
#include "platform/ui/image_blur.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

PosBlurScrim::PosBlurScrim(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("posBlurScrim"));
  if (!options_.onTap) setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* PosBlurScrim::overlayInHost(OverlayHost* host) const {
  for (QWidget* w = const_cast<PosBlurScrim*>(this); w && w != host; w = w->parentWidget()) {
    if (host->layerOf(w)) return w;
  }
  return nullptr;
}

void PosBlurScrim::captureBackdrop() {
  recapturePending_ = false;
  ++capture_;
  OverlayHost* host = OverlayHost::of(this);
  if (!host) return;
  // The overlay this scrim belongs to decides which layers lie below it.
  if (QWidget* overlay = overlayInHost(host)) {
    const auto layer = host->layerOf(overlay);
    // The blur shrinks what it blurs to about a third of its deviation anyway: drawn that small at once.
    const QWindow* window = this->window()->windowHandle();
    const qreal ratio = window ? window->devicePixelRatio() : devicePixelRatioF();
    const qreal drawnScale = 1.0 / std::max(1, static_cast<int>(options_.blur * ratio / 3.0));
    QImage below = host->snapshotImageBelow(*layer, drawnScale);
    const QRect area(mapTo(host, QPoint(0, 0)), size());
    if (options_.blurAside) {
      spawn(
          this,
          [&] {
            return blurAside(QPointer<PosBlurScrim>(this), std::move(below), drawnScale, options_.blur, area, capture_);
          },
          "backdrop blur");
      return;
    }
    backdrop_ = QPixmap::fromImage(blurredBackdrop(below, drawnScale, options_.blur, area));
    update();
    followCover();
  }
}

bool PosBlurScrim::coversBelow() const {
  const auto fits = [this](const QPixmap& pixmap) {
    return !pixmap.isNull() && pixmap.deviceIndependentSize().toSize() == size();
  };
  return fits(picture_) || (fits(backdrop_) && opacity_ >= 1.0);
}

void PosBlurScrim::followCover() {
  // Once the blurred backdrop covers at full opacity the picture below is drawn over entirely; one of
  // another size no longer shows what lies below.
  if (!picture_.isNull() && (picture_.deviceIndependentSize().toSize() != size() ||
                             (!backdrop_.isNull() && backdrop_.deviceIndependentSize().toSize() == size() &&
                              opacity_ >= 1.0)))
    picture_ = QPixmap();
  const bool covering = options_.coverBelow && coversBelow();
  if (covering == covering_) return;
  covering_ = covering;
  if (OverlayHost* host = OverlayHost::of(this)) {
    QWidget* overlay = overlayInHost(host);
    // Only a scrim that is the whole of its overlay can speak for it.
    if (overlay && (overlay == this || (overlay->rect() == QRect(mapTo(overlay, QPoint(0, 0)), size()))))
      host->setCoversBelow(overlay, covering);
  }
}

QImage PosBlurScrim::blurredBackdrop(const QImage& below, qreal drawnScale, qreal sigma, const QRect& area) {
  const qreal ratio = below.devicePixelRatio();
  QImage small = below;
  small.setDevicePixelRatio(1.0);
  // The deviation in the pixels it was drawn at.
  const QImage blurred = blurImage(small, sigma * ratio * drawnScale);
  const QSize full = (QSizeF(below.size()) / drawnScale).toSize();
  QImage backdrop = blurred.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .copy(QRect(area.topLeft() * ratio, area.size() * ratio));
  backdrop.setDevicePixelRatio(ratio);
  return backdrop;
}

QCoro::Task<> PosBlurScrim::blurAside(QPointer<PosBlurScrim> self, QImage below, qreal drawnScale, qreal sigma,
                                      QRect area, int capture) {
  // The worker owns its copy of the drawing; the scrim may go meanwhile.
  QFuture<QImage> blurring = QtConcurrent::run(
      &workPool(),
      [below = std::move(below), drawnScale, sigma, area] { return blurredBackdrop(below, drawnScale, sigma, area); });
  QImage backdrop = co_await awaitFuture(std::move(blurring));
  if (!self || capture != self->capture_) co_return;
  // Handed over, not shared: the pixmap takes its pixels as they are instead of copying a screenful.
  self->backdrop_ = QPixmap::fromImage(std::move(backdrop));
  self->update();
  self->followCover();
  Q_EMIT self->blurredBackdropReady();
  self->recaptureOnceResized();
}

void PosBlurScrim::setOpacity(qreal opacity) {
  opacity_ = opacity;
  update();
  followCover();
}

void PosBlurScrim::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
  painter.setOpacity(opacity_);
  if (!backdrop_.isNull()) painter.drawPixmap(0, 0, backdrop_);
  QColor tint = options_.tint.isValid() ? options_.tint : tokensOf(this).colors.scrim;
  tint.setAlphaF(static_cast<float>(options_.tintOpacity));
  painter.fillRect(rect(), tint);
}

void PosBlurScrim::showEvent(QShowEvent*) {
  if (!backdrop_.isNull()) return;
  // Shown on the turn that opens it, before the window draws it: the window still shows what lies below.
  if (options_.coverBelow) {
    if (OverlayHost* host = OverlayHost::of(this)) {
      const QImage shown = host->shownPicture();
      const qreal ratio = shown.devicePixelRatio();
      const QRect area(QPointF(QPointF(mapTo(host, QPoint(0, 0))) * ratio).toPoint(), (QSizeF(size()) * ratio).toSize());
      if (!shown.isNull() && area == shown.rect()) picture_ = QPixmap::fromImage(shown);
    }
  }
  if (options_.blurAside && !picture_.isNull()) {
    // The picture covers until the blurred backdrop comes: the copy the blur starts from is drawn on the next
    // turn, so the turn that opens the overlay stays short.
    followCover();
    QTimer::singleShot(0, this, [this, capture = capture_] {
      if (capture == capture_ && isVisible() && backdrop_.isNull()) captureBackdrop();
    });
    return;
  }
  captureBackdrop();
  followCover();
}

void PosBlurScrim::hideEvent(QHideEvent*) {
  // A picture of what lay below goes stale once hidden.
  picture_ = QPixmap();
  followCover();
}

void PosBlurScrim::resizeEvent(QResizeEvent*) {
  followCover();
  recaptureOnceResized();
}

void PosBlurScrim::recaptureOnceResized() {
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
