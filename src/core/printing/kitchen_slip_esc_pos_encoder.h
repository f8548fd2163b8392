#pragma once

#include <QByteArray>

#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/receipt_png_renderer.h"
#include "core/settings/printers/kot_font_sizes.h"

namespace orvo {

// A kitchen ticket as one ESC/POS raster job: the ticket is always drawn, never sent as printer text.
class KitchenSlipEscPosEncoder {
public:
  KitchenSlipEscPosEncoder() = delete;

  // What the page shows of a parsed ticket: its table line, or "Order No :" and the reference when the
  // ticket has no table; every text without its control characters (a ticket kept from before may hold
  // them).
  static KitchenSlipDrawing drawingOf(const ParsedKitchenSlipV2& slip);

  // The drawn ticket as a raster job; margins (0..30 lines) become ESC d feeds before the job's preamble
  // and after its cut. Throws PrintRenderError when the page cannot be drawn.
  static QByteArray encode(const ParsedKitchenSlipV2& slip, const KotFontSizes& fonts, int marginTop,
                           int marginBottom, int paperWidthMm);
};

}  // namespace orvo
