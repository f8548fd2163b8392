/*
 * Converts fuel amounts and prices into litres and into the numbers and texts used for display and
 * the API. The calculations round to 6 decimals, the cart text to 2. Quantities that are not above
 * zero, including NaN, end as zero, because the tests are written as !(x > 0).
 */
#include "features/pos/services/gas_station_quantity.h"

#include <cmath>

namespace orvo {
namespace {

const QString kZero6 = QStringLiteral("0.000000");

QString fixed6(double value) { return QString::number(value, 'f', 6); }

}  // namespace

double roundTo6(double value) { return std::round(value * 1000000.0) / 1000000.0; }
double roundTo2(double value) { return std::round(value * 100.0) / 100.0; }

QString formatGasStationDecimal(double value) { return value > 0 ? fixed6(value) : kZero6; }

Json formatQuantityForApi(double quantity) {
  if (!(quantity > 0)) return 0;
  const double rounded = roundTo6(quantity);
  const double whole = std::round(rounded);
  // Sent as an integer when whole: 2.9999999 rounds to 3.0 and gives 3, while 2.5 stays a real.
  if (std::abs(rounded - whole) < 0.000001) return static_cast<qint64>(whole);
  return fixed6(rounded).toDouble();
}

double fuelQuantityForInvoice(double amountInclVat, double unitPriceExclVat, double vatRate) {
  if (!(amountInclVat > 0) || !(unitPriceExclVat > 0)) return 0;
  // For 115 at a rate of 15 the divisor is 1.15, leaving 100; at a unit price of 2 that makes 50
  // litres.
  const double divisor = vatRate > 0 ? 1 + vatRate / 100 : 1;
  const double liters = roundTo6(amountInclVat / divisor / unitPriceExclVat);
  return liters > 0 ? liters : 0;
}

double computeFuelQuantityFromAmount(double amount, double unitPrice) {
  if (!(amount > 0) || !(unitPrice > 0)) return 0;
  const double liters = roundTo6(amount / unitPrice);
  return liters > 0 ? liters : 0;
}

QString formatGasStationDisplayUnitPrice(const QString& unit, double price) {
  return QStringLiteral("SAR ") + formatGasStationDecimal(price) + QStringLiteral(" /") + fuelUnitSymbol(unit);
}

QString formatGasStationDisplayLiters(const QString& unit, double liters) {
  return formatGasStationDecimal(liters) + QLatin1Char(' ') + fuelUnitSymbol(unit);
}

QString formatGasStationProductCardPrice(const Product& product) {
  double price = product.price;
  // A positive price excluding VAT wins. Otherwise VAT is taken out of the price: 2.30 at 15 gives
  // "2.000000". Without a rate the price is used as it is.
  if (product.priceExclVat && *product.priceExclVat > 0) {
    price = *product.priceExclVat;
  } else if (product.vatRate > 0 && product.price > 0) {
    price = product.price / (1 + product.vatRate / 100);
  }
  return fixed6(price);
}

QString formatCartQuantity(double quantity) {
  if (!(quantity > 0)) return QStringLiteral("0");
  const double rounded = roundTo2(quantity);
  const double whole = std::round(rounded);
  // 2.999 gives "3", 1.5 gives "1.50", and 0.004 rounds down to "0".
  if (std::abs(rounded - whole) < 0.001) return QString::number(static_cast<qint64>(whole));
  return QString::number(rounded, 'f', 2);
}

QString fuelUnitSymbol(const QString& unit) {
  const QString trimmed = unit.trimmed();
  const QString lower = trimmed.toLower();
  if (lower.isEmpty() || lower == QLatin1String("ltr") || lower == QLatin1String("l") ||
      lower == QLatin1String("liter") || lower == QLatin1String("litre")) {
    return QStringLiteral("L");
  }
  // An unknown unit passes through: " gal " becomes "GAL".
  return trimmed.toUpper();
}

}  // namespace orvo
