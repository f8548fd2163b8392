/*
 * Loads, changes and reloads the back office's staff lists and keeps the device's copies in step
 * with them. The three back-end lists number their loads with a generation counter, and
 * publishLatest drops a load that a later one has overtaken. Waiter changes go to the back end,
 * then into the local cache, and are published from there; shift and custom field changes pass
 * through changeThenRefresh, which makes the call and then reloads. Void reasons and promotions
 * are read straight from a device repository, without a counter. The mounted() checks after awaits
 * are there because the container may be gone when a coroutine resumes.
 */
#include "features/management/providers/mgmt_staff_providers.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <optional>
#include <type_traits>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/device/business_shifts_local_first.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/api_exception.h"
#include "core/providers/customer_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/mgmt_store_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/mgmt_local_stores.h"
#include "core/repositories/pos_waiters_repository.h"
#include "core/services/business_shifts_api.h"
#include "core/services/custom_fields_api.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/services/waiters_api.h"
#include "core/utils/api_json.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_waiters_providers.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcStaff, "orvo.mgmt_staff")

// The company and branch of a signed-in session; none otherwise.
std::optional<CatalogScope> staffScope(const SessionStorage& session) {
  // An id that is present but empty counts as missing, so a caller never gets a scope with a blank
  // half.
  if (!session.isLoggedIn()) return std::nullopt;
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!companyId || !branchId || companyId->isEmpty() || branchId->isEmpty()) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

std::optional<CatalogScope> currentStaffScope(Ref& ref) { return staffScope(*ref.read(sessionStorageProvider)); }

QList<PosWaiter> waiterList(const std::vector<PosWaiter>& waiters) { return QList<PosWaiter>(waiters.begin(), waiters.end()); }

// A load's outcome is published only when no later load (or local publish) started meanwhile. A failure
// is published too: over a held list the state keeps the list as well, so views go on showing it and can
// tell the user the reload failed.
template <typename T>
void publishLatest(AsyncNotifier<QList<T>>* notifier, int mine, int latest, std::optional<QList<T>> loaded,
                   std::exception_ptr failure) {
  // Here latest is the counter's value at the moment of publishing. Example: one refresh takes
  // number 1 and a second takes 2; if the first ends last, it arrives with mine 1 and latest 2 and
  // is dropped.
  if (mine != latest) return;
  if (loaded) {
    notifier->setState(AsyncValue<QList<T>>::data(std::move(*loaded)));
    return;
  }
  // With neither a list nor a failure the state is left as it is.
  if (!failure) return;
  if (notifier->state().hasValue()) {
    qCDebug(lcStaff).noquote() << "[staff] reload failed, the last list stays:" << ApiJson::messageFor(failure);
  }
  notifier->setState(AsyncValue<QList<T>>::error(failure));
}

// Makes a change through the list's API (held until the change has ended), then loads the list again while
// the notifier's container lives; hands back the change's own answer.
template <typename Notifier, typename Api, typename R, typename... Params, typename... Args>
QCoro::Task<R> changeThenRefresh(Notifier* notifier, Ref ref, const ValueProvider<std::shared_ptr<Api>>& apiProvider,
                                 QCoro::Task<R> (Api::*change)(Params...), Args... args) {
  // The coroutine's frame holds this shared pointer because the change runs as a member of the API
  // object and may still use it while suspended.
  const std::shared_ptr<Api> api = ref.read(apiProvider);
  // Params come from the method's signature and Args from the call, so a method may take a const
  // reference where the caller passes a value. The arguments live in this frame, so such a
  // reference stays good until the change has ended.
  QCoro::Task<R> changing = (api.get()->*change)(std::move(args)...);
  if constexpr (std::is_void_v<R>) {
    // A change that throws leaves the function here, so the list is not loaded again.
    co_await std::move(changing);
    if (ref.mounted()) co_await notifier->refresh();
  } else {
    R answer = co_await std::move(changing);
    // A failed reload does not hide the answer: refresh puts that failure into the list's state,
    // and the caller still gets what the back end returned for the change.
    if (ref.mounted()) co_await notifier->refresh();
    co_return answer;
  }
}

}  // namespace

// ---- waiters --------------------------------------------------------------------------------------

QCoro::Task<QList<PosWaiter>> MgmtWaitersNotifier::build(Ref& ref) {
  // The session is watched, so a change of it builds the list again; the repository is only read
  // and starts no build.
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  const std::optional<CatalogScope> scope = staffScope(*session);
  if (!scope) co_return {};
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  // Every step checks that this build is still current: the cache goes with the container.
  const bool cached = co_await repository->hasCache(*scope);
  if (!ref.mounted()) co_return {};
  if (!cached) {
    // C++ allows no co_await inside a catch handler. The exception is kept here so that the
    // awaited markSyncAttempted can run after the handler, before the failure is thrown on.
    std::exception_ptr failure;
    try {
      co_await repository->syncFromApi(ref.read(waitersApiProvider), *scope, true);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!ref.mounted()) co_return {};
    if (failure) {
      // The next build reads the (possibly empty) cache instead of failing again.
      co_await repository->markSyncAttempted(*scope);
      std::rethrow_exception(failure);
    }
  }
  // Both paths end at the cache: after a first sync the list is read back from it, so a fresh load
  // and a later one come from the same source.
  co_return waiterList(co_await repository->getWaiters(*scope, false));
}

QCoro::Task<> MgmtWaitersNotifier::publishCache() {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentStaffScope(ref);
  // The number is taken before the await, so a refresh that started earlier can no longer replace
  // the list that holds this change.
  const int mine = ++generation_;
  QList<PosWaiter> waiters;
  // Without a scope the list stays empty and is published that way.
  if (scope) waiters = waiterList(co_await ref.read(posWaitersRepositoryProvider)->getWaiters(*scope, false));
  if (!ref.mounted()) co_return;
  publishLatest<PosWaiter>(this, mine, generation_, std::move(waiters), nullptr);
  // The selling side's list is rebuilt from the cache on its next read.
  ref.invalidate(posWaitersProvider);
}

// The sync and the read of the cache count as one load: a failure in either is captured and
// reaches publishLatest as a single outcome.
QCoro::Task<> MgmtWaitersNotifier::refresh() {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentStaffScope(ref);
  const int mine = ++generation_;
  // The number taken above matters on this path too: it outdates loads still running, so the
  // former branch's list cannot come back after a sign-out.
  if (!scope) {
    setState(AsyncValue<QList<PosWaiter>>::data({}));
    co_return;
  }
  std::optional<QList<PosWaiter>> loaded;
  std::exception_ptr failure;
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  try {
    co_await repository->syncFromApi(ref.read(waitersApiProvider), *scope, true);
    // If the container went during the sync, loaded stays empty and the mounted check further down
    // ends the coroutine before anything is published.
    if (ref.mounted()) loaded = waiterList(co_await repository->getWaiters(*scope, false));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && ref.mounted()) {
    // An error from recording the attempt is swallowed, so the state shows the sync's own failure
    // and not this one.
    try {
      co_await repository->markSyncAttempted(*scope);
    } catch (...) {
    }
  }
  if (!ref.mounted()) co_return;
  publishLatest<PosWaiter>(this, mine, generation_, std::move(loaded), failure);
}

QCoro::Task<PosWaiter> MgmtWaitersNotifier::create(WaiterPayload payload) {
  Ref ref = this->ref();
  // The scope is taken before the request, so the waiter is cached under the branch that was
  // selected when the call began, even if the session changes during the wait.
  const std::optional<CatalogScope> scope = currentStaffScope(ref);
  if (!scope) throw ApiException(resource::tenantRequiredMessage());
  const PosWaiter created =
      co_await ref.read(waitersApiProvider)->createWaiter(payload.code, payload.name, payload.nameAr, payload.sortOrder);
  // The waiter exists on the back end by now, so the caller gets it even when the container is
  // gone and the cache can no longer be reached.
  if (!ref.mounted()) co_return created;
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  co_await repository->upsertWaiter(*scope, created);
  if (ref.mounted()) co_await repository->markSyncAttempted(*scope);
  if (ref.mounted()) co_await publishCache();
  co_return created;
}

QCoro::Task<PosWaiter> MgmtWaitersNotifier::edit(QString id, WaiterPayload payload) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentStaffScope(ref);
  if (!scope) throw ApiException(resource::tenantRequiredMessage());
  const PosWaiter saved = co_await ref.read(waitersApiProvider)->updateWaiter(id, std::move(payload));
  if (!ref.mounted()) co_return saved;
  // The back end's answer is cached, not the payload, so the device holds the values as they were
  // really saved.
  co_await ref.read(posWaitersRepositoryProvider)->upsertWaiter(*scope, saved);
  if (ref.mounted()) co_await publishCache();
  co_return saved;
}

QCoro::Task<> MgmtWaitersNotifier::enable(QString id) { co_await setActive(std::move(id), true); }

QCoro::Task<> MgmtWaitersNotifier::disable(QString id) { co_await setActive(std::move(id), false); }

// The enable and disable calls give no waiter to store, so the new entry is worked out here: the
// known copy gets the new flag, and an id missing from the known list leads to a full sync
// instead.
QCoro::Task<> MgmtWaitersNotifier::setActive(QString id, bool active) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentStaffScope(ref);
  if (!scope) co_return;
  const std::shared_ptr<WaitersApi> api = ref.read(waitersApiProvider);
  if (active) {
    co_await api->enableWaiter(id);
  } else {
    co_await api->disableWaiter(id);
  }
  if (!ref.mounted()) co_return;
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  QList<PosWaiter> known = state().valueOrNull().value_or(QList<PosWaiter>());
  // What counts is whether the state holds a list, not whether that list has entries: a held empty
  // list is taken as it is, and the cache is read only when the state holds none.
  if (!state().hasValue()) known = waiterList(co_await repository->getWaiters(*scope, false));
  if (!ref.mounted()) co_return;
  std::optional<PosWaiter> found;
  for (const PosWaiter& w : known) {
    if (w.id == id) found = w;
  }
  if (found) {
    // Only a copy is changed here; the shown list follows when publishCache has read the cache
    // again.
    found->active = active;
    co_await repository->upsertWaiter(*scope, *found);
  } else {
    co_await repository->syncFromApi(api, *scope, true);
  }
  if (ref.mounted()) co_await publishCache();
}

QCoro::Task<> MgmtWaitersNotifier::reorderWaiters(QList<PosWaiter> waiters) {
  if (waiters.isEmpty()) co_return;
  Ref current = ref();
  // Checking here makes the caller fail at once, not after the saves queued before this one.
  // runReorder checks again because the session can change while it waits.
  if (!currentStaffScope(current)) throw ApiException(QStringLiteral("Connect online to reorder waiters."));
  // One order is saved at a time: each save starts once the one asked for before it has ended.
  SharedTask<void> mine(runReorder(lastReorder_, std::move(waiters)));
  // This coroutine does not suspend between reading lastReorder_ and replacing it, so two calls
  // cannot chain to the same save. Example: calls A, B and C in a row give B waiting for A and C
  // waiting for B. The task is shared because both the caller and the next save wait for it.
  lastReorder_ = mine;
  co_await mine;
}

QCoro::Task<> MgmtWaitersNotifier::runReorder(SharedTask<void> previous, QList<PosWaiter> waiters) {
  if (previous.isValid()) {
    try {
      co_await previous;
    } catch (...) {
      // That save reported its own failure.
    }
  }
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentStaffScope(ref);
  if (!scope) throw ApiException(QStringLiteral("Connect online to reorder waiters."));
  QList<WaitersApi::SortEntry> sent;
  std::vector<PosWaitersRepository::SortOrder> positions;
  // Example: for the ids "7", "tmp" and "9" the positions are 1, 2 and 3. The cache list gets all
  // three, while the request holds only (7, 1) and (9, 3); the gap keeps the sent positions equal
  // to the cached ones.
  for (int i = 0; i < waiters.size(); ++i) {
    const qint64 position = i + 1;
    positions.push_back({waiters[i].id, position});
    bool ok = false;
    const qint64 numeric = waiters[i].id.toLongLong(&ok);
    // For text that is no number toLongLong gives 0 and sets ok to false; the test for above 0
    // also drops "0" and negative ids.
    if (ok && numeric > 0) sent.append({numeric, position});
  }
  // With nothing to send, the cached positions stay untouched as well.
  if (sent.isEmpty()) co_return;
  co_await ref.read(waitersApiProvider)->reorderWaiters(sent);
  if (!ref.mounted()) co_return;
  co_await ref.read(posWaitersRepositoryProvider)->updateSortOrders(*scope, std::move(positions));
  if (ref.mounted()) co_await publishCache();
}

// ---- shifts ---------------------------------------------------------------------------------------

QCoro::Task<QList<BusinessShift>> MgmtShiftsNotifier::build(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  const std::optional<CatalogScope> scope = staffScope(*session);
  if (!scope) co_return {};
  const std::shared_ptr<BusinessShiftsApi> api = ref.read(businessShiftsApiProvider);
  // The loader below gets the storage by reference, so this shared pointer has to stay in the
  // frame until its await has ended. The fetch lambda holds its own share of the API object for
  // the same reason.
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  // Named first: a temporary passed into a coroutine call is destroyed twice by GCC 12.
  FetchBusinessShifts fetch = [api] { return api->fetchShifts(true); };
  auto loading = loadBusinessShiftsLocalFirst(std::move(fetch), scope->companyId, scope->branchId, *storage);
  co_return co_await std::move(loading);
}

QCoro::Task<> MgmtShiftsNotifier::refresh() {
  Ref ref = this->ref();
  const int mine = ++generation_;
  std::optional<QList<BusinessShift>> loaded;
  std::exception_ptr failure;
  try {
    const std::optional<CatalogScope> scope = currentStaffScope(ref);
    // Thrown inside the try, so a missing scope takes the same way as a failed fetch and ends up
    // in the state through publishLatest.
    if (!scope) throw ApiException(resource::tenantRequiredMessage());
    QList<BusinessShift> shifts = co_await ref.read(businessShiftsApiProvider)->fetchShifts(true);
    // Only the latest load may write the device's copy. Otherwise a slow, older answer would
    // overwrite the newer copy in storage, although publishLatest keeps it out of the state.
    if (ref.mounted() && mine == generation_) {
      cacheBusinessShifts(scope->companyId, scope->branchId, shifts, *ref.read(posOperationalStorageProvider));
    }
    // Set after the copy is written: if the caching throws, loaded stays empty and the failure is
    // published instead of the list.
    loaded = std::move(shifts);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;
  publishLatest<BusinessShift>(this, mine, generation_, std::move(loaded), failure);
}

// The shift and custom field changes are plain functions that hand back changeThenRefresh's task.
// The arguments are moved into that coroutine's frame, so nothing refers to this call's parameters
// once it has returned. The notifier goes in as a bare pointer, which is used after the change
// only while ref.mounted() holds.
QCoro::Task<BusinessShift> MgmtShiftsNotifier::create(BusinessShiftPayload payload) {
  return changeThenRefresh(this, ref(), businessShiftsApiProvider, &BusinessShiftsApi::createShift, std::move(payload));
}

QCoro::Task<BusinessShift> MgmtShiftsNotifier::edit(QString id, BusinessShiftPayload payload) {
  return changeThenRefresh(this, ref(), businessShiftsApiProvider, &BusinessShiftsApi::updateShift, std::move(id),
                           std::move(payload));
}

QCoro::Task<> MgmtShiftsNotifier::remove(QString id) {
  return changeThenRefresh(this, ref(), businessShiftsApiProvider, &BusinessShiftsApi::deleteShift, std::move(id));
}

// ---- custom fields --------------------------------------------------------------------------------

QCoro::Task<QList<CustomField>> MgmtCustomFieldsNotifier::build(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  // The ids themselves are not passed on: the scope only decides whether the back end is asked.
  if (!staffScope(*session)) co_return {};
  co_return co_await ref.read(customFieldsApiProvider)->fetchFields(true);
}

QCoro::Task<> MgmtCustomFieldsNotifier::refresh() {
  Ref ref = this->ref();
  const int mine = ++generation_;
  std::optional<QList<CustomField>> loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await ref.read(customFieldsApiProvider)->fetchFields(true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;
  publishLatest<CustomField>(this, mine, generation_, std::move(loaded), failure);
  // This also runs after a failed or overtaken load, because a change may already be saved on the
  // back end while the selling side still holds the older fields.
  ref.invalidate(posCustomFieldsProvider);
}

QCoro::Task<CustomField> MgmtCustomFieldsNotifier::create(CustomFieldPayload payload) {
  return changeThenRefresh(this, ref(), customFieldsApiProvider, &CustomFieldsApi::create, std::move(payload));
}

QCoro::Task<CustomField> MgmtCustomFieldsNotifier::edit(qint64 id, CustomFieldPayload payload) {
  return changeThenRefresh(this, ref(), customFieldsApiProvider, &CustomFieldsApi::update, id, std::move(payload));
}

// No field comes back from this call, so the new flag reaches the list only through the reload;
// there is no local flip as setActive does for waiters.
QCoro::Task<> MgmtCustomFieldsNotifier::enable(qint64 id) {
  return changeThenRefresh(this, ref(), customFieldsApiProvider, &CustomFieldsApi::enable, id);
}

QCoro::Task<> MgmtCustomFieldsNotifier::disable(qint64 id) {
  return changeThenRefresh(this, ref(), customFieldsApiProvider, &CustomFieldsApi::disable, id);
}

// ---- void reasons ---------------------------------------------------------------------------------

QCoro::Task<QList<VoidReason>> VoidReasonsNotifier::build(Ref& ref) {
  co_return ref.read(voidReasonRepositoryProvider)->getReasons();
}

// add, remove and save all end here. The list is written as a whole, so a caller must pass every
// reason that is to be kept, not just the changed one.
void VoidReasonsNotifier::store(const QList<VoidReason>& reasons) {
  setState(AsyncValue<QList<VoidReason>>::data(reasons));
  const std::shared_ptr<VoidReasonRepository> repository = ref().read(voidReasonRepositoryProvider);
  try {
    repository->saveReasons(reasons);
  } catch (...) {
    // What the device holds is shown again; the caller reports the failure.
    const std::exception_ptr failure = std::current_exception();
    // Reading the stored list back may fail too. The state then shows that second error, while the
    // caller still gets the first one, the failed write.
    try {
      setState(AsyncValue<QList<VoidReason>>::data(repository->getReasons()));
    } catch (...) {
      setState(AsyncValue<QList<VoidReason>>::error(std::current_exception()));
    }
    std::rethrow_exception(failure);
  }
}

void VoidReasonsNotifier::add(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  const QDateTime now = QDateTime::currentDateTime();
  // Example: a clock at 5000 ms since the epoch gives the id "vr-5000". The entry's time comes
  // from the same reading, so the two agree.
  VoidReason reason{QStringLiteral("vr-") + QString::number(now.toMSecsSinceEpoch()), trimmed, now};
  QList<VoidReason> next{reason};
  next.append(state().valueOrNull().value_or(QList<VoidReason>()));
  store(next);
}

void VoidReasonsNotifier::remove(const QString& id) {
  const std::optional<QList<VoidReason>> held = state().valueOrNull();
  // With no list held, going on would store an empty list over the reasons kept on the device.
  if (!held) return;
  QList<VoidReason> next;
  for (const VoidReason& r : *held) {
    // An unknown id filters nothing out; the unchanged list is still published and written.
    if (r.id != id) next.append(r);
  }
  store(next);
}

void VoidReasonsNotifier::save() {
  // This is a copy of the held list, so the reference given to store stays valid while store
  // replaces the state.
  const std::optional<QList<VoidReason>> held = state().valueOrNull();
  if (held) store(*held);
}

void VoidReasonsNotifier::refresh() {
  setState(AsyncValue<QList<VoidReason>>::loading());
  try {
    setState(AsyncValue<QList<VoidReason>>::data(ref().read(voidReasonRepositoryProvider)->reload()));
  } catch (...) {
    // The failure is both shown and thrown on, so a caller has to be ready for an exception,
    // unlike with the refresh methods of the back-end lists.
    setState(AsyncValue<QList<VoidReason>>::error(std::current_exception()));
    throw;
  }
}

// ---- promotions -----------------------------------------------------------------------------------

QCoro::Task<QList<MgmtPromotion>> MgmtPromotionsNotifier::build(Ref& ref) {
  co_return ref.read(mgmtPromotionRepositoryProvider)->getPromotions();
}

// Const objects at namespace scope are private to their source file by default. The extern
// declarations in the header give these definitions external linkage, so its include must stay.
const AsyncNotifierProvider<MgmtWaitersNotifier> mgmtWaitersProvider{
    {.name = QStringLiteral("mgmtWaitersProvider"), .tag = tenantScope(TenantScoped::mgmtWaiters)}};
const AsyncNotifierProvider<MgmtShiftsNotifier> mgmtShiftsProvider{
    {.name = QStringLiteral("mgmtShiftsProvider"), .tag = tenantScope(TenantScoped::mgmtShifts)}};
const AsyncNotifierProvider<MgmtCustomFieldsNotifier> mgmtCustomFieldsProvider{
    {.name = QStringLiteral("mgmtCustomFieldsProvider"), .tag = tenantScope(TenantScoped::mgmtCustomFields)}};
const AsyncNotifierProvider<VoidReasonsNotifier> voidReasonsProvider{
    {.name = QStringLiteral("voidReasonsProvider"), .tag = tenantScope(TenantScoped::voidReasons)}};
const AsyncNotifierProvider<MgmtPromotionsNotifier> mgmtPromotionsProvider{
    {.name = QStringLiteral("mgmtPromotionsProvider"), .tag = tenantScope(TenantScoped::mgmtPromotions)}};

}  // namespace orvo
