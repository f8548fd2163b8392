#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// A branch of a company.
struct Branch {
  QString id;
  QString name;  // "name", else "branch_name"
  std::optional<QString> companyId;
  std::optional<QString> address;
  std::optional<QString> phone;
  std::optional<QString> email;
  bool isActive = true;
  std::optional<QString> country;

  static Branch fromJson(const Json& json);
  Json toJson() const;

  bool operator==(const Branch&) const = default;
};

}  // namespace orvo
