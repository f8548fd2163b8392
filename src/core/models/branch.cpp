/*
 * Reads a branch from a back end object and writes it back under one fixed set of member names.
 * Reading is the more tolerant side: the name may come under a second key and the active flag goes
 * through a shared tenant reader, while writing uses "name" and a plain boolean "is_active".
 */
#include "core/models/branch.h"

#include "core/models/json_writers.h"
#include "core/models/tenant_active_flag.h"
#include "core/utils/json_readers.h"

namespace orvo {

Branch Branch::fromJson(const Json& json) {
  Branch branch;
  branch.id = readText(json, "id");
  branch.name = readText(json, {"name", "branch_name"});
  branch.companyId = readOptionalText(json, "company_id");
  branch.address = readOptionalText(json, "address");
  branch.phone = readOptionalText(json, "phone");
  branch.email = readOptionalText(json, "email");
  branch.isActive = readTenantActiveFlag(json);
  branch.country = readOptionalText(json, "country");
  return branch;
}

Json Branch::toJson() const {
  Json json = Json::object();
  json["id"] = jsonText(id);
  json["name"] = jsonText(name);
  json["company_id"] = jsonOptionalText(companyId);
  json["address"] = jsonOptionalText(address);
  json["phone"] = jsonOptionalText(phone);
  json["email"] = jsonOptionalText(email);
  json["is_active"] = isActive;
  json["country"] = jsonOptionalText(country);
  return json;
}

}  // namespace orvo
