#pragma once

// PosLayoutScope: publishes the selling screen's metrics to everything laid out inside it.
#include <QWidget>

#include <optional>

#include "core/layout/pos_responsive_metrics.h"

namespace orvo {

class PosLayoutScope : public QWidget {
  Q_OBJECT

public:
  explicit PosLayoutScope(const PosResponsiveMetrics& metrics, QWidget* parent = nullptr);

  const PosResponsiveMetrics& metrics() const { return metrics_; }
  // Replaces the metrics; metricsChanged only when width, height, tier or card size differ.
  void setMetrics(const PosResponsiveMetrics& metrics);

  // The metrics of the nearest scope above `widget` (or `widget` itself). Throws std::logic_error when
  // there is none: a screen part that needs the metrics must lie inside the selling screen.
  static const PosResponsiveMetrics& of(const QWidget* widget);
  static const PosLayoutScope* find(const QWidget* widget);

Q_SIGNALS:
  void metricsChanged();

private:
  PosResponsiveMetrics metrics_;
};

}  // namespace orvo
