#pragma once

#include <QString>

#include <optional>

namespace orvo {

// The sync state of a back-office record kept on the device; stored by its name.
enum class SyncStatus { pending, synced, failed };

// "pending", "synced" or "failed".
QString syncStatusName(SyncStatus status);
// The status whose name equals the stored name exactly; synced for an absent or unknown name.
SyncStatus syncStatusFromStorage(const std::optional<QString>& name);

}  // namespace orvo
