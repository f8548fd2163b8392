/*
 * Declares the tenant company as a plain value with JSON conversion both ways.
 */
#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// A tenant company.
struct Company {
  QString id;
  QString name;
  std::optional<QString> logo;
  std::optional<QString> address;
  std::optional<QString> phone;
  std::optional<QString> email;
  // A company built by default counts as active; fromJson overwrites this with what it reads.
  bool isActive = true;

  static Company fromJson(const Json& json);
  Json toJson() const;

  bool operator==(const Company&) const = default;
};

}  // namespace orvo
