/*
 * Maps sync states to their stored names and back, with synced as the answer for anything unknown.
 */
#include "core/models/sync_status.h"

namespace orvo {

QString syncStatusName(SyncStatus status) {
  switch (status) {
    case SyncStatus::pending:
      return QStringLiteral("pending");
    case SyncStatus::synced:
      return QStringLiteral("synced");
    case SyncStatus::failed:
      return QStringLiteral("failed");
  }
  return QStringLiteral("synced");
}

SyncStatus syncStatusFromStorage(const std::optional<QString>& name) {
  if (!name) return SyncStatus::synced;
  // Comparing through syncStatusName keeps both directions in step. A status missing from this
  // list would read back as synced.
  for (SyncStatus status : {SyncStatus::pending, SyncStatus::synced, SyncStatus::failed})
    if (*name == syncStatusName(status)) return status;
  return SyncStatus::synced;
}

}  // namespace orvo
