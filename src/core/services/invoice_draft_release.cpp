/*
 * Turns a stored invoice back into the body of a draft update that unties the bill from its table.
 * releaseDraft fetches the draft, hands its raw JSON to releaseBody and sends the result.
 * releaseBody maps the lines first, since without a usable line there is nothing to send, then
 * settles the invoice type, on which the customer's shape depends. The mapping reads loosely typed
 * JSON, where numbers may arrive as text and members may be missing or null, so most of it is
 * fallbacks.
 */
#include "core/services/invoice_draft_release.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/services/invoices_api.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

// A member that is there and not null.
const Json* present(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  // The pointer leads into `object`, so it holds only while that value lives and stays unchanged.
  return &*it;
}

// The text form of the first present key, or nothing.
std::optional<QString> textOf(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    // A present but blank text ends the search: with "product_name" "" and "name" "Tea" the result
    // is "", not "Tea". The line mapping therefore tests for blanks itself.
    if (const Json* value = present(object, key)) return jsonTextForm(*value);
  }
  return std::nullopt;
}

std::optional<double> decimalOf(const QString& text) {
  const std::optional<double> value = parseNumber(QStringView(text).trimmed());
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Whether the customer's id names a customer: a number above 0, or a text that is not blank and not "0".
bool identifiesCustomer(const Json* id) {
  if (!id) return false;
  if (id->is_number()) return id->get<double>() > 0;
  if (id->is_string()) {
    const QString text = QString::fromStdString(id->get<std::string>()).trimmed();
    return !text.isEmpty() && text != QLatin1String("0");
  }
  return false;
}

// Whole ids pass unchanged, 12.0 becomes 12, the text " 42 " becomes the number 42, and a text
// that is no whole number is sent as text.
Json customerIdValue(const Json& id) {
  if (id.is_number_integer()) return id;
  if (id.is_number()) return static_cast<qint64>(std::trunc(id.get<double>()));
  const QString text = jsonTextForm(id);
  if (const std::optional<qint64> parsed = parseWholeNumber(QStringView(text).trimmed())) return *parsed;
  return text.toStdString();
}

}  // namespace

QString InvoiceDraftRelease::noLinesMessage() {
  return QStringLiteral("Draft has no line items to release. Open the bill on POS or Tables and try again.");
}

// `invoices` is held by reference across two suspensions, so it must outlive the task; `draftId`
// is the coroutine's own copy and is needed again after the read.
QCoro::Task<> InvoiceDraftRelease::releaseDraft(InvoicesApi& invoices, QString draftId) {
  const InvoiceRecord draft = co_await invoices.getInvoice(draftId);
  const std::optional<Json> body = releaseBody(draft.raw);
  if (!body) throw ApiException(noLinesMessage());
  co_await invoices.updateDraft(draftId, *body);
}

std::optional<Json> InvoiceDraftRelease::releaseBody(const Json& rawInvoice) {
  Json items = Json::array();
  for (const Json& line : InvoicesApi::extractLineItems(rawInvoice)) {
    // A line that cannot be mapped is left out and the others still go.
    if (std::optional<Json> item = mapInvoiceApiLineToCreateItem(line)) items.push_back(std::move(*item));
  }
  if (items.empty()) return std::nullopt;
  const QString type = resolveCreateInvoiceType(rawInvoice);
  Json body = Json::object();
  body["type"] = type.toStdString();
  body["draft"] = true;
  body["tag_id"] = nullptr;
  body["customer"] = customerPayloadForDraftUpdate(rawInvoice, type);
  body["items"] = std::move(items);
  return body;
}

QString InvoiceDraftRelease::resolveCreateInvoiceType(const Json& rawInvoice) {
  // invoice_type_code counts only when invoice_type is absent or null; a blank invoice_type gives
  // the simplified type.
  const QString type = textOf(rawInvoice, {"invoice_type"}).value_or(textOf(rawInvoice, {"invoice_type_code"}).value_or(QString())).toLower();
  // The second test is needed because "simplified-tax-invoice" also holds "tax".
  if (type.contains(QLatin1String("tax")) && !type.contains(QLatin1String("simplified"))) {
    return QStringLiteral("tax-invoice");
  }
  return QStringLiteral("simplified-tax-invoice");
}

Json InvoiceDraftRelease::customerPayloadForDraftUpdate(const Json& rawInvoice, const QString& invoiceType) {
  // Used when the customer is absent or no object: lookups on a null JSON value find nothing, so
  // the defaults below apply.
  static const Json kNone;
  const Json* member = present(rawInvoice, "customer");
  const Json& c = member && member->is_object() ? *member : kNone;
  const QString phone = textOf(c, {"phone", "phone_formated"}).value_or(QString()).trimmed();
  QString country = textOf(c, {"country"}).value_or(QStringLiteral("SA")).trimmed();
  if (country.isEmpty()) country = QStringLiteral("SA");

  Json payload = Json::object();
  // A simplified invoice describes the guest by name and phone; a stored customer id is not sent.
  // The name may be "" when a phone is known.
  if (invoiceType == QLatin1String("simplified-tax-invoice")) {
    payload["type"] = "c";
    payload["name"] = simplifiedGuestNameForDraftPayload(textOf(c, {"customer_name"}).value_or(QString()), phone).toStdString();
    payload["phone"] = phone.toStdString();
    payload["country"] = country.toStdString();
    return payload;
  }
  // Other invoices refer to a stored customer by id. Without a usable id the walk-in customer at
  // the end is sent, and the stored phone and country are dropped.
  if (const Json* id = present(c, "id"); identifiesCustomer(id)) {
    payload["id"] = customerIdValue(*id);
    const QString kind = textOf(c, {"customer_type"}).value_or(QString()).toLower();
    payload["type"] = kind.startsWith(QLatin1Char('b')) ? "b" : "c";
    const QString name = textOf(c, {"customer_name"}).value_or(QString()).trimmed();
    payload["name"] = name.isEmpty() ? std::string("Customer") : name.toStdString();
    payload["phone"] = phone.toStdString();
    payload["country"] = country.toStdString();
    // Each pair holds the name the update takes, then the name the stored invoice uses; blank
    // values are left out rather than sent empty.
    const struct {
      const char* out;
      const char* in;
    } extras[] = {{"customer_no", "customer_no"}, {"address", "short_address"}, {"vat_no", "customer_vat_no"},
                    {"cr_no", "customer_cr_no"}};
    for (const auto& field : extras) {
      const QString value = textOf(c, {field.in}).value_or(QString()).trimmed();
      if (!value.isEmpty()) payload[field.out] = value.toStdString();
    }
    return payload;
  }
  payload["type"] = "c";
  payload["name"] = "Walk in Customer";
  payload["phone"] = "";
  payload["country"] = "SA";
  return payload;
}

QString InvoiceDraftRelease::simplifiedGuestNameForDraftPayload(const QString& name, const QString& phone) {
  // A placeholder counts as no name, so a guest with a placeholder and a phone is sent with "" and
  // not with the placeholder.
  const QString guest = PosCustomerMapper::isPlaceholderGuestName(name) ? QString() : name.trimmed();
  if (!guest.isEmpty()) return guest;
  if (!phone.trimmed().isEmpty()) return QString();
  return QStringLiteral("Walk in Customer");
}

std::optional<Json> InvoiceDraftRelease::mapInvoiceApiLineToCreateItem(const Json& line) {
  if (!line.is_object()) return std::nullopt;
  // An absent quantity or a text that is no number counts as 1, while a value of 0 or below drops
  // the line.
  double quantity = 1;
  if (const Json* value = present(line, "quantity")) {
    if (value->is_number()) {
      quantity = value->get<double>();
    } else {
      quantity = decimalOf(jsonTextForm(*value)).value_or(1);
    }
  }
  if (!std::isfinite(quantity) || quantity <= 0) return std::nullopt;

  const double vat = vatRateFromInvoiceLine(line);
  const Json* priceValue = present(line, "price");
  if (!priceValue) priceValue = present(line, "unit_price");
  const double price = priceValue ? parseMoney(*priceValue) : 0;

  double discount = 0;
  const Json* discountValue = present(line, "discount");
  if (!discountValue) discountValue = present(line, "discount_percentage");
  if (discountValue) {
    if (discountValue->is_number()) {
      discount = discountValue->get<double>();
    } else if (!jsonTextForm(*discountValue).trimmed().isEmpty()) {
      discount = decimalOf(jsonTextForm(*discountValue)).value_or(0);
    }
  }
  // `discount` is a percentage. With none above 0 it is derived from the amount: 5 off 2 * 25
  // gives 5 / 50 * 100 = 10. The line total must be above 0 to avoid dividing by zero, and the
  // clamp holds an amount larger than the total at 100.
  if (!(discount > 0)) {
    const Json* amountValue = present(line, "discount_amount");
    const double amount = amountValue ? parseMoney(*amountValue) : 0;
    if (amount > 0 && quantity * price > 0) discount = std::clamp(amount / (quantity * price) * 100, 0.0, 100.0);
  }

  const Json* productIdValue = present(line, "product_id");
  // The fallback goes by absence, not by usability: a "product_id" of 0 is present, so the line is
  // dropped without trying the product's id or the line's own.
  if (!productIdValue) {
    if (const Json* product = present(line, "product"); product && product->is_object()) {
      productIdValue = present(*product, "id");
    }
  }
  if (!productIdValue) productIdValue = present(line, "id");
  const std::optional<qint64> productId = productIdValue ? positiveInt(*productIdValue) : std::nullopt;
  if (!productId) return std::nullopt;

  QString name = textOf(line, {"product_name", "name"}).value_or(QStringLiteral("Product")).trimmed();
  if (name.isEmpty()) name = QStringLiteral("Product");
  // The id stands in when no key is present, and again below when the text is blank, so the
  // product number is never empty.
  QString productNo = textOf(line, {"product_no", "sku", "barcode"}).value_or(QString::number(*productId)).trimmed();
  if (productNo.isEmpty()) productNo = QString::number(*productId);
  const QString narration = textOf(line, {"narration"}).value_or(QString()).trimmed();

  Json item = Json::object();
  item["id"] = *productId;
  item["product_no"] = productNo.toStdString();
  item["product_name"] = name.toStdString();
  if (!narration.isEmpty()) item["narration"] = narration.toStdString();
  item["quantity"] = quantity;
  item["price"] = price;
  item["discount"] = money6Trimmed(discount).toStdString();
  item["vat"] = money6Trimmed(vat).toStdString();
  if (std::optional<Json> addons = mapLineAddonsForUpdate(line)) item["addons"] = std::move(*addons);
  return item;
}

// Takes two shapes: an object with an "options" array keeps its group, and a bare string becomes a
// group of its own. "Extra cheese" gives {"id": 1, "options": [{"name": "Extra cheese", "price":
// 0}]}. Other entries, options without a name and groups left without options are skipped.
std::optional<Json> InvoiceDraftRelease::mapLineAddonsForUpdate(const Json& line) {
  const Json* addons = present(line, "addons");
  if (!addons || !addons->is_array() || addons->empty()) return std::nullopt;
  Json groups = Json::array();
  for (const Json& entry : *addons) {
    if (entry.is_object() && entry.contains("options") && entry["options"].is_array()) {
      const Json* idValue = present(entry, "id");
      const qint64 groupId = (idValue ? positiveInt(*idValue) : std::nullopt).value_or(1);
      Json options = Json::array();
      for (const Json& option : entry["options"]) {
        if (option.is_string()) {
          const QString name = QString::fromStdString(option.get<std::string>()).trimmed();
          if (!name.isEmpty()) options.push_back(Json{{"name", name.toStdString()}, {"price", 0}});
        } else if (option.is_object()) {
          const Json* nameValue = present(option, "name");
          const QString name = nameValue ? jsonTextForm(*nameValue).trimmed() : QString();
          if (name.isEmpty()) continue;
          const Json* price = present(option, "price");
          options.push_back(Json{{"name", name.toStdString()}, {"price", price ? parseMoney(*price) : 0.0}});
        }
      }
      if (!options.empty()) groups.push_back(Json{{"id", groupId}, {"options", std::move(options)}});
    } else if (entry.is_string()) {
      const QString name = QString::fromStdString(entry.get<std::string>()).trimmed();
      if (!name.isEmpty()) {
        groups.push_back(Json{{"id", 1}, {"options", Json::array({Json{{"name", name.toStdString()}, {"price", 0}}})}});
      }
    }
  }
  if (groups.empty()) return std::nullopt;
  return groups;
}

// The first key that yields a rate decides, and rates above 15 are cut to 15. A negative number or
// an unreadable text moves on to the next key; the product's own rate is tried last.
double InvoiceDraftRelease::vatRateFromInvoiceLine(const Json& line) {
  static const QRegularExpression kPercent(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*%"));
  for (const char* key : {"vat", "vat_rate", "tax_rate", "vat_percentage", "tax"}) {
    const Json* value = present(line, key);
    if (!value) continue;
    if (value->is_number()) {
      const double rate = value->get<double>();
      if (rate >= 0) return std::min(rate, 15.0);
      continue;
    }
    const QString text = jsonTextForm(*value).trimmed();
    if (text.isEmpty()) continue;
    // Finds a percentage anywhere in the text: "VAT 5 %" gives 5 and "20%" gives 15.
    const QRegularExpressionMatch match = kPercent.match(text);
    if (match.hasMatch()) {
      const double rate = decimalOf(match.captured(1)).value_or(0);
      return std::min(rate, 15.0);
    }
    QString plain = text;
    plain.remove(QLatin1Char('%'));
    // Without a percentage the whole text must be a number from 0 to 15.01, and the excess over 15
    // is cut off. The text "20" is passed over, unlike the number 20, which becomes 15.
    if (const std::optional<double> rate = decimalOf(plain); rate && *rate >= 0 && *rate <= 15.01) {
      return std::min(*rate, 15.0);
    }
  }
  if (const Json* product = present(line, "product"); product && product->is_object()) {
    if (const Json* rate = present(*product, "vat_rate")) {
      const double value = parseMoney(*rate);
      if (value >= 0 && value <= 15) return value;
    }
  }
  return 15;
}

std::optional<qint64> InvoiceDraftRelease::positiveInt(const Json& value) {
  if (value.is_number_integer()) {
    // An unsigned value beyond the qint64 range turns negative in the cast, so the test below
    // refuses it.
    const qint64 id = value.is_number_unsigned() ? static_cast<qint64>(value.get<quint64>()) : value.get<qint64>();
    if (id > 0) return id;
    return std::nullopt;
  }
  if (value.is_number()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    const double whole = std::trunc(number);
    // The upper bound lies below the qint64 maximum of about 9.22e18, which keeps the cast
    // defined. 3.9 gives 3; 0.4 gives 0 and so nothing.
    if (whole > 0 && whole < 9.0e18) return static_cast<qint64>(whole);
    return std::nullopt;
  }
  if (value.is_null()) return std::nullopt;
  const std::optional<qint64> parsed = parseWholeNumber(QStringView(jsonTextForm(value)).trimmed());
  if (parsed && *parsed > 0) return parsed;
  return std::nullopt;
}

}  // namespace orvo
