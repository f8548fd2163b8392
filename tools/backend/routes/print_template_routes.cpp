// The branch's print templates and the invoices rendered through them. Paths below are under
// /api/pos/v1/companies/{companyId}/branches/{branchId}, except the template images.
//
//   GET /pos-templates                  ?search (name or code contains it, any case), with_disabled=1 (inactive
//                                       templates too), per_page (default 15): {"data": [template, ...]} in
//                                       stored order
//   GET /invoices/{id}/print-json       ?pos_template_id (required; 422 without): {"schema_version", "template_id",
//                                       "paper_width", "blocks", "html"}; 404 for an unknown invoice or template.
//                                       The template's "layout" picks the blocks: "standard" (text columns),
//                                       "bordered" (a framed title and a bordered table), "arabic" (bilingual
//                                       texts and Arabic item names), "html" (no blocks: only an HTML document
//                                       with a table that names an image, style sheets and a background image
//                                       under /storage/templates and a local file, none of which a client
//                                       should fetch). Its date is the invoice's issue (else
//                                       creation) time on the branch's clock, day/month/year hour:minute:second,
//                                       as the kitchen ticket prints it
//   GET /storage/templates/{file}.png   (public, outside the API prefix) the logo the print data names
#include <QDateTime>
#include <QString>

#include <algorithm>

#include "backend/data/data_store.h"
#include "backend/data/demo_images.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

using namespace ops;

std::string money(double value) { return QStringLiteral("SAR %1").arg(value, 0, 'f', 2).toStdString(); }

double numberIn(const Json& object, const char* key) { return numberOf(object.value(key, Json())).value_or(0); }

// The branches keep Saudi time: UTC plus 3 hours, without daylight saving.
constexpr int kBranchUtcOffsetSeconds = 3 * 3600;

// A stored time on the branch's clock: a time with a zone ("Z" or an offset) is an instant shown in the
// branch's time; one without is the branch's clock already. Any other value stays as stored.
Json branchClockTime(const Json& value) {
  if (!value.is_string()) return value;
  const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) return value;
  if (time.timeSpec() != Qt::LocalTime) time = time.toOffsetFromUtc(kBranchUtcOffsetSeconds);
  return time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
}

HttpResponse listTemplates(LocalBackend& backend, const HttpRequest& request) {
  const bool withDisabled = request.queryValue(QStringLiteral("with_disabled")) == QStringLiteral("1");
  const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
  const qint64 perPage = std::clamp<qint64>(queryInteger(request, "per_page").value_or(15), 1, 500);
  Json list = Json::array();
  for (const Json& entry : branchRecords(backend, request, "pos_templates")) {
    if (!withDisabled && entry.value("is_active", Json(true)) == Json(false)) continue;
    if (!search.isEmpty() && !textOf(entry, "name").contains(search, Qt::CaseInsensitive) &&
        !textOf(entry, "code").contains(search, Qt::CaseInsensitive)) {
      continue;
    }
    if (static_cast<qint64>(list.size()) >= perPage) break;
    list.push_back(entry);
  }
  return HttpResponse::json(Json{{"data", list}});
}

Json text(const Json& value, const char* align = "left", int size = 11, bool bold = false) {
  return Json{{"type", "text"}, {"text", value}, {"align", align}, {"size", size}, {"bold", bold}};
}

Json keyValue(const Json& key, const Json& value) { return Json{{"type", "key_value"}, {"key", key}, {"value", value}}; }

Json cell(const Json& value, const char* align = "left", int span = 1) {
  return Json{{"text", value}, {"align", align}, {"colspan", span}};
}

// The Arabic name of an invoice line's product, when the branch's catalogue has one.
Json arabicItemName(LocalBackend& backend, const HttpRequest& request, const Json& line) {
  const QString productId = DataStore::idText(line.value("product_id", Json()));
  for (const Json& product : branchRecords(backend, request, "products")) {
    if (DataStore::idText(product.value("id", Json())) == productId && product.value("name_ar", Json()).is_string()) {
      return product["name_ar"];
    }
  }
  return line.value("product_name", Json(""));
}

Json printBlocks(LocalBackend& backend, const HttpRequest& request, const Json& invoice, const QString& layout) {
  const bool arabic = layout == QStringLiteral("arabic");
  const bool bordered = layout == QStringLiteral("bordered");
  const Json* branch = backend.data().branch(request.param(QLatin1String(Router::kCompanyParam)),
                                             request.param(QLatin1String(Router::kBranchParam)));
  Json blocks = Json::array();
  blocks.push_back(Json{{"type", "logo"},
                        {"url", (backend.origin() + QStringLiteral("/storage/templates/logo.png")).toStdString()},
                        {"width", 120},
                        {"align", "center"}});
  const Json branchName = branch ? branch->value("name", Json("")) : Json("");
  if (arabic && branch && branch->value("name_ar", Json()).is_string()) {
    blocks.push_back(text(Json{{"en", branchName}, {"ar", (*branch)["name_ar"]}}, "center", 16, true));
  } else {
    blocks.push_back(text(branchName, "center", 20, true));
  }
  const Json title = arabic ? Json{{"en", "Simplified Tax Invoice"}, {"ar", "فاتورة ضريبية مبسطة"}} : Json("Simplified Tax Invoice");
  if (bordered) {
    blocks.push_back(Json{{"type", "box"}, {"text", title}, {"align", "center"}, {"bold", true}, {"border", "solid"}});
  } else {
    blocks.push_back(text(title, "center", 12, true));
  }
  blocks.push_back(keyValue(arabic ? Json{{"en", "Invoice No"}, {"ar", "رقم الفاتورة"}} : Json("Invoice No"),
                        invoice.value("invoice_no", invoice.value("ref", Json("")))));
  const Json issued = invoice.value("issued_at", Json());
  blocks.push_back(keyValue("Date", branchClockTime(issued.is_string() ? issued : invoice.value("created_at", Json("")))));
  if (invoice.value("customer_name", Json()).is_string()) {
    blocks.push_back(keyValue(arabic ? Json("العميل") : Json("Customer"), invoice["customer_name"]));
  }
  blocks.push_back(Json{{"type", "separator"}, {"style", "dashes"}});
  Json rows = Json::array();
  for (const Json& line : invoice.value("items", Json::array())) {
    const Json name = arabic ? arabicItemName(backend, request, line) : line.value("product_name", Json(""));
    const Json quantity = line.value("quantity", Json(0));
    rows.push_back(Json{{"cells", Json::array({cell(quantity), cell(name, "left", 2),
                                               cell(money(numberIn(line, "total")), "right")})}});
  }
  Json table{{"type", "table"},
             {"header", {{"cells", Json::array({cell("Qty"), cell("Item", "left", 2), cell("Total", "right")})}}},
             {"rows", rows}};
  if (bordered) table["border"] = "solid";
  blocks.push_back(table);
  blocks.push_back(Json{{"type", "separator"}, {"style", "dashes"}});
  blocks.push_back(Json{
      {"type", "totals"},
      {"rows", Json::array({Json{{"key", arabic ? Json("المجموع الفرعي") : Json("Subtotal")},
                                 {"value", money(numberIn(invoice, "subtotal"))}},
                            Json{{"key", "VAT 15%"}, {"value", money(numberIn(invoice, "total_vat"))}},
                            Json{{"key", arabic ? Json("الإجمالي") : Json("Total")},
                                 {"value", money(numberIn(invoice, "total"))},
                                 {"bold", true},
                                 {"size", 18}}})}});
  if (invoice.value("qr", Json()).is_string()) {
    blocks.push_back(Json{{"type", "qr"}, {"text", invoice["qr"]}, {"size", 6}, {"align", "center"}});
  }
  const Json number = invoice.value("invoice_no", invoice.value("ref", Json()));
  if (number.is_string()) blocks.push_back(Json{{"type", "barcode"}, {"text", number}, {"format", "code128"}, {"height", 48}});
  blocks.push_back(text(arabic ? Json{{"en", "Thank you"}, {"ar", "شكراً لزيارتكم"}} : Json("Thank you"), "center"));
  return blocks;
}

// An HTML-only receipt: a style sheet, a logo and a background image from this server and an image from a
// local file, around the invoice's items in a table of the class "items-table".
QString htmlReceipt(LocalBackend& backend, const Json& invoice) {
  const QString assets = backend.origin() + QStringLiteral("/storage/templates/");
  QString rows;
  for (const Json& line : invoice.value("items", Json::array())) {
    rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td></tr>")
                .arg(QString::number(numberIn(line, "quantity")), textOf(line, "product_name").toHtmlEscaped(),
                     QString::fromStdString(money(numberIn(line, "total"))));
  }
  return QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1receipt.css\">"
                        "<style>@import url('%1print.css'); .paper { background-image: url('%1paper.png'); }</style></head>"
                        "<body class=\"paper\"><p align=\"center\"><img src=\"%1logo.png\" width=\"120\"></p>"
                        "<h3 align=\"center\">Simplified Tax Invoice</h3><p>Invoice No %2</p>"
                        "<table class=\"items-table\"><tr><th>Qty</th><th>Item</th><th>Total</th></tr>%3</table>"
                        "<p><img src=\"file:///etc/orvo-receipt-stamp.png\"></p>"
                        "<p>Total %4</p></body></html>")
      .arg(assets, textOf(invoice, "invoice_no").toHtmlEscaped(), rows,
           QString::fromStdString(money(numberIn(invoice, "total"))));
}

HttpResponse printJson(LocalBackend& backend, const HttpRequest& request) {
  const Json* invoice = branchRecord(backend, request, "invoices", request.param(QStringLiteral("id")));
  if (!invoice) return notFound();
  const QString templateId = request.queryValue(QStringLiteral("pos_template_id")).value_or(QString()).trimmed();
  if (templateId.isEmpty()) {
    return validationFailure(Json{{"pos_template_id", Json::array({"The pos template id field is required."})}});
  }
  const Json* chosen = branchRecord(backend, request, "pos_templates", templateId);
  if (!chosen) return notFound();
  const QString layout = textOf(*chosen, "layout");
  const bool htmlOnly = layout == QStringLiteral("html");
  const QString html = htmlOnly ? htmlReceipt(backend, *invoice)
                                : QStringLiteral("<html><body><h1>") + textOf(*invoice, "invoice_no") +
                                      QStringLiteral("</h1><p>") + QString::fromStdString(money(numberIn(*invoice, "total"))) +
                                      QStringLiteral("</p></body></html>");
  return HttpResponse::json(Json{{"schema_version", "2"},
                                 {"template_id", templateId.toStdString()},
                                 {"paper_width", chosen->value("paper_width", Json(80))},
                                 {"blocks", htmlOnly ? Json::array() : printBlocks(backend, request, *invoice, layout)},
                                 {"html", html.toStdString()}});
}

}  // namespace

void registerPrintTemplateRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  router.add("GET", branchPattern("/pos-templates"), Access::Protected,
             [&backend](const HttpRequest& request) { return listTemplates(backend, request); });
  router.add("GET", branchPattern("/invoices/{id}/print-json"), Access::Protected,
             [&backend](const HttpRequest& request) { return printJson(backend, request); });
  router.add("GET", QStringLiteral("/storage/templates/{file}"), Access::Public, [](const HttpRequest& request) {
    const QString file = request.param(QStringLiteral("file"));
    if (!file.endsWith(u".png")) return HttpResponse::message(404, QStringLiteral("Not found."));
    HttpResponse response;
    response.body = demoImagePng(QStringLiteral("templates/") + file);
    response.withHeader("Content-Type", "image/png");
    return response;
  });
}

}  // namespace orvo::backend
