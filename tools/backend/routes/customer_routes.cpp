// The branch's customers.
//
//   GET  .../customers         "search" (name, English name, number, phone or e-mail; any case), "status"
//                              ("Active" leaves out inactive customers), paged by "page" and "per_page"
//                              (default 15): {"data": [...], "meta": {...}, "links": {"next"}}
//   POST .../customers         creates a customer -> 201 {"data": customer}
//   PUT  .../customers/{id}    changes the members the body names; "discounts" replaces the list
//                              -> {"data": customer}; 404 for an unknown customer
//
// ... stands for /api/pos/v1/companies/{companyId}/branches/{branchId}. Creating and changing answer 422
// with field errors for a blank name, an unknown customer type, a VAT number that is not 15 digits, a phone
// or e-mail that cannot be one, a customer number already taken, and discounts without a positive amount
// (or a percentage above 100).
#include <QRegularExpression>
#include <QString>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

const QString kResource = QStringLiteral("customers");

QString prefixed(const char* path) { return QLatin1String(LocalBackend::kApiPrefix) + QLatin1String(path); }

// The customer members a client may set, in the order a stored customer shows them.
constexpr const char* kEditableMembers[] = {
    "customer_no",  "customer_type", "customer_name", "customer_name_en", "email",     "phone",
    "country",      "customer_vat_no", "cr_no",      "un",               "building_no", "street_address",
    "district_name", "city",          "zip_code",     "short_address",    "secondary_no", "additional_id_type",
    "additional_id",
};

Json& customersOf(LocalBackend& backend, const HttpRequest& request) {
  return backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                request.param(QLatin1String(Router::kBranchParam)), kResource);
}

QString memberText(const Json& record, const char* key) { return bodyText(record, key); }

bool matchesSearch(const Json& customer, const QString& search) {
  for (const char* key : {"customer_name", "customer_name_en", "customer_no", "phone", "email"}) {
    if (memberText(customer, key).contains(search, Qt::CaseInsensitive)) return true;
  }
  return false;
}

HttpResponse list(LocalBackend& backend, const HttpRequest& request) {
  const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
  const bool activeOnly =
      request.queryValue(QStringLiteral("status")).value_or(QString()).compare(u"Active", Qt::CaseInsensitive) == 0;
  Json shown = Json::array();
  for (const Json& customer : customersOf(backend, request)) {
    if (activeOnly && memberText(customer, "status").compare(u"Inactive", Qt::CaseInsensitive) == 0) continue;
    if (!search.isEmpty() && !matchesSearch(customer, search)) continue;
    shown.push_back(customer);
  }
  return HttpResponse::json(pagedAnswer(shown, request, 15));
}

void addError(Json& errors, const std::string& field, const char* message) {
  errors[field] = Json::array({message});
}

// Field errors of a create (`existing` null) or change body; the merged record is checked.
Json validate(const Json& merged, const Json& customers, const Json* existing) {
  Json errors = Json::object();
  if (memberText(merged, "customer_name").trimmed().isEmpty()) {
    addError(errors, "customer_name", "The customer name field is required.");
  }
  const QString type = memberText(merged, "customer_type");
  if (type != QLatin1String("c") && type != QLatin1String("b")) {
    addError(errors, "customer_type", "The selected customer type is invalid.");
  }
  const QString vat = memberText(merged, "customer_vat_no");
  static const QRegularExpression kVat(QStringLiteral("^\\d{15}$"));
  if (!vat.isEmpty() && !kVat.match(vat).hasMatch()) {
    addError(errors, "customer_vat_no", "The customer vat no must be 15 digits.");
  }
  static const QRegularExpression kPhone(QStringLiteral("^\\+?\\d{6,15}$"));
  const QString phone = memberText(merged, "phone");
  if (!phone.isEmpty() && !kPhone.match(phone).hasMatch()) addError(errors, "phone", "The phone format is invalid.");
  const QString email = memberText(merged, "email");
  if (!email.isEmpty() && !email.contains(u'@')) addError(errors, "email", "The email must be a valid email address.");
  const QString number = memberText(merged, "customer_no");
  for (const Json& other : customers) {
    if (existing && &other == existing) continue;
    if (!number.isEmpty() && memberText(other, "customer_no") == number) {
      addError(errors, "customer_no", "The customer no has already been taken.");
      break;
    }
  }
  const Json discounts = merged.value("discounts", Json::array());
  if (!discounts.is_array()) {
    addError(errors, "discounts", "The discounts must be an array.");
  } else {
    for (size_t i = 0; i < discounts.size(); ++i) {
      const Json& discount = discounts[i];
      const double amount = discount.is_object() && discount.value("amount", Json()).is_number()
                                ? discount["amount"].get<double>()
                                : 0;
      const bool fixed = discount.is_object() && discount.value("is_fixed", false) == true;
      const std::string field = "discounts." + std::to_string(i) + ".amount";
      if (amount <= 0) addError(errors, field, "The discount amount must be greater than 0.");
      else if (!fixed && amount > 100) addError(errors, field, "A percentage discount may not exceed 100.");
    }
  }
  return errors;
}

// The stored form of the discounts sent: each gets an id of its own.
Json storedDiscounts(const Json& sent) {
  Json stored = Json::array();
  qint64 id = 1;
  for (const Json& discount : sent) {
    Json record = Json::object();
    record["id"] = id++;
    record["amount"] = discount.value("amount", Json(0));
    record["is_fixed"] = discount.value("is_fixed", false);
    record["code"] = discount.value("code", Json());
    record["uses"] = discount.value("uses", Json());
    record["starts_at"] = discount.value("starts_at", Json());
    record["expires_at"] = discount.value("expires_at", Json());
    stored.push_back(std::move(record));
  }
  return stored;
}

// The record with the body's editable members (and discounts) put over it.
Json merged(Json record, const Json& body) {
  for (const char* key : kEditableMembers) {
    if (body.contains(key)) record[key] = body[key];
  }
  if (body.contains("discounts")) record["discounts"] = body["discounts"];
  return record;
}

HttpResponse create(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  if (!body.is_object()) return HttpResponse::message(400, QStringLiteral("The body must be a JSON object."));
  Json& customers = customersOf(backend, request);
  Json record = Json::object();
  record["id"] = nextRecordId(customers);
  record["customer_type"] = "c";
  record = merged(std::move(record), body);
  const Json errors = validate(record, customers, nullptr);
  if (!errors.empty()) return validationFailure(errors);
  record["status"] = "Active";
  record["discounts"] = storedDiscounts(record.value("discounts", Json::array()));
  customers.push_back(record);
  return HttpResponse::json(201, Json{{"message", "Customer created."}, {"data", record}});
}

HttpResponse update(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  if (!body.is_object()) return HttpResponse::message(400, QStringLiteral("The body must be a JSON object."));
  Json& customers = customersOf(backend, request);
  Json* existing = nullptr;
  for (Json& customer : customers) {
    if (DataStore::idText(customer.value("id", Json())) == request.param(QStringLiteral("id"))) existing = &customer;
  }
  if (!existing) return HttpResponse::message(404, QStringLiteral("Customer not found."));
  Json record = merged(*existing, body);
  const Json errors = validate(record, customers, existing);
  if (!errors.empty()) return validationFailure(errors);
  if (body.contains("discounts")) record["discounts"] = storedDiscounts(body["discounts"]);
  *existing = record;
  return HttpResponse::json(Json{{"message", "Customer updated."}, {"data", record}});
}

}  // namespace

void registerCustomerRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  const QString base = prefixed("/companies/{companyId}/branches/{branchId}/customers");
  router.add("GET", base, Access::Protected, [&backend](const HttpRequest& request) { return list(backend, request); });
  router.add("POST", base, Access::Protected,
             [&backend](const HttpRequest& request) { return create(backend, request); });
  router.add("PUT", base + QStringLiteral("/{id}"), Access::Protected,
             [&backend](const HttpRequest& request) { return update(backend, request); });
}

}  // namespace orvo::backend
