/*
 * Blurs an image by shrinking it, running up to three box filters over it, each along rows and
 * then columns, and scaling the result back to full size. The shrinking keeps the boxes small
 * however large the sigma is.
 */
#include "platform/ui/image_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvo {

namespace {

// Widths of three box filters whose sum approximates a Gaussian of `sigma` (W. Jarosz's rule).
std::array<int, 3> boxWidths(qreal sigma) {
  const qreal ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  // Widths must be odd so that a box has a middle pixel. For a sigma of 3 the ideal is about 6.08,
  // so lower is 5 and upper 7; m is 1.5, rounded to 2, and the widths are 5, 5 and 7.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const qreal m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
  const int lowerCount = static_cast<int>(std::lround(m));
  std::array<int, 3> widths{};
  for (int i = 0; i < 3; ++i) widths[i] = i < lowerCount ? lower : upper;
  return widths;
}

// One box pass along rows (horizontal) or columns over premultiplied ARGB, edges clamped.
void boxPass(const QImage& in, QImage& out, int radius, bool horizontal) {
  const int width = in.width();
  const int height = in.height();
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  const qreal scale = 1.0 / (2 * radius + 1);
  std::vector<QRgb> line(length);
  for (int l = 0; l < lines; ++l) {
    for (int i = 0; i < length; ++i) {
      line[i] = horizontal ? reinterpret_cast<const QRgb*>(in.constScanLine(l))[i]
                           : reinterpret_cast<const QRgb*>(in.constScanLine(i))[l];
    }
    // Past either end the edge pixel repeats, so the window always holds 2 * radius + 1 values and
    // borders do not darken.
    auto at = [&](int i) { return line[std::clamp(i, 0, length - 1)]; };
    // Running sums of the window: each step adds one pixel and drops one, so the cost per pixel
    // does not grow with the radius.
    int a = 0, r = 0, g = 0, b = 0;
    for (int i = -radius; i <= radius; ++i) {
      const QRgb p = at(i);
      a += qAlpha(p);
      r += qRed(p);
      g += qGreen(p);
      b += qBlue(p);
    }
    for (int i = 0; i < length; ++i) {
      const QRgb value = qRgba(static_cast<int>(r * scale + 0.5), static_cast<int>(g * scale + 0.5),
                               static_cast<int>(b * scale + 0.5), static_cast<int>(a * scale + 0.5));
      if (horizontal) {
        reinterpret_cast<QRgb*>(out.scanLine(l))[i] = value;
      } else {
        reinterpret_cast<QRgb*>(out.scanLine(i))[l] = value;
      }
      const QRgb leaving = at(i - radius);
      const QRgb entering = at(i + radius + 1);
      a += qAlpha(entering) - qAlpha(leaving);
      r += qRed(entering) - qRed(leaving);
      g += qGreen(entering) - qGreen(leaving);
      b += qBlue(entering) - qBlue(leaving);
    }
  }
}

}  // namespace

QImage blurImage(const QImage& source, qreal sigma) {
  if (source.isNull() || sigma <= 0) return source;
  const qreal ratio = source.devicePixelRatio();
  const qreal pixelSigma = sigma * ratio;
  // Work on a copy scaled down so that the remaining blur is about three pixels: the same look at a
  // fraction of the work.
  const int step = std::max(1, static_cast<int>(pixelSigma / 3.0));
  const QSize full = source.size();
  const QSize small(std::max(1, full.width() / step), std::max(1, full.height() / step));
  QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The passes count raw pixels; the source's ratio is set again on the result, which keeps its
  // logical size.
  work.setDevicePixelRatio(1.0);
  QImage scratch(work.size(), QImage::Format_ARGB32_Premultiplied);
  // A sigma of 12 at a ratio of 2 is 24 pixels; step is 8, which leaves a sigma of 3 for the
  // boxes.
  for (const int box : boxWidths(pixelSigma / step)) {
    const int radius = (box - 1) / 2;
    // A box one pixel wide changes nothing. Skipping both passes together keeps the latest result
    // in `work`.
    if (radius <= 0) continue;
    boxPass(work, scratch, radius, true);
    boxPass(scratch, work, radius, false);
  }
  QImage result = work.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  result.setDevicePixelRatio(ratio);
  return result;
}

QPixmap blurPixmap(const QPixmap& source, qreal sigma) {
  // A null pixmap or a sigma of zero or less returns the source without the conversion to an image
  // and back.
  if (source.isNull() || sigma <= 0) return source;
  return QPixmap::fromImage(blurImage(source.toImage(), sigma));
}

}  // namespace orvo
