#pragma once

// The questions the program asks before it offers an entry point or an action. Every answer on an access
// that is not loaded is no: an access still loading, or one that failed to load, opens nothing. A loaded
// access with no keys counts as unrestricted (the back end restricts nothing for that user).
#include <QString>

#include <optional>

#include "core/models/user_access.h"

namespace orvo {

// "admin", "owner", "superadmin", "super_admin", or a name holding "administrator" or "super admin", in any
// case, also where the name only looks so (invisible characters, letters of other scripts or digits drawn
// alike: platform/text/look_alike.h; the back end tells reserved names the same way). An absent or blank
// name is not.
bool isUnrestrictedRoleName(const std::optional<QString>& name);

// Loaded, and either allowAll or without any key.
bool isUnrestrictedAccess(const UserAccess& access);

// One line of English about the access, for the user's profile.
QString describeUserAccess(const UserAccess& access);

// The gates: unrestricted, or holding the key(s) named in the .cpp.
bool canManageBranchRoles(const UserAccess& access);
bool canManageBranchUsers(const UserAccess& access);
bool canAccessManagement(const UserAccess& access);
bool canViewSalesHistory(const UserAccess& access);
// Selling at the till; the cash drawer at the till follows it.
bool canSell(const UserAccess& access);

}  // namespace orvo
