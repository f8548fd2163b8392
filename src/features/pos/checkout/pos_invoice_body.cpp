#include "features/pos/checkout/pos_invoice_body.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/models/pos_payment_method.h"
#include "core/models/product_packaging.h"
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

// The discount percent as text with `decimals` decimals: two as the whole-or-two-decimals form, more with
// the trailing zeros removed.
QString percentText(double percent, int decimals) {
  if (decimals <= 2) return wholeOrTwoDecimals(percent);
  QString text = QString::number(percent, 'f', decimals);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// A percent as typed (or as a loaded draft kept it): with its own decimals, two at least and six at most.
QString typedPercentText(double percent) {
  for (int decimals = 2; decimals < 6; ++decimals) {
    const double step = std::pow(10.0, -decimals);
    if (std::abs(std::round(percent / step) * step - percent) < 1e-9) return percentText(percent, decimals);
  }
  return percentText(percent, 6);
}

qint64 itemTotalCents(const Json& item) { return invoiceAmountsOfItems(Json::array({item})).totalCents; }

// The "discount" text that takes `takenCents` (VAT included) off the item's total to the halala, as the back
// end prices the item: the percent with the fewest decimals (two at least, ten at most) that does. A percent
// of two decimals cannot hold most amounts (1.00 off 300.00 is 0.333… %: 0.33 % takes 0.99). Nothing off
// gives "0"; all of it or more, "100".
QString discountTaking(Json item, qint64 takenCents) {
  item["discount"] = "0";
  const qint64 undiscounted = itemTotalCents(item);
  if (takenCents <= 0 || undiscounted <= 0) return QStringLiteral("0");
  if (takenCents >= undiscounted) return QStringLiteral("100");
  const qint64 wanted = undiscounted - takenCents;
  const double estimate = static_cast<double>(takenCents) * 100.0 / static_cast<double>(undiscounted);
  QString closest = percentText(estimate, 6);
  for (int decimals = 2; decimals <= 10; ++decimals) {
    const double step = std::pow(10.0, -decimals);
    double percent = std::round(estimate / step) * step;
    // The total falls as the percent grows: walk towards the total wanted, a few steps at most.
    for (int walk = 0; walk < 8 && percent >= 0 && percent <= 100; ++walk) {
      const QString text = percentText(percent, decimals);
      item["discount"] = text.toStdString();
      const qint64 total = itemTotalCents(item);
      if (total == wanted) return text;
      percent += total > wanted ? step : -step;
    }
  }
  return closest;
}

// Each line's share of an amount taken off the cart, in halalas, in proportion to the lines' totals: the
// shares add up to the amount (the halalas a proportion leaves go to the lines with the largest remainders,
// the earlier line first among equals).
std::vector<qint64> sharesOf(qint64 amountCents, const std::vector<qint64>& lineCents) {
  std::vector<qint64> shares(lineCents.size(), 0);
  qint64 whole = 0;
  for (qint64 cents : lineCents) whole += std::max<qint64>(cents, 0);
  if (whole <= 0 || amountCents <= 0) return shares;
  amountCents = std::min(amountCents, whole);
  std::vector<std::pair<qint64, size_t>> remainders;
  qint64 given = 0;
  for (size_t i = 0; i < lineCents.size(); ++i) {
    const __int128 product = static_cast<__int128>(amountCents) * std::max<qint64>(lineCents[i], 0);
    shares[i] = static_cast<qint64>(product / whole);
    given += shares[i];
    remainders.emplace_back(static_cast<qint64>(product % whole), i);
  }
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; given < amountCents && k < remainders.size(); ++k, ++given) ++shares[remainders[k].second];
  return shares;
}

}  // namespace

double addonOptionPriceInclVat(double priceExclVat, double vatRate) {
  const double rate = vatRate > 0 ? vatRate : 0.0;
  return roundMoney2(priceExclVat * (1 + rate / 100));
}

double invoiceUnitPriceInclVat(const CartLine& line) {
  const double rate = line.product.vatRate > 0 ? line.product.vatRate : 0.0;
  const double factor = 1 + rate / 100;
  double base = sellingPriceInclVat(line.product.price, line.product.priceExclVat.value_or(0.0), rate);
  if (line.editedUnitPriceInclVat) {
    base = *line.editedUnitPriceInclVat;
  } else if (line.editedUnitPriceExclVat) {
    base = *line.editedUnitPriceExclVat * factor;
  }
  // A fuel line's amount is typed; its litre keeps the price as the record gives it.
  if (line.isFuelLine()) {
    const double addons = line.foodOptions ? addonOptionsTotalExclVat(line.foodOptions->addons) : 0.0;
    return base + addons * factor;
  }
  double addons = 0;
  if (line.foodOptions) {
    for (const InvoiceAddonGroup& group : line.foodOptions->addons) {
      for (const InvoiceAddonOption& option : group.options) addons += addonOptionPriceInclVat(option.price, rate);
    }
  }
  return roundMoney2(base) + addons;
}

double invoiceUnitPriceExclVat(const CartLine& line) {
  const double rate = line.product.vatRate > 0 ? line.product.vatRate : 0.0;
  const bool hasPriceWithVat = line.editedUnitPriceInclVat || line.editedUnitPriceExclVat || line.product.price > 0 ||
                               line.product.priceExclVat.value_or(0.0) > 0;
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
  const bool cartPercent = cartDiscountPercent && *cartDiscountPercent > 0;
  const bool cartAmount = !cartPercent && cartDiscountAmount && *cartDiscountAmount > 0;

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
    // A percent goes as typed; an amount is worked out below, once the item's other members are known.
    double percent = 0;
    if (cartPercent) {
      percent = std::clamp(*cartDiscountPercent, 0.0, 100.0);
    } else if (!cartAmount && line.discountPercent && *line.discountPercent > 0) {
      percent = std::clamp(*line.discountPercent, 0.0, 100.0);
    }
    item["discount"] = typedPercentText(percent).toStdString();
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

  // An amount off is taken to the halala: a line's own amount off its line, the cart's amount shared among
  // the lines in proportion to their totals (each line then takes its share, so the lines together take the
  // amount). The amount is what the cashier typed, VAT included, as the row and footer show it.
  if (cartAmount) {
    std::vector<qint64> lineCents;
    for (const Json& item : items) lineCents.push_back(itemTotalCents(item));
    const std::vector<qint64> shares = sharesOf(moneyCents(*cartDiscountAmount), lineCents);
    for (size_t i = 0; i < items.size(); ++i) items[i]["discount"] = discountTaking(items[i], shares[i]).toStdString();
  } else if (!cartPercent) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const CartLine& line = lines[i];
      if (line.discountPercent && *line.discountPercent > 0) continue;
      if (!line.discountAmount || !(*line.discountAmount > 0)) continue;
      Json& item = items[static_cast<size_t>(i)];
      item["discount"] = discountTaking(item, moneyCents(*line.discountAmount)).toStdString();
    }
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
