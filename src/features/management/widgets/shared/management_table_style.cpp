/*
 * Builds the two fixed looks and hands them out by shared reference. Each is filled on the first
 * call of its accessor and kept until the program ends, so callers may hold the reference. The
 * choice in of() is made anew at each call and not stored, so a widget that asks while painting
 * follows its current scope. Fonts and line colours are worked out from the chosen look's fields
 * on request.
 */
#include "features/management/widgets/shared/management_table_style.h"

#include "features/management/widgets/shared/management_modern_scope.h"

namespace orvo {
namespace {

// The value reads as alpha, red, green, blue: 0x1A3B82F6 has alpha 26 of 255, about 10 %. fromRgba
// keeps that alpha; the QColor constructor taking a QRgb would ignore it and paint opaque.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

ManagementTableStyle buildModernStyle() {
  ManagementTableStyle s;
  s.modern = true;
  s.headerBackground = argb(0xFFF8FAFC);
  s.sortedHeaderBackground = argb(0xFFEFF6FF);
  s.dropTargetHeaderBackground = argb(0x1A3B82F6);
  s.headerHeight = 40;
  s.rowHeight = 40;
  s.cellFontSize = 13;
  s.headerFontSize = 12;
  s.border = argb(0xFFE2E8F0);
  s.accent = argb(0xFF3B82F6);
  s.rowBackground = Qt::white;
  s.selectedRowBackground = argb(0xFFEFF6FF);
  s.rowHover = argb(0xFFF8FAFC);
  s.text = argb(0xFF0F172A);
  s.mutedText = argb(0xFF94A3B8);
  s.cellHorizontalPadding = 12;
  s.outlineSelectedRow = false;
  s.sortIndicator = argb(0xFF3B82F6);
  return s;
}

ManagementTableStyle buildClassicStyle() {
  ManagementTableStyle s;
  s.modern = false;
  s.headerBackground = argb(0xFFF5F5F5);
  s.sortedHeaderBackground = argb(0xFFE4E4E4);
  s.dropTargetHeaderBackground = argb(0x1F00A1E4);
  s.headerHeight = 30;
  s.rowHeight = 28;
  s.cellFontSize = 12;
  s.headerFontSize = 12;
  s.border = argb(0xFFDCDCDC);
  s.accent = argb(0xFF00A1E4);
  s.rowBackground = Qt::white;
  s.selectedRowBackground = argb(0xFFE8F4FC);
  s.rowHover = argb(0xFFF7F7F7);
  s.text = argb(0xFF333333);
  s.mutedText = argb(0xFFB5B5B5);
  s.cellHorizontalPadding = 5;
  s.outlineSelectedRow = true;
  s.sortIndicator = argb(0xFF00A1E4);
  return s;
}

// Scales the alpha the colour already has instead of replacing it. The argument is a copy, so the
// shared style keeps its own border.
QColor withOpacity(QColor colour, qreal opacity) {
  colour.setAlphaF(colour.alphaF() * opacity);
  return colour;
}

}  // namespace

const ManagementTableStyle& ManagementTableStyle::modernStyle() {
  static const ManagementTableStyle style = buildModernStyle();
  return style;
}

const ManagementTableStyle& ManagementTableStyle::classicStyle() {
  static const ManagementTableStyle style = buildClassicStyle();
  return style;
}

const ManagementTableStyle& ManagementTableStyle::of(const QWidget* widget) {
  return ManagementModernScope::isActive(widget) ? modernStyle() : classicStyle();
}

QFont ManagementTableStyle::cellFont(int weight) const {
  QFont font;
  font.setPixelSize(cellFontSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  // Absolute spacing counts in pixels: modern glyphs stand 0.05 closer together.
  font.setLetterSpacing(QFont::AbsoluteSpacing, modern ? -0.05 : 0);
  return font;
}

QFont ManagementTableStyle::headerFont(int size) const {
  QFont font;
  font.setPixelSize(size);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, modern ? -0.1 : 0);
  return font;
}

QColor ManagementTableStyle::cellSeparator() const { return modern ? withOpacity(border, 0.85) : border; }

QColor ManagementTableStyle::rowDivider() const { return modern ? withOpacity(border, 0.75) : border; }

}  // namespace orvo
