/*
 * Converts a tenant company from and to JSON, using the same keys in both directions.
 */
#include "core/models/company.h"

#include "core/models/json_writers.h"
#include "core/models/tenant_active_flag.h"
#include "core/utils/json_readers.h"

namespace orvo {

Company Company::fromJson(const Json& json) {
  Company company;
  company.id = readText(json, "id");
  company.name = readText(json, "name");
  company.logo = readOptionalText(json, "logo");
  company.address = readOptionalText(json, "address");
  company.phone = readOptionalText(json, "phone");
  company.email = readOptionalText(json, "email");
  // The helper gets the whole object rather than a single key, so the rule for the active state is
  // kept there.
  company.isActive = readTenantActiveFlag(json);
  return company;
}

// Every key is written each time, so a company without a logo still has a "logo" member.
Json Company::toJson() const {
  Json json = Json::object();
  json["id"] = jsonText(id);
  json["name"] = jsonText(name);
  json["logo"] = jsonOptionalText(logo);
  json["address"] = jsonOptionalText(address);
  json["phone"] = jsonOptionalText(phone);
  json["email"] = jsonOptionalText(email);
  json["is_active"] = isActive;
  return json;
}

}  // namespace orvo
