#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/printing/print_alignment.h"
#include "core/printing/print_table_cell.h"
#include "core/utils/json.h"

namespace orvo {

enum class BarcodeSymbology { code39, ean13, ean8, itf, codabar, code128 };

// The readers of print-template block JSON, shared by the ESC/POS encoder, the rasters, the PNG path,
// the QR and barcode blocks and the on-screen previews. All are pure and never throw for odd input.
class PosPrintBlockUtils {
public:
  PosPrintBlockUtils() = delete;

  // ---- text ----
  // A trimmed, non-empty text: strings trimmed; numbers and booleans in their text form; lists joined
  // by "\n"; objects by their bilingual texts, else "text", "label", "value", "title", "name",
  // "content". An object with none of them, null and blank texts give nothing.
  static std::optional<QString> cellText(const Json& value);
  // The English ("en", "ltr", "left", "en_us", "english") and Arabic ("ar", "rtl", "right", "ar_sa",
  // "arabic") variants joined by "\n", or the one present, or nothing.
  static std::optional<QString> bilingualText(const Json& object);

  // ---- block style ----
  static Json blockMeta(const Json& block);
  static PosAlign blockPosAlign(const Json& block, PosAlign fallback = PosAlign::left);
  static PosAlign cellPosAlign(const Json& value, PosAlign fallback);
  static LayoutAlign blockTextAlign(const Json& block, LayoutAlign fallback);
  static LayoutAlign cellTextAlign(const Json& value, LayoutAlign fallback = LayoutAlign::start);
  static Json blockSizeRaw(const Json& block);
  static bool blockBig(const Json& block);
  static bool blockBold(const Json& block);
  static double previewFontSizePx(const Json& size);
  static double thermalFontDots(const Json& size, int paperWidthMm);

  // ---- direction ----
  // U+0600..06FF, 0750..077F, 08A0..08FF.
  static bool hasArabic(const QString& text);
  static bool lineIsRtl(const Json& block, const QString& text);
  static bool textDirectionIsRtl(const QString& text, const std::optional<QString>& language = std::nullopt);
  // Where a raster paints a text of width `content` inside `available` after `leftInset`.
  static double rasterPaintX(LayoutAlign align, bool rightToLeft, double available, double leftInset, double content);

  // ---- images, QR codes, barcodes ----
  static int imageTargetWidth(const Json& block, int paperWidthMm);
  static std::optional<QString> qrPayload(const Json& block);
  static int qrTargetWidthDots(const Json& block, int paperWidthMm);
  static std::optional<QString> barcodePayload(const Json& block);
  static QString barcodeFormat(const Json& block);
  static BarcodeSymbology barcodeForBlock(const Json& block);
  static int barcodeModuleWidth(const Json& block);
  static int barcodeTargetHeightDots(const Json& block);
  static int barcodeTargetWidthDots(int paperWidthMm);
  static double barcodePreviewHeight(const Json& block);

  // ---- layout choice ----
  // Some block (hidden ones too, and children of boxes) draws borders: the template goes the PNG way.
  static bool previewNeedsExactPngLayout(const std::vector<Json>& blocks);

  // ---- tables and key/value rows ----
  static QList<PrintTableCell> parseTableCells(const Json& cells, bool tableBorderSolid);
  static PrintTableCellBorders parseCellBorders(const Json& object, bool tableBorderSolid = false);
  // true, 1, "1" or "solid" in any case.
  static bool borderFlagIsSolid(const Json& value);
  static bool tableBlockHasBorders(const Json& table);
  static QStringList formatTableLines(const QList<PrintTableCell>& cells, int lineWidth);
  static QString formatTableLine(const QList<PrintTableCell>& cells, int lineWidth);
  static QList<int> resolveColumnWidths(int lineWidth);
  static QString padCell(const QString& text, int width, LayoutAlign align);
  static QStringList wrapText(const QString& text, int width);
  // Word wrap: cut at the last space at or before `width`, else at `width`; lines trimmed on the right,
  // continuations on the left. The text is not trimmed first.
  static QStringList wrapWords(const QString& text, int width);
  // Key and value on one line of `lineWidth` characters: the key at the left, the value at the right.
  // A value longer than its share takes room from the key, never losing its own front; a value too
  // long to sit beside any key goes on a line of its own under the key ("key\nvalue").
  static QString kvLine(const QString& key, const QString& value, int lineWidth);
  static QString kvKeyText(const Json& block);
  static QString kvValueText(const Json& block);
  static bool rowBold(const Json& row, bool inheritedBold);
  static bool cellBool(const Json& value);
  static int cellSize(const Json& value, int fallback = 14);
};

}  // namespace orvo
