// What a sale is made of in a branch: payment methods, order types and tables (tags).
//
//   GET    .../payment-methods                 {"data": [method, ...], "meta"}: every stored method, inactive
//                                              ones included (the client leaves them out)
//   GET    .../order-types                     {"data": [type, ...], "meta"}: the active types by sort order;
//                                              with "with_disabled=1" the inactive ones too
//   POST   .../order-types                     201 {"data": type}; 422 with field errors for a missing name or
//                                              a code already taken
//   PUT    .../order-types/{id}                {"data": type}: the members sent replace the stored ones; 404
//   PATCH  .../order-types/{id}                for an unknown id; 422 as for creation
//   POST   .../order-types/{id}                the same with "_method": "PUT" in the body
//   DELETE .../order-types/{id}                disables the type: {"message": "Order type disabled."}
//   GET    .../tags                            {"data": [tag, ...], "meta"}: each table with "status"
//                                              ("available", "occupied" or its own stored status), its open
//                                              drafts under "invoices" and the newest as "current_invoice"
//
// "..." is /api/pos/v1/companies/{companyId}/branches/{branchId}. A table's drafts are the branch's invoices
// whose "tag_id" names it and that are drafts ("draft" true or 1, or "status" "draft"), not cancelled or
// deleted. Enabling an order type through ".../enable" or ".../restore" is not served (404), as on back ends
// that only take an update.
#include <QString>

#include <algorithm>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

using ops::branchRecords;

Json listAnswer(const Json& records) {
  return Json{{"data", records},
              {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", records.size()}}}};
}

bool isTrue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    return text == "1" || text == "true";
  }
  return false;
}

QString textOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// ---- payment methods -------------------------------------------------------------------------------------

HttpResponse paymentMethods(LocalBackend& backend, const HttpRequest& request) {
  return HttpResponse::json(listAnswer(branchRecords(backend, request, "payment_methods")));
}

// ---- order types -----------------------------------------------------------------------------------------

QString slug(const QString& name) {
  QString out;
  for (const QChar c : name.trimmed().toLower()) {
    const bool keep = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    if (keep) {
      out += c;
    } else if (!out.endsWith(u'_')) {
      out += u'_';
    }
  }
  while (out.endsWith(u'_')) out.chop(1);
  while (out.startsWith(u'_')) out.remove(0, 1);
  return out;
}

HttpResponse invalid(const char* field, const char* message) {
  return HttpResponse::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

// Writes the members the body sends onto the type; an error answer when they are not acceptable.
std::optional<HttpResponse> applyOrderType(const Json& body, Json& type, const Json& others, bool creating) {
  static const char* const kMembers[] = {"name", "code", "requires_table", "requires_customer",
                                         "requires_delivery_address", "sort_order", "is_active"};
  if (creating || body.contains("name")) {
    if (textOf(body, "name").trimmed().isEmpty()) return invalid("name", "The name field is required.");
  }
  QString code = body.contains("code") ? textOf(body, "code").trimmed() : textOf(type, "code");
  if (code.isEmpty()) code = slug(textOf(body.contains("name") ? body : type, "name"));
  for (const Json& other : others) {
    if (DataStore::idText(other.value("id", Json())) == DataStore::idText(type.value("id", Json()))) continue;
    if (textOf(other, "code") == code) return invalid("code", "The code has already been taken.");
  }
  for (const char* member : kMembers) {
    if (body.contains(member)) type[member] = body[member];
  }
  type["code"] = code.toStdString();
  for (const char* flag : {"requires_table", "requires_customer", "requires_delivery_address", "is_active"}) {
    if (type.contains(flag)) type[flag] = isTrue(type[flag]);
  }
  return std::nullopt;
}

HttpResponse listOrderTypes(LocalBackend& backend, const HttpRequest& request) {
  const bool withDisabled = request.queryValue(QStringLiteral("with_disabled")) == QStringLiteral("1");
  Json list = Json::array();
  for (const Json& type : branchRecords(backend, request, "order_types")) {
    if (withDisabled || !type.contains("is_active") || isTrue(type["is_active"])) list.push_back(type);
  }
  const auto sortOrder = [](const Json& type) {
    const auto it = type.find("sort_order");
    return it != type.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  std::stable_sort(list.begin(), list.end(),
                   [&sortOrder](const Json& a, const Json& b) { return sortOrder(a) < sortOrder(b); });
  return HttpResponse::json(listAnswer(list));
}

HttpResponse createOrderType(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  Json& types = branchRecords(backend, request, "order_types");
  qint64 nextId = 1;
  for (const Json& type : types) {
    if (type.contains("id") && type["id"].is_number_integer()) nextId = std::max(nextId, type["id"].get<qint64>() + 1);
  }
  Json type = Json{{"id", nextId}, {"requires_table", false}, {"requires_customer", false},
                   {"requires_delivery_address", false}, {"sort_order", static_cast<qint64>(types.size()) + 1},
                   {"is_active", true}, {"is_primary", false}};
  if (auto error = applyOrderType(body, type, types, true)) return *error;
  types.push_back(type);
  return HttpResponse::json(201, Json{{"data", type}});
}

HttpResponse updateOrderType(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  Json* stored = ops::branchRecord(backend, request, "order_types", request.param(QStringLiteral("id")));
  if (!stored) return HttpResponse::message(404, QStringLiteral("Order type not found."));
  Json type = *stored;
  if (auto error = applyOrderType(body, type, branchRecords(backend, request, "order_types"), false)) return *error;
  *stored = type;
  return HttpResponse::json(Json{{"data", type}});
}

HttpResponse updateOrderTypeByPost(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  if (textOf(body, "_method").toUpper() != u"PUT" && textOf(body, "_method").toUpper() != u"PATCH") {
    return HttpResponse::message(405, QStringLiteral("The POST method is not supported for this route."));
  }
  HttpRequest update = request;
  Json changes = body;
  changes.erase("_method");
  update.json = changes;
  return updateOrderType(backend, update);
}

HttpResponse disableOrderType(LocalBackend& backend, const HttpRequest& request) {
  Json* stored = ops::branchRecord(backend, request, "order_types", request.param(QStringLiteral("id")));
  if (!stored) return HttpResponse::message(404, QStringLiteral("Order type not found."));
  (*stored)["is_active"] = false;
  return HttpResponse::message(200, QStringLiteral("Order type disabled."));
}

// ---- tables ----------------------------------------------------------------------------------------------

bool isOpenDraft(const Json& invoice) {
  const QString status = textOf(invoice, "status").toLower();
  if (status == u"cancelled" || status == u"canceled" || invoice.value("deleted", false)) return false;
  return isTrue(invoice.value("draft", Json())) || status == u"draft";
}

HttpResponse listTags(LocalBackend& backend, const HttpRequest& request) {
  const Json& invoices = branchRecords(backend, request, "invoices");
  Json list = Json::array();
  for (Json tag : branchRecords(backend, request, "tags")) {
    const QString tagId = DataStore::idText(tag.value("id", Json()));
    Json drafts = Json::array();
    for (const Json& invoice : invoices) {
      if (invoice.is_object() && DataStore::idText(invoice.value("tag_id", Json())) == tagId && isOpenDraft(invoice)) {
        drafts.push_back(invoice);
      }
    }
    if (!drafts.empty()) {
      tag["status"] = "occupied";
      tag["current_invoice"] = drafts.back();
    } else {
      if (!tag.contains("status")) tag["status"] = "available";
      tag["current_invoice"] = nullptr;
    }
    tag["invoices"] = drafts;
    list.push_back(std::move(tag));
  }
  return HttpResponse::json(listAnswer(list));
}

}  // namespace

void registerSaleRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  const auto add = [&](const QByteArray& method, const char* path,
                       HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    router.add(method, ops::branchPattern(path), Access::Protected,
               [&backend, handler](const HttpRequest& request) { return handler(backend, request); });
  };
  add("GET", "/payment-methods", paymentMethods);
  add("GET", "/order-types", listOrderTypes);
  add("POST", "/order-types", createOrderType);
  add("PUT", "/order-types/{id}", updateOrderType);
  add("PATCH", "/order-types/{id}", updateOrderType);
  add("POST", "/order-types/{id}", updateOrderTypeByPost);
  add("DELETE", "/order-types/{id}", disableOrderType);
  add("GET", "/tags", listTags);
}

}  // namespace orvo::backend
