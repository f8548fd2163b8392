/*
 * Connects the back office's record types to preference keys. Each list repository hands its store
 * three functions, one that reads a record, one that writes it and one that supplies the starter
 * records, and leaves loading and saving to that store. A change takes a copy of the whole list,
 * edits it and persists it as a whole. The permissions go another way: they are read straight from
 * the data source as one object and kept in a cache.
 */
#include "core/repositories/mgmt_local_stores.h"

#include "core/models/security_permission_defs.h"
#include "core/repositories/mgmt_samples.h"

namespace orvo {
namespace {

template <typename T>
Json mgmtWriteRecord(const T& record) {
  return record.toJson();
}

// Fits record types whose fromJson needs no extra check; a type with a rule of its own, such as
// the add-on groups' id check, passes a lambda instead.
template <typename T>
std::optional<T> mgmtReadRecord(const Json& json) {
  return T::fromJson(json);
}

QString mgmtStoreKey(const char* key) { return QString::fromLatin1(key); }

}  // namespace

MgmtAddonGroupRepository::MgmtAddonGroupRepository(std::shared_ptr<LocalDataSource> source)
    : store_(std::move(source), mgmtStoreKey(kPreferenceKey),
             {[](const Json& json) -> std::optional<AddonGroup> {
                AddonGroup group = AddonGroup::fromJson(json);
                // Because the drop happens on loading, the next save or delete also writes the
                // list without such groups.
                if (group.id <= 0) return std::nullopt;
                return group;
              },
              mgmtWriteRecord<AddonGroup>, SampleMgmtAddonGroups::groups}) {}

QList<AddonGroup> MgmtAddonGroupRepository::getGroups() { return store_.get(); }

bool MgmtAddonGroupRepository::nameExists(const QString& name, const std::optional<QString>& excludedName) {
  const QString wanted = name.trimmed().toLower();
  for (const AddonGroup& group : store_.get()) {
    if (group.name.trimmed().toLower() != wanted) continue;
    // The exclusion is an exact match although the search ignores case: with "Extras" excluded, a
    // stored "Extras" is passed over, but a stored "extras" still counts as taken.
    if (excludedName && group.name == *excludedName) continue;
    return true;
  }
  return false;
}

void MgmtAddonGroupRepository::saveGroup(const AddonGroup& group) {
  QList<AddonGroup> groups = store_.get();
  bool replaced = false;
  for (AddonGroup& existing : groups) {
    if (existing.id == group.id) {
      existing = group;
      replaced = true;
      break;
    }
  }
  if (!replaced) groups.append(group);
  store_.persist(std::move(groups));
}

void MgmtAddonGroupRepository::deleteGroup(qint64 id) {
  QList<AddonGroup> groups = store_.get();
  groups.removeIf([id](const AddonGroup& group) { return group.id == id; });
  store_.persist(std::move(groups));
}

MgmtPromotionRepository::MgmtPromotionRepository(std::shared_ptr<LocalDataSource> source)
    : store_(std::move(source), mgmtStoreKey(kPreferenceKey),
             {mgmtReadRecord<MgmtPromotion>, mgmtWriteRecord<MgmtPromotion>, SampleMgmtPromotions::promotions}) {}

QList<MgmtPromotion> MgmtPromotionRepository::getPromotions() { return store_.get(); }

VoidReasonRepository::VoidReasonRepository(std::shared_ptr<LocalDataSource> source)
    : store_(std::move(source), mgmtStoreKey(kPreferenceKey),
             {[](const Json& json) -> std::optional<VoidReason> { return VoidReason::fromJson(json); },
              mgmtWriteRecord<VoidReason>, SampleVoidReasons::reasons}) {}

QList<VoidReason> VoidReasonRepository::getReasons() { return store_.get(); }

QList<VoidReason> VoidReasonRepository::reload() {
  // Forgetting must come first, otherwise the list already in memory would be answered again.
  store_.forget();
  return store_.get();
}

void VoidReasonRepository::saveReasons(const QList<VoidReason>& reasons) {
  (void)store_.get();  // a stored list that does not read is kept, not replaced
  store_.persist(reasons);
}

FloorPlanRepository::FloorPlanRepository(std::shared_ptr<LocalDataSource> source)
    : store_(std::move(source), mgmtStoreKey(kPreferenceKey),
             {mgmtReadRecord<FloorPlan>, mgmtWriteRecord<FloorPlan>, FloorPlan::starterPlans}) {}

QList<FloorPlan> FloorPlanRepository::getPlans() { return store_.get(); }

SecurityPermissionsRepository::SecurityPermissionsRepository(std::shared_ptr<LocalDataSource> source)
    : source_(std::move(source)) {}

SecurityPermissions SecurityPermissionsRepository::defaultPermissions() {
  SecurityPermissions defaults;
  for (const QString& key : SecurityPermissionDefs::allKeys()) defaults.levels.append({key, 0});
  return defaults;
}

SecurityPermissions SecurityPermissionsRepository::getPermissions() {
  // The cache is filled only at the end of a successful load. A throw leaves it empty, so the next
  // call reads the store again; once it is filled, this object no longer looks at the stored text.
  if (cache_) return *cache_;
  const QString key = mgmtStoreKey(kPreferenceKey);
  const std::optional<Json> stored = source_->readJson(key);
  SecurityPermissions loaded;
  // readJson also gives nothing for valid JSON that is not an object, so a stored "[]" leads to
  // the defaults just as "{}" does.
  if (!stored || stored->empty()) {
    loaded = defaultPermissions();
  } else {
    try {
      loaded = SecurityPermissions::fromJson(*stored);
    } catch (const RecordFormatError& e) {
      // The model's error does not carry the preference key, so it is turned into the one that
      // does, and callers meet the same type for a bad level as for text that is not JSON.
      throw StoredJsonError(key, e.what());
    }
  }
  cache_ = loaded;
  return loaded;
}

}  // namespace orvo
