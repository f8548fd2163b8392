/*
 * Draws a parsed kitchen ticket as a page, has InvoicePngEscPosEncoder make a complete job of it,
 * and puts the margins around that job as plain line feeds.
 */
#include "core/printing/kitchen_slip_esc_pos_encoder.h"

#include <QImage>

#include <algorithm>

#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/thermal_print_text.h"

namespace orvo {

namespace {

// The count must fit in one byte; encode clamps it to 0..30 first. The bytes are built by hand
// because the job's generator exists only inside encodeImage.
QByteArray feedLines(int lines) {
  QByteArray out("\x1b\x64", 2);
  out.append(static_cast<char>(lines));
  return out;
}

}  // namespace

KitchenSlipDrawing KitchenSlipEscPosEncoder::drawingOf(const ParsedKitchenSlipV2& slip) {
  const auto line = [](const QString& text) { return ThermalPrintText::withoutControls(text); };
  KitchenSlipDrawing drawing;
  drawing.title = line(slip.title);
  // The reference stands in only when the table text is empty; a table of blanks counts as
  // present.
  drawing.tableLine = line(slip.table.isEmpty() ? QStringLiteral("Order No :") + slip.kot : slip.table);
  drawing.orderType = line(slip.type);
  drawing.time = line(slip.time);
  drawing.customer = line(slip.cust);
  for (const QString& item : slip.itemLines) drawing.itemLines << line(item);
  drawing.total = line(slip.total);
  return drawing;
}

QByteArray KitchenSlipEscPosEncoder::encode(const ParsedKitchenSlipV2& slip, const KotFontSizes& fonts, int marginTop,
                                            int marginBottom, int paperWidthMm) {
  const QImage page = ReceiptPngRenderer::drawKitchenSlip(drawingOf(slip), fonts, paperWidthMm);
  const QByteArray job = InvoicePngEscPosEncoder::encodeImage(page, paperWidthMm);
  const int top = std::clamp(marginTop, 0, 30);
  const int bottom = std::clamp(marginBottom, 0, 30);
  // Without margins the job is returned as it is, with no feed commands added.
  if (top == 0 && bottom == 0) return job;
  QByteArray out;
  if (top > 0) out += feedLines(top);
  out += job;
  if (bottom > 0) out += feedLines(bottom);
  return out;
}

}  // namespace orvo
