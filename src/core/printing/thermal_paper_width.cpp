/*
 * Ties three paper rolls to their labels, their millimetres and the sizes drawn from them. A
 * stored or typed label goes through fromLabel to a roll, widthMm turns the roll into millimetres,
 * and the paper_geometry functions turn those into dots, pixels or text columns. Nothing here
 * keeps state, so calls may come in any order.
 */
#include "core/printing/thermal_paper_width.h"

#include <array>

namespace orvo {

namespace thermal_paper_width {

namespace {
// fromLabel tries the rolls in this order; a roll left out of the list is never matched by its own
// labels.
constexpr std::array kAll{ThermalPaperWidth::mm50, ThermalPaperWidth::mm70, ThermalPaperWidth::mm80};
}  // namespace

QString storageLabel(ThermalPaperWidth width) {
  switch (width) {
    case ThermalPaperWidth::mm50: return QStringLiteral("50mm");
    case ThermalPaperWidth::mm70: return QStringLiteral("70mm");
    case ThermalPaperWidth::mm80: return QStringLiteral("80mm");
  }
  // Reached only by a value that is none of the enumerators, such as one cast from a number.
  return {};
}

QString chipLabel(ThermalPaperWidth width) {
  return width == ThermalPaperWidth::mm50 ? QStringLiteral("58mm") : storageLabel(width);
}

int widthMm(ThermalPaperWidth width) {
  switch (width) {
    case ThermalPaperWidth::mm50: return 58;
    case ThermalPaperWidth::mm70: return 70;
    case ThermalPaperWidth::mm80: return 80;
  }
  return 80;
}

QString valueName(ThermalPaperWidth width) {
  switch (width) {
    case ThermalPaperWidth::mm50: return QStringLiteral("mm50");
    case ThermalPaperWidth::mm70: return QStringLiteral("mm70");
    case ThermalPaperWidth::mm80: return QStringLiteral("mm80");
  }
  return {};
}

std::optional<ThermalPaperWidth> fromLabel(const std::optional<QString>& label) {
  // A missing label becomes an empty text, which matches no roll and ends in nullopt.
  const QString text = label.value_or(QString()).trimmed().toLower();
  for (const ThermalPaperWidth width : kAll) {
    // " 58MM " arrives here as "58mm" and matches the chip label of mm50 in the first round.
    if (text.compare(storageLabel(width), Qt::CaseInsensitive) == 0 ||
        text.compare(chipLabel(width), Qt::CaseInsensitive) == 0 || text == valueName(width)) {
      return width;
    }
  }
  if (text == QLatin1String("52mm") || text == QLatin1String("58mm") || text == QLatin1String("58_mm")) {
    return ThermalPaperWidth::mm50;
  }
  if (text == QLatin1String("80_mm")) return ThermalPaperWidth::mm80;
  return std::nullopt;
}

}  // namespace thermal_paper_width

namespace paper_geometry {

int paperDots(int paperWidthMm) {
  // The first bound that holds wins: 58 gives 384, 59 gives 504 and 71 gives 576; zero and
  // negative widths give 384.
  if (paperWidthMm <= 58) return 384;
  if (paperWidthMm <= 70) return 504;
  return 576;
}

int previewWidth(int paperWidthMm) {
  if (paperWidthMm <= 58) return 220;
  if (paperWidthMm <= 70) return 260;
  return 300;
}

// There is no middle step as in paperDots: 70 mm gives 576 pixels here but 504 dots there.
int pngPixelWidth(int paperWidthMm) { return paperWidthMm <= 58 ? 384 : 576; }

int textColumns(int paperWidthMm) { return paperWidthMm > 58 ? 48 : 32; }

}  // namespace paper_geometry

}  // namespace orvo
