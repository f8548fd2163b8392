// The branch's invoices: drafts, issued invoices, payments, returns, cancellations, print data and sending
// an invoice to a customer's phone.
//
//   GET    .../invoices                     issued invoices, newest first; filters "from_date"/"date_from",
//                                           "to_date"/"date_to" (yyyy-MM-dd, on the creation date),
//                                           "customer_name", "customer_phone", "irn",
//                                           "custom_fields[n][id]" with "custom_fields[n][value]"; paged
//                                           ("per_page" default 15); rows are JSON:API resources
//   GET    .../invoices/drafts              open drafts; "customer_name", "customer_phone", "invoice_id",
//                                           "include_table_drafts" (drafts of a table only with it), custom
//                                           fields as above; paged (default 20)
//   POST   .../invoices                     creates a draft ("draft" true) or an issued invoice
//                                           -> 201 {"data": {"invoice": {...}, "irn", "qr", "pdf"}}
//   GET    .../invoices/{id}                -> {"data": invoice}, each line with "returned_quantity",
//                                           "returnable_quantity" and "price_incl_vat"
//   POST   .../invoices/{id}                with "_method" "PUT": replaces a draft's order -> {"data": invoice}
//   POST   .../invoices/{id}/issue          issues a draft with its payment -> {"data": JSON:API resource}
//   POST   .../invoices/{id}/pay            pays an open invoice -> {"data": invoice}
//   POST   .../invoices/{id}/return         returns one or more lines -> {"data": credit note} (no invoice id);
//                                           the credit note keeps the "cashier_session_id" and
//                                           "pos_terminal_id" the return names; its "amount" is the refund,
//                                           each of its "items" with its own "amount": a part of a line
//                                           refunds its share of the line's total to the halala, the last
//                                           part what is left of it (the line keeps "returned_amount")
//   POST   .../invoices/{id}/cancel         cancels an invoice -> {"message"}
//   DELETE .../invoices/{id}                deletes a draft -> {"message"}
//   (GET .../invoices/{id}/print-json is served with the print templates, print_template_routes.cpp)
//   POST   .../invoices/{id}/send-sms       {"phone", "country"} -> {"message"}
//   POST   .../invoices/{id}/send-whatsapp  {"phone", "country", "attach_pdf"} -> {"message"}
//   POST   /dev/invoices/lose-answer        {"company_id", "branch_id" (both "1" by default), "action"
//                                           ("create", the default, "issue", "draft": a draft saved
//                                           or updated, "return", "cancel", "cash_movement" or "close":
//                                           a session's close), "mode" ("hold", the
//                                           default, or "drop"), "hold_ms" (60000), "times" (1)}: the next
//                                           requests acted on that way lose their answers
//                                           (invoice_answer_faults.h)
//
// Times (created, issued, paid, cancelled, sent) are the back end's own clock (LocalBackend::now).
//
// A create, an issue, a return or a cancel that carries an "Idempotency-Key" header is acted on once for that
// key: the same request again answers what the first one got (status 200, "Idempotent-Replayed: true"); see
// idempotency_keys.h.
//
// Issuing (a create that is not a draft, or /issue) texts the invoice to the customer's phone when the
// customer block carries "send_sms" true; like /send-sms it is kept under the invoice's "messages".
//
// ... stands for /api/pos/v1/companies/{companyId}/branches/{branchId}. An unknown invoice gives 404; a
// request that does not fit the invoice's state or carries invalid members gives 422 with field errors.
// Totals are worked out here from the lines: price excluding VAT plus add-ons, times quantity, less the
// line's discount percent, with the line's VAT on top. Each line is rounded on its own to two decimals: its
// amount after discount (before VAT), its discount and its total, its VAT being what its total holds beyond
// its amount. The invoice's subtotal, discount, VAT and total are the sums of its lines', so the lines add up
// to the invoice and its figures add up to the halala.
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/idempotency_keys.h"
#include "backend/routes/invoice_answer_faults.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

const QString kResource = QStringLiteral("invoices");
// The branch's pending lost answers: {"action", "mode", "hold_ms", "times"}.
const QString kLostAnswers = QStringLiteral("lost_invoice_answers");
// What a proxy in front of the branch's sales does to the next ones: {"action", "kind" ("drop_key" or
// "answer"), "times", and for "answer": "status", "body" (raw text), "headers" ([[name, value], ...])}.
const QString kProxyFaults = QStringLiteral("sale_proxy_faults");
const QString kKeptKeys = QStringLiteral("idempotency_keys");

QString prefixed(const char* path) { return QLatin1String(LocalBackend::kApiPrefix) + QLatin1String(path); }

// To the cent, half away from zero, on the decimal a till prints for the double (13 significant digits):
// 1.7249999999999999 is 1.725 to every till, so it is 1.73 here too.
qint64 cents(double value);
double round2(double value) { return static_cast<double>(cents(value)) / 100.0; }
// Whole hundredths, halves away from zero.
qint64 cents(double value) {
  if (!std::isfinite(value)) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.13g", value * 100.0);
  return static_cast<qint64>(std::llround(std::strtod(text, nullptr)));
}

// The time on the back end's clock.
QString nowIso(const LocalBackend& backend) { return backend.now().toString(Qt::ISODate); }

Json& invoicesOf(LocalBackend& backend, const HttpRequest& request) {
  return backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                request.param(QLatin1String(Router::kBranchParam)), kResource);
}

Json* invoiceOf(LocalBackend& backend, const HttpRequest& request) {
  for (Json& invoice : invoicesOf(backend, request)) {
    if (DataStore::idText(invoice.value("id", Json())) == request.param(QStringLiteral("id"))) return &invoice;
  }
  return nullptr;
}

HttpResponse notFound() { return HttpResponse::message(404, QStringLiteral("Invoice not found.")); }

// 422 naming one field.
HttpResponse refused(const char* field, const char* message) {
  return validationFailure(Json{{field, Json::array({message})}});
}

bool isDraft(const Json& invoice) { return invoice.value("draft", false) == true; }
bool isCancelled(const Json& invoice) { return invoice.value("status", "") == "cancelled"; }

// A JSON number, or a text holding one; nothing otherwise.
std::optional<double> numberIn(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    bool ok = false;
    const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    if (ok && std::isfinite(number)) return number;
  }
  return std::nullopt;
}

// --- The order of an invoice: lines, customer, custom fields and totals. ---

// The sums of the lines, in halalas: each line is rounded on its own, so its lines add up to the invoice.
struct Totals {
  qint64 subtotal = 0;
  qint64 discount = 0;
  qint64 vat = 0;
  qint64 total = 0;
};

// The stored lines of the request's "items" with the field errors of each, and the totals.
Json readLines(const Json& items, Json& errors, Totals& totals) {
  Json lines = Json::array();
  if (!items.is_array() || items.empty()) {
    errors["items"] = Json::array({"The items field is required."});
    return lines;
  }
  qint64 lineId = 1;
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& item = items[i];
    const std::string at = "items." + std::to_string(i) + ".";
    if (!item.is_object()) {
      errors["items." + std::to_string(i)] = Json::array({"Each item must be an object."});
      continue;
    }
    const std::optional<double> quantity = numberIn(item.value("quantity", Json()));
    const std::optional<double> price = numberIn(item.value("price", Json()));
    const double discount = numberIn(item.value("discount", Json())).value_or(0);
    const double vat = numberIn(item.value("vat", Json())).value_or(0);
    if (bodyText(item, "product_name").trimmed().isEmpty()) {
      errors[at + "product_name"] = Json::array({"The product name field is required."});
    }
    if (!quantity || *quantity <= 0) errors[at + "quantity"] = Json::array({"The quantity must be greater than 0."});
    if (!price || *price < 0) errors[at + "price"] = Json::array({"The price must be a number of at least 0."});
    if (discount < 0 || discount > 100) errors[at + "discount"] = Json::array({"The discount must be between 0 and 100."});
    if (vat < 0 || vat > 15) errors[at + "vat"] = Json::array({"The vat must be between 0 and 15."});
    if (!quantity || !price) continue;

    double addons = 0;
    for (const Json& group : item.value("addons", Json::array())) {
      for (const Json& option : group.value("options", Json::array())) {
        addons += numberIn(option.value("price", Json())).value_or(0);
      }
    }
    const double gross = (*price + addons) * *quantity;
    const double lineDiscount = gross * discount / 100.0;
    const double net = gross - lineDiscount;
    const qint64 netCents = cents(net);
    const qint64 totalCents = cents(net + net * vat / 100.0);
    totals.subtotal += netCents;
    totals.discount += cents(lineDiscount);
    totals.vat += totalCents - netCents;
    totals.total += totalCents;

    Json line = Json::object();
    line["id"] = lineId++;
    line["product_id"] = item.value("id", Json());
    line["product_no"] = item.value("product_no", Json());
    line["product_name"] = item.value("product_name", Json());
    line["quantity"] = item["quantity"];
    line["returned_quantity"] = 0;
    // The unit price as sent: rounded, it would no longer give the line's total (a fuel line's litres
    // come from an amount over a price of six decimals).
    line["price"] = *price;
    line["discount"] = discount;
    line["vat"] = vat;
    if (item.contains("tax_code")) line["tax_code"] = item["tax_code"];
    if (item.contains("product_packaging_id")) line["product_packaging_id"] = item["product_packaging_id"];
    if (item.contains("addons")) line["addons"] = item["addons"];
    if (item.contains("narration")) line["narration"] = item["narration"];
    line["vat_amount"] = (totalCents - netCents) / 100.0;
    line["total"] = totalCents / 100.0;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The invoice's customer block from the request's one (a registered customer is looked up).
std::optional<Json> readCustomer(LocalBackend& backend, const HttpRequest& request, const Json& sent, Json& errors) {
  if (!sent.is_object()) return std::nullopt;
  if (sent.contains("id")) {
    const Json* stored =
        backend.data().findRecord(request.param(QLatin1String(Router::kCompanyParam)),
                                  request.param(QLatin1String(Router::kBranchParam)), QStringLiteral("customers"),
                                  DataStore::idText(sent["id"]));
    if (!stored) {
      errors["customer.id"] = Json::array({"The selected customer.id is invalid."});
      return std::nullopt;
    }
    Json customer = sent;
    customer["customer_no"] = stored->value("customer_no", Json());
    return customer;
  }
  // A guest is known by a phone of 6 to 15 digits, or by none at all (the walk-in customer).
  static const QRegularExpression kPhone(QStringLiteral("^\\d{6,15}$"));
  const QString phone = bodyText(sent, "phone");
  if (!phone.isEmpty() && !kPhone.match(phone).hasMatch()) {
    errors["customer.phone"] = Json::array({"The customer.phone format is invalid."});
    return std::nullopt;
  }
  return sent;
}

// The invoice's custom fields: each sent {"id", "value"} with the field's name.
Json readCustomFields(LocalBackend& backend, const HttpRequest& request, const Json& sent, Json& errors) {
  Json fields = Json::array();
  if (!sent.is_array()) return fields;
  for (size_t i = 0; i < sent.size(); ++i) {
    const Json& entry = sent[i];
    const QString id = DataStore::idText(entry.is_object() ? entry.value("id", Json()) : Json());
    const Json* field = backend.data().findRecord(request.param(QLatin1String(Router::kCompanyParam)),
                                                  request.param(QLatin1String(Router::kBranchParam)),
                                                  QStringLiteral("custom_fields"), id);
    if (!field) {
      errors["custom_fields." + std::to_string(i) + ".id"] = Json::array({"The selected custom field is invalid."});
      continue;
    }
    fields.push_back(Json{{"id", field->value("id", Json())}, {"name", field->value("name", Json())},
                          {"value", entry.value("value", Json())}});
  }
  return fields;
}

// Puts the request's order (lines, customer, custom fields, order type, table, waiter, session fields)
// over the invoice; the field errors of the request, empty when it was taken.
Json applyOrder(LocalBackend& backend, const HttpRequest& request, const Json& body, Json& invoice) {
  Json errors = Json::object();
  const Json type = body.value("type", Json("simplified-tax-invoice"));
  if (type != "simplified-tax-invoice" && type != "tax-invoice") {
    errors["type"] = Json::array({"The selected type is invalid."});
  }
  Totals totals;
  const Json lines = readLines(body.value("items", Json()), errors, totals);
  const std::optional<Json> customer = readCustomer(backend, request, body.value("customer", Json()), errors);
  const Json fields = readCustomFields(backend, request, body.value("custom_fields", Json()), errors);
  if (!errors.empty()) return errors;

  invoice["type"] = type;
  invoice["items"] = lines;
  for (const char* key : {"order_type_id", "tag_id", "waiter_id", "cashier_session_id", "pos_terminal_id"}) {
    invoice[key] = body.value(key, Json());
  }
  invoice["customer"] = customer ? *customer : Json();
  invoice["customer_name"] = customer ? customer->value("name", Json()) : Json();
  invoice["customer_phone"] = customer ? customer->value("phone", Json()) : Json();
  invoice["custom_fields"] = fields;
  invoice["subtotal"] = totals.subtotal / 100.0;
  invoice["total_discount"] = totals.discount / 100.0;
  invoice["total_vat"] = totals.vat / 100.0;
  invoice["total"] = totals.total / 100.0;
  invoice["updated_at"] = nowIso(backend).toStdString();
  return errors;
}

// --- Payment and issue. ---

const QStringList& paymentMethods() {
  static const QStringList kMethods = {"cash", "debit", "card", "mada", "credit", "bank_transfer"};
  return kMethods;
}

// Takes the payment map of a request (status, method, cash paid, split rows) into the invoice; the field
// errors, empty when it was taken.
Json applyPayment(const Json& body, Json& invoice) {
  Json errors = Json::object();
  const QString status = bodyText(body, "payment_status").trimmed();
  const QString method = bodyText(body, "payment_method").trimmed().toLower();
  if (status != QLatin1String("close") && status != QLatin1String("open")) {
    errors["payment_status"] = Json::array({"The selected payment status is invalid."});
  }
  if (method.isEmpty()) errors["payment_method"] = Json::array({"The payment method field is required."});
  else if (!paymentMethods().contains(method)) errors["payment_method"] = Json::array({"The selected payment method is invalid."});

  const double total = invoice.value("total", 0.0);
  const Json payments = body.value("payments", Json::array());
  double split = 0;
  double splitCash = 0;  // what the split rows take in cash
  if (!payments.is_array()) {
    errors["payments"] = Json::array({"The payments must be an array."});
  } else {
    for (size_t i = 0; i < payments.size(); ++i) {
      const std::optional<double> amount = numberIn(payments[i].is_object() ? payments[i].value("amount", Json()) : Json());
      if (!amount || *amount <= 0) {
        errors["payments." + std::to_string(i) + ".amount"] = Json::array({"The amount must be greater than 0."});
      } else {
        split += *amount;
        if (bodyText(payments[i], "payment_method").trimmed().toLower() == QLatin1String("cash")) splitCash += *amount;
      }
    }
    if (!payments.empty() && status == QLatin1String("close") && std::abs(round2(split) - total) > 0.005) {
      errors["payments"] = Json::array({"The payments must add up to the invoice total."});
    }
  }
  const std::optional<double> cashPaid = numberIn(body.value("cash_paid", Json()));
  if (body.contains("cash_paid") && (!cashPaid || *cashPaid < 0)) {
    errors["cash_paid"] = Json::array({"The cash paid must be a number of at least 0."});
  }
  if (!errors.empty()) return errors;

  const bool closed = status == QLatin1String("close");
  invoice["payment_status"] = status.toStdString();
  invoice["payment_method"] = method.toStdString();
  invoice["payments"] = payments;
  invoice["cash_paid"] = cashPaid ? Json(*cashPaid) : Json();
  // The change is the cash handed over beyond the cash part: the whole total, or a split's cash rows.
  const bool isSplit = payments.is_array() && !payments.empty();
  const bool takesCash = isSplit ? splitCash > 0 : method == QLatin1String("cash");
  const double cashPart = isSplit ? splitCash : total;
  invoice["change_amount"] = cashPaid && takesCash ? round2(std::max(0.0, *cashPaid - cashPart)) : 0.0;
  invoice["paid_amount"] = closed ? total : 0.0;
  invoice["amount_due"] = closed ? 0.0 : total;
  for (const char* key : {"cashier_session_id", "pos_terminal_id"}) {
    if (body.contains(key)) invoice[key] = body[key];
  }
  return errors;
}

// The next number of a branch-wide counter kept in the branch's "invoice_counters" record.
qint64 nextNumber(LocalBackend& backend, const HttpRequest& request, const char* counter) {
  Json& counters = backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                          request.param(QLatin1String(Router::kBranchParam)),
                                          QStringLiteral("invoice_counters"));
  if (counters.empty()) counters.push_back(Json::object());
  Json& record = counters[0];
  const qint64 next = record.value(counter, qint64(1000)) + 1;
  record[counter] = next;
  return next;
}

void markIssued(LocalBackend& backend, const HttpRequest& request, Json& invoice) {
  const qint64 number = nextNumber(backend, request, "irn");
  const QString issuedAt = nowIso(backend);
  invoice["draft"] = false;
  invoice["status"] = "issued";
  invoice["irn"] = QString::number(number).toStdString();
  invoice["invoice_no"] = (QStringLiteral("INV-") + QString::number(backend.now().date().year()) + u'-' +
                           QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')))
                              .toStdString();
  invoice["ref"] = (QStringLiteral("R") + QString::number(number)).toStdString();
  const QByteArray qr = (QStringLiteral("Olive Court Restaurant|310122393500003|") + issuedAt + u'|' +
                         QString::number(invoice.value("total", 0.0), 'f', 2) + u'|' +
                         QString::number(invoice.value("total_vat", 0.0), 'f', 2))
                            .toUtf8();
  invoice["qr"] = qr.toBase64().toStdString();
  invoice["zatca_status"] = "REPORTED";
  invoice["issued_at"] = issuedAt.toStdString();
}

// An issued invoice whose customer block asks for it ("send_sms" true) is texted to the customer's phone
// once, as the back end does when it issues: the message is kept with the invoice as a sent one.
void textInvoiceWhenAsked(const LocalBackend& backend, Json& invoice) {
  const Json customer = invoice.value("customer", Json());
  if (!customer.is_object() || customer.value("send_sms", Json(false)) != Json(true)) return;
  const QString phone = bodyText(customer, "phone").trimmed();
  if (phone.isEmpty()) return;
  if (!invoice.contains("messages") || !invoice["messages"].is_array()) invoice["messages"] = Json::array();
  const QString country = bodyText(customer, "country").trimmed();
  invoice["messages"].push_back(Json{{"channel", "sms"},
                                     {"phone", phone.toStdString()},
                                     {"country", country.isEmpty() ? "SA" : country.toStdString()},
                                     {"trigger", "issue"},
                                     {"sent_at", nowIso(backend).toStdString()}});
}

Json newInvoice(LocalBackend& backend, const HttpRequest& request, const Json& invoices) {
  const qint64 id = nextRecordId(invoices);
  const qint64 draftNumber = nextNumber(backend, request, "draft");
  Json invoice = Json::object();
  invoice["id"] = id;
  invoice["uuid"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  invoice["ref"] = (QStringLiteral("D") + QString::number(draftNumber)).toStdString();
  invoice["draft"] = true;
  invoice["status"] = "draft";
  invoice["payment_status"] = "open";
  invoice["created_at"] = nowIso(backend).toStdString();
  return invoice;
}

// The answer of a sale that was just stored, lost when a lost answer is pending for its action.
HttpResponse answerOrLose(LocalBackend& backend, const HttpRequest& request, const char* action, HttpResponse answer) {
  Json& pending = backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                         request.param(QLatin1String(Router::kBranchParam)), kLostAnswers);
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->value("action", std::string()) != action) continue;
    if (it->value("mode", std::string()) == "drop") {
      answer.dropConnection = true;
    } else {
      answer.delayMs = std::max(answer.delayMs, it->value("hold_ms", 60000));
    }
    const int left = it->value("times", 1) - 1;
    if (left <= 0) {
      pending.erase(it);
    } else {
      (*it)["times"] = left;
    }
    break;
  }
  return answer;
}

// Takes one use of the branch's first pending proxy fault of that action and kind.
std::optional<Json> takeProxyFault(LocalBackend& backend, const HttpRequest& request, const char* action,
                                   const char* kind) {
  Json& pending = backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                         request.param(QLatin1String(Router::kBranchParam)), kProxyFaults);
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->value("action", std::string()) != action || it->value("kind", std::string()) != kind) continue;
    Json taken = *it;
    const int left = it->value("times", 1) - 1;
    if (left <= 0) {
      pending.erase(it);
    } else {
      (*it)["times"] = left;
    }
    return taken;
  }
  return std::nullopt;
}

// --- Routes. ---

HttpResponse create(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  if (!body.is_object()) return HttpResponse::message(400, QStringLiteral("The body must be a JSON object."));
  Json& invoices = invoicesOf(backend, request);
  Json invoice = newInvoice(backend, request, invoices);
  Json errors = applyOrder(backend, request, body, invoice);
  const bool draft = body.value("draft", false) == true;
  if (errors.empty() && !draft) errors = applyPayment(body, invoice);
  if (!errors.empty()) return validationFailure(errors);
  if (!draft) {
    markIssued(backend, request, invoice);
    textInvoiceWhenAsked(backend, invoice);
  }
  bool numericUser = false;
  const qint64 userId = request.userId.toLongLong(&numericUser);
  invoice["user_id"] = numericUser ? Json(userId) : Json(request.userId.toStdString());
  invoices.push_back(invoice);

  // The created invoice under "invoice", with its e-invoicing artefacts beside it.
  Json data = Json{{"invoice", invoice}};
  data["irn"] = invoice.value("irn", Json());
  data["qr"] = invoice.value("qr", Json());
  data["pdf"] = draft ? Json() : Json(request.path.toStdString() + "/" + std::to_string(invoice["id"].get<qint64>()) + "/pdf");
  HttpResponse answer =
      HttpResponse::json(201, Json{{"message", draft ? "Draft saved." : "Invoice created."}, {"data", data}});
  return answerOrLose(backend, request, draft ? "draft" : "create", std::move(answer));
}

// One invoice as its detail answer gives it: every line with what is returned of it, what may still be
// returned and its unit price with VAT.
Json withReturnFigures(const Json& invoice) {
  Json shown = invoice;
  if (!shown.contains("items") || !shown["items"].is_array()) return shown;
  for (Json& line : shown["items"]) {
    if (!line.is_object()) continue;
    const double quantity = numberIn(line.value("quantity", Json())).value_or(0);
    const double returned = numberIn(line.value("returned_quantity", Json())).value_or(0);
    if (!line.contains("returned_quantity")) line["returned_quantity"] = 0;
    if (!line.contains("price_incl_vat")) {
      const double price = numberIn(line.value("price", Json())).value_or(0);
      const double vat = numberIn(line.value("vat", Json())).value_or(0);
      line["price_incl_vat"] = round2(price * (1 + vat / 100.0));
    }
    line["returnable_quantity"] = std::max(0.0, quantity - returned);
  }
  return shown;
}

HttpResponse show(LocalBackend& backend, const HttpRequest& request) {
  const Json* invoice = invoiceOf(backend, request);
  if (!invoice) return notFound();
  return HttpResponse::json(Json{{"data", withReturnFigures(*invoice)}});
}

HttpResponse updateDraft(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  if (bodyText(body, "_method").toUpper() != QLatin1String("PUT")) {
    return HttpResponse::message(405, QStringLiteral("The POST method is not supported for this route."));
  }
  Json* stored = invoiceOf(backend, request);
  if (!stored) return notFound();
  if (!isDraft(*stored)) return refused("invoice", "Only draft invoices can be updated.");
  Json invoice = *stored;
  Json errors = applyOrder(backend, request, body, invoice);
  if (errors.empty() && body.contains("payment_status")) errors = applyPayment(body, invoice);
  if (!errors.empty()) return validationFailure(errors);
  *stored = invoice;
  return answerOrLose(backend, request, "draft", HttpResponse::json(Json{{"message", "Draft updated."}, {"data", invoice}}));
}

HttpResponse issue(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  Json* stored = invoiceOf(backend, request);
  if (!stored) return notFound();
  if (!isDraft(*stored)) return refused("invoice", "The invoice has already been issued.");
  if (isCancelled(*stored)) return refused("invoice", "A cancelled invoice cannot be issued.");
  Json invoice = *stored;
  Json errors = applyPayment(body, invoice);
  if (errors.empty() && body.contains("customer")) {
    const std::optional<Json> customer = readCustomer(backend, request, body["customer"], errors);
    if (customer) {
      invoice["customer"] = *customer;
      invoice["customer_name"] = customer->value("name", Json());
      invoice["customer_phone"] = customer->value("phone", Json());
    }
  }
  if (!errors.empty()) return validationFailure(errors);
  markIssued(backend, request, invoice);
  textInvoiceWhenAsked(backend, invoice);
  *stored = invoice;

  // A JSON:API resource.
  Json attributes = invoice;
  attributes.erase("id");
  return answerOrLose(
      backend, request, "issue",
      HttpResponse::json(Json{{"message", "Invoice issued."},
                              {"data",
                               {{"type", "invoices"},
                                {"id", DataStore::idText(invoice["id"]).toStdString()},
                                {"attributes", attributes}}}}));
}

HttpResponse pay(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  Json* stored = invoiceOf(backend, request);
  if (!stored) return notFound();
  if (isDraft(*stored)) return refused("invoice", "A draft invoice cannot be paid; issue it first.");
  if (isCancelled(*stored)) return refused("invoice", "A cancelled invoice cannot be paid.");
  if (stored->value("payment_status", "") == "close") return refused("invoice", "The invoice is already paid.");
  if (bodyText(body, "payment_status") != QLatin1String("close")) {
    return refused("payment_status", "An invoice can only be paid in full.");
  }
  Json invoice = *stored;
  const Json errors = applyPayment(body, invoice);
  if (!errors.empty()) return validationFailure(errors);
  invoice["paid_at"] = nowIso(backend).toStdString();
  *stored = invoice;
  return HttpResponse::json(Json{{"message", "Payment recorded."}, {"data", invoice}});
}

HttpResponse returnLines(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  Json* stored = invoiceOf(backend, request);
  if (!stored) return notFound();
  if (isDraft(*stored)) return refused("invoice", "A draft invoice cannot be returned.");
  if (isCancelled(*stored)) return refused("invoice", "A cancelled invoice cannot be returned.");

  Json invoice = *stored;
  Json errors = Json::object();
  const Json items = body.value("items", Json());
  if (!items.is_array() || items.empty()) errors["items"] = Json::array({"The items field is required."});
  double amount = 0;  // halalas
  Json returned = Json::array();
  if (items.is_array()) {
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string at = "items." + std::to_string(i) + ".";
      const Json& item = items[i];
      const QString lineId = DataStore::idText(item.is_object() ? item.value("line_id", Json()) : Json());
      Json* line = nullptr;
      for (Json& candidate : invoice["items"]) {
        if (DataStore::idText(candidate.value("id", Json())) == lineId) line = &candidate;
      }
      if (!line) {
        errors[at + "line_id"] = Json::array({"The selected line does not belong to this invoice."});
        continue;
      }
      const double quantity = numberIn(item.value("quantity", Json())).value_or(0);
      const double left = numberIn(line->value("quantity", Json())).value_or(0) - line->value("returned_quantity", 0.0);
      if (quantity <= 0) errors[at + "quantity"] = Json::array({"The quantity must be greater than 0."});
      else if (quantity > left + 1e-9) errors[at + "quantity"] = Json::array({"The quantity may not exceed what is left to return."});
      const QString treatment = bodyText(item, "inventory_treatment");
      if (treatment != QLatin1String("restock") && treatment != QLatin1String("damaged") &&
          treatment != QLatin1String("none")) {
        errors[at + "inventory_treatment"] = Json::array({"The selected inventory treatment is invalid."});
      }
      if (!errors.empty()) continue;
      // The refund of a part of a line is its share of the line's total to the halala; the return that
      // leaves nothing of the line refunds what is left of it, so a line's refunds add up to its total
      // (three returns of one of three at 29.00: 9.67, 9.67 and 9.66).
      const double lineQuantity = numberIn(line->value("quantity", Json())).value_or(1);
      const qint64 lineCents = cents(numberIn(line->value("total", Json())).value_or(0));
      const qint64 refundedCents = cents(numberIn(line->value("returned_amount", Json())).value_or(0));
      const double returnedAfter = line->value("returned_quantity", 0.0) + quantity;
      const qint64 refundCents = returnedAfter + 1e-9 >= lineQuantity
                                     ? lineCents - refundedCents
                                     : std::min(lineCents - refundedCents,
                                                cents(static_cast<double>(lineCents) * quantity / lineQuantity / 100.0));
      amount += static_cast<double>(refundCents);
      (*line)["returned_quantity"] = returnedAfter;
      (*line)["returned_amount"] = static_cast<double>(refundedCents + refundCents) / 100.0;
      returned.push_back(Json{{"line_id", (*line)["id"]}, {"quantity", item["quantity"]},
                              {"inventory_treatment", treatment.toStdString()},
                              {"amount", static_cast<double>(refundCents) / 100.0}});
    }
  }
  const QString method = bodyText(body, "payment_method");
  if (method != QLatin1String("cash") && method != QLatin1String("card") && method != QLatin1String("bank_transfer")) {
    errors["payment_method"] = Json::array({"The selected payment method is invalid."});
  }
  static const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (!kDate.match(bodyText(body, "payment_date")).hasMatch()) {
    errors["payment_date"] = Json::array({"The payment date does not match the format Y-m-d."});
  }
  if (!errors.empty()) return validationFailure(errors);

  bool everything = true;
  for (const Json& line : invoice["items"]) {
    if (line.value("returned_quantity", 0.0) + 1e-9 < numberIn(line.value("quantity", Json())).value_or(0)) {
      everything = false;
    }
  }
  const qint64 number = nextNumber(backend, request, "credit_note");
  Json creditNote = Json{{"credit_note_no", "CN-" + std::to_string(number)},
                         {"amount", amount / 100.0},
                         {"payment_method", method.toStdString()},
                         {"payment_date", body["payment_date"]},
                         {"items", returned}};
  // The session and terminal that paid the refund out (a cash refund leaves that session's drawer).
  for (const char* key : {"cashier_session_id", "pos_terminal_id"}) {
    if (body.contains(key) && !body[key].is_null()) creditNote[key] = body[key];
  }
  creditNote["created_at"] = nowIso(backend).toStdString();
  if (!invoice.contains("returns") || !invoice["returns"].is_array()) invoice["returns"] = Json::array();
  invoice["returns"].push_back(creditNote);
  invoice["return_status"] = everything ? "returned" : "partially_returned";
  *stored = invoice;
  return answerOrLose(backend, request, "return",
                      HttpResponse::json(Json{{"message", "Items returned."}, {"data", creditNote}}));
}

HttpResponse cancel(LocalBackend& backend, const HttpRequest& request) {
  Json* stored = invoiceOf(backend, request);
  if (!stored) return notFound();
  if (isCancelled(*stored)) return refused("invoice", "The invoice is already cancelled.");
  if (stored->contains("returns")) return refused("invoice", "An invoice with returns cannot be cancelled.");
  (*stored)["status"] = "cancelled";
  (*stored)["cancelled_at"] = nowIso(backend).toStdString();
  return answerOrLose(backend, request, "cancel", HttpResponse::message(200, QStringLiteral("Invoice cancelled.")));
}

HttpResponse remove(LocalBackend& backend, const HttpRequest& request) {
  Json& invoices = invoicesOf(backend, request);
  for (auto it = invoices.begin(); it != invoices.end(); ++it) {
    if (DataStore::idText(it->value("id", Json())) != request.param(QStringLiteral("id"))) continue;
    if (!isDraft(*it)) return refused("invoice", "Only draft invoices can be deleted.");
    invoices.erase(it);
    return HttpResponse::message(200, QStringLiteral("Draft deleted."));
  }
  return notFound();
}

HttpResponse send(LocalBackend& backend, const HttpRequest& request, const char* channel) {
  const Json body = request.json.value_or(Json::object());
  Json* stored = invoiceOf(backend, request);
  if (!stored) return notFound();
  if (isDraft(*stored)) return refused("invoice", "A draft invoice cannot be sent.");
  Json errors = Json::object();
  static const QRegularExpression kPhone(QStringLiteral("^\\d{6,15}$"));
  static const QRegularExpression kCountry(QStringLiteral("^[A-Za-z]{2}$"));
  if (!kPhone.match(bodyText(body, "phone")).hasMatch()) errors["phone"] = Json::array({"The phone format is invalid."});
  if (!kCountry.match(bodyText(body, "country")).hasMatch()) errors["country"] = Json::array({"The selected country is invalid."});
  const bool whatsapp = QLatin1String(channel) == QLatin1String("whatsapp");
  if (whatsapp && !body.value("attach_pdf", Json()).is_boolean()) {
    errors["attach_pdf"] = Json::array({"The attach pdf field must be true or false."});
  }
  if (!errors.empty()) return validationFailure(errors);
  if (!stored->contains("messages") || !(*stored)["messages"].is_array()) (*stored)["messages"] = Json::array();
  Json message = Json{{"channel", channel}, {"phone", body["phone"]}, {"country", body["country"]}, {"sent_at", nowIso(backend).toStdString()}};
  if (whatsapp) message["attach_pdf"] = body["attach_pdf"];
  (*stored)["messages"].push_back(message);
  return HttpResponse::message(200, whatsapp ? QStringLiteral("Invoice sent via WhatsApp.") : QStringLiteral("SMS sent."));
}

// --- Lists. ---

QString customerNameOf(const Json& invoice) {
  const Json customer = invoice.value("customer", Json());
  QString name = bodyText(customer, "name") + u' ' + bodyText(customer, "name_en");
  return name + u' ' + bodyText(invoice, "customer_name");
}

// The custom-field filters of the query: "custom_fields[n][id]" with "custom_fields[n][value]".
std::vector<std::pair<QString, QString>> customFieldFilters(const HttpRequest& request) {
  std::vector<std::pair<QString, QString>> filters;
  for (int n = 0;; ++n) {
    const QString prefix = QStringLiteral("custom_fields[") + QString::number(n) + QStringLiteral("]");
    const std::optional<QString> id = request.queryValue(prefix + QStringLiteral("[id]"));
    if (!id) break;
    filters.emplace_back(*id, request.queryValue(prefix + QStringLiteral("[value]")).value_or(QString()));
  }
  return filters;
}

bool matchesFilters(const Json& invoice, const HttpRequest& request) {
  const QString name = request.queryValue(QStringLiteral("customer_name")).value_or(QString());
  if (!name.isEmpty() && !customerNameOf(invoice).contains(name, Qt::CaseInsensitive)) return false;
  const QString phone = request.queryValue(QStringLiteral("customer_phone")).value_or(QString());
  if (!phone.isEmpty() && !bodyText(invoice, "customer_phone").contains(phone)) return false;
  for (const auto& [id, value] : customFieldFilters(request)) {
    bool found = false;
    for (const Json& field : invoice.value("custom_fields", Json::array())) {
      if (DataStore::idText(field.value("id", Json())) == id && bodyText(field, "value") == value) found = true;
    }
    if (!found) return false;
  }
  return true;
}

Json asResource(const Json& invoice) {
  Json attributes = invoice;
  attributes.erase("id");
  return Json{{"type", "invoices"}, {"id", DataStore::idText(invoice.value("id", Json())).toStdString()},
              {"attributes", attributes}};
}

HttpResponse list(LocalBackend& backend, const HttpRequest& request) {
  const QString from = request.queryValue(QStringLiteral("from_date"))
                           .value_or(request.queryValue(QStringLiteral("date_from")).value_or(QString()));
  const QString to = request.queryValue(QStringLiteral("to_date"))
                         .value_or(request.queryValue(QStringLiteral("date_to")).value_or(QString()));
  const QString irn = request.queryValue(QStringLiteral("irn")).value_or(QString());
  Json shown = Json::array();
  for (const Json& invoice : invoicesOf(backend, request)) {
    if (isDraft(invoice)) continue;
    const QString day = bodyText(invoice, "created_at").left(10);
    if (!from.isEmpty() && day < from) continue;
    if (!to.isEmpty() && day > to) continue;
    if (!irn.isEmpty() && bodyText(invoice, "irn") != irn) continue;
    if (!matchesFilters(invoice, request)) continue;
    shown.push_back(invoice);
  }
  const bool ascending = request.queryValue(QStringLiteral("order")) == QStringLiteral("asc");
  std::stable_sort(shown.begin(), shown.end(), [ascending](const Json& a, const Json& b) {
    const QString left = bodyText(a, "created_at");
    const QString right = bodyText(b, "created_at");
    if (left == right) return ascending ? a.value("id", 0) < b.value("id", 0) : a.value("id", 0) > b.value("id", 0);
    return ascending ? left < right : left > right;
  });
  Json answer = pagedAnswer(shown, request, 15);
  for (Json& row : answer["data"]) row = asResource(row);
  return HttpResponse::json(answer);
}

HttpResponse drafts(LocalBackend& backend, const HttpRequest& request) {
  const bool tableDrafts = request.queryValue(QStringLiteral("include_table_drafts")) == QStringLiteral("true") ||
                           request.queryValue(QStringLiteral("include_table_drafts")) == QStringLiteral("1");
  const QString invoiceId = request.queryValue(QStringLiteral("invoice_id")).value_or(QString());
  Json shown = Json::array();
  for (const Json& invoice : invoicesOf(backend, request)) {
    if (!isDraft(invoice) || isCancelled(invoice)) continue;
    if (!tableDrafts && !invoice.value("tag_id", Json()).is_null()) continue;
    if (!invoiceId.isEmpty() && DataStore::idText(invoice.value("id", Json())) != invoiceId) continue;
    if (!matchesFilters(invoice, request)) continue;
    shown.push_back(invoice);
  }
  return HttpResponse::json(pagedAnswer(shown, request, 20));
}

HttpResponse loseAnswer(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  const QString companyId = bodyText(body, "company_id").isEmpty() ? QStringLiteral("1") : bodyText(body, "company_id");
  const QString branchId = bodyText(body, "branch_id").isEmpty() ? QStringLiteral("1") : bodyText(body, "branch_id");
  const QString action = bodyText(body, "action").isEmpty() ? QStringLiteral("create") : bodyText(body, "action");
  const QString mode = bodyText(body, "mode").isEmpty() ? QStringLiteral("hold") : bodyText(body, "mode");
  Json errors = Json::object();
  if (!backend.data().hasBranch(companyId, branchId)) errors["branch_id"] = Json::array({"The branch is unknown."});
  static const QStringList kActions = {QStringLiteral("create"), QStringLiteral("issue"),  QStringLiteral("draft"),
                                       QStringLiteral("return"), QStringLiteral("cancel"), QStringLiteral("cash_movement"),
                                       QStringLiteral("close")};
  if (!kActions.contains(action)) {
    errors["action"] = Json::array({"The action must be create, issue, draft, return, cancel, cash_movement or close."});
  }
  if (mode != QLatin1String("hold") && mode != QLatin1String("drop")) {
    errors["mode"] = Json::array({"The mode must be hold or drop."});
  }
  const std::optional<double> holdMs = numberIn(body.value("hold_ms", Json(60000)));
  const std::optional<double> times = numberIn(body.value("times", Json(1)));
  if (!holdMs || *holdMs < 0 || *holdMs > 3600000) errors["hold_ms"] = Json::array({"The hold must be 0 to 3600000 ms."});
  if (!times || *times < 1 || *times > 100) errors["times"] = Json::array({"The times must be 1 to 100."});
  if (!errors.empty()) return validationFailure(errors);
  loseNextInvoiceAnswer(backend, companyId, branchId, action,
                        mode == QLatin1String("drop") ? LostInvoiceAnswer::drop : LostInvoiceAnswer::hold,
                        static_cast<int>(*holdMs), static_cast<int>(*times));
  return HttpResponse::message(200, QStringLiteral("The next answers will be lost."));
}

}  // namespace

void loseNextInvoiceAnswer(LocalBackend& backend, const QString& companyId, const QString& branchId,
                           const QString& action, LostInvoiceAnswer mode, int holdMs, int times) {
  if (times < 1) return;
  backend.data().records(companyId, branchId, kLostAnswers).push_back(
      Json{{"action", action.toStdString()},
           {"mode", mode == LostInvoiceAnswer::drop ? "drop" : "hold"},
           {"hold_ms", holdMs},
           {"times", times}});
}

void forgetIdempotencyKeys(LocalBackend& backend, const QString& companyId, const QString& branchId) {
  backend.data().records(companyId, branchId, kKeptKeys) = Json::array();
}

void dropNextSaleKeyHeader(LocalBackend& backend, const QString& companyId, const QString& branchId,
                           const QString& action, int times) {
  if (times < 1) return;
  backend.data().records(companyId, branchId, kProxyFaults).push_back(
      Json{{"action", action.toStdString()}, {"kind", "drop_key"}, {"times", times}});
}

void answerNextSaleAfterStoring(LocalBackend& backend, const QString& companyId, const QString& branchId,
                                const QString& action, const HttpResponse& answer, int times) {
  if (times < 1) return;
  Json headers = Json::array();
  for (const auto& [name, value] : answer.headers) headers.push_back(Json::array({name.toStdString(), value.toStdString()}));
  backend.data().records(companyId, branchId, kProxyFaults).push_back(Json{{"action", action.toStdString()},
                                                                           {"kind", "answer"},
                                                                           {"times", times},
                                                                           {"status", answer.status},
                                                                           {"body", answer.body.toStdString()},
                                                                           {"headers", headers}});
}

HttpResponse loseAnswerWhenPending(LocalBackend& backend, const HttpRequest& request, const char* action,
                                   HttpResponse answer) {
  return answerOrLose(backend, request, action, std::move(answer));
}

HttpResponse moneyRequestOnce(LocalBackend& backend, const HttpRequest& sent, const char* action,
                              const std::function<HttpResponse(const HttpRequest&)>& route) {
  // A proxy in front may drop the key on the way, or answer in the back end's place once it has acted.
  HttpRequest request = sent;
  const std::optional<Json> dropKey = takeProxyFault(backend, request, action, "drop_key");
  if (dropKey) {
    request.headers.removeIf([](const auto& header) {
      return header.first.compare(kIdempotencyKeyHeader, Qt::CaseInsensitive) == 0;
    });
  }
  HttpResponse answer = onceForKey(backend, request, [&request, &route] { return route(request); });
  if (const std::optional<Json> instead = takeProxyFault(backend, request, action, "answer")) {
    HttpResponse proxy;
    proxy.status = instead->value("status", 502);
    proxy.body = QByteArray::fromStdString(instead->value("body", std::string()));
    for (const Json& header : instead->value("headers", Json::array())) {
      proxy.withHeader(QByteArray::fromStdString(header[0].get<std::string>()),
                       QByteArray::fromStdString(header[1].get<std::string>()));
    }
    proxy.delayMs = answer.delayMs;
    proxy.dropConnection = answer.dropConnection;
    return proxy;
  }
  return answer;
}

HttpResponse createdAnswerNaming(const Json& invoice) {
  Json data = Json{{"invoice", invoice}};
  data["irn"] = invoice.value("irn", Json());
  data["qr"] = invoice.value("qr", Json());
  return HttpResponse::json(201, Json{{"message", "Invoice created."}, {"data", data}});
}

void registerInvoiceRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  const QString base = prefixed("/companies/{companyId}/branches/{branchId}/invoices");
  const QString one = base + QStringLiteral("/{id}");
  const auto on = [&backend](HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    return [&backend, handler](const HttpRequest& request) { return handler(backend, request); };
  };
  router.add("GET", base, Access::Protected, on(list));
  router.add("GET", base + QStringLiteral("/drafts"), Access::Protected, on(drafts));
  const auto once = [&backend](HttpResponse (*handler)(LocalBackend&, const HttpRequest&), const char* action) {
    return [&backend, handler, action](const HttpRequest& sent) {
      return moneyRequestOnce(backend, sent, action,
                              [&backend, handler](const HttpRequest& request) { return handler(backend, request); });
    };
  };
  router.add("POST", base, Access::Protected, once(create, "create"));
  router.add("GET", one, Access::Protected, on(show));
  router.add("POST", one, Access::Protected, on(updateDraft));
  router.add("DELETE", one, Access::Protected, on(remove));
  router.add("POST", one + QStringLiteral("/issue"), Access::Protected, once(issue, "issue"));
  router.add("POST", one + QStringLiteral("/pay"), Access::Protected, on(pay));
  router.add("POST", one + QStringLiteral("/return"), Access::Protected, once(returnLines, "return"));
  router.add("POST", one + QStringLiteral("/cancel"), Access::Protected, once(cancel, "cancel"));
  router.add("POST", one + QStringLiteral("/send-sms"), Access::Protected,
             [&backend](const HttpRequest& request) { return send(backend, request, "sms"); });
  router.add("POST", one + QStringLiteral("/send-whatsapp"), Access::Protected,
             [&backend](const HttpRequest& request) { return send(backend, request, "whatsapp"); });
  router.add("POST", QStringLiteral("/dev/invoices/lose-answer"), Access::Public, on(loseAnswer));
}

}  // namespace orvo::backend
