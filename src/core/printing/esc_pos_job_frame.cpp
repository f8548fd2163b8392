/*
 * Supplies the bytes around a job's body, with apply first and feedAndCut last, and takes the
 * caller's generator so that its remembered style follows the reset.
 */
#include "core/printing/esc_pos_job_frame.h"

namespace orvo {

namespace {
const QByteArray kLeftMarginZero("\x1d\x4c\x00\x00", 4);
}  // namespace

QByteArray EscPosJobPreamble::apply(EscPosGenerator& generator) {
  QByteArray out = generator.reset();
  // Sent beside the generator, yet its memory stays right because reset has just set it to left.
  out += QByteArray("\x1b\x61\x00", 3);
  out += kLeftMarginZero;
  return out;
}

QByteArray EscPosReceiptFooter::feedAndCut(EscPosGenerator& generator) {
  QByteArray out = generator.feed(3);
  out += QByteArray("\x1d\x56\x41\x10", 4);
  return out;
}

QByteArray EscPosBitmapEncoder::encode(EscPosGenerator& generator, const QImage& image, PosAlign align) {
  QByteArray out;
  if (align == PosAlign::center) out += kLeftMarginZero;
  out += generator.rasterImage(image, align);
  return out;
}

}  // namespace orvo
