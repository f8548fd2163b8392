#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/business_shift.h"

namespace orvo {

// Which business shift is running. The overloads without a time read the process clock
// (systemClock()) in the device's local time; the others take the wall-clock time to judge by, as
// its date and time of day read (its weekday is the weekday of its date).
//
// Shifts are tried in list order and the first running one wins. A shift with applicable days runs
// only on those days (exact lower-case names); one whose start is not after its end runs from start to
// end, both minutes included; one that starts after it ends runs past midnight (now >= start or
// now <= end) and is matched against the weekday of the current calendar day. Seconds are ignored.
std::optional<BusinessShift> currentBusinessShift(const QList<BusinessShift>& shifts, const QDateTime& wallClock);
std::optional<BusinessShift> currentBusinessShift(const QList<BusinessShift>& shifts);

std::optional<QString> currentBusinessShiftName(const QList<BusinessShift>& shifts);

// The running shift's id, trimmed, when it reads as an integer of at least 1.
std::optional<QString> currentBusinessShiftId(const QList<BusinessShift>& shifts, const QDateTime& wallClock);
std::optional<QString> currentBusinessShiftId(const QList<BusinessShift>& shifts);

// The shift id a session is opened under: the running shift's, else the first shift in list order
// whose trimmed id reads as an integer of at least 1; absent when no shift has such an id.
std::optional<QString> resolveOpenSessionShiftId(const QList<BusinessShift>& shifts, const QDateTime& wallClock);
std::optional<QString> resolveOpenSessionShiftId(const QList<BusinessShift>& shifts);

// The name of the first shift whose id equals `id` exactly; absent for an absent or empty id, or
// when none matches.
std::optional<QString> shiftNameById(const QList<BusinessShift>& shifts, const std::optional<QString>& id);

// "H:mm" or "HH:mm" (trimmed; the numbers are not range-checked) as an hour and a minute.
std::optional<std::pair<int, int>> parseHm(const QString& text);

// Minutes since midnight of the time's own day (seconds ignored).
int minutesSinceMidnight(const QDateTime& time);

}  // namespace orvo
