#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

class QWidget;

namespace orvo {

// Renders a view that is never shown to a PNG: laid out exactly `logicalWidth` wide with no limit on its
// height, at `pixelRatio` device pixels per logical pixel.
class WidgetPngCapture {
public:
  WidgetPngCapture() = delete;
  // Throws PrintRenderError "Could not encode widget PNG for printing." when no PNG comes out.
  static QCoro::Task<QByteArray> capture(QWidget* view, double pixelRatio, int logicalWidth);
  static QByteArray encodePng(const QImage& image);
};

}  // namespace orvo
