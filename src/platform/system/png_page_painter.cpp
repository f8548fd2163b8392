/*
 * Scales and places page images with pngPagePlacement, then draws them through the caller's
 * painter. The painter must already be on its first page, since newPage is called only before the
 * second and later images.
 */
#include "platform/system/png_page_painter.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#include "platform/system/platform_error.h"

namespace orvo {

QRect pngPagePlacement(const QRect& bounds, const QSize& image) {
  // At least 1, so an empty image cannot cause a division by zero below.
  const double imageWidth = std::max(1, image.width());
  const double imageHeight = std::max(1, image.height());
  const double targetWidth = bounds.width() > 0 ? bounds.width() : imageWidth;
  const double targetHeight = bounds.height() > 0 ? bounds.height() : imageHeight;
  double scale = std::min(targetWidth / imageWidth, targetHeight / imageHeight);
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const int width = std::max(1, static_cast<int>(std::lround(imageWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(imageHeight * scale)));
  // Bounds of 2000 x 3000 at left 100 with a 500 x 1000 image give ratios 4 and 3, so the size is
  // 1500 x 3000 and left is 100 + 250 = 350.
  const int left = bounds.left() + (bounds.width() - width) / 2;
  return {left, bounds.top(), width, height};
}

void paintPngPages(QPainter& painter, const QRect& bounds, const QList<QByteArray>& pngPages,
                   const std::function<bool()>& newPage) {
  // Decoded in full before drawing, so a bad page throws while nothing is painted yet.
  QList<QImage> images;
  for (const QByteArray& page : pngPages) {
    QImage image = QImage::fromData(page, "PNG");
    if (image.isNull()) throw PlatformError(QStringLiteral("Could not decode PNG image"));
    images.append(std::move(image));
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (qsizetype i = 0; i < images.size(); ++i) {
    if (i > 0 && !newPage()) throw PlatformError(QStringLiteral("Could not start a new page"));
    painter.drawImage(pngPagePlacement(bounds, images[i].size()), images[i]);
  }
}

}  // namespace orvo
