#pragma once

// QR blocks of print templates: drawn as a raster with a quiet zone of four modules, sent as the
// printer's own QR command only when drawing fails.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "core/printing/esc_pos_generator.h"
#include "core/utils/json.h"

namespace orvo {

enum class QrErrorLevel { L, M, Q, H };

// A QR symbol as dark (true) and light modules, row by row.
struct QrMatrix {
  int size = 0;  // modules per side
  std::vector<bool> modules;
  bool dark(int row, int column) const { return modules[static_cast<size_t>(row) * size + column]; }
};

class QrEscPosRaster {
public:
  QrEscPosRaster() = delete;

  static QByteArray encodeBlock(EscPosGenerator& generator, const Json& block, int paperWidthMm);
  // The smallest symbol holding the UTF-8 bytes of the data at the level; nothing when it cannot be made.
  static std::optional<QrMatrix> encode(const QString& data, QrErrorLevel level);
  // n = width / (modules + 8) dots per module (1..24); the image is (modules + 8) * n square.
  static std::optional<QImage> renderToBitmap(const QString& data, QrErrorLevel level, int width);
  // The block's (or its meta's) "error_correction": L, Q, H; anything else M.
  static QrErrorLevel errorLevelForBlock(const Json& block);
};

}  // namespace orvo
