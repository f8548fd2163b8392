#pragma once

// The back office's device-local lists, each under one preference key with the common build of
// PreferenceListStore (starter records only into a key never written, "[]" stays empty, a list that does
// not read is never overwritten, memory follows only a successful write). They belong to the device: every
// company and branch signed in on it sees the same lists.
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core/models/addon_group.h"
#include "core/models/floor_plan.h"
#include "core/models/mgmt_promotion.h"
#include "core/models/security_permissions.h"
#include "core/models/void_reason.h"
#include "core/repositories/preference_list_store.h"

namespace orvo {

class LocalDataSource;

// "mgmt_addon_groups_v1"; groups stored with an id of 0 or below are dropped when loading.
class MgmtAddonGroupRepository {
public:
  static constexpr auto kPreferenceKey = "mgmt_addon_groups_v1";
  explicit MgmtAddonGroupRepository(std::shared_ptr<LocalDataSource> source);

  QList<AddonGroup> getGroups();
  // Some group's name, trimmed and lower-cased, equals the name trimmed and lower-cased, and that group's
  // stored name is not the excluded name.
  bool nameExists(const QString& name, const std::optional<QString>& excludedName = std::nullopt);
  // Replaces the first group with the same id, or appends it; then stores.
  void saveGroup(const AddonGroup& group);
  // Removes every group with the id; then stores.
  void deleteGroup(qint64 id);

private:
  PreferenceListStore<AddonGroup> store_;
};

// "mgmt_promotions_v1".
class MgmtPromotionRepository {
public:
  static constexpr auto kPreferenceKey = "mgmt_promotions_v1";
  explicit MgmtPromotionRepository(std::shared_ptr<LocalDataSource> source);

  QList<MgmtPromotion> getPromotions();

private:
  PreferenceListStore<MgmtPromotion> store_;
};

// "void_reasons_v1".
class VoidReasonRepository {
public:
  static constexpr auto kPreferenceKey = "void_reasons_v1";
  explicit VoidReasonRepository(std::shared_ptr<LocalDataSource> source);

  QList<VoidReason> getReasons();
  // Forgets the list in memory, then getReasons().
  QList<VoidReason> reload();
  // Stores the list as the whole content; like every change it first needs the stored list to read.
  void saveReasons(const QList<VoidReason>& reasons);

private:
  PreferenceListStore<VoidReason> store_;
};

// "floor_plans_v1".
class FloorPlanRepository {
public:
  static constexpr auto kPreferenceKey = "floor_plans_v1";
  explicit FloorPlanRepository(std::shared_ptr<LocalDataSource> source);

  QList<FloorPlan> getPlans();

private:
  PreferenceListStore<FloorPlan> store_;
};

// "security_permissions_v1" (one object), read and never written: the stored levels, or every key of
// SecurityPermissionDefs at level 0 when nothing (or an object without entries) is stored. Loaded once.
class SecurityPermissionsRepository {
public:
  static constexpr auto kPreferenceKey = "security_permissions_v1";
  explicit SecurityPermissionsRepository(std::shared_ptr<LocalDataSource> source);

  // Throws StoredJsonError when the stored text is not JSON or holds a level that does not read.
  SecurityPermissions getPermissions();
  static SecurityPermissions defaultPermissions();

private:
  std::shared_ptr<LocalDataSource> source_;
  std::optional<SecurityPermissions> cache_;
};

}  // namespace orvo
