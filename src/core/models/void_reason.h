#pragma once

// A reason offered when an order or an item is voided; the device's list lives under "void_reasons_v1"
// and is shared by every company and branch signed in on the device.
#include <QDateTime>
#include <QString>

#include "core/utils/json.h"
#include "platform/async/clock.h"

namespace orvo {

struct VoidReason {
  QString id;
  QString name;
  QDateTime createdAt;

  // "id" and "name" in their text form; "createdAt" as ISO 8601, or the clock's current local time when
  // it is absent or does not parse.
  static VoidReason fromJson(const Json& json, const Clock& clock = systemClock());
  Json toJson() const;

  bool operator==(const VoidReason&) const = default;
};

}  // namespace orvo
