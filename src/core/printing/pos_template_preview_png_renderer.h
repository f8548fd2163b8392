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
  // The longest page drawn, in pixels at the page's print width (100,000 dots is 12.5 m of thermal paper).
  // A longer page is refused from its layout, before any image is made or drawn.
  static constexpr int kMaxPageRows = 100'000;
  // A template whose tables and lists hold more rows than this together is refused before it is even
  // laid out (more than any receipt the paper cap lets through).
  static constexpr int kMaxTemplateRows = 10'000;
  // A long page is drawn in bands of at most this many rows, so no image larger than a band is made
  // besides the page that is printed.
  static constexpr int kBandRows = 2048;

  // Throws PrintRenderError "No printable content for this invoice." for a preview without blocks or
  // sections, and "Could not decode rendered receipt PNG." when the captured page cannot be read back.
  // A template above kMaxTemplateRows rows or a page longer than kMaxPageRows throws PrintRenderError
  // "The receipt is too long to print." before anything is drawn.
  static QCoro::Task<QByteArray> render(PosTemplatePreview preview, int paperWidthMm);
  // The page as one ESC/POS raster job at the paper's dots (preamble, the page in bands, feed and cut),
  // drawn band by band; the same errors as render.
  static QCoro::Task<QByteArray> renderEscPos(PosTemplatePreview preview, int paperWidthMm);

  // The images of the items' image and logo blocks (also inside boxes), fetched once per address and
  // kept as PNG bytes sized for the paper.
  static QCoro::Task<QHash<QString, QByteArray>> preloadImages(std::vector<Json> items, int paperWidthMm);

  // The page at `width` pixels, then within 6,000,000 pixels (narrower rather than cut).
  static QByteArray ensurePrintSize(const QByteArray& png, int width);
};

}  // namespace orvo
