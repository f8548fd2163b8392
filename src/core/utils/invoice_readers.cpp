/*
 * Reads facts out of a loose invoice object by trying keys in a fixed order until one gives a
 * usable value. The settled and cancelled checks share pickInvoicePaymentStatus and lower-case its
 * answer before comparing, and the draft reference falls back on resolveInvoiceRef.
 * applyCheckoutPaymentToInvoiceRaw goes the other way and writes a payment into a copy, under the
 * keys that pickInvoicePaymentStatus looks at first.
 */
#include "core/utils/invoice_readers.h"

#include <string_view>

#include "core/utils/iso_date_time.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

double moneyAt(const Json& invoice, std::string_view key) { return parseMoney(firstPresentValue(invoice, key)); }

// The text form of a member, lower-cased and trimmed; the empty text when absent.
QString loweredText(const Json& invoice, std::string_view key) { return readTrimmedText(invoice, key).toLower(); }

// The comparison is exact, so callers pass lower-cased text and the words must be in lower case
// too.
bool isOneOf(const QString& text, std::initializer_list<const char16_t*> words) {
  for (const char16_t* word : words) {
    if (text == QStringView(word)) return true;
  }
  return false;
}

}  // namespace

double resolveInvoiceTotalInclVat(const Json& invoice) {
  for (std::string_view key :
       {"total_incl_vat", "payable_amount", "amount_incl_vat", "grand_total", "total_amount", "total", "amount"}) {
    const double amount = moneyAt(invoice, key);
    // A zero or negative amount does not end the search: "total_incl_vat" of 0 with "total" of 50
    // gives 50.
    if (amount > 0) return roundMoney2(amount);
  }
  const double gross = moneyAt(invoice, "gross_amount");
  const double discount = moneyAt(invoice, "total_discount");
  const double net = moneyAt(invoice, "net_amount");
  const double vat = moneyAt(invoice, "total_vat");
  double beforeVat = 0;
  if (net > 0) {
    // The net amount is used as it stands; the discount is taken off only when starting from the
    // gross.
    beforeVat = net;
  } else if (gross > 0 || discount > 0) {
    // A discount above the gross stops at 0 instead of eating into the VAT: gross 100, discount
    // 120 and VAT 5 give 5.
    beforeVat = std::max(0.0, gross - discount);
  }
  if (beforeVat > 0 || vat > 0) return roundMoney2(beforeVat + vat);
  const double subtotal = moneyAt(invoice, "subtotal");
  // Reached only when no VAT above 0 was found, so the VAT term can leave the subtotal as it is or
  // lower it, but not raise it.
  if (subtotal > 0) return roundMoney2(subtotal + vat);
  return 0;
}

std::optional<QString> resolveInvoiceRef(const Json& invoice) {
  return readFirstNonBlankText(invoice, {"ref", "reference", "invoice_ref"});
}

std::optional<QString> resolveInvoiceIrn(const Json& invoice) { return readFirstNonBlankText(invoice, "irn"); }

std::optional<QDateTime> resolveInvoiceDateTime(const Json& invoice) {
  for (std::string_view key : {"date_utc", "created_at", "issued_at", "date"}) {
    const std::optional<QString> text = readOptionalText(invoice, key);
    if (!text) continue;
    // A text that does not parse moves on to the next key, so an unreadable "date_utc" still lets
    // "created_at" serve.
    if (const std::optional<IsoDateTime> parsed = parseIsoDateTime(*text)) return parsed->toLocalDateTime();
  }
  return std::nullopt;
}

QString pickInvoicePaymentStatus(const Json& invoice) {
  if (auto status = readFirstNonBlankText(invoice, {"payment_status", "paymentStatus", "pay_status", "status_payment"})) {
    return *status;
  }
  return readFirstNonBlankText(firstPresentObjectValue(invoice, "payment"), {"status", "payment_status"})
      .value_or(QString());
}

bool isInvoicePaymentSettled(const Json& invoice) {
  return isOneOf(pickInvoicePaymentStatus(invoice).toLower(), {u"close", u"closed", u"paid", u"completed", u"success"});
}

bool isInvoiceDraft(const Json& invoice) {
  const Json& draft = firstPresentValue(invoice, "draft");
  if (draft.is_boolean()) return draft.get<bool>();
  if (draft.is_number()) {
    // Any other number, such as 2, returns from neither test and falls through to the status
    // below.
    const double value = draft.get<double>();
    if (value == 1) return true;
    if (value == 0) return false;
  } else if (draft.is_string()) {
    const QString text = jsonTextForm(draft);
    // Compared without trimming or lower-casing here, unlike the status text below.
    if (text == u"1" || text == u"true") return true;
    if (text == u"0" || text == u"false") return false;
  }
  return loweredText(invoice, "status") == u"draft";
}

// Issued means no more than not a draft: a cancelled invoice, or one with neither a draft flag nor
// a status, counts as issued.
bool isInvoiceIssued(const Json& invoice) { return !isInvoiceDraft(invoice); }

bool isInvoiceCancelled(const Json& invoice) {
  if (isOneOf(loweredText(invoice, "status"), {u"cancelled", u"canceled"})) return true;
  // The two statuses are independent, so a cancelled payment status is enough even when "status"
  // says something else.
  return isOneOf(pickInvoicePaymentStatus(invoice).toLower(), {u"cancelled", u"canceled"});
}

std::optional<QString> resolveInvoiceCustomerName(const Json& invoice) {
  // The nested customer object comes first, so its name wins over a different one on the invoice
  // itself.
  if (auto name = readFirstNonBlankText(firstPresentObjectValue(invoice, "customer"),
                                        {"name_en", "name", "customer_name", "customer_name_en"})) {
    return name;
  }
  return readFirstNonBlankText(invoice, {"customer_name", "customer_name_en", "buyer_name"});
}

QString displayInvoiceCustomerName(const Json& invoice) {
  return resolveInvoiceCustomerName(invoice).value_or(QStringLiteral("Walk in Customer"));
}

std::optional<QString> resolveInvoiceCustomerPhone(const Json& invoice) {
  if (auto phone = readFirstNonBlankText(firstPresentObjectValue(invoice, "customer"),
                                         {"phone", "phone_formated", "phone_formatted", "phone_number"})) {
    return phone;
  }
  return readFirstNonBlankText(invoice, {"customer_phone", "phone", "buyer_phone"});
}

QString resolveInvoiceCustomerCountry(const Json& invoice) {
  if (auto country = readFirstNonBlankText(firstPresentObjectValue(invoice, "customer"), "country")) return *country;
  // "country" is read only when "customer_country" is absent: a blank "customer_country" gives "SA".
  const QString own = readTrimmedText(invoice, {"customer_country", "country"});
  return own.isEmpty() ? QStringLiteral("SA") : own;
}

QString resolveDraftTempRef(const QString& tempRef, const std::optional<Json>& raw) {
  const QString trimmed = tempRef.trimmed();
  // A temporary reference that is not blank wins even when the raw invoice has a reference of its
  // own.
  if (!trimmed.isEmpty()) return trimmed;
  if (!raw) return QString();
  return resolveInvoiceRef(*raw).value_or(QString());
}

Json applyCheckoutPaymentToInvoiceRaw(const Json& invoice, std::optional<double> cashPaid,
                                      const QString& paymentMethod, const QString& paymentStatus) {
  const std::string status = paymentStatus.trimmed().toStdString();
  const std::string method = paymentMethod.trimmed().toStdString();
  // An invoice that is not an object is replaced by an empty one, so the member writes below
  // always have an object to work on.
  Json out = invoice.is_object() ? invoice : Json::object();
  // Used for both the invoice and its "payment" object so the two agree. An empty method or a
  // missing cash amount leaves the value already there.
  const auto setPayment = [&](Json& target) {
    if (!method.empty()) target["payment_method"] = method;
    if (cashPaid) target["cash_paid"] = *cashPaid;
  };
  // The status is written even when empty, unlike the method. Both spellings are set because they
  // are read before "pay_status" and "status_payment", where an older status may remain.
  out["payment_status"] = status;
  out["paymentStatus"] = status;
  setPayment(out);

  // A copy of the payment object, so its other members survive; the changes reach the invoice only
  // when it is moved back below.
  Json payment = firstPresentObjectValue(out, "payment");
  if (!payment.is_object()) payment = Json::object();
  payment["status"] = status;
  payment["payment_status"] = status;
  setPayment(payment);
  out["payment"] = std::move(payment);

  // Only "close" clears the amounts due; "closed" or "paid" leaves them, though
  // isInvoicePaymentSettled accepts those as well. The four keys are added when absent.
  if (paymentStatus.trimmed().toLower() == u"close") {
    for (const char* key : {"amount_due", "balance_due", "due_amount", "remaining_amount"}) out[key] = 0;
  }
  return out;
}

}  // namespace orvo
