/*
 * Reads invoice JSON whose field names vary and derives what a return needs: line ids, names,
 * units, prices and how much can still go back. parseInvoiceReturnLines combines the resolve
 * helpers into one record for each line with a usable id. resolveInvoiceReturnState judges from
 * those records and turns to the invoice's own fields only when there are none.
 * invoiceLinesNeedHydration tells whether the lines carry return quantities, without which a
 * line's plain "id" is not accepted as a line id.
 */
#include "core/services/invoice_lines.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "core/services/invoices_api.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

bool isPresent(const Json& object, std::string_view key) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  return found != object.end() && !found->is_null();
}

// The quantity chain: the first key whose money value is above 0; else the value of the first key the
// object holds at all (0 for null); else 0.
double quantityOf(const Json& object, std::initializer_list<std::string_view> keys) {
  if (!object.is_object()) return 0;
  for (std::string_view key : keys) {
    if (!hasMember(object, key)) continue;
    const Json& value = object.at(std::string(key));
    if (value.is_null()) return 0;
    return parseMoney(value);
  }
  return 0;
}

bool hasAnyKey(const Json& object, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (hasMember(object, key)) return true;
  }
  return false;
}

// Takes whole numbers, fractions from 1 up (7.9 gives 7) and texts holding a whole number; the
// 9.2e18 bound keeps the cast within qint64.
std::optional<qint64> positiveId(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_number_integer()) {
    const qint64 id = value.is_number_unsigned() ? static_cast<qint64>(value.get<quint64>()) : value.get<qint64>();
    if (id > 0) return id;
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && number >= 1 && number < 9.2e18) return static_cast<qint64>(std::floor(number));
  }
  const std::optional<qint64> parsed = parseWholeNumber(jsonTextForm(value).trimmed());
  if (parsed && *parsed > 0) return parsed;
  return std::nullopt;
}

// Blank texts are passed over, unlike nulls only: a "name" of " " followed by a "title" of "Tea"
// gives "Tea".
std::optional<QString> firstNonBlank(const Json& object, std::initializer_list<std::string_view> keys) {
  if (!object.is_object()) return std::nullopt;
  for (std::string_view key : keys) {
    if (!isPresent(object, key)) continue;
    const QString text = jsonTextForm(object.at(std::string(key))).trimmed();
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

// Besides a real true, the text "true" in either case and the text form "1" count; "yes" does not.
bool isTrueFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_null()) return false;
  const QString text = jsonTextForm(value);
  return text.toLower() == QLatin1String("true") || text == QLatin1String("1");
}

}  // namespace

QString InvoiceReturnLine::displayName() const {
  // A unit of "Box" turns "Water" into "Water (Box)"; a missing or blank one leaves the name bare.
  const QString trimmed = unit ? unit->trimmed() : QString();
  if (trimmed.isEmpty()) return name;
  return name + QStringLiteral(" (") + trimmed + QLatin1Char(')');
}

std::optional<qint64> resolveInvoiceLineId(const Json& rawLine) {
  if (!rawLine.is_object()) return std::nullopt;
  // A value that is no positive id does not end the search; the next key is tried.
  for (std::string_view key : {std::string_view("line_id"), std::string_view("lineId")}) {
    if (!hasMember(rawLine, key)) continue;
    if (const std::optional<qint64> id = positiveId(rawLine.at(std::string(key)))) return id;
  }
  // A plain "id" is ambiguous, as the draft release reads it as a product id when the line gives
  // no other. It counts here only beside a return quantity field: {"id": 9, "quantity": 2} gives
  // nothing, and with "returned_quantity": 0 added it gives 9.
  if (hasAnyKey(rawLine, {"returned_quantity", "returnable_quantity", "returned_qty", "returnable_qty"}) &&
      hasMember(rawLine, "id")) {
    return positiveId(rawLine.at("id"));
  }
  return std::nullopt;
}

QString resolveInvoiceLineName(const Json& rawLine) {
  if (auto name = firstNonBlank(rawLine, {"product_name", "product_name_en", "product_name_ar", "name", "name_en",
                                          "name_ar", "title", "display_name", "item_name", "description"})) {
    return *name;
  }
  if (rawLine.is_object() && rawLine.contains("product") && rawLine.at("product").is_object()) {
    if (auto name = firstNonBlank(rawLine.at("product"),
                                  {"name", "name_en", "name_ar", "product_name", "title", "display_name"})) {
      return *name;
    }
  }
  return QStringLiteral("Item");
}

std::optional<QString> resolveInvoicePackagingUnitName(const Json& rawLine) {
  if (!rawLine.is_object()) return std::nullopt;
  if (rawLine.contains("packaging") && rawLine.at("packaging").is_object()) {
    const Json& packaging = rawLine.at("packaging");
    // unit_name wins by being non-null, not by being filled: a blank one skips the packaging's
    // name and leads on to the line's own keys.
    const char* key = isPresent(packaging, "unit_name") ? "unit_name" : "name";
    if (isPresent(packaging, key)) {
      const QString unit = jsonTextForm(packaging.at(key)).trimmed();
      if (!unit.isEmpty()) return unit;
    }
  }
  return firstNonBlank(rawLine, {"packaging_unit_name", "unit_name", "package_name"});
}

std::optional<double> resolveInvoiceBaseQuantity(const Json& rawLine) {
  // Absence is kept apart from 0: only a line without the key gives nothing.
  if (!rawLine.is_object() || !hasMember(rawLine, "base_quantity")) return std::nullopt;
  return parseMoney(rawLine.at("base_quantity"));
}

QList<InvoiceReturnLine> parseInvoiceReturnLines(const Json& rawInvoice) {
  QList<InvoiceReturnLine> lines;
  for (const Json& raw : InvoicesApi::extractLineItems(rawInvoice)) {
    const std::optional<qint64> lineId = resolveInvoiceLineId(raw);
    if (!lineId) continue;
    InvoiceReturnLine line;
    line.lineId = *lineId;
    line.quantity = quantityOf(raw, {"quantity", "qty"});
    line.returnedQuantity = quantityOf(raw, {"returned_quantity", "returned_qty", "returned"});
    // A stated remainder is taken as it is, without comparing it with the quantity.
    if (hasAnyKey(raw, {"returnable_quantity", "returnable_qty", "remaining_quantity"})) {
      line.returnableQuantity = quantityOf(raw, {"returnable_quantity", "returnable_qty", "remaining_quantity"});
    } else {
      // A negative quantity leaves nothing to return.
      const double left = line.quantity - line.returnedQuantity;
      // The result stays between 0 and the quantity: 5 sold with 2 returned leaves 3, and with 7
      // returned leaves 0.
      line.returnableQuantity = line.quantity <= 0 ? 0 : std::min(std::max(left, 0.0), line.quantity);
    }
    line.name = resolveInvoiceLineName(raw);
    // Prices with VAT come first, and a price of 0 is passed over: "price_incl_vat" 0 with "price"
    // 10 gives 10. With none above 0 the record keeps its initial price.
    for (std::string_view key : {"price_incl_vat", "unit_price_incl_vat", "display_price_incl_vat", "price", "unit_price"}) {
      if (!isPresent(raw, key)) continue;
      const double price = parseMoney(raw.at(std::string(key)));
      if (price > 0) {
        line.unitPrice = price;
        break;
      }
    }
    line.unit = resolveInvoicePackagingUnitName(raw);
    line.baseQuantity = resolveInvoiceBaseQuantity(raw);
    lines.append(std::move(line));
  }
  return lines;
}

InvoiceReturnState resolveInvoiceReturnState(const Json& rawInvoice) {
  const QList<InvoiceReturnLine> lines = parseInvoiceReturnLines(rawInvoice);
  // When there are lines, they decide alone. A line is full when something was returned and
  // nothing is left. One line with 2 of 2 returned and another with 0 of 1 give partial: something
  // came back, but not every line is full.
  if (!lines.isEmpty()) {
    bool anyReturned = false;
    bool allFull = true;
    for (const InvoiceReturnLine& line : lines) {
      const bool returned = line.returnedQuantity > 0;
      anyReturned = anyReturned || returned;
      const bool full = line.quantity > 0 && line.returnableQuantity <= 0 && returned;
      allFull = allFull && full;
    }
    if (!anyReturned) return InvoiceReturnState::none;
    return allFull ? InvoiceReturnState::full : InvoiceReturnState::partial;
  }
  if (!rawInvoice.is_object()) return InvoiceReturnState::none;
  // Reached only without usable lines. The order matters: a true flag outranks the status text,
  // which outranks the returned total.
  for (std::string_view key : {"is_returned", "fully_returned", "has_returns", "returned"}) {
    if (hasMember(rawInvoice, key) && isTrueFlag(rawInvoice.at(std::string(key)))) return InvoiceReturnState::full;
  }
  const QString status = isPresent(rawInvoice, "status") ? jsonTextForm(rawInvoice.at("status")).trimmed().toLower() : QString();
  if (status.contains(QLatin1String("return")) || status.contains(QLatin1String("credit"))) {
    return InvoiceReturnState::partial;
  }
  if (quantityOf(rawInvoice, {"returned_quantity", "returned_qty", "total_returned"}) > 0) return InvoiceReturnState::partial;
  return InvoiceReturnState::none;
}

std::optional<QString> resolveInvoicePaymentMethod(const Json& rawInvoice) {
  // The result is lower-cased, so "Cash" and "cash" come out equal. The nested payment is read
  // only when these keys are absent or blank.
  if (auto method = firstNonBlank(rawInvoice, {"payment_method", "paymentMethod", "method"})) return method->toLower();
  if (rawInvoice.is_object() && rawInvoice.contains("payment") && rawInvoice.at("payment").is_object()) {
    const Json& payment = rawInvoice.at("payment");
    const char* key = isPresent(payment, "payment_method") ? "payment_method" : "method";
    if (isPresent(payment, key)) {
      const QString method = jsonTextForm(payment.at(key)).trimmed();
      if (!method.isEmpty()) return method.toLower();
    }
  }
  return std::nullopt;
}

// Lines that parseInvoiceReturnLines skips for lack of an id count here too, so true does not
// promise any return lines.
bool invoiceRawHasLineItems(const Json& rawInvoice) { return !InvoicesApi::extractLineItems(rawInvoice).empty(); }

bool invoiceLinesNeedHydration(const Json& rawInvoice) {
  const std::vector<Json> lines = InvoicesApi::extractLineItems(rawInvoice);
  if (lines.empty()) return true;
  // One line with such a field answers for the whole invoice, even when its value is 0, since the
  // key alone is tested.
  for (const Json& line : lines) {
    if (hasAnyKey(line, {"returned_quantity", "returned_qty", "returnable_quantity", "returnable_qty"})) return false;
  }
  return true;
}

}  // namespace orvo
