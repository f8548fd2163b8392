#pragma once

// The selling layouts and the names the settings record stores them under.
#include <QString>

namespace orvo {

enum class PosScreenLayout { visual, mobile, gasStation, modern };

inline QString posScreenLayoutStoredName(PosScreenLayout layout) {
  switch (layout) {
    case PosScreenLayout::mobile:
      return QStringLiteral("mobile");
    case PosScreenLayout::gasStation:
      return QStringLiteral("gas_station");
    case PosScreenLayout::modern:
      return QStringLiteral("modern");
    case PosScreenLayout::visual:
      break;
  }
  return QStringLiteral("visual");
}

// The layout of a stored name (the settings record keeps it normalised); the visual layout for anything
// else.
inline PosScreenLayout posScreenLayoutFromStoredName(const QString& name) {
  if (name == QLatin1String("mobile")) return PosScreenLayout::mobile;
  if (name == QLatin1String("gas_station")) return PosScreenLayout::gasStation;
  if (name == QLatin1String("modern")) return PosScreenLayout::modern;
  return PosScreenLayout::visual;
}

}  // namespace orvo
