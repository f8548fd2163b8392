/*
 * Finds the shift that covers a given time by comparing minutes since midnight, and takes its name
 * or id from that one search. The overloads without a time read the clock and hand over to the
 * same search. When nothing fits, the answer is an empty optional.
 */
#include "core/utils/business_shift_clock.h"

#include <QRegularExpression>

#include "core/utils/number_parsing.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

QString dayName(const QDate& date) {
  static const QString kNames[] = {QStringLiteral("monday"),   QStringLiteral("tuesday"), QStringLiteral("wednesday"),
                                   QStringLiteral("thursday"), QStringLiteral("friday"),  QStringLiteral("saturday"),
                                   QStringLiteral("sunday")};
  // QDate answers 0 for an invalid date; the range check below keeps that from reading kNames at
  // index -1.
  const int day = date.dayOfWeek();  // 1 = Monday .. 7 = Sunday
  return day >= 1 && day <= 7 ? kNames[day - 1] : QString();
}

// Minutes since midnight of a time of day (seconds ignored); nothing for a time that is not set.
std::optional<int> minutesOf(const QTime& time) {
  if (!time.isValid()) return std::nullopt;
  return time.hour() * 60 + time.minute();
}

QDateTime localNow() { return systemClock().now().toLocalTime(); }

// The text comes back rather than the number, so " 7 " gives "7", while "0" and a blank id give
// nothing.
std::optional<QString> positiveIdText(const QString& id) {
  const QString trimmed = id.trimmed();
  const std::optional<qint64> number = parseWholeNumber(trimmed);
  if (trimmed.isEmpty() || !number || *number < 1) return std::nullopt;
  return trimmed;
}

}  // namespace

std::optional<std::pair<int, int>> parseHm(const QString& text) {
  static const QRegularExpression kPattern(QStringLiteral(R"(^(\d{1,2}):(\d{2})$)"));
  // "9:05" gives 9 and 5; "9:5" gives nothing, because the minutes need two digits.
  const QRegularExpressionMatch m = kPattern.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  return std::pair<int, int>(m.captured(1).toInt(), m.captured(2).toInt());
}

int minutesSinceMidnight(const QDateTime& time) { return time.time().hour() * 60 + time.time().minute(); }

std::optional<BusinessShift> currentBusinessShift(const QList<BusinessShift>& shifts, const QDateTime& wallClock) {
  if (shifts.isEmpty()) return std::nullopt;
  const QString today = dayName(wallClock.date());
  const int now = minutesSinceMidnight(wallClock);
  for (const BusinessShift& shift : shifts) {
    if (!shift.applicableDays.isEmpty() && !shift.applicableDays.contains(today)) continue;
    const std::optional<int> start = minutesOf(shift.startTime);
    const std::optional<int> end = minutesOf(shift.endTime);
    // A shift missing either time is passed over and the search goes on with the next one.
    if (!start || !end) continue;
    // For 22:00 to 02:00, start is 1320 and end is 120: 23:30 (1410) passes the first test, 01:00
    // (60) the second, and 12:00 (720) neither. With equal start and end the shift runs for that
    // single minute.
    const bool running = *start <= *end ? (*start <= now && now <= *end) : (now >= *start || now <= *end);
    if (running) return shift;
  }
  return std::nullopt;
}

std::optional<BusinessShift> currentBusinessShift(const QList<BusinessShift>& shifts) {
  return currentBusinessShift(shifts, localNow());
}

std::optional<QString> currentBusinessShiftName(const QList<BusinessShift>& shifts) {
  const std::optional<BusinessShift> shift = currentBusinessShift(shifts);
  return shift ? std::optional<QString>(shift->name) : std::nullopt;
}

std::optional<QString> currentBusinessShiftId(const QList<BusinessShift>& shifts, const QDateTime& wallClock) {
  const std::optional<BusinessShift> shift = currentBusinessShift(shifts, wallClock);
  // The search stops at the first running shift, so an unusable id there gives nothing even if a
  // later shift is running too.
  return shift ? positiveIdText(shift->id) : std::nullopt;
}

std::optional<QString> currentBusinessShiftId(const QList<BusinessShift>& shifts) {
  return currentBusinessShiftId(shifts, localNow());
}

std::optional<QString> resolveOpenSessionShiftId(const QList<BusinessShift>& shifts, const QDateTime& wallClock) {
  if (std::optional<QString> current = currentBusinessShiftId(shifts, wallClock)) return current;
  // Reached when no shift is running or the running one has no usable id; days and times no longer
  // count here.
  for (const BusinessShift& shift : shifts) {
    if (std::optional<QString> id = positiveIdText(shift.id)) return id;
  }
  return std::nullopt;
}

std::optional<QString> resolveOpenSessionShiftId(const QList<BusinessShift>& shifts) {
  return resolveOpenSessionShiftId(shifts, localNow());
}

std::optional<QString> shiftNameById(const QList<BusinessShift>& shifts, const std::optional<QString>& id) {
  if (!id || id->isEmpty()) return std::nullopt;
  for (const BusinessShift& shift : shifts) {
    if (shift.id == *id) return shift.name;
  }
  return std::nullopt;
}

}  // namespace orvo
