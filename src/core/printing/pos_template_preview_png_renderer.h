#pragma once

#include <QByteArray>
#include <QHash>

#include <qcoro/qcorotask.h>

#include "core/models/pos_template_preview.h"

namespace orvo {

// A print template drawn exactly as its preview, captured off screen as a PNG at the printer's width:
// 384 pixels up to 58 mm, else 576 (70 mm paper too; the raster encoder scales it to 504 dots).
class PosTemplatePreviewPngRenderer {
public:
  PosTemplatePreviewPngRenderer() = delete;

  static constexpr qint64 kMaxPagePixels = 6'000'000;

  // Throws PrintRenderError "No printable content for this invoice." for a preview without blocks or
  // sections, and "Could not decode rendered receipt PNG." when the captured page cannot be read back.
  static QCoro::Task<QByteArray> render(PosTemplatePreview preview, int paperWidthMm);

  // The images of the items' image and logo blocks (also inside boxes), fetched once per address and
  // kept as PNG bytes sized for the paper.
  static QCoro::Task<QHash<QString, QByteArray>> preloadImages(std::vector<Json> items, int paperWidthMm);

  // The page at `width` pixels, then within 6,000,000 pixels (narrower rather than cut).
  static QByteArray ensurePrintSize(const QByteArray& png, int width);
};

}  // namespace orvo
