/*
 * Reads, writes and labels a branch's daily time windows. Reading sends both times through
 * parseTime and lower-cases the day names that daysLabel later looks up. Writing sends the times
 * through fmt, whose output parseTime reads back to the same minute; seconds are not kept in
 * either direction.
 */
#include "core/models/business_shift.h"

#include <QHash>

#include <algorithm>

#include "core/models/json_writers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"

namespace orvo {

QTime BusinessShift::parseTime(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(':'));
  // value() gives an empty text for a missing part, and an unreadable part counts as 0, so "7"
  // gives 07:00.
  const qint64 hour = parseWholeNumber(parts.value(0).trimmed()).value_or(0);
  const qint64 minute = parts.size() > 1 ? parseWholeNumber(parts.value(1).trimmed()).value_or(0) : 0;
  // Clamped as 64-bit values before the narrowing to int, so a huge hour ends at 23 instead of
  // wrapping. Staying in range also keeps the QTime valid.
  return QTime(static_cast<int>(std::clamp<qint64>(hour, 0, 23)), static_cast<int>(std::clamp<qint64>(minute, 0, 59)));
}

QString BusinessShift::fmt(const QTime& time) {
  return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

BusinessShift BusinessShift::fromApi(const Json& json) {
  BusinessShift shift;
  if (!json.is_object()) return shift;
  if (const Json* days = firstPresent(json, "applicable_days"); days && days->is_array()) {
    for (const Json& day : *days) shift.applicableDays.append(jsonTextForm(day).toLower());
  }
  shift.id = readText(json, "id");
  shift.name = readText(json, "name");
  // The default covers a missing time only: a "start_time" of "noon" reads as 00:00, not 09:00.
  shift.startTime = parseTime(readText(json, "start_time", QStringLiteral("09:00")));
  shift.endTime = parseTime(readText(json, "end_time", QStringLiteral("17:00")));
  return shift;
}

Json BusinessShift::toJson() const {
  Json days = Json::array();
  for (const QString& day : applicableDays) days.push_back(jsonText(day));
  Json j = Json::object();
  j["id"] = jsonText(id);
  j["name"] = jsonText(name);
  j["start_time"] = jsonText(fmt(startTime));
  j["end_time"] = jsonText(fmt(endTime));
  j["applicable_days"] = std::move(days);
  return j;
}

QString BusinessShift::daysLabel() const {
  static const QHash<QString, QString> kLabels = {
      {QStringLiteral("saturday"), QStringLiteral("Sat")}, {QStringLiteral("sunday"), QStringLiteral("Sun")},
      {QStringLiteral("monday"), QStringLiteral("Mon")},   {QStringLiteral("tuesday"), QStringLiteral("Tue")},
      {QStringLiteral("wednesday"), QStringLiteral("Wed")}, {QStringLiteral("thursday"), QStringLiteral("Thu")},
      {QStringLiteral("friday"), QStringLiteral("Fri")},
  };
  // A shift without days gives an empty label, although it applies every day.
  QStringList labels;
  // The day is both key and default, and the lookup is case-sensitive: "monday" gives "Mon", but
  // "Monday" set by other means stays whole.
  for (const QString& day : applicableDays) labels.append(kLabels.value(day, day));
  return labels.join(QStringLiteral(", "));
}

}  // namespace orvo
