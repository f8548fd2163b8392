#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

// The values the back office enters for a new or an edited waiter.
struct WaiterPayload {
  QString name;
  QString nameAr;
  QString code;
  qint64 sortOrder = 0;

  // "name" trimmed (always), "name_ar" and "code" trimmed when not blank, "sort_order".
  Json toJson() const;

  bool operator==(const WaiterPayload&) const = default;
};

}  // namespace orvo
