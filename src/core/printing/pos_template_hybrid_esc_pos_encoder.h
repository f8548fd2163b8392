#pragma once

// A receipt template (the blocks of an invoice's print data) as one ESC/POS job for one thermal printer:
// Latin-1 text as printer text with style commands, and what printer text cannot show (Arabic, boxes,
// bordered rows) as raster lines. Blocks are encoded strictly in template order.
#include <QByteArray>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/models/pos_template_preview.h"
#include "core/printing/arabic_print_mode.h"
#include "core/printing/esc_pos_generator.h"
#include "core/utils/json.h"
#include "core/settings/models/printer_config.h"

namespace orvo {

class PosTemplateHybridEscPosEncoder {
public:
  PosTemplateHybridEscPosEncoder() = delete;

  // The bytes of one printed copy: preamble, top feed, header, every visible block, footer, bottom feed,
  // feed and cut. Image download failures leave the image out; other errors propagate.
  static QCoro::Task<QByteArray> encode(PosTemplatePreview preview, ArabicPrintMode arabicMode, PrinterConfig config,
                                        int paperWidthMm);

  // What one document is printed with, derived once from the printer's paper and margins.
  struct Document {
    Document(const PrinterConfig& config, int paperWidthMm, ArabicPrintMode arabicMode);
    EscPosGenerator generator;
    int paperWidthMm;
    ArabicPrintMode arabicMode;
    int baseLineWidth;  // 48 above 58 mm, else 32
    int lineChars;      // the base less both margins, kept within 16..base
    QString leftPad;    // the left margin as spaces
    int topFeed;
    int bottomFeed;
  };

  // The styled-text step every text goes through (exposed for the tests of its rules). Its control
  // characters never reach the printer: line breaks (LF, CR LF or CR) start a new line, a tab is a blank
  // and the others are left out. Key and value texts and table cells are single lines.
  struct TextOptions {
    PosAlign align = PosAlign::left;
    bool big = false;
    bool bold = false;
    // A drawn line's direction when the caller knows it better than the style block (text columns).
    std::optional<bool> rasterRightToLeft = std::nullopt;
  };
  static QByteArray styledText(Document& doc, const QString& text, const Json& style, TextOptions options);

  // One block without images (images need the loader and are awaited by encode).
  static QByteArray encodeBlock(Document& doc, const Json& block);
};

}  // namespace orvo
