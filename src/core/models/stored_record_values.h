#pragma once

// Strict readers for records that only this program writes (the back office's device-local lists): a
// value of the wrong kind is a damaged store, not something to guess around, so each reader throws
// RecordFormatError for it. An absent key or JSON null gives the fallback.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

#include "core/utils/json.h"

namespace orvo::stored {

// A boolean; anything else throws.
bool flag(const Json& object, std::string_view key, bool fallback);
// A number truncated toward zero; a number beyond the 64-bit range, not finite, or not a number throws.
qint64 integer(const Json& object, std::string_view key, qint64 fallback);
// The same rule for one value (null gives the fallback).
qint64 integerValue(const Json& value, std::string_view key, qint64 fallback);
// A number as a double; anything else throws.
double real(const Json& object, std::string_view key, double fallback);
// The text form of the value; the fallback when absent or null.
QString text(const Json& object, std::string_view key, const QString& fallback = QString());
// The value's text form read as an ISO 8601 date-time; nothing when absent, null or unparseable.
std::optional<QDateTime> dateTime(const Json& object, std::string_view key);
// A list of integers; absent or null gives an empty list; another kind, or an element that is not an
// integer within 64 bits, throws.
QList<qint64> integerList(const Json& object, std::string_view key);

// ISO 8601 text of a date-time as the stores keep it: local time with milliseconds and no zone, or "Z"
// for a UTC date-time.
QString isoText(const QDateTime& value);

}  // namespace orvo::stored
