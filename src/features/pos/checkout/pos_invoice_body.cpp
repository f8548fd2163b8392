#include "features/pos/checkout/pos_invoice_body.h"

#include <algorithm>
#include <cmath>

#include "core/models/pos_payment_method.h"
#include "core/utils/money.h"
#include "core/utils/session_totals.h"
#include "core/utils/vat_pricing.h"
#include "features/pos/services/gas_station_quantity.h"
#include "features/pos/services/pos_discount_utils.h"

namespace orvo {
namespace {

bool isWhole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// A whole number without decimals, else two decimals.
QString wholeOrTwoDecimals(double value) {
  if (isWhole(value)) return QString::number(static_cast<qint64>(std::llround(value)));
  return QString::number(value, 'f', 2);
}

// The litres of a fuel line: the amount typed (VAT included) over the unit price and VAT rate its item
// carries, as the back end reads them back from the texts sent, to six decimals. The back end works the
// line out as litres x price with the VAT on top, so that gives back the amount typed to the halala (a
// litre's price with VAT up to 10,000 leaves room for six decimals).
double fuelLitresForItem(double amountInclVat, const QString& sentPrice, const QString& sentVat) {
  const double price = sentPrice.toDouble();
  const double rate = sentVat.toDouble();
  return fuelQuantityForInvoice(amountInclVat, price, rate > 0 ? rate : 0.0);
}

}  // namespace

double invoiceUnitPriceInclVat(const CartLine& line) {
  const double rate = line.product.vatRate > 0 ? line.product.vatRate : 0.0;
  const double factor = 1 + rate / 100;
  double base = line.product.price;
  if (line.editedUnitPriceInclVat) {
    base = *line.editedUnitPriceInclVat;
  } else if (line.editedUnitPriceExclVat) {
    base = *line.editedUnitPriceExclVat * factor;
  }
  double addons = 0;
  if (line.foodOptions) addons = addonOptionsTotalExclVat(line.foodOptions->addons);
  // A fuel line's amount is typed; its litre keeps the price as the record gives it.
  if (line.isFuelLine()) return base + addons * factor;
  return roundMoney2(base) + roundMoney2(addons * factor);
}

double invoiceUnitPriceExclVat(const CartLine& line) {
  const double rate = line.product.vatRate > 0 ? line.product.vatRate : 0.0;
  const bool hasPriceWithVat = line.editedUnitPriceInclVat || line.editedUnitPriceExclVat || line.product.price > 0;
  // A record with no price with VAT at all is priced from what it has.
  if (!hasPriceWithVat) return line.productUnitExclVat();
  const double addons = line.foodOptions ? addonOptionsTotalExclVat(line.foodOptions->addons) : 0.0;
  return std::max(0.0, invoiceUnitPriceInclVat(line) / (1 + rate / 100) - addons);
}

QString formatInvoiceUnitPrice(double unitPriceExclVat, bool gasStationLayout) {
  if (gasStationLayout) return formatGasStationDecimal(unitPriceExclVat);
  return money6Trimmed(unitPriceExclVat);
}

QString formatInvoiceDiscount(double percent) { return wholeOrTwoDecimals(percent); }

QString formatInvoiceVat(double rate) {
  if (!std::isfinite(rate) || rate <= 0) return QStringLiteral("0");
  if (rate > 15) return QStringLiteral("15");
  return wholeOrTwoDecimals(rate);
}

Json buildInvoiceItems(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                       std::optional<double> cartDiscountPercent, bool packagingEnabled, bool gasStationLayout) {
  const double cartPercent = invoiceCartDiscountPercent(lines, cartDiscountAmount, cartDiscountPercent);

  Json items = Json::array();
  for (const CartLine& line : lines) {
    const Product& product = line.product;
    Json item = Json::object();
    bool numericId = false;
    const qint64 id = product.id.trimmed().toLongLong(&numericId);
    item["id"] = numericId ? Json(id) : Json(product.id.toStdString());
    const QString productNo = product.productNo ? product.productNo->trimmed() : QString();
    item["product_no"] = (productNo.isEmpty() ? product.id : productNo).toStdString();
    const QString name = product.name.trimmed();
    item["product_name"] = (name.isEmpty() ? QStringLiteral("Product") : name).toStdString();
    const QString price = formatInvoiceUnitPrice(invoiceUnitPriceExclVat(line), gasStationLayout);
    const QString vat = formatInvoiceVat(product.vatRate);
    const bool fuel = line.fuelTargetAmountInclVat && *line.fuelTargetAmountInclVat > 0;
    item["quantity"] = formatQuantityForApi(fuel ? fuelLitresForItem(*line.fuelTargetAmountInclVat, price, vat)
                                                 : line.quantity);
    item["price"] = price.toStdString();
    const double discount = cartPercent > 0 ? cartPercent : resolveItemDiscountPercent(line);
    item["discount"] = formatInvoiceDiscount(discount).toStdString();
    item["vat"] = vat.toStdString();
    const QString taxCode = product.taxCode.trimmed();
    if (!taxCode.isEmpty()) item["tax_code"] = taxCode.toStdString();
    if (packagingEnabled && line.productPackagingId && *line.productPackagingId > 0) {
      item["product_packaging_id"] = *line.productPackagingId;
    }
    if (line.foodOptions && !line.foodOptions->addons.empty()) {
      Json addons = Json::array();
      for (const InvoiceAddonGroup& group : line.foodOptions->addons) addons.push_back(group.toJson());
      item["addons"] = std::move(addons);
    }
    if (line.foodOptions && line.foodOptions->note) {
      const QString note = line.foodOptions->note->trimmed();
      if (!note.isEmpty()) item["narration"] = (QStringLiteral("Note: ") + note).toStdString();
    }
    items.push_back(std::move(item));
  }
  return items;
}

double invoiceCartDiscountPercent(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                                  std::optional<double> cartDiscountPercent) {
  double subtotal = 0;
  for (const CartLine& line : lines) subtotal += line.lineSubtotal();
  return resolveCartDiscountPercent(cartDiscountAmount, cartDiscountPercent, subtotal);
}

InvoiceAmounts cartInvoiceAmounts(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                                  std::optional<double> cartDiscountPercent) {
  // The packaging ids and the layout's way of writing prices change no amount.
  return invoiceAmountsOfItems(buildInvoiceItems(lines, cartDiscountAmount, cartDiscountPercent, false, false));
}

double cartAmountDue(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                     std::optional<double> cartDiscountPercent) {
  const qint64 cents = cartInvoiceAmounts(lines, cartDiscountAmount, cartDiscountPercent).totalCents;
  return cents > 0 ? static_cast<double>(cents) / 100.0 : 0.0;
}

QList<Json> toApiSplitRows(const QList<Json>& rows) {
  QList<Json> converted;
  for (Json row : rows) {
    if (row.is_object() && row.contains("payment_method") && row["payment_method"].is_string()) {
      const QString method = QString::fromStdString(row["payment_method"].get<std::string>());
      if (!method.trimmed().isEmpty()) row["payment_method"] = toApiPaymentMethod(method).toStdString();
    }
    converted.append(std::move(row));
  }
  return converted;
}

bool shouldKickCashDrawerOnCheckout(bool drawerSwitch, const QString& apiPaymentMethod, const QString& paymentStatus,
                                    const QList<Json>& apiSplitRows) {
  if (!drawerSwitch || paymentStatus != QLatin1String("close")) return false;
  if (isCashLikePaymentMethod(apiPaymentMethod)) return true;
  for (const Json& row : apiSplitRows) {
    if (!row.is_object()) continue;
    const Json method = row.value("payment_method", Json());
    if (method.is_string() && isCashLikePaymentMethod(QString::fromStdString(method.get<std::string>()))) return true;
  }
  return false;
}

}  // namespace orvo
