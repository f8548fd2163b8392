#pragma once

#include <QString>

#include <optional>

namespace orvo {

// The paper width of a thermal printer. The 50 mm value is the 58 mm roll (its stored label is kept from
// older versions); widthMm() drives every width decision of the printing code.
enum class ThermalPaperWidth { mm50, mm70, mm80 };

namespace thermal_paper_width {

QString storageLabel(ThermalPaperWidth width);  // "50mm", "70mm", "80mm": what rows and JSON store
QString chipLabel(ThermalPaperWidth width);     // "58mm", "70mm", "80mm": what the settings show
int widthMm(ThermalPaperWidth width);           // 58, 70, 80
QString valueName(ThermalPaperWidth width);     // "mm50", "mm70", "mm80"

// Trimmed and lower-cased: a width's storage or chip label or value name; then "52mm", "58mm" and
// "58_mm" give mm50 and "80_mm" mm80. Anything else gives nothing (readers then use mm80).
std::optional<ThermalPaperWidth> fromLabel(const std::optional<QString>& label);

}  // namespace thermal_paper_width

// Paper geometry shared by every printing part, by paper width in millimetres.
namespace paper_geometry {

// Printable dots: 384 up to 58 mm, 504 up to 70 mm, 576 above.
int paperDots(int paperWidthMm);
// Logical width of the on-screen and PNG page: 220, 260, 300.
int previewWidth(int paperWidthMm);
// Pixel width of the PNG page: 384 up to 58 mm, else 576.
int pngPixelWidth(int paperWidthMm);
// Printer text columns: 48 above 58 mm, else 32.
int textColumns(int paperWidthMm);

}  // namespace paper_geometry

}  // namespace orvo
