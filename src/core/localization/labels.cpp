/*
 * Builds translation keys from fixed prefixes and the caller's parts and looks them up through
 * orvo::tr on each call, so a caller has to ask again after a language change. The waiter
 * functions put a custom title ahead of the translated word: trimmedTitle decides whether there is
 * one, and the toolbar, navigation and section helpers rest on that answer. Column shortening is
 * separate and works on finished text.
 */
#include "core/localization/labels.h"

#include <algorithm>
#include <cmath>

#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

// A title of blanks counts as no title, so "  " falls back to the translated word, while " Server
// " is shown as "Server".
std::optional<QString> trimmedTitle(const std::optional<QString>& title) {
  if (!title) return std::nullopt;
  const QString trimmed = title->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

QString commonLabel(const QString& key) { return orvo::tr(QStringLiteral("common.") + key); }
QString cashierViewLabel(const QString& key) { return orvo::tr(QStringLiteral("cashier_view.") + key); }
QString salesHistoryLabel(const QString& key) { return orvo::tr(QStringLiteral("sales_history.") + key); }
QString companyLabel(const QString& key) { return orvo::tr(QStringLiteral("management.company.") + key); }
QString panelLabel(const QString& key) { return orvo::tr(QStringLiteral("management.panels.") + key); }
QString usersSecurityLabel(const QString& key) { return orvo::tr(QStringLiteral("management.users_security.") + key); }

QString tableColumnLabel(const QString& table, const QString& column) {
  return orvo::tr(QStringLiteral("tables.") + table + QLatin1Char('.') + column);
}

QString toolbarLabel(const QString& section, const QString& tool, const std::optional<QString>& waiterTitle) {
  if (section == QLatin1String("waiters") && tool == QLatin1String("new")) {
    return orvo::tr(QStringLiteral("management.toolbars.waiters.new"), waiterRoleArgs(waiterTitle));
  }
  return orvo::tr(QStringLiteral("management.toolbars.") + section + QLatin1Char('.') + tool);
}

QString managementNavLabel(const QString& section, const std::optional<QString>& waiterTitle) {
  if (section == QLatin1String("waiters")) return waiterNavLabel(waiterTitle);
  return orvo::tr(QStringLiteral("management.nav.") + section);
}

QString managementSectionTitle(const QString& section, const std::optional<QString>& waiterTitle) {
  return orvo::tr(QStringLiteral("management.section_title"),
            {{QStringLiteral("section"), managementNavLabel(section, waiterTitle)}});
}

QString waiterNavLabel(const std::optional<QString>& waiterTitle) {
  if (const auto title = trimmedTitle(waiterTitle)) return *title;
  return orvo::tr(QStringLiteral("management.nav.waiters"));
}

QString waiterRoleTitle(const std::optional<QString>& waiterTitle) {
  if (const auto title = trimmedTitle(waiterTitle)) return *title;
  return orvo::tr(QStringLiteral("pos.toolbar.waiter"));
}

QVariantMap waiterRoleArgs(const std::optional<QString>& waiterTitle) {
  return {{QStringLiteral("role"), waiterRoleTitle(waiterTitle)}};
}

QString waiterRoleTr(const QString& key, const std::optional<QString>& waiterTitle) {
  return orvo::tr(key, waiterRoleArgs(waiterTitle));
}

QString truncateColumnLabel(const QString& label, double width) {
  if (label.isEmpty()) return label;
  // Width 100 gives floor(92 / 6.5) = 14 characters, so a 20-character label keeps 11 and gains
  // "...", while a 14-character one stays whole.
  const auto fits = static_cast<qsizetype>(std::floor((width - 8) / 6.5));
  if (fits >= label.size()) return label;
  // At least one character is kept even when a width below 8 makes fits negative. The early return
  // for an empty label keeps clamp's upper bound at 1 or more, as clamp requires.
  const qsizetype kept = fits > 3 ? fits - 3 : std::clamp<qsizetype>(fits, 1, label.size());
  return label.left(kept) + QStringLiteral("...");
}

}  // namespace orvo
