#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// An ISO 8601 date-time as written: "2024-03-01T09:15:30Z", "2024-03-01 12:15:30",
// "2024-03-01T12:15:30.250+03:00", "20240301T101530+0100", "2024-03-01". The date and time are those
// of the text; `utcOffsetSeconds` is set when the text names a zone ("Z" or "z" for 0, or a signed
// offset "+03", "+0300", "+03:00").
struct IsoDateTime {
  QDate date;
  QTime time;  // 00:00:00 when the text gives only a date; milliseconds from the fraction
  std::optional<int> utcOffsetSeconds;

  // The instant: in UTC when the text names a zone, otherwise the same date and time as local time.
  QDateTime toDateTime() const;
  // toDateTime() in the device's local time.
  QDateTime toLocalDateTime() const { return toDateTime().toLocalTime(); }

  bool operator==(const IsoDateTime&) const = default;
};

// Parses the text exactly as given (no trimming): a date of a four- to six-digit year (optionally
// signed), month and day, with or without "-"; optionally "T", "t" or a blank and a time of hours,
// minutes and seconds (later parts optional, ":" optional) with a fraction after "." or ",";
// optionally a zone, with or without one blank before it. A date or time out of range (month 13,
// 25:00, 30 February) does not parse.
std::optional<IsoDateTime> parseIsoDateTime(const QString& text);

// The instant of a JSON value's text form read by parseIsoDateTime (as written, not trimmed); nothing
// for null or a text that does not parse.
std::optional<QDateTime> isoDateTimeOf(const Json& value);

// A time from milliseconds since the Unix epoch, in the device's local time zone; nothing when the count
// lies outside the range of representable times.
std::optional<QDateTime> localTimeFromEpochMs(qint64 msSinceEpoch);

}  // namespace orvo
