#pragma once

// Barcode blocks of print templates: drawn as a raster first so every printer prints them alike, sent as
// the printer's own barcode command only when drawing fails, left out when that is refused too.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

#include "core/printing/esc_pos_generator.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/utils/json.h"

namespace orvo {

class BarcodeEscPosRaster {
public:
  BarcodeEscPosRaster() = delete;

  static QByteArray encodeBlock(EscPosGenerator& generator, const Json& block, int paperWidthMm);
  // The symbol across a white `width` x `height` image, bars black, no text under them; nothing for blank
  // data, a width below 48 or a height below 16 dots, or data the symbology cannot encode.
  static std::optional<QImage> renderToBitmap(BarcodeSymbology symbology, const QString& data, int height, int width);
  // The symbol's modules (true for a bar) left to right, or nothing when it cannot be encoded.
  static std::optional<std::vector<bool>> encodeModules(BarcodeSymbology symbology, const QString& data);
  // The printer's own barcode command for the block, or nothing when the printer command refuses the data.
  static QByteArray nativeEscPos(EscPosGenerator& generator, const Json& block, const QString& data, PosAlign align);
  static EscPosBarcode escPosBarcode(const QString& data, const Json& block);
};

}  // namespace orvo
