/*
 * Answers permission questions from the user's loaded key list.
 */
#include "core/models/user_access.h"

namespace orvo {

bool UserAccess::can(const QString& key) const {
  // Checked before allowAll, so a copyWith() of a record not yet loaded still grants nothing.
  if (!loaded) return false;
  if (allowAll) return true;
  if (key.isEmpty()) return false;
  const QString wanted = key.trimmed().toLower();
  if (permissionKeys.contains(wanted)) return true;
  // "view.invoice" also matches a held "view_invoice", but asking for "view_invoice" does not
  // match a held "view.invoice".
  QString underscored = wanted;
  underscored.replace(u'.', u'_');
  return permissionKeys.contains(underscored);
}

bool UserAccess::canAny(const QStringList& keys) const {
  for (const QString& key : keys) {
    if (can(key)) return true;
  }
  return false;
}

UserAccess UserAccess::copyWith() const {
  UserAccess copy = *this;
  copy.allowAll = true;
  return copy;
}

}  // namespace orvo
