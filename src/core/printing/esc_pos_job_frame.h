#pragma once

// The fixed bytes every ESC/POS job starts and ends with.
#include <QByteArray>

#include "core/printing/esc_pos_generator.h"

namespace orvo {

class EscPosJobPreamble {
public:
  EscPosJobPreamble() = delete;
  // ESC @, ESC a 0, GS L 0 0: 27 64 27 97 0 29 76 0 0.
  static QByteArray apply(EscPosGenerator& generator);
};

class EscPosReceiptFooter {
public:
  EscPosReceiptFooter() = delete;
  // ESC d 3 and GS V 65 16 (feed to the cutter plus 16 units and cut).
  static QByteArray feedAndCut(EscPosGenerator& generator);
};

class EscPosBitmapEncoder {
public:
  EscPosBitmapEncoder() = delete;
  // A centred image is preceded by GS L 0 0; then the generator's raster at the alignment.
  static QByteArray encode(EscPosGenerator& generator, const QImage& image, PosAlign align);
};

}  // namespace orvo
