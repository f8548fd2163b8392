#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The signed-in user. Texts are the text form of the back end's values; an optional text is absent
// when its member is missing or null.
struct AuthUser {
  QString id;
  QString name;
  QString email;
  std::optional<QString> username;
  std::optional<QString> phone;
  std::optional<QString> avatar;  // a stored file's path or a full address
  std::optional<QString> status;
  std::optional<QString> roleId;
  std::optional<QString> roleName;
  std::optional<QString> companyId;
  std::optional<QString> branchId;
  std::optional<QString> companyName;
  std::optional<QString> branchName;

  // Role, company and branch may come as ids beside the user or as nested objects; see the .cpp.
  static AuthUser fromJson(const Json& json);
  // The form the session store keeps; fromJson reads it back to the same user.
  Json toJson() const;

  bool operator==(const AuthUser&) const = default;
};

}  // namespace orvo
