/*
 * Derives the modern look's field fill, border and corner radius from the look's colours, and
 * marks single widgets with the property the style sheet selects on.
 */
#include "platform/ui/modern_field_style.h"

#include <QWidget>

#include "platform/ui/look_style_sheet.h"

namespace orvo {

QColor posModernFieldBorder(const ColorTokens& colors) {
  constexpr double kShare = 0.18;
  const QColor over = colors.onSurface;
  const QColor under = colors.border;
  // Adding 0.5 before the truncating cast rounds to nearest: 0 over 200 comes to 164.
  auto mix = [](int top, int bottom) { return static_cast<int>(top * kShare + bottom * (1.0 - kShare) + 0.5); };
  return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

FieldDecoration posModernFieldDecoration(const ColorTokens& colors) {
  return {colors.surface, posModernFieldBorder(colors), 10};
}

FieldDecoration posModernSearchBarDecoration(const ColorTokens& colors) { return posModernFieldDecoration(colors); }

void applyModernFieldStyle(QWidget* field) {
  field->setProperty("field", QStringLiteral("modern"));
  repolish(field);
}

}  // namespace orvo
