#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace orvo {

class PreferenceStore;

// Which order type is the primary one on this device, per company and branch: one JSON object under
// "talvexo_primary_order_type_v1" whose members are named company id + ":" + branch id.
// Reads never throw; a write the preference store refuses throws PreferenceWriteError.
class PrimaryOrderTypeStorage {
public:
  static constexpr auto kKey = "talvexo_primary_order_type_v1";

  explicit PrimaryOrderTypeStorage(std::shared_ptr<PreferenceStore> preferences);

  // The scope's id when it reads as an integer of at least 1.
  std::optional<qint64> getPrimaryId(const QString& companyId, const QString& branchId) const;
  // Stores the id when it is given and at least 1, else removes the scope's member; always writes.
  // Stored text that is not a JSON object is replaced.
  void setPrimaryId(const QString& companyId, const QString& branchId, std::optional<qint64> id);

private:
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
