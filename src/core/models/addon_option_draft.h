#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvo {

// An add-on option as edited in the back office.
struct AddonOptionDraft {
  std::optional<qint64> id;  // absent for a new option
  QString name;
  std::optional<QString> nameEn;
  double price = 0;  // excluding VAT

  bool operator==(const AddonOptionDraft&) const = default;
};

}  // namespace orvo
