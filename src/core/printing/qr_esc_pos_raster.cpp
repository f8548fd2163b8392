/*
 * Turns a template's QR block into printer bytes. encodeBlock reads the payload, target width,
 * error level and alignment from the block, has renderToBitmap draw the symbol that encode made,
 * and passes the image to the bitmap encoder. When no image comes back it asks the generator for a
 * native QR command instead. A block without a payload, or one that fails both ways, gives empty
 * bytes rather than an error. The functions keep no state; the only object they change is the
 * caller's generator.
 */
#include "core/printing/qr_esc_pos_raster.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>

#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

QRecLevel qrLevel(QrErrorLevel level) {
  switch (level) {
    case QrErrorLevel::L: return QR_ECLEVEL_L;
    case QrErrorLevel::M: return QR_ECLEVEL_M;
    case QrErrorLevel::Q: return QR_ECLEVEL_Q;
    case QrErrorLevel::H: return QR_ECLEVEL_H;
  }
  // Reached only by a value outside the enum.
  return QR_ECLEVEL_M;
}

// The printer's module size for the block's "size": 1..3 give 4, 4..5 give 5, 6..7 give 6, 8 gives 8.
int nativeModuleSize(const Json& block) {
  const Json& size = firstPresentValue(block, "size");
  int n = 6;
  if (size.is_number()) {
    const double value = size.get<double>();
    // Clamped while still a double, since converting an out-of-range double to int is undefined.
    // 0.5 becomes 1 and gives 4; 12.9 becomes 8 and gives 8. A size that is not a number, even the
    // text "3", keeps 6.
    n = std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), 1.0, 8.0)) : 6;
  }
  if (n <= 3) return 4;
  if (n <= 5) return 5;
  if (n <= 7) return 6;
  return 8;
}

}  // namespace

std::optional<QrMatrix> QrEscPosRaster::encode(const QString& data, QrErrorLevel level) {
  const QByteArray bytes = data.toUtf8();
  if (bytes.isEmpty()) return std::nullopt;
  // Version 0 lets the library pick the symbol size, and the data goes in as raw bytes, so any
  // UTF-8 text is accepted until it is too long for the level; then the result is null.
  QRcode* code = QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   0, qrLevel(level));
  if (!code) return std::nullopt;
  QrMatrix matrix;
  matrix.size = code->width;
  matrix.modules.resize(static_cast<size_t>(code->width) * code->width);
  // Only the lowest bit of each byte tells dark from light; the library uses the other bits for
  // its own marks.
  for (int i = 0; i < code->width * code->width; ++i) matrix.modules[static_cast<size_t>(i)] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  if (matrix.size < 1) return std::nullopt;
  return matrix;
}

std::optional<QImage> QrEscPosRaster::renderToBitmap(const QString& input, QrErrorLevel level, int width) {
  const QString data = input.trimmed();
  if (data.isEmpty() || width < 32) return std::nullopt;
  const std::optional<QrMatrix> matrix = encode(data, level);
  if (!matrix) return std::nullopt;
  const int c = matrix->size;
  // Whole dots per module keep the edges sharp, so the image is usually a little narrower than
  // asked: 25 modules at width 240 give 240 / 33 = 7 dots and a side of 231. The lower bound keeps
  // n from becoming 0 when the width is less than modules + 8; the image is then wider than asked.
  const int n = std::clamp(width / (c + 8), 1, 24);
  const int side = (c + 8) * n;
  QImage image(side, side, QImage::Format_Grayscale8);
  // A new QImage holds undefined pixels; this fill also makes the quiet zone, as only dark modules
  // are drawn below.
  image.fill(255);
  for (int row = 0; row < c; ++row) {
    for (int column = 0; column < c; ++column) {
      if (!matrix->dark(row, column)) continue;
      // The 4 skips the quiet zone: at 7 dots per module, column 0 starts at x = 28.
      const int x0 = (column + 4) * n;
      const int y0 = (row + 4) * n;
      for (int y = y0; y < y0 + n; ++y) std::fill_n(image.scanLine(y) + x0, n, uchar(0));
    }
  }
  return image;
}

QrErrorLevel QrEscPosRaster::errorLevelForBlock(const Json& block) {
  const Json& meta = firstPresentValue(block, "meta");
  // Once the meta is an object it alone is read; a level on the block itself is then ignored, even
  // when the meta has none.
  const Json& source = meta.is_object() ? meta : block;
  const Json& value = firstPresentValue(source, "error_correction");
  if (value.is_null()) return QrErrorLevel::M;
  const QString word = jsonTextForm(value).toUpper();
  if (word == QLatin1String("L")) return QrErrorLevel::L;
  if (word == QLatin1String("Q")) return QrErrorLevel::Q;
  if (word == QLatin1String("H")) return QrErrorLevel::H;
  return QrErrorLevel::M;
}

QByteArray QrEscPosRaster::encodeBlock(EscPosGenerator& generator, const Json& block, int paperWidthMm) {
  const std::optional<QString> payload = PosPrintBlockUtils::qrPayload(block);
  if (!payload || payload->isEmpty()) return {};
  const int width = PosPrintBlockUtils::qrTargetWidthDots(block, paperWidthMm);
  const QrErrorLevel level = errorLevelForBlock(block);
  const PosAlign align = PosPrintBlockUtils::cellPosAlign(block, PosAlign::center);
  if (const std::optional<QImage> raster = renderToBitmap(*payload, level, width)) {
    return EscPosBitmapEncoder::encode(generator, *raster, align);
  }
  try {
    // The native command is built on a copy, which replaces the caller's generator only on
    // success, so a throw halfway leaves the caller's state as it was.
    EscPosGenerator trial = generator;
    QByteArray out = trial.qrCode(*payload, align, nativeModuleSize(block));
    generator = trial;
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace orvo
