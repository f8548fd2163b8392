#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/utils/json.h"

namespace orvo {

// One member name or several, tried in order: readText(j, "name") or readText(j, {"name", "title"}).
// Holds views only: build it in the call that uses it.
class JsonKeys {
public:
  JsonKeys(const char* key) : single_(key) {}                   // NOLINT(google-explicit-constructor)
  JsonKeys(std::string_view key) : single_(key) {}              // NOLINT(google-explicit-constructor)
  JsonKeys(const std::string& key) : single_(key) {}            // NOLINT(google-explicit-constructor)
  JsonKeys(std::initializer_list<std::string_view> keys)        // NOLINT(google-explicit-constructor)
      : list_(keys), isList_(true) {}

  const std::string_view* begin() const { return isList_ ? list_.begin() : &single_; }
  const std::string_view* end() const { return isList_ ? list_.end() : &single_ + 1; }

private:
  std::string_view single_;
  std::initializer_list<std::string_view> list_;
  bool isList_ = false;
};

// A member is present when the object has it and it is not null (an empty text is present).

// The value of the first present member, or nullptr when none is (or when `object` is not an object).
const Json* firstPresent(const Json& object, JsonKeys keys);
// The same, with a null value standing for "none present", for the value readers below.
const Json& firstPresentValue(const Json& object, JsonKeys keys);
// Whether the object holds the member at all, even as null.
bool hasMember(const Json& object, std::string_view key);
// The first present member when it is an object, or nullptr. A first present member of another kind
// is not passed over for the next key.
const Json* firstPresentObject(const Json& object, JsonKeys keys);
// The same, with a null value standing for "none", for chains such as
// firstPresentObjectValue(firstPresentObjectValue(record, "relationships"), "waiter").
const Json& firstPresentObjectValue(const Json& object, JsonKeys keys);

// Text readers: the text form (json_text_form.h) of the first present member.
// `fallback` when none is present.
QString readText(const Json& object, JsonKeys keys, const QString& fallback = QString());
// The text form trimmed; `fallback` (as given) when none is present.
QString readTrimmedText(const Json& object, JsonKeys keys, const QString& fallback = QString());
// The text form, or nothing when none is present (a present empty text stays empty).
std::optional<QString> readOptionalText(const Json& object, JsonKeys keys);
// The text form trimmed, or nothing when none is present or the text is blank. Only the first
// present member counts: a blank one is not passed over for the next key.
std::optional<QString> readNonBlankText(const Json& object, JsonKeys keys);
// The trimmed text form of the first member whose trimmed text form is not empty: blank members are
// passed over for the next key. Nothing when every member is absent or blank.
std::optional<QString> readFirstNonBlankText(const Json& object, JsonKeys keys);

}  // namespace orvo
