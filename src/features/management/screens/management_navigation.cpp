/*
 * Answers which back office sections exist, which of them an access may open, and which one a
 * shell opens on. One static table fixes the ids, their order and icons, and a second maps ids to
 * permission keys; the icon lookup, the visible list and the start section are worked out from
 * these. A section is listed after two separate tests, the hidden list and the gate, while a
 * requested start section has to pass the gate alone.
 */
#include "features/management/screens/management_navigation.h"

#include <QHash>

#include "core/auth/access_rules.h"

namespace orvo {

const QList<ManagementNavItem>& managementNavItems() {
  static const QList<ManagementNavItem> items{
      {QStringLiteral("dashboard"), LineIcon::gridTiles},
      {QStringLiteral("products"), LineIcon::packageBox},
      {QStringLiteral("addons"), LineIcon::tune},
      {QStringLiteral("invoices"), LineIcon::longReceipt},
      {QStringLiteral("price_lists"), LineIcon::eye},
      {QStringLiteral("stock"), LineIcon::parcelBox},
      {QStringLiteral("customers"), LineIcon::person},
      {QStringLiteral("users"), LineIcon::lock},
      {QStringLiteral("payment_types"), LineIcon::creditCard},
      {QStringLiteral("countries"), LineIcon::globe},
      {QStringLiteral("tax_rates"), LineIcon::percent},
      {QStringLiteral("order_types"), LineIcon::formList},
      {QStringLiteral("custom_fields"), LineIcon::sliders},
      {QStringLiteral("waiters"), LineIcon::waiter},
      {QStringLiteral("shifts"), LineIcon::clock},
      {QStringLiteral("cashier_sessions"), LineIcon::hourglass},
      {QStringLiteral("company"), LineIcon::building},
  };
  return items;
}

bool isAlwaysHiddenSection(const QString& sectionId) {
  static const QStringList hidden{QStringLiteral("stock"), QStringLiteral("payment_types"),
                                  QStringLiteral("price_lists"), QStringLiteral("countries")};
  return hidden.contains(sectionId);
}

QStringList managementSectionGate(const QString& sectionId) {
  static const QHash<QString, QStringList> gates{
      {QStringLiteral("dashboard"), {QStringLiteral("view.invoice")}},
      {QStringLiteral("products"), {QStringLiteral("view.products"), QStringLiteral("view.categories")}},
      {QStringLiteral("addons"), {QStringLiteral("view.products"), QStringLiteral("view.categories")}},
      {QStringLiteral("invoices"), {QStringLiteral("view.invoice")}},
      {QStringLiteral("customers"), {QStringLiteral("view.customers"), QStringLiteral("create.customers")}},
      {QStringLiteral("users"), {QStringLiteral("manage.users"), QStringLiteral("manage.roles")}},
      {QStringLiteral("tax_rates"), {QStringLiteral("view.products")}},
      {QStringLiteral("order_types"), {QStringLiteral("create.pos.invoice")}},
      {QStringLiteral("custom_fields"), {QStringLiteral("create.pos.invoice")}},
      {QStringLiteral("waiters"), {QStringLiteral("create.pos.invoice")}},
      {QStringLiteral("shifts"), {QStringLiteral("create.pos.invoice")}},
      {QStringLiteral("cashier_sessions"), {QStringLiteral("view.invoice")}},
      {QStringLiteral("company"), {QStringLiteral("manage.users")}},
  };
  // An id missing from the table yields an empty list, which passesManagementGate reads as no
  // gate. The four hidden sections have no entry, so canAccessManagement decides for them.
  return gates.value(sectionId);
}

LineIcon managementNavIcon(const QString& sectionId) {
  for (const ManagementNavItem& item : managementNavItems()) {
    if (item.id == sectionId) return item.icon;
  }
  return LineIcon::globe;
}

bool passesManagementGate(const QString& sectionId, const UserAccess& access) {
  if (isUnrestrictedAccess(access)) return true;
  const QStringList gate = managementSectionGate(sectionId);
  if (gate.isEmpty()) return canAccessManagement(access);
  return access.canAny(gate);
}

QStringList visibleManagementSections(const UserAccess& access) {
  QStringList visible;
  for (const ManagementNavItem& item : managementNavItems()) {
    if (isAlwaysHiddenSection(item.id)) continue;
    if (passesManagementGate(item.id, access)) visible << item.id;
  }
  return visible;
}

std::optional<QString> managementStartSection(const std::optional<QString>& initialSection, const UserAccess& access) {
  QString wanted = initialSection.value_or(QStringLiteral("dashboard"));
  // Swapped before the gate test, so the sessions page is not handed out as a start. The fallback
  // below cannot yield it either: the dashboard has the same gate and stands earlier in the list.
  if (wanted == QStringLiteral("cashier_sessions")) wanted = QStringLiteral("dashboard");
  // The hidden list is not asked here, so an initial "stock" is returned when its gate passes. For
  // a restricted access holding just view.customers and no initial section, the dashboard fails,
  // the visible list is customers alone, and that is returned.
  if (passesManagementGate(wanted, access)) return wanted;
  const QStringList visible = visibleManagementSections(access);
  if (visible.isEmpty()) return std::nullopt;
  return visible.first();
}

}  // namespace orvo
