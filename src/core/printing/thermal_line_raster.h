#pragma once

// Texts and template elements drawn into printer rasters: laid out at twice the printer's resolution in
// the three receipt typefaces, drawn at the printer's own, then turned into pure black and white.
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

#include "core/printing/print_alignment.h"
#include "core/printing/print_table_cell.h"
#include "core/printing/styled_text_layout.h"
#include "core/utils/json.h"

namespace orvo {

class ThermalLineRaster {
public:
  ThermalLineRaster() = delete;

  // Heights of a drawing are capped (canvas pixels) and so are finished heights (dots).
  static constexpr int kMaxCanvasHeight = 4000;
  static constexpr int kMaxFinishedHeight = 100000;

  static int paperDots(int paperWidthMm);

  // One text line (line breaks allowed): a tight image when it fits one line, else the paper's width.
  static std::optional<QImage> renderLine(LayoutAlign align, bool big, bool bold, int paperWidthMm, bool rightToLeft,
                                          const Json& size, const QString& text);
  // A key at the left and a value ending at the right inset, across the paper.
  static std::optional<QImage> renderKvLine(bool bold, const QString& key, LayoutAlign keyAlign, int paperWidthMm,
                                            const Json& size, const QString& value);
  // A text inside a drawn box across the paper.
  static std::optional<QImage> renderBorderedText(LayoutAlign align, bool bold, int paperWidthMm, const Json& size,
                                                  const QString& text);
  // A table row whose cells draw their borders (every side when a cell names none).
  static std::optional<QImage> renderBorderedTableRow(const QList<PrintTableCell>& cells, double fontSize,
                                                      int paperWidthMm, bool boldRow);
  // A black bar two dots high across the paper.
  static QImage renderSolidRule(int paperWidthMm);

  // Relative column widths of a bordered row.
  static QList<int> tableColFlex(const QList<PrintTableCell>& cells);
  // The styled runs of a text: Arabic, other text above Latin-1, Latin-1.
  static QList<StyledRun> buildMixedSpan(const QString& text, bool bold, double fontSize);
  // A decorative closing line (arrows and stars around the invoice title), always drawn full width.
  static bool isFooterTailLine(const QString& text);
  // Grey (alpha 23 or less is white), averaged down to `targetWidth`, then black below 160: a one-bit image
  // in the printer's raster colours (EscPosGenerator::rasterColours), as every raster above returns.
  static std::optional<QImage> finalizeForThermal(const QImage& drawing, int targetWidth);
};

}  // namespace orvo
