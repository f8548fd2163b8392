/*
 * Reads typed values out of a stored JSON record and formats date-times for writing back. The
 * readers that take a key fetch the member through one lookup that treats absent and null alike,
 * then check its kind. Numbers pass through integerValue, which holds the range rules for single
 * values and lists. Text and date-times are more lenient: they go through the value's text form,
 * and an unparseable date gives nothing instead of throwing.
 */
#include "core/models/stored_record_values.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/models/record_format_error.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_text_form.h"

namespace orvo::stored {
namespace {

// Returns a pointer into the caller's object, so it is valid only while that object lives
// unchanged. A record that is not an object counts as having no members.
const Json* storedMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(std::string(key));
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

[[noreturn]] void storedWrongKind(std::string_view key, const char* wanted) {
  throw RecordFormatError("\"" + std::string(key) + "\" must be " + wanted);
}

}  // namespace

bool flag(const Json& object, std::string_view key, bool fallback) {
  const Json* value = storedMember(object, key);
  if (!value) return fallback;
  // No conversion is tried: 1 or "true" throws.
  if (!value->is_boolean()) storedWrongKind(key, "true or false");
  return value->get<bool>();
}

qint64 integerValue(const Json& value, std::string_view key, qint64 fallback) {
  if (value.is_null()) return fallback;
  // This test must come before is_number_integer(), which is also true for unsigned values; read
  // as signed, 9223372036854775808 would wrap to a negative number.
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
      storedWrongKind(key, "a number within the 64-bit range");
    return static_cast<qint64>(unsignedValue);
  }
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 is the first double past the range; -2^63 itself still fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The range is checked before the cast because converting an out-of-range or non-finite double
    // to an integer is undefined. Inside it, -2.7 becomes -2.
    if (!std::isfinite(number) || number >= kLimit || number < -kLimit)
      storedWrongKind(key, "a number within the 64-bit range");
    return static_cast<qint64>(std::trunc(number));
  }
  storedWrongKind(key, "a number");
}

qint64 integer(const Json& object, std::string_view key, qint64 fallback) {
  const Json* value = storedMember(object, key);
  if (!value) return fallback;
  return integerValue(*value, key, fallback);
}

double real(const Json& object, std::string_view key, double fallback) {
  const Json* value = storedMember(object, key);
  if (!value) return fallback;
  if (!value->is_number()) storedWrongKind(key, "a number");
  return value->get<double>();
}

QString text(const Json& object, std::string_view key, const QString& fallback) {
  const Json* value = storedMember(object, key);
  if (!value) return fallback;
  return jsonTextForm(*value);
}

std::optional<QDateTime> dateTime(const Json& object, std::string_view key) {
  const Json* value = storedMember(object, key);
  if (!value) return std::nullopt;
  return isoDateTimeOf(*value);
}

QList<qint64> integerList(const Json& object, std::string_view key) {
  const Json* value = storedMember(object, key);
  if (!value) return {};
  if (!value->is_array()) storedWrongKind(key, "a list");
  QList<qint64> out;
  for (const Json& element : *value) {
    // Stricter than integer(): 3.0 is stored as a float and throws here, and so does a null
    // element, so the fallback of 0 below is not reached.
    if (!element.is_number_integer()) storedWrongKind(key, "a list of whole numbers");
    out.append(integerValue(element, key, 0));
  }
  return out;
}

QString isoText(const QDateTime& value) {
  // A UTC time of 09:30 gives "09:30:00.000Z"; any other is converted to local time first, because
  // its text carries no zone.
  if (value.timeSpec() == Qt::UTC) return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
  return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace orvo::stored
