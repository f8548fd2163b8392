/*
 * Answers yes-or-no access questions from a UserAccess and puts the same access into one line of
 * text. The gates share one shape: isUnrestrictedAccess() is asked first, then the key or keys
 * that open the gate. isUnrestrictedRoleName() stands apart: it judges a name alone, and
 * UserAccessParser folds its answer into allowAll.
 */
#include "core/auth/access_rules.h"

#include <algorithm>

#include "platform/l10n/translation_loader.h"
#include "platform/text/look_alike.h"

namespace orvo {

bool isUnrestrictedRoleName(const std::optional<QString>& name) {
  if (!name) return false;
  // These words must match the whole name, while the two phrases below may sit inside a longer
  // one: "Branch Administrator" qualifies, "Stock admin" does not.
  for (const char* word : {"admin", "owner", "superadmin", "super_admin"}) {
    if (readsAs(*name, QLatin1String(word))) return true;
  }
  return readsAsContaining(*name, QStringLiteral("administrator")) || readsAsContaining(*name, QStringLiteral("super admin"));
}

bool isUnrestrictedAccess(const UserAccess& access) {
  // Without the loaded test, an access that has not arrived yet, with its empty key list, would
  // count as unrestricted.
  return access.loaded && (access.allowAll || access.permissionKeys.isEmpty());
}

QString describeUserAccess(const UserAccess& access) {
  // Nothing is allowed until the access has loaded, so the text says so rather than "using defaults".
  if (!access.loaded) return orvo::tr(QStringLiteral("pos.profile.access_not_loaded"));
  if (isUnrestrictedAccess(access)) {
    return access.allowAll ? QStringLiteral("Full access (admin / unrestricted).")
                           : QStringLiteral("Full access (no branch restrictions).");
  }
  // Sorted on a copy, so the caller's access keeps its order. Role " Cashier " with view.invoice
  // and manage.users gives "Role: Cashier. 2 permission(s): manage.users, view.invoice".
  QStringList keys = access.permissionKeys;
  std::sort(keys.begin(), keys.end());
  QString text;
  const QString role = access.roleName.value_or(QString()).trimmed();
  if (!role.isEmpty()) text = QStringLiteral("Role: ") + role + QStringLiteral(". ");
  return text + QString::number(keys.size()) + QStringLiteral(" permission(s): ") + keys.join(QStringLiteral(", "));
}

bool canManageBranchRoles(const UserAccess& access) {
  return isUnrestrictedAccess(access) || access.can(QStringLiteral("manage.roles"));
}

bool canManageBranchUsers(const UserAccess& access) {
  return isUnrestrictedAccess(access) || access.can(QStringLiteral("manage.users"));
}

bool canAccessManagement(const UserAccess& access) {
  static const QStringList kKeys = {
      QStringLiteral("create.pos.invoice"), QStringLiteral("view.products"),    QStringLiteral("view.categories"),
      QStringLiteral("view.customers"),     QStringLiteral("create.customers"), QStringLiteral("view.invoice"),
      QStringLiteral("manage.users"),       QStringLiteral("manage.roles"),
  };
  return isUnrestrictedAccess(access) || access.canAny(kKeys);
}

bool canViewSalesHistory(const UserAccess& access) {
  // Either key is enough, so a user who may only sell also sees the history.
  static const QStringList kKeys = {QStringLiteral("view.invoice"), QStringLiteral("create.pos.invoice")};
  return isUnrestrictedAccess(access) || access.canAny(kKeys);
}

bool canSell(const UserAccess& access) {
  return isUnrestrictedAccess(access) || access.can(QStringLiteral("create.pos.invoice"));
}

}  // namespace orvo
