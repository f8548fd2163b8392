#pragma once

#include <QByteArray>
#include <QImage>

#include <qcoro/qcorotask.h>

namespace orvo {

// A PNG page (a template page, a kitchen ticket) as one ESC/POS raster job at the printer's dots.
class InvoicePngEscPosEncoder {
public:
  InvoicePngEscPosEncoder() = delete;
  // The preamble, the page centred as a raster, the feed and cut. Throws std::invalid_argument
  // "Could not decode invoice PNG." for bytes that are not a readable PNG.
  static QCoro::Task<QByteArray> encodePngBytes(QByteArray png, int paperWidthMm);
  // The same job of a page already drawn.
  static QByteArray encodeImage(QImage page, int paperWidthMm);
};

}  // namespace orvo
