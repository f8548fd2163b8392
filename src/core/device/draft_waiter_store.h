#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "core/models/pos_waiter.h"
#include "core/utils/json.h"

namespace orvo {

class PreferenceStore;

// The waiter chosen for each draft invoice on this device, per company and branch: one JSON object under
// "pos_draft_waiters_v1" whose entries are named company id + "_" + branch id + "_" + draft id (each
// trimmed) and hold {"waiter_id": id, "waiter": {"id", "name", ["name_ar"], ["code"]}}.
// Reads never throw; a write the preference store refuses throws PreferenceWriteError.
class DraftWaiterStore {
public:
  static constexpr auto kKey = "pos_draft_waiters_v1";

  explicit DraftWaiterStore(std::shared_ptr<PreferenceStore> preferences);

  // Remembers the waiter for the draft. Does nothing for a blank draft id or a waiter whose id (as
  // given, untrimmed) does not read as an integer of at least 1.
  void save(const QString& companyId, const QString& branchId, const QString& draftId, const PosWaiter& waiter);
  // The remembered entry (a JSON object with "waiter_id" and "waiter"), or nothing.
  std::optional<Json> read(const QString& companyId, const QString& branchId, const QString& draftId) const;
  // Forgets the entry; writes only when there was one.
  void forget(const QString& companyId, const QString& branchId, const QString& draftId);

private:
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
