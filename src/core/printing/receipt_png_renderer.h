#pragma once

// Draws kitchen tickets and tagged-text documents as PNG pages, one pixel per printer dot: a thermal
// printer gets the page as a raster, a document printer the PNG itself. Fonts are the shipped ones.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "core/printing/esc_pos_tagged_text.h"
#include "core/settings/printers/kot_font_sizes.h"

namespace orvo {

// What a kitchen ticket shows, top to bottom.
struct KitchenSlipDrawing {
  QString title;
  QString tableLine;
  QString orderType;
  QString time;
  QString customer;
  QStringList itemLines;  // lines starting with "+" (after blanks) are add-on and note lines
  QString total;
};

class ReceiptPngRenderer {
public:
  ReceiptPngRenderer() = delete;

  // 576 dots wide on paper wider than 58 mm, else 384: title, table line, order type, time and customer
  // centred, a rule, the item lines, a rule, "Total Qty : " + total centred; each in its style of `fonts`;
  // empty texts are left out. Throws PrintRenderError "Could not encode kitchen PNG" when the page cannot
  // be made or would be longer than any printer raster (100,000 dots).
  static QByteArray renderKitchenSlip(const KitchenSlipDrawing& slip, const KotFontSizes& fonts, int paperWidthMm);
  static QImage drawKitchenSlip(const KitchenSlipDrawing& slip, const KotFontSizes& fonts, int paperWidthMm);

  // The lines that are not blank (one blank line when none is), 576, 504 or 384 dots wide by paper. With
  // `thermalBold` a sans face (bold lines at 700, others at 0.92 of the size and 500), a "label  value"
  // line split into a left label and a right-aligned value, and the page turned pure black and white;
  // without it a monospaced face at 400. Lines of only - – — _ = are rules. Throws PrintRenderError
  // "Could not encode receipt PNG" when the page cannot be made or would be longer than 100,000 dots.
  static QByteArray renderStyledTextLines(const QList<ReceiptStyledLine>& lines, int paperWidthMm, double fontPx,
                                          bool thermalBold = false);
  static QImage drawStyledTextLines(const QList<ReceiptStyledLine>& lines, int paperWidthMm, double fontPx,
                                    bool thermalBold = false);

  // (16 on paper up to 58 mm, else 18) times the style's size, within 14..84 pixels.
  static double kotFontPx(const KotLineStyle& style, bool narrowPaper);
  // The label and value of a "label, two or more blanks, value" text; none when either is empty.
  static std::optional<std::pair<QString, QString>> splitColumns(const QString& text);
  // The trimmed text holds only - – — _ = characters.
  static bool isRuleLine(const QString& text);
  // Each pixel opaque black when its luminance is below 150, else opaque white; bytes that do not decode
  // come back unchanged.
  static QByteArray solidBlack(const QByteArray& png);

  static int kitchenPageWidth(int paperWidthMm);
  static int styledPageWidth(int paperWidthMm);
};

}  // namespace orvo
