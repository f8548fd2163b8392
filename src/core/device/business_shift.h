#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include "core/utils/json.h"

namespace orvo {

// A named daily time window of the branch; the device keeps the branch's list as a local cache.
struct BusinessShift {
  QString id;    // text form; empty when absent
  QString name;  // empty when absent
  QTime startTime{9, 0};
  QTime endTime{17, 0};            // earlier than the start for a shift past midnight
  QStringList applicableDays;      // lower-case English day names; empty means every day

  // "id" and "name" in text form, "start_time" and "end_time" as "H:mm" (missing: 09:00 and 17:00;
  // hours clamped to 0..23, minutes to 0..59, unreadable parts 0), "applicable_days" as a list of
  // texts in lower case. Null counts as absent. Never throws.
  static BusinessShift fromApi(const Json& json);
  // "id", "name", "start_time", "end_time" (as "HH:mm") and "applicable_days".
  Json toJson() const;

  // A time of day from "H:mm[:ss]"; see fromApi.
  static QTime parseTime(const QString& text);

  bool operator==(const BusinessShift&) const = default;
};

}  // namespace orvo
