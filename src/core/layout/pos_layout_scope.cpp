/*
 * Wraps content in a widget that carries the layout metrics, which descendants find by walking up
 * their parents.
 */
#include "core/layout/pos_layout_scope.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace orvo {

PosLayoutScope::PosLayoutScope(const PosResponsiveMetrics& metrics, QWidget* parent)
    : QWidget(parent), metrics_(metrics) {
  setObjectName(QStringLiteral("posLayoutScope"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void PosLayoutScope::setMetrics(const PosResponsiveMetrics& metrics) {
  // Compared before the assignment, which would make both sides equal; the signal comes after it,
  // so listeners read the new values.
  const bool changed = !metrics_.sameLayoutInputs(metrics);
  metrics_ = metrics;
  if (changed) Q_EMIT metricsChanged();
}

const PosLayoutScope* PosLayoutScope::find(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* scope = qobject_cast<const PosLayoutScope*>(w)) return scope;
  }
  return nullptr;
}

// The reference points into the scope: it is valid only while the scope lives, and setMetrics
// changes what it shows.
const PosResponsiveMetrics& PosLayoutScope::of(const QWidget* widget) {
  const PosLayoutScope* scope = find(widget);
  if (!scope) throw std::logic_error("PosLayoutScope::of called outside a PosLayoutScope");
  return scope->metrics();
}

}  // namespace orvo
