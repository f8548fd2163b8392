/*
 * Serves the waiters of a company and branch from a local cache, filling it from the back end when
 * it is missing or a refresh is asked for. The published list is read back from the cache after a
 * sync, so a failed sync still shows what was stored before. The session key ties the parts
 * together: it names the syncs under way, marks which session the shown list belongs to, and its
 * change rebuilds the list and clears the selected waiter. Creating a waiter goes to the back end
 * first, then to the cache and the shown list.
 */
#include "features/pos/providers/pos_waiters_providers.h"

#include <QLoggingCategory>

#include <algorithm>

#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_waiters_repository.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/services/waiters_api.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "platform/async/spawn.h"

namespace orvo {

// A call whose arguments are built in place (braces, lambdas, converted or returned values) is named before
// it is awaited: GCC 12 destroys such temporaries of a co_await expression twice.

namespace {

Q_LOGGING_CATEGORY(lcWaiters, "orvo.waiters")

QList<PosWaiter> toList(const std::vector<PosWaiter>& waiters) { return QList<PosWaiter>(waiters.begin(), waiters.end()); }

// An id missing from the session compares as an empty string, so it cannot match a scope whose ids
// are filled.
bool sessionSelects(const SessionStorage& session, const CatalogScope& scope) {
  return session.companyId().value_or(QString()) == scope.companyId &&
         session.branchId().value_or(QString()) == scope.branchId;
}

}  // namespace

namespace providers {

std::optional<QString> computePosWaitersSessionKey(Ref& ref) { return computePosSessionKey(ref); }

std::shared_ptr<PosWaitersRepository> buildPosWaitersRepository(Ref& ref) {
  // The database is watched, so a change of it builds a new repository.
  return std::make_shared<PosWaitersRepository>(ref.watch(posCatalogDatabaseProvider));
}

QList<PosWaiter> currentPosWaiters(Ref& ref) {
  // Without a session key the list is empty whatever the notifier still holds. While the waiters
  // load or have failed with no value, it is empty as well.
  if (!ref.watch(posWaitersSessionKeyProvider)) return {};
  return ref.watch(posWaitersProvider).valueOrNull().value_or(QList<PosWaiter>());
}

}  // namespace providers

QCoro::Task<QList<PosWaiter>> PosWaitersNotifier::build(Ref& ref) {
  books_ = std::make_shared<Bookkeeping>();
  ref.listen(posWaitersSessionKeyProvider,
             [books = books_, self = ref](const std::optional<std::optional<QString>>& previous,
                                          const std::optional<QString>& next) mutable {
               // Only leaving a known key counts, be it for another key or for none. The first key
               // after none does not trigger a rebuild here.
               if (!previous || !*previous || **previous == next) return;
               // The running syncs are not stopped, only forgotten, so a later caller starts its
               // own instead of joining one of the old session.
               books->inFlight.clear();
               books->lastKey.reset();
               if (self.mounted()) self.invalidateSelf();
             });
  const std::optional<QString> key = ref.read(posWaitersSessionKeyProvider);
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(key);
  if (!scope) co_return {};
  const std::shared_ptr<Bookkeeping> books = books_;
  books->lastKey = key;
  co_await ensureCache(*scope, *key);
  // The key may have changed during the sync: the listener resets lastKey and loadAndPublish may
  // set another, and in both cases this build no longer speaks for the shown list.
  if (!ref.mounted() || books->lastKey != key) co_return {};
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  co_return toList(co_await repository->getWaiters(*scope));
}

QCoro::Task<> PosWaitersNotifier::ensureCache(CatalogScope scope, QString key) {
  const std::shared_ptr<PosWaitersRepository> repository = ref().read(posWaitersRepositoryProvider);
  Ref ref = this->ref();
  // An existing cache is used as it is, without asking the back end; only refreshes go past this
  // check.
  if (co_await repository->hasCache(scope)) co_return;
  if (!ref.mounted()) co_return;
  co_await syncFor(scope, key);
}

SharedTask<void> PosWaitersNotifier::syncFor(CatalogScope scope, const QString& key) {
  // Callers with the same key join the sync under way, so it sends its request once.
  if (auto found = books_->inFlight.find(key); found != books_->inFlight.end()) return found->task;
  Ref ref = this->ref();
  // The number tells this sync from a later one entered under the same key; forgetWhenDone relies
  // on it.
  const int id = ++books_->nextId;
  // Shared by every caller, so it belongs to the provider: a caller that goes must not cut it off.
  SharedTask<void> sync(startOwned(ref, [&] {
    return forgetWhenDone(books_, key, id,
                          syncOnce(ref, ref.read(posWaitersRepositoryProvider), ref.read(waitersApiProvider),
                                   ref.read(sessionStorageProvider), scope));
  }));
  books_->inFlight.insert(key, Sync{id, sync});
  return sync;
}

QCoro::Task<void> PosWaitersNotifier::syncOnce(Ref ref, std::shared_ptr<PosWaitersRepository> repository,
                                               std::shared_ptr<WaitersApi> api, std::shared_ptr<SessionStorage> session,
                                               CatalogScope scope) {
  // The client asks for the branch selected in the session: another branch's waiters are never stored
  // under this one.
  if (!sessionSelects(*session, scope)) co_return;
  // A failure is logged and not passed on, so that callers go on to read the cache. The attempt is
  // marked after the handler because co_await is not allowed inside a catch block.
  try {
    co_await repository->syncFromApi(api, scope);
    co_return;
  } catch (...) {
    qCDebug(lcWaiters).noquote() << "[waiters] sync failed:" << ApiJson::messageFor(std::current_exception());
  }
  if (!ref.mounted()) co_return;
  // A failure to mark is swallowed too: forgetWhenDone removes its entry only if this task ends
  // without throwing.
  try {
    co_await repository->markSyncAttempted(scope);
  } catch (...) {
  }
}

QCoro::Task<void> PosWaitersNotifier::forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                     QCoro::Task<void> sync) {
  co_await std::move(sync);  // never fails
  // Suppose the map was cleared while sync 1 ran and sync 2 was then entered under the same key:
  // the end of sync 1 finds id 2 and leaves that entry alone.
  if (auto found = books->inFlight.find(key); found != books->inFlight.end() && found->id == id) {
    books->inFlight.erase(found);
  }
}

QCoro::Task<> PosWaitersNotifier::ensureCachedFor(QString companyId, QString branchId) {
  if (companyId.isEmpty() || branchId.isEmpty()) co_return;
  const CatalogScope scope{companyId, branchId};
  // With refresh false the back end is asked only if this scope has no cache, but the list is
  // published either way.
  co_await loadAndPublish(scope, false);
}

QCoro::Task<> PosWaitersNotifier::refreshFromApi() {
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref().read(posWaitersSessionKeyProvider));
  // No usable session key means no scope to refresh, and the call ends quietly.
  if (!scope) co_return;
  co_await refreshFromApiFor(scope->companyId, scope->branchId);
}

QCoro::Task<> PosWaitersNotifier::refreshFromApiFor(QString companyId, QString branchId) {
  if (companyId.isEmpty() || branchId.isEmpty()) co_return;
  const CatalogScope scope{companyId, branchId};
  co_await loadAndPublish(scope, true);
}

QCoro::Task<> PosWaitersNotifier::loadAndPublish(CatalogScope scope, bool refresh) {
  (void)state();
  Ref ref = this->ref();
  std::optional<QString> key = ref.read(posWaitersSessionKeyProvider);
  // Without a session key one is put together from user, company and branch: user 7, company 3 and
  // branch 5 give "7:3:5", and ":3:5" when nobody is signed in. It serves both to share the sync
  // and to mark the published list.
  if (!key) {
    const AsyncValue<std::optional<AuthState>> auth = ref.read(authProvider);
    const std::optional<std::optional<AuthState>> signedIn = auth.valueOrNull();
    const QString userId = signedIn && *signedIn ? (*signedIn)->user.id : QString();
    key = userId + QLatin1Char(':') + scope.companyId + QLatin1Char(':') + scope.branchId;
  }
  if (refresh) {
    co_await syncFor(scope, *key);
  } else {
    co_await ensureCache(scope, *key);
  }
  if (!ref.mounted()) co_return;
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  const QList<PosWaiter> waiters = toList(co_await repository->getWaiters(scope));
  if (!ref.mounted()) co_return;
  // Set together with the list, with no wait in between, so the key and the waiters it stands for
  // never part. A build still waiting under a different key then gives up its own result.
  books_->lastKey = key;
  setState(AsyncValue<QList<PosWaiter>>::data(waiters));
}

QCoro::Task<PosWaiter> PosWaitersNotifier::createWaiter(QString name, QString nameAr, QString code) {
  const AsyncValue<QList<PosWaiter>> current = state();
  Ref ref = this->ref();
  const std::optional<QString> key = ref.read(posWaitersSessionKeyProvider);
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(key);
  // The scope is fixed before the request, so the new waiter is stored under the company and
  // branch it was created for, even if the session changes meanwhile.
  if (!scope) throw ApiException(resource::tenantRequiredMessage());
  const QList<PosWaiter> listed = current.valueOrNull().value_or(QList<PosWaiter>());
  // The new waiter goes behind the highest order shown: orders 1, 2 and 5 give 6, and an empty or
  // unloaded list gives 1.
  qint64 sortOrder = 1;
  if (!listed.isEmpty()) {
    sortOrder = std::max_element(listed.begin(), listed.end(), [](const PosWaiter& a, const PosWaiter& b) {
                  return a.sortOrder < b.sortOrder;
                })->sortOrder + 1;
  }
  const std::shared_ptr<PosWaitersRepository> repository = ref.read(posWaitersRepositoryProvider);
  const std::shared_ptr<WaitersApi> api = ref.read(waitersApiProvider);
  // The code goes first here, unlike in this method's own parameters. A refusal by the back end
  // reaches the caller, and nothing has been stored or shown by then.
  const PosWaiter created = co_await api->createWaiter(code, name, nameAr, sortOrder);
  if (!ref.mounted()) co_return created;
  try {
    co_await repository->upsertWaiter(*scope, created);
    if (ref.mounted()) co_await repository->markSyncAttempted(*scope);
  } catch (...) {
    // The waiter exists on the back end; the next refresh brings it into the cache.
    qCDebug(lcWaiters).noquote() << "[waiters] local store failed:" << ApiJson::messageFor(std::current_exception());
  }
  if (ref.mounted() && books_->lastKey && books_->lastKey == ref.read(posWaitersSessionKeyProvider)) {
    QList<PosWaiter> next = state().valueOrNull().value_or(QList<PosWaiter>());
    next.append(created);
    // Ordered by sortOrder, then by name; the sort is stable, so a new waiter equal in both lands
    // behind the one already listed.
    std::stable_sort(next.begin(), next.end(), [](const PosWaiter& a, const PosWaiter& b) {
      if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
      return a.name < b.name;
    });
    setState(AsyncValue<QList<PosWaiter>>::data(std::move(next)));
  }
  co_return created;
}

std::optional<PosWaiter> SelectedPosWaiterNotifier::build(Ref& ref) {
  ref.listen(posWaitersSessionKeyProvider,
             [this](const std::optional<std::optional<QString>>& previous, const std::optional<QString>& next) {
               // A change away from a known key drops the selection, since the chosen waiter
               // belongs to the session that was left.
               if (!previous || !*previous || **previous == next) return;
               setState(std::nullopt);
             });
  return std::nullopt;
}

const Provider<std::optional<QString>> posWaitersSessionKeyProvider{
    providers::computePosWaitersSessionKey, {.name = QStringLiteral("posWaitersSessionKeyProvider")}};
const Provider<std::shared_ptr<PosWaitersRepository>> posWaitersRepositoryProvider{
    providers::buildPosWaitersRepository, {.name = QStringLiteral("posWaitersRepositoryProvider")}};
const AsyncNotifierProvider<PosWaitersNotifier> posWaitersProvider{
    {.name = QStringLiteral("posWaitersProvider"), .tag = tenantScope(TenantScoped::posWaiters)}};
const Provider<QList<PosWaiter>> posWaitersListProvider{providers::currentPosWaiters,
                                                       {.name = QStringLiteral("posWaitersListProvider")}};
const NotifierProvider<SelectedPosWaiterNotifier> selectedPosWaiterProvider{
    {.name = QStringLiteral("selectedPosWaiterProvider"), .tag = tenantScope(TenantScoped::selectedPosWaiter)}};

}  // namespace orvo
