#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include "core/utils/json.h"

namespace orvo {

// A named daily time window of the branch (06:00 to 14:00, or 22:00 to 06:00 past midnight),
// optionally limited to some days of the week. The device keeps the branch's list as a local cache.
struct BusinessShift {
  QString id;    // text form; empty when absent
  QString name;  // empty when absent
  QTime startTime{9, 0};
  QTime endTime{17, 0};        // earlier than the start for a shift past midnight
  QStringList applicableDays;  // lower-case English day names; empty means every day

  // The object as it stands (attributes are not merged; null counts as absent): "id" and "name" in
  // text form, "start_time" and "end_time" through parseTime (missing: 09:00 and 17:00),
  // "applicable_days" as a list of texts in lower case (anything but a list: every day). Never throws.
  static BusinessShift fromApi(const Json& json);
  // "id", "name", "start_time", "end_time" (as "HH:mm") and "applicable_days"; fromApi reads it back
  // to an equal shift.
  Json toJson() const;

  // A time of day from "H:mm[:ss]": the parts before and after the first ":" read as integers (0
  // when they do not), the hour clamped to 0..23 and the minute to 0..59 ("25:70" gives 23:59).
  static QTime parseTime(const QString& text);
  // "HH:mm", both zero-padded.
  static QString fmt(const QTime& time);

  // The applicable days as "Sun", "Mon", ... joined by ", " (an unknown name stays as it is).
  QString daysLabel() const;

  bool operator==(const BusinessShift&) const = default;
};

}  // namespace orvo
