#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

// What the signed-in user may do in the selected company and branch. The record with every default is
// the "not loaded" access: the shell holds it while the access loads and after loading failed, and every
// question on it answers no (see core/auth/access_rules.h).
struct UserAccess {
  QStringList permissionKeys;  // normalised keys, each once, in the order first added
  std::optional<QString> roleId;
  std::optional<QString> roleName;
  bool loaded = false;  // read from the back end
  bool allowAll = false;

  // Whether the user holds the key. No while not loaded; yes with allowAll; no for the empty key;
  // otherwise the key trimmed and lower-cased is looked up as it is and with every "." read as "_".
  bool can(const QString& key) const;
  // The first key that can() grants answers yes; an empty list answers no.
  bool canAny(const QStringList& keys) const;
  // A copy with allowAll set, every other field kept.
  UserAccess copyWith() const;

  bool operator==(const UserAccess&) const = default;
};

}  // namespace orvo
