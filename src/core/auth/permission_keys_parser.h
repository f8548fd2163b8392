#pragma once

// Permission keys: dotted lower-case texts such as "view.invoice". The back end spells them in several
// ways (upper case, "_" for ".", blanks around) and hands them out in several shapes; this is the one
// place that normalises, compares and extracts them, and reads the catalogue of grantable permissions.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/models/branch_permission.h"
#include "core/utils/json.h"
#include "core/utils/json_readers.h"

namespace orvo {

class PermissionKeysParser {
public:
  PermissionKeysParser() = delete;

  // Trimmed and lower-cased; a key without any "." has every "_" read as "."; blank or absent → nothing.
  static std::optional<QString> normalize(const std::optional<QString>& value);
  // The normalised keys of the texts, each once, in first-seen order.
  static QStringList normalizeSet(const QStringList& values);
  // Whether some member normalises to the same key as `key`.
  static bool setContains(const QStringList& set, const QString& key);

  // The distinct normalised keys a record grants, sorted: its permission lists (also under
  // "authorization"), and for each extra source its flat form, its relationships, its own lists and its
  // nested "user" and "role" objects.
  static QStringList extractKeys(const Json& record, const std::vector<Json>& extraSources = {});
  // The keys a value lists: texts; objects (unless "granted" or "allowed" is false) by their first
  // present "key", "permission_key", "slug" or "id" and their "name"; for an object of flags, the names
  // set to true, 1 or a text. Not normalised.
  static QStringList collectFromDynamic(const Json& value);
  // The same with the object fields that name a key given (the first present one counts).
  static QStringList collectFromDynamic(const Json& value, JsonKeys keyFields);
  // Whether an entry of an object of flags grants its key: true, the number 1, or any text.
  static bool isGrantFlag(const Json& value);

  // The keys spelt as the catalogue spells them (in catalogue order), then the keys the catalogue does not
  // know, as given.
  static QStringList withCatalogKeys(const QStringList& keys, const QList<BranchPermission>& catalog);

  // The built-in catalogue: ten keys with their humanised labels, no group.
  static QList<BranchPermission> knownCatalog();
  static const QStringList& knownCatalogKeys();

  // The catalogue of a permissions answer (a list, a grouped object or a JSON:API document), one entry per
  // normalised key (the first wins), sorted by key. A body that has data but gives no key yields the
  // built-in catalogue.
  static QList<BranchPermission> parseCatalog(const Json& body);

  // "create.pos.invoice" → "Create Pos Invoice".
  static QString humanizeKey(const QString& key);
  // Whether the body carries data at all (see the .cpp).
  static bool bodyHasData(const Json& body);
};

}  // namespace orvo
