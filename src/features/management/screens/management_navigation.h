#pragma once

// The back office's sections and who may open them: seventeen section ids in one fixed order, four of
// them never listed, and the permission gate of each listed one. Both shells and both sidebars walk this
// one list.
//
// Gates follow the program's access rules (core/auth): while the access loads, or after it failed to
// load, nothing passes and nothing is listed.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/models/user_access.h"
#include "platform/ui/line_icons.h"

namespace orvo {

struct ManagementNavItem {
  QString id;
  LineIcon icon;
};

// The seventeen sections in their order.
const QList<ManagementNavItem>& managementNavItems();
// "stock", "payment_types", "price_lists", "countries".
bool isAlwaysHiddenSection(const QString& sectionId);
// The permission keys of the section's gate (any of them opens it); empty for a section without a gate.
QStringList managementSectionGate(const QString& sectionId);
// The section's icon (one distinct icon per section; the globe for an unknown id).
LineIcon managementNavIcon(const QString& sectionId);

// Whether the access opens the section, hidden or not: unrestricted access opens every section; a
// section with a gate needs one of its keys; a section without one needs canAccessManagement.
bool passesManagementGate(const QString& sectionId, const UserAccess& access);
// The sections listed for the access, in list order: not always hidden, and passing the gate.
QStringList visibleManagementSections(const UserAccess& access);

// The section a shell opens on: the initial id (the dashboard when none, or when the initial id is
// "cashier_sessions", which is then asked for behind the passcode) when it passes its gate, else the
// first listed section; nothing while no section can be opened.
std::optional<QString> managementStartSection(const std::optional<QString>& initialSection, const UserAccess& access);

}  // namespace orvo
