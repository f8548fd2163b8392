/*
 * Reads a branch user from records that scatter the person's details over several places. The
 * record is flattened, then a working copy is completed: profile objects of the original record
 * are brought in, each profile fills fields that are still blank, and alternative names fill what
 * remains. The field readers run on that completed copy, so the order of the steps decides which
 * source wins.
 */
#include "core/models/branch_user.h"

#include <initializer_list>
#include <string_view>

#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

constexpr std::string_view kProfileKeys[] = {"user", "profile", "account", "member"};

// An absent key reads as null, so callers test the value and not the key's presence.
const Json& member(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// The value's text form trimmed; an absent value is the empty text.
QString trimmedTextOf(const Json& value) { return value.is_null() ? QString() : jsonTextForm(value).trimmed(); }

bool isEmptyText(const Json& value) { return trimmedTextOf(value).isEmpty(); }

// The non-empty parts of a first and a last name joined with one blank.
QString joinedName(const Json& first, const Json& last) {
  QStringList parts;
  for (const Json* part : {&first, &last}) {
    const QString text = trimmedTextOf(*part);
    if (!text.isEmpty()) parts << text;
  }
  return parts.join(u' ');
}

// Fills the person's empty fields from one profile object.
void applyProfile(Json& m, const Json& profile) {
  // A non-blank value on the person is kept, and a blank one in the profile is not copied. The
  // second test also ensures the member exists before at(), which throws on a missing key.
  for (const char* field : {"email", "name", "phone", "country"}) {
    if (isEmptyText(member(m, field)) && !isEmptyText(member(profile, field))) m[field] = profile.at(field);
  }
  for (const char* field : {"full_name", "fullName"}) {
    if (!isEmptyText(member(m, "name"))) return;
    if (!isEmptyText(member(profile, field))) m["name"] = profile.at(field);
  }
  // Spellings are not mixed within a pair: "first_name" with "lastName" gives the first name
  // alone, and the next round then stops because a name is set.
  const std::pair<const char*, const char*> pairs[] = {{"first_name", "last_name"}, {"firstName", "lastName"}};
  for (const auto& [first, last] : pairs) {
    if (!isEmptyText(member(m, "name"))) return;
    const QString name = joinedName(member(profile, first), member(profile, last));
    if (!name.isEmpty()) m["name"] = name.toStdString();
  }
}

// A copy of the record with its person details completed from nested or attached profile objects.
Json withProfileFields(const Json& record, std::initializer_list<const Json*> sources) {
  Json m = record.is_object() ? record : Json::object();
  for (const Json* source : sources) {
    for (std::string_view key : kProfileKeys) {
      const Json& value = member(*source, key);
      // A profile object already in the flat copy is kept; the source only fills a gap.
      if (value.is_object() && member(m, key).is_null()) m[std::string(key)] = value;
    }
  }
  // The order of kProfileKeys is the precedence: an email from "user" is in place before "profile"
  // is looked at.
  for (std::string_view key : kProfileKeys) {
    // Copied on purpose: applyProfile inserts into m, which may move the object it is reading
    // from.
    const Json profile = member(m, key);
    if (profile.is_object()) applyProfile(m, profile);
  }
  const auto fillFrom = [&m](const char* field, std::initializer_list<const char*> names) {
    if (!isEmptyText(member(m, field))) return;
    for (const char* name : names) {
      if (!isEmptyText(member(m, name))) {
        Json value = m.at(name);  // copied first: inserting the field may move the object's entries
        m[field] = std::move(value);
        return;
      }
    }
  };
  // Runs after the profiles, so a profile's "email" beats the record's own "user_email".
  fillFrom("email", {"user_email", "userEmail"});
  fillFrom("name", {"user_name", "userName", "display_name", "displayName"});
  return m;
}

QString readEmail(const Json& m) { return readTrimmedText(m, {"email", "user_email", "userEmail"}); }

QString readName(const Json& m) {
  const QString name =
      readTrimmedText(m, {"name", "full_name", "fullName", "user_name", "userName", "display_name", "displayName"});
  if (!name.isEmpty()) return name;
  // Here each half chooses its spelling by itself, so "first_name" and "lastName" on the record do
  // join.
  return joinedName(firstPresentValue(m, {"first_name", "firstName"}), firstPresentValue(m, {"last_name", "lastName"}));
}

bool isNumberZero(const Json& value) { return value.is_number() && value.get<double>() == 0.0; }

}  // namespace

BranchUser BranchUser::fromApi(const Json& record) {
  const Json flat = ApiJson::flattenRecord(record);
  const Json m = withProfileFields(flat, {&record});
  BranchUser user;
  user.id = readTrimmedText(m, {"id", "branch_user_id", "branch_userId"});
  user.email = readEmail(m);
  user.name = readName(m);
  user.phone = readNonBlankText(m, "phone");
  user.country = readNonBlankText(m, "country");
  // Active unless told otherwise: an absent flag, null or the text "false" leaves the user active.
  user.active = !(member(m, "active") == Json(false) || member(m, "is_active") == Json(false) ||
                  isNumberZero(member(m, "is_active")));
  const Json& authorization = member(m, "authorization");
  // Anything but an object keeps the default, direct mode with no keys.
  if (authorization.is_object()) user.authorization = BranchUserAuthorization::fromApi(authorization);
  return user;
}

}  // namespace orvo
