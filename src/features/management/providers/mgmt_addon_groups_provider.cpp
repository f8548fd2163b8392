/*
 * Lists, saves and deletes add-on groups in one of two places, chosen afresh in each operation by
 * whether the session gives an online scope. Online, changes go to the back end first, then the
 * catalogue cache is brought up to date, the selling side's product lists are invalidated, and the
 * list is read again from the cache. Without a scope the same steps run on the local store alone.
 * Coroutines check that the container is still alive before they touch state after a wait.
 */
#include "features/management/providers/mgmt_addon_groups_provider.h"

#include <QLoggingCategory>

#include <algorithm>

#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/mgmt_store_providers.h"
#include "core/repositories/mgmt_local_stores.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/addon_groups_api.h"
#include "core/services/addon_groups_api_exception.h"
#include "core/utils/api_json.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcAddonGroups, "orvo.addonGroups")

using Groups = QList<AddonGroup>;

// Called after the online groups changed, so that the product lists are built again instead of
// keeping what they held before.
void invalidateSellingProducts(Ref& ref) {
  ref.invalidate(posAllProductsProvider);
  ref.invalidate(posProductsProvider);
  ref.invalidate(posUncategorizedProductsProvider);
  ref.invalidate(gasStationProductsProvider);
}

// The one place that picks the source of the list. Online it reads the cache only and asks the
// back end for nothing, so callers must update the cache first.
QCoro::Task<Groups> loadGroups(Ref ref) {
  if (const std::optional<CatalogScope> scope = mgmtOnlineScope(*ref.read(sessionStorageProvider))) {
    const std::vector<AddonGroup> cached = co_await ref.read(posCatalogRepositoryProvider)->getAddonGroups(*scope);
    co_return Groups(cached.begin(), cached.end());
  }
  co_return ref.read(mgmtAddonGroupRepositoryProvider)->getGroups();
}

}  // namespace

QCoro::Task<Groups> MgmtAddonGroupsNotifier::build(Ref& ref) {
  (void)ref.watch(posCatalogSessionKeyProvider);
  // The parameter is a reference that may not last through a suspension; the copy lives in the
  // coroutine's frame.
  Ref current = ref;
  if (const std::optional<CatalogScope> scope = mgmtOnlineScope(*current.read(sessionStorageProvider))) {
    // Must come before loadGroups, which would otherwise read a cache that may not have been
    // filled for this branch yet.
    co_await current.notifier(posCatalogSyncProvider).ensureAddonGroupsCachedFor(scope->companyId, scope->branchId);
  }
  co_return co_await loadGroups(current);
}

// Replaces the list without a loading state in between, so the old one stays visible while it
// reads. A failure goes to the caller, and each caller decides what becomes of it.
QCoro::Task<> MgmtAddonGroupsNotifier::reloadList() {
  Ref current = ref();
  Groups loaded = co_await loadGroups(current);
  if (current.containerAlive()) setState(AsyncValue<Groups>::data(std::move(loaded)));
}

QCoro::Task<> MgmtAddonGroupsNotifier::refresh() {
  Ref current = ref();
  setState(AsyncValue<Groups>::loading());
  try {
    if (mgmtOnlineScope(*current.read(sessionStorageProvider))) {
      const bool refreshed = co_await current.notifier(posCatalogSyncProvider).refreshAddonGroupsFromApi();
      if (!current.containerAlive()) co_return;
      // A refresh that returns false counts as a failure only if the sync state carries an error
      // text. Without one the cached groups are shown again.
      if (!refreshed) {
        const std::optional<QString> error = current.read(posCatalogSyncProvider).error;
        if (error && !error->isEmpty()) throw AddonGroupsApiException(*error);
      }
      invalidateSellingProducts(current);
    }
    co_await reloadList();
  } catch (...) {
    // Everything thrown above ends as the error state, so callers learn of a failed refresh from
    // the state and not from an exception.
    if (current.containerAlive()) setState(AsyncValue<Groups>::error(std::current_exception()));
  }
}

QCoro::Task<> MgmtAddonGroupsNotifier::syncWithCloud() { co_await refresh(); }

// A failed create or update online is thrown to the caller, because those calls stand outside the
// try block that guards the later list refresh.
QCoro::Task<AddonGroup> MgmtAddonGroupsNotifier::saveGroup(AddonGroupDraft draft, std::optional<qint64> editedId) {
  Ref current = ref();
  if (mgmtOnlineScope(*current.read(sessionStorageProvider))) {
    const std::shared_ptr<AddonGroupsApi> api = current.read(addonGroupsApiProvider);
    AddonGroup saved;
    if (editedId) {
      saved = co_await api->updateGroup(*editedId, draft);
    } else {
      saved = co_await api->createGroup(draft);
    }
    // The back end has the group: what follows only brings the lists up to date, and its failure is
    // logged rather than reported as a failed save.
    try {
      if (!current.containerAlive()) co_return saved;
      const bool refreshed = co_await current.notifier(posCatalogSyncProvider).refreshAddonGroupsFromApi();
      if (!current.containerAlive()) co_return saved;
      if (!refreshed) qCInfo(lcAddonGroups) << "addon_groups.refresh_after_save_failed";
      invalidateSellingProducts(current);
      co_await reloadList();
    } catch (...) {
      qCInfo(lcAddonGroups).noquote() << "addon_groups.reload_failed" << ApiJson::messageFor(std::current_exception());
    }
    co_return saved;
  }
  const std::shared_ptr<MgmtAddonGroupRepository> store = current.read(mgmtAddonGroupRepositoryProvider);
  qint64 id = editedId.value_or(0);
  if (!editedId) {
    // A new local group gets the highest id plus one: ids 3 and 7 give 8, and an empty store gives
    // 1.
    for (const AddonGroup& g : store->getGroups()) id = std::max(id, g.id);
    ++id;
  }
  AddonGroup group;
  group.id = id;
  group.name = draft.name.trimmed();
  group.nameEn = draft.nameEn;
  group.selectionType = draft.selectionType;
  group.isRequired = draft.isRequired;
  group.isActive = draft.isActive;
  for (const AddonOptionDraft& o : draft.options) {
    // Options with a blank name are dropped, so rows left empty in the draft are not stored.
    if (o.name.trimmed().isEmpty()) continue;
    group.options.push_back(AddonOption{o.id, o.name.trimmed(), o.nameEn, o.price});
  }
  store->saveGroup(group);
  co_await reloadList();
  co_return group;
}

QCoro::Task<> MgmtAddonGroupsNotifier::deleteGroup(qint64 id) {
  Ref current = ref();
  if (const std::optional<CatalogScope> scope = mgmtOnlineScope(*current.read(sessionStorageProvider))) {
    // The back end goes first: if it refuses, the exception leaves here with the cached group
    // still in place.
    co_await current.read(addonGroupsApiProvider)->deleteGroup(id);
    co_await current.read(posCatalogRepositoryProvider)->deleteAddonGroup(*scope, id);
    if (!current.containerAlive()) co_return;
    invalidateSellingProducts(current);
  } else {
    current.read(mgmtAddonGroupRepositoryProvider)->deleteGroup(id);
  }
  co_await reloadList();
}

// Online, names match regardless of case and outer spaces, so " Sauces " collides with "sauces".
// The excluded name, meant for the group being edited, is compared exactly as stored. Without a
// scope the local store applies its own comparison.
QCoro::Task<bool> MgmtAddonGroupsNotifier::nameExists(QString name, std::optional<QString> excluding) {
  Ref current = ref();
  if (!mgmtOnlineScope(*current.read(sessionStorageProvider))) {
    co_return current.read(mgmtAddonGroupRepositoryProvider)->nameExists(name, excluding);
  }
  const QString wanted = name.trimmed().toLower();
  for (const AddonGroup& g : co_await loadGroups(current)) {
    if (g.name.trimmed().toLower() != wanted) continue;
    if (excluding && g.name == *excluding) continue;
    co_return true;
  }
  co_return false;
}

const AsyncNotifierProvider<MgmtAddonGroupsNotifier> mgmtAddonGroupsProvider{
    {.name = QStringLiteral("mgmtAddonGroupsProvider"), .tag = tenantScope(TenantScoped::mgmtAddonGroups)}};

// Unlike nameExists, this compares case and spaces too.
std::optional<AddonGroup> mgmtAddonGroupByName(const QList<AddonGroup>& groups, const QString& name) {
  for (const AddonGroup& g : groups) {
    if (g.name == name) return g;
  }
  return std::nullopt;
}

QStringList mgmtAddonChildGroupNames(const QList<AddonGroup>& groups) {
  QStringList out;
  for (const AddonGroup& g : groups) {
    // Trimming serves the blank test only; the name is passed on as stored, so that
    // mgmtAddonGroupByName can find it again.
    if (!g.name.trimmed().isEmpty()) out << g.name;
  }
  return out;
}

}  // namespace orvo
