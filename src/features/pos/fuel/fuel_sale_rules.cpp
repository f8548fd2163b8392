/*
 * Supplies the filling-station screen with its amount parsing, labels, grid sizes and choice of
 * invoice, as functions that keep no state of their own. Typed text is cut to a valid shape by
 * filterFuelAmountInput and read by fuelAmountValue; the resulting number decides the chosen chip
 * and the pay label.
 */
#include "features/pos/fuel/fuel_sale_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/utils/money.h"
#include "platform/l10n/translation_loader.h"
#include "core/utils/invoice_readers.h"

namespace orvo {

namespace {

constexpr int kGridPadding = 8;   // on each side
constexpr int kGridSpacing = 4;   // between tiles, both ways
constexpr double kTileAspect = 1.05;

}  // namespace

// Each part of the pattern is optional, so it also matches nothing: "12.345" gives "12.34",
// "1.2.3" gives "1.2" and "abc" gives an empty text.
QString filterFuelAmountInput(const QString& text) {
  static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d{0,2}"));
  const QRegularExpressionMatch match = leading.match(text);
  return match.hasMatch() ? match.captured(0) : QString();
}

double fuelAmountValue(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

QString fuelAmountText(double amount) { return formatMoney(amount); }

// Both sides are whole numbers, so a difference below 1 means equal cents: 150.004 rounds to 15000
// and chooses 150.
bool fuelQuickChipChosen(double amount, int chip) {
  // Compared in whole cents, so 149.99 is a cent away from 150 and chooses no chip; counted as a double, so an
  // amount past what an integer of cents holds chooses none.
  return std::abs(std::round(amount * 100) - chip * 100.0) < 1;
}

// A missing product takes precedence over a missing amount, and a zero or negative amount counts
// as missing.
QString fuelPayLabel(bool productChosen, double amount) {
  if (!productChosen) return orvo::tr(QStringLiteral("pos.gas_station.pay_select_product"));
  if (amount > 0) {
    return orvo::tr(QStringLiteral("pos.gas_station.pay"), {{QStringLiteral("amount"), fuelAmountText(amount)}});
  }
  return orvo::tr(QStringLiteral("pos.gas_station.pay_enter_amount"));
}

int fuelGridColumns(int availableWidth) { return availableWidth >= 520 ? 4 : 3; }

std::optional<int> fuelGridFixedHeight(int availableWidth, int count) {
  const int columns = fuelGridColumns(availableWidth);
  if (count > 2 * columns) return std::nullopt;
  // Rounds the row count up, and gives an empty grid the height of one row.
  const int rows = std::clamp((count + columns - 1) / columns, 1, 2);
  // At width 520 with 5 tiles there are 4 columns and 2 rows: a tile is (520 - 16 - 12) / 4 = 123
  // wide and about 117.14 high, so the height is 238.29, rounded up to 239. The padding counts in
  // the width only.
  const double tileWidth = (availableWidth - 2 * kGridPadding - (columns - 1) * kGridSpacing) / double(columns);
  const double tileHeight = tileWidth / kTileAspect;
  return static_cast<int>(std::ceil(rows * tileHeight + (rows - 1) * kGridSpacing));
}

std::optional<InvoiceRecord> newestInvoice(const QList<InvoiceRecord>& invoices) {
  if (invoices.isEmpty()) return std::nullopt;
  int best = 0;
  std::optional<QDateTime> bestAt = resolveInvoiceDateTime(invoices.first().raw);
  for (int i = 1; i < invoices.size(); ++i) {
    const std::optional<QDateTime> at = resolveInvoiceDateTime(invoices[i].raw);
    // The strict comparison keeps the earlier entry on a tie. A dated invoice beats an undated
    // one, and with no dates at all the first stays.
    if (at && (!bestAt || *at > *bestAt)) {
      best = i;
      bestAt = at;
    }
  }
  return invoices[best];
}

}  // namespace orvo
