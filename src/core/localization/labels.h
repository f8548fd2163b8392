#pragma once

// Label functions: translation keys built by pattern, translated in the current language.
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvo {

QString commonLabel(const QString& key);        // "common." + key
QString cashierViewLabel(const QString& key);   // "cashier_view." + key
QString salesHistoryLabel(const QString& key);  // "sales_history." + key
QString companyLabel(const QString& key);       // "management.company." + key
QString panelLabel(const QString& key);         // "management.panels." + key
QString usersSecurityLabel(const QString& key); // "management.users_security." + key
QString tableColumnLabel(const QString& table, const QString& column);  // "tables." + table + "." + column
// "management.toolbars." + section + "." + tool; the waiters' "new" takes the waiter role argument.
QString toolbarLabel(const QString& section, const QString& tool, const std::optional<QString>& waiterTitle = {});
// "management.nav." + section; for "waiters" the waiter title (waiterNavLabel).
QString managementNavLabel(const QString& section, const std::optional<QString>& waiterTitle);
// "management.section_title" with "section" set to managementNavLabel.
QString managementSectionTitle(const QString& section, const std::optional<QString>& waiterTitle);
// The title trimmed when not empty, else "management.nav.waiters".
QString waiterNavLabel(const std::optional<QString>& waiterTitle);
// The title trimmed when not empty, else "pos.toolbar.waiter".
QString waiterRoleTitle(const std::optional<QString>& waiterTitle);
// {"role": waiterRoleTitle}.
QVariantMap waiterRoleArgs(const std::optional<QString>& waiterTitle);
QString waiterRoleTr(const QString& key, const std::optional<QString>& waiterTitle);
// The label cut to what fits `width` logical pixels of a table cell, with "..."; not translated.
QString truncateColumnLabel(const QString& label, double width);

}  // namespace orvo
