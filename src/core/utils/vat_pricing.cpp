/*
 * Reads VAT rates, tax codes and unit prices from loosely shaped records and formats a rate as a
 * label. Rates read from a record pass through clampVatRate and so lie between 0 and 15 percent,
 * while the price functions use the rate they are given as it is. productUnitPriceExclVat relies
 * on productUnitPriceInclVat when the record has no net price.
 */
#include "core/utils/vat_pricing.h"

#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "core/utils/fixed_decimals.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

// The text "null" counts as no code, so the lookup goes on to the next key.
bool isUsableCode(const QString& text) {
  return !text.isEmpty() && text.compare(u"null", Qt::CaseInsensitive) != 0;
}

// The rate one candidate value gives: a number as it is, a text such as "15" or "15 %"; clamped.
std::optional<double> vatRateOf(const Json* candidate) {
  // \d and \s stay ASCII: QRegularExpression does not use Unicode properties unless asked.
  static const QRegularExpression percentPattern(QStringLiteral(R"((\d+(?:\.\d+)?)\s*%)"));
  if (candidate == nullptr || candidate->is_null() || candidate->is_discarded()) return std::nullopt;
  if (candidate->is_number()) {
    const double rate = candidate->get<double>();
    // A number that is not finite gives nothing instead of the 0 that clamping would make of it,
    // so later candidates still get a turn.
    if (std::isfinite(rate)) return clampVatRate(rate);
    return std::nullopt;
  }
  const QString text = jsonTextForm(*candidate).trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QRegularExpressionMatch match = percentPattern.match(text);
  // A percentage is found anywhere in the text, so "VAT 15 %" gives 15. Without a percent sign the
  // whole text must be a number, so "VAT 15" gives nothing.
  if (match.hasMatch()) {
    if (const auto rate = parseNumber(match.capturedView(1))) return clampVatRate(*rate);
  }
  const auto rate = parseNumberIgnoringCommas(text);
  // The finite test is needed because parseNumber accepts "NaN" and "Infinity".
  if (rate && std::isfinite(*rate)) return clampVatRate(*rate);
  return std::nullopt;
}

}  // namespace

double clampVatRate(double rate) {
  // Has to come before the upper limit: infinity would otherwise become 15, and NaN would pass
  // both comparisons.
  if (!std::isfinite(rate) || rate < 0) return 0;
  if (rate > 15) return 15;
  return rate;
}

std::optional<double> tryVatRateFromValues(const std::vector<const Json*>& candidates) {
  for (const Json* candidate : candidates) {
    // A rate of 0 is a result and ends the search; null pointers in the list are skipped.
    if (const std::optional<double> rate = vatRateOf(candidate)) return rate;
  }
  return std::nullopt;
}

double vatRateFromRecord(const Json& record) {
  // Candidates are tried in order and looked up only until one gives a rate.
  for (const char* key : {"vat_rate", "tax_rate", "tax_percent", "tax_percentage"}) {
    if (const std::optional<double> rate = vatRateOf(firstPresent(record, key))) return *rate;
  }
  const Json* tax = firstPresent(record, "tax");
  // Only an object is searched; a "tax" that is a plain number is not taken as a rate.
  if (tax != nullptr && tax->is_object()) {
    for (const char* key : {"rate", "percentage", "vat_rate", "percent", "tax_rate"}) {
      if (const std::optional<double> rate = vatRateOf(firstPresent(*tax, key))) return *rate;
    }
  }
  return 0.0;
}

QString taxCodeFromRecord(const Json& record) {
  for (const char* key : {"tax_code", "taxCode", "vat_tax_code"}) {
    const QString code = readTrimmedText(record, key);
    if (isUsableCode(code)) return code;
  }
  const Json* tax = firstPresent(record, "tax");
  if (tax != nullptr && tax->is_object()) {
    // "tax_code" counts only when "code" is absent: a present empty "code" means no code.
    const QString code = readTrimmedText(*tax, {"code", "tax_code"});
    if (isUsableCode(code)) return code;
  }
  return QString();
}

double productUnitPriceInclVat(const Json& record, double vatRatePercent) {
  const double inclVat = parseMoney(firstPresentValue(record, "price_incl_vat"));
  if (inclVat > 0) return inclVat;
  const double price = parseMoney(firstPresentValue(record, "price"));
  // The net price is raised by the rate and left unrounded: 20 at 15 percent comes to 23. It ranks
  // above the display price, which is read only when no net price is above 0.
  if (price > 0) return price * (1 + vatRatePercent / 100);
  const double displayInclVat = parseMoney(firstPresentValue(record, "display_price_incl_vat"));
  if (displayInclVat > 0) return displayInclVat;
  return 0;
}

double productUnitPriceExclVat(const Json& record, double vatRatePercent) {
  const double price = parseMoney(firstPresentValue(record, "price"));
  if (price > 0) return price;
  // Here "price" is not above 0, so the amount can only come from one of the two VAT-inclusive
  // fields, and taking the VAT out again is right: 115 at 15 percent gives 100.
  const double inclVat = productUnitPriceInclVat(record, vatRatePercent);
  if (!(inclVat > 0)) return 0;
  // Refuses a rate that cannot be taken out; -100, for one, would make the divisor below 0.
  if (std::isnan(vatRatePercent) || vatRatePercent < 0) return 0;
  if (vatRatePercent > 0) return inclVat / (1 + vatRatePercent / 100);
  return inclVat;
}

double addonOptionsTotalExclVat(const std::vector<InvoiceAddonGroup>& groups) {
  double total = 0;
  for (const InvoiceAddonGroup& group : groups)
    for (const InvoiceAddonOption& option : group.options) total += option.price;
  return total;
}

QString vatRateLabel(double rate) {
  // Whole rates are written without a decimal point, so 15.0 reads "15%".
  const bool whole = std::isfinite(rate) && rate == std::trunc(rate);
  return (whole ? formatFixed(rate, 0) : numberTextForm(rate)) + u'%';
}

}  // namespace orvo
