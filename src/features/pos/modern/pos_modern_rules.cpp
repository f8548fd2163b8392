/*
 * Works out the numbers and texts that the modern selling screen shows. An area width is first
 * reduced to a working width, which gives a PosModernSplitBounds, and posModernCartWidth then
 * clamps a wished cart width to it. Typed quantities take two steps: one function filters the
 * text, another turns it into a number or rejects it. The chip list starts from the fixed order
 * and drops what the settings leave out.
 */
#include "features/pos/modern/pos_modern_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/utils/clamp_safe.h"
#include "features/pos/screens/pos_toolbar_inputs.h"

namespace orvo {

PosModernSplitBounds posModernSplitBoundsForWorking(double workingWidth, bool narrow) {
  PosModernSplitBounds b;
  b.margin = narrow ? 8 : 14;
  b.gap = narrow ? 4 : 6;
  b.handle = narrow ? 10 : 14;
  const double w = std::isnan(workingWidth) ? 320.0 : std::max(320.0, workingWidth);
  b.workingWidth = w;
  // At a working width of 1000, not narrow, cartMin is 280, cartMax 550 (0.55 of the width, under
  // 560) and catalogueMin 360. At 400, narrow, 0.38 of the width is 152, below 160, so the crowded
  // branch gives cartMax 250 and catalogueMin 150.
  b.cartMin = clampSafe(narrow ? 190.0 : 280.0, 160.0, 0.38 * w);
  b.crowded = 0.38 * w < 160.0;
  if (b.crowded) {
    b.cartMax = clampSafe(kPosModernCrowdedCartMax, b.cartMin + 24, w - kPosModernCrowdedCatalogueMin);
    b.catalogueMin = w - b.cartMax;
    return b;
  }
  b.cartMax = clampSafe(narrow ? 340.0 : 560.0, b.cartMin + 24, (narrow ? 0.44 : 0.55) * w);
  b.catalogueMin = clampSafe(narrow ? 220.0 : 360.0, 180.0, w - b.cartMin);
  return b;
}

PosModernSplitBounds posModernSplitBounds(double areaWidth, bool narrow) {
  const double margin = narrow ? 8 : 14;
  const double gap = narrow ? 4 : 6;
  // The handle is not taken off: 1200 gives 1160. The margins and gaps repeat those of
  // posModernSplitBoundsForWorking and must change with them.
  return posModernSplitBoundsForWorking(areaWidth - 2 * margin - 2 * gap, narrow);
}

double posModernCartWidth(double wished, const PosModernSplitBounds& bounds) {
  if (std::isnan(wished)) return bounds.cartMin;
  return clampSafe(wished, bounds.cartMin, bounds.cartMax);
}

int posModernGridColumns(int gridColumns, int productCardSizePercent) {
  const double g = clampSafe(gridColumns, 2, 12);
  const double f = clampSafe(productCardSizePercent / 100.0, 0.7, 1.5);
  // Bigger cards mean fewer columns: 5 at 150 percent is 3.33, so 3; at 70 percent it is 7.14, so
  // 7.
  return clampSafe(static_cast<int>(std::round(g / f)), 2, 12);
}

QString posModernInitials(const std::optional<QString>& name) {
  const QString trimmed = name.value_or(QString()).trimmed();
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  const QStringList parts = trimmed.split(spaces, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("WI");
  if (parts.size() == 1) return parts.first().left(2).toUpper();
  return (parts.at(0).left(1) + parts.at(1).left(1)).toUpper();
}

QString posModernQuantityText(double quantity) {
  if (quantity == std::round(quantity)) {
    // Past what a 64-bit count holds the whole number is written out rather than cast.
    if (std::abs(quantity) >= 1e15) return QString::number(quantity, 'f', 0);
    return QString::number(static_cast<qint64>(std::round(quantity)));
  }
  return QString::number(quantity, 'f', 2);
}

// isDigit also accepts digits of other scripts, hence the tests against 128. "12.3456789" becomes
// "12.345678" with fractions and "12" without.
QString posModernQuantityInput(const QString& text, bool fractional) {
  QString out;
  int i = 0;
  while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) out += text.at(i++);
  if (!fractional || i >= text.size() || text.at(i) != QLatin1Char('.')) return out;
  out += text.at(i++);
  int decimals = 0;
  while (i < text.size() && decimals < 6 && text.at(i).isDigit() && text.at(i).unicode() < 128) {
    out += text.at(i++);
    ++decimals;
  }
  return out;
}

std::optional<double> posModernCommittedQuantity(const QString& text, bool fractional) {
  bool ok = false;
  double value = text.trimmed().toDouble(&ok);
  // The negated comparison turns away NaN too.
  if (!ok || !(value > 0)) return std::nullopt;
  if (!fractional) {
    value = std::round(value);
    // 0.4 rounds to 0, which is no quantity to sell, so it becomes 1.
    if (!(value > 0)) value = 1;
  }
  return value;
}

QList<QString> posModernToolbarOrder() {
  return {QStringLiteral("customer"),     QStringLiteral("waiter"),     QStringLiteral("discount"),
          QStringLiteral("transactions"), QStringLiteral("cash_drawer"), QStringLiteral("last_order"),
          QStringLiteral("last_kot")};
}

QList<QString> posModernEnabledToolbarActions(const AppSettings& settings, bool maySell) {
  const QSet<QString> enabled = posEnabledToolbarActions(settings, maySell);
  QList<QString> out;
  // Walks the order list because a QSet has no order of its own.
  for (const QString& id : posModernToolbarOrder()) {
    if (enabled.contains(id)) out << id;
  }
  return out;
}

}  // namespace orvo
