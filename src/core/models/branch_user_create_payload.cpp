/*
 * Builds the body for a new branch user: blank name, phone and password are left out, blank
 * country and locale get defaults, and the rights come from the authorization's own writer.
 */
#include "core/models/branch_user_create_payload.h"

namespace orvo {

Json BranchUserCreatePayload::toJson() const {
  Json json = Json::object();
  json["email"] = email.trimmed().toStdString();
  if (const QString text = name.trimmed(); !text.isEmpty()) json["name"] = text.toStdString();
  if (const QString text = phone.trimmed(); !text.isEmpty()) json["phone"] = text.toStdString();
  // Trimmed before the emptiness test, so a country of blanks gets the default too.
  const QString countryCode = country.trimmed().toUpper();
  json["country"] = countryCode.isEmpty() ? std::string("SA") : countryCode.toStdString();
  const QString language = locale.trimmed().toLower();
  json["locale"] = language.isEmpty() ? std::string("en") : language.toStdString();
  if (const QString text = password.trimmed(); !text.isEmpty()) json["password"] = text.toStdString();
  json["authorization"] = authorization.toJson();
  return json;
}

}  // namespace orvo
