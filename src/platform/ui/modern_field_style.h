#pragma once

// The field style of the modern look: input and search fields drawn on the card colour with a one-pixel
// border and corners of 10 logical pixels. Widgets get it through the look's style sheet by setting the
// property field="modern" (see applyModernFieldStyle).
#include <QColor>

#include "platform/ui/look.h"

class QWidget;

namespace orvo {

struct FieldDecoration {
  QColor fill;
  QColor border;        // one pixel on all four sides, centred on the edge
  int cornerRadius = 10;

  bool operator==(const FieldDecoration&) const = default;
};

// The foreground at 18 % opacity laid over the border colour.
QColor posModernFieldBorder(const ColorTokens& colors);
FieldDecoration posModernFieldDecoration(const ColorTokens& colors);
// The search bar uses the same decoration as the fields.
FieldDecoration posModernSearchBarDecoration(const ColorTokens& colors);

// Marks a field (line edit, combo box, spin box, text edit) to take the modern field style.
void applyModernFieldStyle(QWidget* field);

}  // namespace orvo
