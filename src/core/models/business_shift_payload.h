#pragma once

#include <QString>
#include <QStringList>

#include "core/utils/json.h"

namespace orvo {

// The body that creates or changes a business shift, as the back office's shift editor fills it.
struct BusinessShiftPayload {
  QString name;
  QString startTime;  // "HH:mm"
  QString endTime;    // "HH:mm"
  QStringList applicableDays;

  // "name", "start_time", "end_time" and "applicable_days", each as held.
  Json toJson() const;

  bool operator==(const BusinessShiftPayload&) const = default;
};

}  // namespace orvo
