#pragma once

// The selling layouts and the names the settings record stores them under.
#include <QString>

#include <optional>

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

// The layout of any stored or typed text: trimmed and lower-cased, "mobile", "modern" and the three
// spellings of the filling-station layout ("gas_station", "gasstation", "gas-station"); everything else,
// an empty text and none included, is the visual layout. Never fails.
inline PosScreenLayout parsePosScreenLayout(const std::optional<QString>& text) {
  const QString t = text.value_or(QString()).trimmed().toLower();
  if (t == QLatin1String("mobile")) return PosScreenLayout::mobile;
  if (t == QLatin1String("gas_station") || t == QLatin1String("gasstation") || t == QLatin1String("gas-station")) {
    return PosScreenLayout::gasStation;
  }
  if (t == QLatin1String("modern")) return PosScreenLayout::modern;
  return PosScreenLayout::visual;
}

// The stored name of the parsed layout: an unknown or older name is written back as "visual".
inline QString normalizePosScreenLayout(const std::optional<QString>& text) {
  return posScreenLayoutStoredName(parsePosScreenLayout(text));
}

}  // namespace orvo
