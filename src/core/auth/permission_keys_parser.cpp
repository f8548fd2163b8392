/*
 * Turns permission data of many JSON shapes into normalised keys or catalogue entries. Granted
 * keys flow from collectFromDynamic(), which returns raw texts, through normalize() into a KeySet
 * that drops repeats. Catalogue entries flow through CatalogBuilder, which normalises, labels and
 * groups them; there the first sighting of a key wins, so the order in which places are read
 * decides label and group. Both paths rest on normalize(), so a change there alters what counts as
 * the same key in each of them.
 */
#include "core/auth/permission_keys_parser.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// Keys in first-seen order, each once.
class KeySet {
public:
  // Expects a key that is already normalised. The set answers the repeat test and the list keeps
  // the order, so both must change together.
  void add(const QString& key) {
    if (seen_.contains(key)) return;
    seen_.insert(key);
    keys_.append(key);
  }
  void addNormalized(const QString& text) {
    if (std::optional<QString> key = PermissionKeysParser::normalize(text)) add(*key);
  }
  void addAllNormalized(const QStringList& texts) {
    for (const QString& text : texts) addNormalized(text);
  }
  const QStringList& inOrder() const { return keys_; }
  QStringList sorted() const {
    QStringList out = keys_;
    std::sort(out.begin(), out.end());
    return out;
  }

private:
  QStringList keys_;
  QSet<QString> seen_;
};

const Json& member(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

void collectFromRecord(const Json& record, KeySet& keys) {
  // The spellings are added up, not tried until one hits: a record with both "permissions" and
  // "granted_permissions" grants the union.
  for (const char* name : {"permission_keys", "permissionKeys", "permissions", "granted_permissions",
                           "grantedPermissions"}) {
    keys.addAllNormalized(PermissionKeysParser::collectFromDynamic(member(record, name)));
  }
  const Json& authorization = member(record, "authorization");
  if (authorization.is_object()) {
    for (const char* name : {"permission_keys", "permissionKeys", "permissions"}) {
      keys.addAllNormalized(PermissionKeysParser::collectFromDynamic(member(authorization, name)));
    }
  }
}

void collectRelationship(const Json& related, KeySet& keys) {
  if (!related.is_object()) return;
  // A related object gives one key at most, from the first of these fields that is present. "id"
  // is asked first here, while collectFromDynamic() asks "key" first and "id" last.
  if (const Json* key = firstPresent(related, {"id", "key", "permission_key", "slug"})) {
    keys.addNormalized(jsonTextForm(*key));
  }
}

void collectRelationships(const Json& source, KeySet& keys) {
  const Json& relationships = member(source, "relationships");
  if (!relationships.is_object()) return;
  for (const auto& [name, relationship] : relationships.items()) {
    // In JSON:API a to-many relationship holds a list here and a to-one relationship a single
    // object; a null link adds nothing.
    const Json& data = member(relationship, "data");
    if (data.is_array()) {
      for (const Json& related : data) collectRelationship(related, keys);
    } else if (data.is_object()) {
      collectRelationship(data, keys);
    }
  }
}

// Written in normalised form, because addFlag() compares its names with these texts directly.
// knownCatalog() keeps this order.
const QStringList kKnownKeys = {
    QStringLiteral("create.pos.invoice"), QStringLiteral("view.products"),  QStringLiteral("view.categories"),
    QStringLiteral("view.customers"),     QStringLiteral("create.customers"), QStringLiteral("view.invoice"),
    QStringLiteral("share.invoice"),      QStringLiteral("create.credit-note"), QStringLiteral("manage.users"),
    QStringLiteral("manage.roles"),
};

// The catalogue being read: one entry per normalised key, the first one wins.
class CatalogBuilder {
public:
  void add(const BranchPermission& entry) {
    const std::optional<QString> key = PermissionKeysParser::normalize(entry.key);
    // A blank key is dropped here. The first entry fixes label and group; a later repeat does not
    // fill in what the first left out.
    if (!key || seen_.contains(*key)) return;
    seen_.insert(*key);
    const QString label = entry.label ? entry.label->trimmed() : QString();
    entries_.append(BranchPermission{
        *key, label.isEmpty() ? PermissionKeysParser::humanizeKey(*key) : label, entry.group});
  }

  void addRecord(const Json& record, const std::optional<QString>& group) {
    BranchPermission entry = BranchPermission::fromApi(record);
    // A group found on the way down replaces the one the record names itself; without one, the
    // record's own stays.
    if (group) entry.group = group;
    add(entry);
  }

  // Walks a value of unknown shape and carries the group down. In {"invoices": {"view.invoice":
  // true}} the inner object has no key field, so "invoices" becomes the group and the nested call
  // adds view.invoice with the label "View Invoice".
  void collect(const Json& value, const std::optional<QString>& group) {
    if (value.is_string()) {
      add(BranchPermission{jsonTextForm(value), std::nullopt, group});
    } else if (value.is_array()) {
      for (const Json& item : value) {
        if (item.is_string()) {
          collect(item, group);
        } else if (item.is_object()) {
          addRecord(item, group);
        }
      }
    } else if (value.is_object()) {
      for (const auto& [name, entry] : value.items()) {
        const QString entryKey = QString::fromStdString(name);
        // The outermost name wins: once a group is set, deeper names do not replace it.
        const std::optional<QString> nestedGroup = group ? group : std::optional<QString>(entryKey);
        if (entry.is_array()) {
          collect(entry, nestedGroup);
        } else if (entry.is_object()) {
          // An object with a key field is itself a permission, so its name in the parent is not
          // taken as a group.
          if (hasMember(entry, "key") || hasMember(entry, "permission_key") || hasMember(entry, "permissionKey")) {
            addRecord(entry, group);
          } else {
            collect(entry, nestedGroup);
          }
        } else if (PermissionKeysParser::isGrantFlag(entry)) {
          addFlag(entryKey, entry, group);
        }
      }
    }
  }

  // Moves the list out but leaves seen_ filled, so this must be the last use of the builder.
  QList<BranchPermission> take() { return std::move(entries_); }
  bool isEmpty() const { return entries_.isEmpty(); }

private:
  // An entry of an object of flags: its name is the key.
  void addFlag(const QString& name, const Json& value, const std::optional<QString>& group) {
    QString key = name.trimmed().toLower();
    if (key.isEmpty()) return;
    if (!key.contains(u'.')) key.replace(u'_', u'.');
    // A name still without a dot is taken for ordinary data: "message": "ok" passes isGrantFlag()
    // because it is a text, and is dropped here.
    if (!key.contains(u'.') && !kKnownKeys.contains(key)) return;
    // A text value serves as the label, as in {"view.invoice": "See invoices"}; a flag of true or
    // 1 has no wording, so the key supplies it.
    const QString label = value.is_string() ? jsonTextForm(value) : PermissionKeysParser::humanizeKey(key);
    add(BranchPermission{key, label, group});
  }

  QList<BranchPermission> entries_;
  QSet<QString> seen_;
};

}  // namespace

std::optional<QString> PermissionKeysParser::normalize(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  QString key = value->trimmed().toLower();
  if (key.isEmpty()) return std::nullopt;
  // Underscores turn into dots only when the key has no dot: " Manage_Users" gives "manage.users",
  // while "create.credit_note" keeps its underscore.
  if (!key.contains(u'.')) key.replace(u'_', u'.');
  return key;
}

QStringList PermissionKeysParser::normalizeSet(const QStringList& values) {
  KeySet keys;
  keys.addAllNormalized(values);
  return keys.inOrder();
}

bool PermissionKeysParser::setContains(const QStringList& set, const QString& key) {
  const std::optional<QString> wanted = normalize(key);
  // Without this exit a blank key would match a blank member, since two empty optionals compare
  // equal.
  if (!wanted) return false;
  return std::any_of(set.begin(), set.end(), [&](const QString& member) { return normalize(member) == wanted; });
}

QStringList PermissionKeysParser::collectFromDynamic(const Json& value) {
  return collectFromDynamic(value, {"key", "permission_key", "slug", "id"});
}

QStringList PermissionKeysParser::collectFromDynamic(const Json& value, JsonKeys keyFields) {
  QStringList out;
  if (value.is_array()) {
    for (const Json& item : value) {
      if (item.is_string()) {
        out.append(jsonTextForm(item));
      } else if (item.is_object()) {
        // Only a boolean false withdraws the entry; an absent flag leaves it granted.
        if (member(item, "granted") == Json(false) || member(item, "allowed") == Json(false)) continue;
        if (const Json* key = firstPresent(item, keyFields)) out.append(jsonTextForm(*key));
        // The name is added beside the key field, not instead of it, so one object can give two
        // texts.
        const Json& name = member(item, "name");
        if (name.is_string()) out.append(jsonTextForm(name));
      }
    }
  } else if (value.is_object()) {
    for (const auto& [name, entry] : value.items()) {
      if (PermissionKeysParser::isGrantFlag(entry)) out.append(QString::fromStdString(name));
    }
  }
  return out;
}

QStringList PermissionKeysParser::extractKeys(const Json& record, const std::vector<Json>& extraSources) {
  KeySet keys;
  collectFromRecord(record, keys);
  // Each source is read in its flat form, by its relationships and as it stands. The overlap is
  // harmless because the KeySet holds a key once, and the final sort makes the result independent
  // of the reading order.
  for (const Json& source : extraSources) {
    if (!source.is_object()) continue;
    collectFromRecord(ApiJson::flattenRecord(source), keys);
    collectRelationships(source, keys);
    for (const char* name : {"permission_keys", "permissionKeys", "permissions"}) {
      keys.addAllNormalized(collectFromDynamic(member(source, name)));
    }
    for (const char* name : {"user", "role"}) {
      const Json& nested = member(source, name);
      if (nested.is_object()) collectFromRecord(ApiJson::flattenRecord(nested), keys);
    }
  }
  return keys.sorted();
}

QStringList PermissionKeysParser::withCatalogKeys(const QStringList& keys, const QList<BranchPermission>& catalog) {
  // With a catalogue entry "view.invoice", the keys "VIEW_INVOICE" and "x.y" give "view.invoice",
  // "x.y": the first loop notes the normalised form in taken, so the second skips the given
  // spelling and appends what the catalogue lacks. Blank keys fall out.
  const QStringList wanted = normalizeSet(keys);
  QStringList out;
  QSet<QString> taken;  // normalised forms of what is in `out`
  for (const BranchPermission& entry : catalog) {
    const std::optional<QString> key = normalize(entry.key);
    if (!key || !wanted.contains(*key)) continue;
    if (!out.contains(entry.key)) out.append(entry.key);
    taken.insert(*key);
  }
  for (const QString& given : keys) {
    const std::optional<QString> key = normalize(given);
    if (!key || taken.contains(*key)) continue;
    out.append(given);
    taken.insert(*key);
  }
  return out;
}

bool PermissionKeysParser::isGrantFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<long long>() == 1;
  if (value.is_number_unsigned()) return value.get<unsigned long long>() == 1;
  if (value.is_number_float()) return value.get<double>() == 1.0;
  return value.is_string();
}

const QStringList& PermissionKeysParser::knownCatalogKeys() { return kKnownKeys; }

QList<BranchPermission> PermissionKeysParser::knownCatalog() {
  QList<BranchPermission> out;
  for (const QString& key : kKnownKeys) out.append(BranchPermission{key, humanizeKey(key), std::nullopt});
  return out;
}

QList<BranchPermission> PermissionKeysParser::parseCatalog(const Json& body) {
  CatalogBuilder catalog;
  const std::optional<QString> noGroup;
  // The named members are read before the whole body, because the walk over the body uses member
  // names as groups. {"permissions": ["view.invoice"]} first gives an ungrouped entry, and its
  // repeat under the group "permissions" is then ignored.
  catalog.collect(member(body, "data"), noGroup);
  catalog.collect(member(body, "permissions"), noGroup);
  catalog.collect(member(body, "permission_keys"), noGroup);
  catalog.collect(body, noGroup);

  const Json& data = member(body, "data");
  if (data.is_object()) {
    for (const char* name : {"permissions", "permission_keys", "available_permissions", "availablePermissions"}) {
      catalog.collect(member(data, name), noGroup);
    }
  }
  for (const Json& record : ApiJson::extractListWithIncluded(body)) catalog.add(BranchPermission::fromApi(record));

  // {"data": []} carries no data and stays an empty catalogue; the built-in keys step in only when
  // something was sent but no key was found in it.
  if (catalog.isEmpty() && bodyHasData(body)) {
    for (const BranchPermission& entry : knownCatalog()) catalog.add(entry);
  }
  QList<BranchPermission> entries = catalog.take();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BranchPermission& a, const BranchPermission& b) { return a.key < b.key; });
  return entries;
}

QString PermissionKeysParser::humanizeKey(const QString& key) {
  QStringList parts = key.split(u'.');
  for (QString& part : parts) {
    // part[0] needs a character, and "a..b" splits into an empty middle part. A hyphen does not
    // split: "create.credit-note" becomes "Create Credit-note".
    if (!part.isEmpty()) part[0] = part[0].toUpper();
  }
  return parts.join(u' ');
}

// "data" present: a list or an object carries data when it is not empty, any other value does. "data"
// absent: any member at all counts.
bool PermissionKeysParser::bodyHasData(const Json& body) {
  const Json& data = member(body, "data");
  // A null "data" is handled like an absent one: {"data": null} counts as data because the body
  // has a member, {"data": []} does not.
  if (!data.is_null()) {
    if (data.is_array() || data.is_object()) return !data.empty();
    return true;
  }
  if (body.is_object() || body.is_array()) return !body.empty();
  return !body.is_null();
}

}  // namespace orvo
