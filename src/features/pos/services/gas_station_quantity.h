#pragma once

// Quantity and price texts of fuel sales and the quantity an invoice line carries.
#include <QString>

#include "core/models/product.h"
#include "core/utils/json.h"

namespace orvo {

// The value times 10^6 (or 10^2), rounded half away from zero, divided back.
double roundTo6(double value);
double roundTo2(double value);

// The value with 6 decimals when above 0, else "0.000000".
QString formatGasStationDecimal(double value);
// 0 (an integer) when not above 0; else the quantity rounded to 6 decimals: an integer when within
// 0.000001 of a whole number, otherwise a real.
Json formatQuantityForApi(double quantity);
// Litres for an amount including VAT: amount / (1 + rate / 100) / unit price excluding VAT, rounded to
// 6 decimals; 0 when the amount, the price or the result is not above 0.
double fuelQuantityForInvoice(double amountInclVat, double unitPriceExclVat, double vatRate);
// amount / price rounded to 6 decimals when both and the result are above 0, else 0.
double computeFuelQuantityFromAmount(double amount, double unitPrice);
// "SAR " + price with 6 decimals + " /" + unit symbol.
QString formatGasStationDisplayUnitPrice(const QString& unit, double price);
// Litres with 6 decimals + " " + unit symbol.
QString formatGasStationDisplayLiters(const QString& unit, double liters);
// The product's price excluding VAT with 6 decimals.
QString formatGasStationProductCardPrice(const Product& product);
// "0" when not above 0; else rounded to 2 decimals, shown whole when within 0.001 of a whole number,
// otherwise with 2 decimals.
QString formatCartQuantity(double quantity);
// "L" for an empty unit or "ltr", "l", "liter", "litre" (any case, blanks around); otherwise the unit
// trimmed in upper case.
QString fuelUnitSymbol(const QString& unit);

}  // namespace orvo
