#pragma once

// The marker that puts every back-office element below it in the modern look: the modern management
// shell (and the modern frame of the selling screens' secondary pages) marks its content widget; an
// element asks isActive() for the widget it is drawn in. Nothing else decides the look of a table,
// toolbar or editor: it is never passed as an argument.
class QWidget;

namespace orvo {

class ManagementModernScope {
public:
  ManagementModernScope() = delete;

  // Marks `root`: it and everything placed below it draw in the modern look.
  static void install(QWidget* root);
  // True when `widget` or one of its ancestors is marked.
  static bool isActive(const QWidget* widget);
};

}  // namespace orvo

#include <QColor>
#include <QIcon>

#include "platform/ui/line_icons.h"

namespace orvo {

// A line icon for a button of `widget`, mirrored in right-to-left layouts when it points along the
// reading direction (back arrows, chevrons).
QIcon managementLineIcon(LineIcon icon, const QColor& colour, int size, const QWidget* widget);

}  // namespace orvo
