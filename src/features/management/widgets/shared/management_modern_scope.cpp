/*
 * Stores the modern look as a dynamic property on a container widget: install() sets it there, and
 * isActive() climbs the parent chain until it meets it, so a widget's answer can change when it is
 * moved to another parent.
 */
#include "features/management/widgets/shared/management_modern_scope.h"

#include <QVariant>
#include <QWidget>

namespace orvo {
namespace {
constexpr const char* kModernScopeProperty = "managementModernScope";
}  // namespace

void ManagementModernScope::install(QWidget* root) {
  if (root) root->setProperty(kModernScopeProperty, true);
}

bool ManagementModernScope::isActive(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kModernScopeProperty).toBool()) return true;
  }
  return false;
}

QIcon managementLineIcon(LineIcon icon, const QColor& colour, int size, const QWidget* widget) {
  return lineIconSetFor(icon, colour, size, widget);
}

}  // namespace orvo
