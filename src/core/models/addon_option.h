#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// One option of an add-on group in the catalogue.
struct AddonOption {
  std::optional<qint64> id;  // absent when unreadable
  QString name;
  std::optional<QString> nameEn;  // absent when blank
  double price = 0;               // excluding VAT

  // "id" from its text form (absent when that is not an integer), "name" untrimmed, "name_en"
  // trimmed, "price" as an amount (digits of a text such as "2.50 SAR"; 0 when unreadable).
  static AddonOption fromJson(const Json& j);
  // "id" and "name_en" only when present.
  Json toJson() const;

  // The English name for "en" when it has one, else the name, else the English name, else the
  // name unchanged.
  QString displayName(const QString& languageCode) const;

  bool operator==(const AddonOption&) const = default;
};

// The name to show for a language, shared by add-on groups and options.
QString addonDisplayName(const QString& name, const std::optional<QString>& nameEn, const QString& languageCode);

}  // namespace orvo
