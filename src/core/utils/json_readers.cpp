/*
 * Looks up members of a JSON object by key and hands back the value or its text form. Most readers
 * build on firstPresent, which stops at the first member that is not null, even if that member is
 * blank or of an unwanted kind. readFirstNonBlankText has its own loop because it must go on past
 * blank members.
 */
#include "core/utils/json_readers.h"

#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// One null that lives as long as the program, so a reference to it can be returned when nothing is
// found. Passed back in as an object, it finds nothing again, which lets lookups be chained.
const Json& nullJson() {
  static const Json kNull;
  return kNull;
}

}  // namespace

const Json* firstPresent(const Json& object, JsonKeys keys) {
  if (!object.is_object()) return nullptr;
  for (std::string_view key : keys) {
    const auto it = object.find(key);
    // The pointer leads into the caller's object, so it must not be used after that object is gone
    // or the member is removed.
    if (it != object.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

const Json& firstPresentValue(const Json& object, JsonKeys keys) {
  const Json* value = firstPresent(object, keys);
  return value ? *value : nullJson();
}

bool hasMember(const Json& object, std::string_view key) {
  return object.is_object() && object.find(key) != object.end();
}

const Json* firstPresentObject(const Json& object, JsonKeys keys) {
  const Json* value = firstPresent(object, keys);
  return value && value->is_object() ? value : nullptr;
}

const Json& firstPresentObjectValue(const Json& object, JsonKeys keys) {
  const Json* value = firstPresentObject(object, keys);
  return value ? *value : nullJson();
}

QString readText(const Json& object, JsonKeys keys, const QString& fallback) {
  const Json* value = firstPresent(object, keys);
  return value ? jsonTextForm(*value) : fallback;
}

QString readTrimmedText(const Json& object, JsonKeys keys, const QString& fallback) {
  const Json* value = firstPresent(object, keys);
  // A present blank member gives an empty text, not the fallback, and the fallback itself is not
  // trimmed.
  return value ? jsonTextForm(*value).trimmed() : fallback;
}

std::optional<QString> readOptionalText(const Json& object, JsonKeys keys) {
  const Json* value = firstPresent(object, keys);
  if (!value) return std::nullopt;
  return jsonTextForm(*value);
}

std::optional<QString> readNonBlankText(const Json& object, JsonKeys keys) {
  const Json* value = firstPresent(object, keys);
  if (!value) return std::nullopt;
  QString text = jsonTextForm(*value).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> readFirstNonBlankText(const Json& object, JsonKeys keys) {
  if (!object.is_object()) return std::nullopt;
  for (std::string_view key : keys) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) continue;
    QString text = jsonTextForm(*it).trimmed();
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

}  // namespace orvo
