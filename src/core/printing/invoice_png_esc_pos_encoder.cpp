/*
 * Turns a PNG or a drawn page into one raster job; encodePngBytes only decodes, and encodeImage
 * does the rest for both.
 */
#include "core/printing/invoice_png_esc_pos_encoder.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/thermal_paper_width.h"

namespace orvo {

QCoro::Task<QByteArray> InvoicePngEscPosEncoder::encodePngBytes(QByteArray png, int paperWidthMm) {
  QImage image;
  // Thrown inside a coroutine, so the caller meets the exception when it awaits the task.
  if (!image.loadFromData(png, "png") || image.isNull()) throw std::invalid_argument("Could not decode invoice PNG.");
  co_return encodeImage(std::move(image), paperWidthMm);
}

QByteArray InvoicePngEscPosEncoder::encodeImage(QImage image, int paperWidthMm) {
  const int dots = paper_geometry::paperDots(paperWidthMm);
  if (image.width() != dots) {
    // Keeps the proportions: a page twice as wide as the paper's dots comes out at half its
    // height. At least one row remains, even for a very flat page.
    const int height = std::clamp(static_cast<int>(std::lround(static_cast<double>(dots) * image.height() / image.width())),
                                  1, 100000);
    image = image.scaled(dots, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  EscPosGenerator generator(paperWidthMm);
  QByteArray out = EscPosJobPreamble::apply(generator);
  out += EscPosBitmapEncoder::encode(generator, image, PosAlign::center);
  out += EscPosReceiptFooter::feedAndCut(generator);
  return out;
}

}  // namespace orvo
