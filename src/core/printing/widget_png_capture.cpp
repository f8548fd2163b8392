/*
 * Lays a widget out at a fixed width, paints it onto a white image scaled by the pixel ratio and
 * encodes that image as PNG. A refused input and a failed encoding both leave the byte array
 * empty, and capture turns that one sign into its exception.
 */
#include "core/printing/widget_png_capture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QWidget>

#include <cmath>

#include "core/printing/print_render_error.h"
#include "core/printing/text_metrics_device.h"

namespace orvo {

QByteArray WidgetPngCapture::encodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // A fast compression level: receipt pages are mostly white and compress well anyway.
  writer.setQuality(60);
  if (!writer.write(image)) return {};
  return bytes;
}

QCoro::Task<QByteArray> WidgetPngCapture::capture(QWidget* view, double pixelRatio, int logicalWidth) {
  QByteArray png;
  if (view && logicalWidth > 0 && pixelRatio > 0) {
    // Polishing comes before measuring, because style and fonts, which a view never shown may not
    // have yet, change the height.
    view->ensurePolished();
    const int height = view->hasHeightForWidth() ? view->heightForWidth(logicalWidth) : view->sizeHint().height();
    view->resize(logicalWidth, std::max(1, height));
    // 300 logical pixels at a ratio of 1.92 give 576. The height is rounded up instead, so a
    // fraction of a row at the bottom is not cut off: 101 gives 193.92 and so 194.
    QImage image = TextMetricsDevice::image(static_cast<int>(std::lround(logicalWidth * pixelRatio)),
                                            static_cast<int>(std::ceil(std::max(1, height) * pixelRatio)));
    // Set before painting, so that the view draws in logical pixels and fills the larger image.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    // DrawChildren alone leaves out the view's own window background, so the white fill shows
    // through.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.setDevicePixelRatio(1.0);
    png = encodePng(image);
  }
  if (png.isEmpty()) throw PrintRenderError(QStringLiteral("Could not encode widget PNG for printing."));
  co_return png;
}

}  // namespace orvo
