/*
 * Keeps the back office's list of cashier sessions, filled from a local cache and extended page by
 * page from the back end. load and refreshFromApi each begin a new list by raising a generation
 * number, and loadMore remembers the number it started under. After their waits, all three compare
 * numbers before writing state, so work for a replaced list ends silently. Concurrent load calls
 * share one running task, while a refresh runs on its own and overtakes a load in progress.
 */
#include "platform/async/spawn.h"
#include "features/management/providers/mgmt_cashier_sessions_provider.h"

#include <QSet>

#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"

namespace orvo {
namespace {

constexpr int kSessionsPage = MgmtCashierSessionsState::kPageSize;

// An empty company or branch counts as missing, the same as an absent one.
std::optional<CatalogScope> sessionsScope(const SessionStorage& session) {
  const QString company = session.companyId().value_or(QString());
  const QString branch = session.branchId().value_or(QString());
  if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
  return CatalogScope{company, branch};
}

// Rethrows the stored exception to sort it by type: an ApiException supplies its own text, and
// anything else goes through ApiJson with "load_failed" as the fallback.
QString sessionsFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.displayMessage();
  } catch (...) {
    return ApiJson::messageFor(std::current_exception(), QStringLiteral("load_failed"));
  }
}

QList<CashierSession> toSessionList(const std::vector<CashierSession>& sessions) {
  return QList<CashierSession>(sessions.begin(), sessions.end());
}

// Starts from a fresh state, so the loading flags are off and the page is back at 1. A full page
// suggests there is more: 20 sessions set hasMore, 7 do not. If exactly 20 exist, the next page
// comes back empty and clears it.
MgmtCashierSessionsState listedState(QList<CashierSession> sessions, std::optional<QString> error = std::nullopt) {
  MgmtCashierSessionsState state;
  state.hasMore = sessions.size() >= kSessionsPage;
  state.sessions = std::move(sessions);
  state.error = std::move(error);
  return state;
}

}  // namespace

MgmtCashierSessionsState MgmtCashierSessionsState::copyWith(const MgmtCashierSessionsChanges& changes) const {
  MgmtCashierSessionsState next = *this;
  if (changes.sessions) next.sessions = *changes.sessions;
  if (changes.initialLoading) next.initialLoading = *changes.initialLoading;
  if (changes.isLoadingMore) next.isLoadingMore = *changes.isLoadingMore;
  if (changes.page) next.page = *changes.page;
  if (changes.hasMore) next.hasMore = *changes.hasMore;
  if (changes.error) next.error = changes.error;
  if (changes.clearError) next.error.reset();
  return next;
}

MgmtCashierSessionsState MgmtCashierSessionsNotifier::build(Ref&) {
  // A rebuild forgets the running load, so the next call starts its own, and the raised generation
  // stops the old one from writing over the new state.
  loadInFlight_ = {};
  ++listGeneration_;
  return {};
}

QCoro::Task<> MgmtCashierSessionsNotifier::load() {
  // A finished task isn't reused: a call after the load has ended reads the cache again.
  if (!loadInFlight_.isValid() || loadInFlight_.isDone()) {
    loadInFlight_ = SharedTask<void>(startOwned(ref(), [&] { return runLoad(ref()); }));
  }
  // A local copy, because a rebuild may reset the member while this call is still waiting.
  const SharedTask<void> inFlight = loadInFlight_;
  co_await inFlight;
}

QCoro::Task<void> MgmtCashierSessionsNotifier::runLoad(Ref ref) {
  const std::optional<CatalogScope> scope = sessionsScope(*ref.read(sessionStorageProvider));
  // Raised before the scope check, so older work is overtaken even when there is no scope and the
  // list is only emptied.
  const int generation = beginList();
  if (!scope) {
    setState({});
    co_return;
  }
  // copyWith keeps the sessions already listed on screen while the cache is read.
  setState(state().copyWith({.initialLoading = true, .clearError = true}));
  const std::shared_ptr<PosCashierSessionsRepository> cache = ref.read(posCashierSessionsRepositoryProvider);
  try {
    auto reading = cache->getSessions(*scope);
    std::vector<CashierSession> cached = co_await std::move(reading);
    if (!ref.mounted() || !isCurrentList(generation)) co_return;
    // Only an empty cache leads to a request here. Cached sessions are shown as they are, and
    // bringing them up to date is left to refreshFromApi.
    if (cached.empty()) {
      MgmtCashierSessionsState syncing;
      syncing.initialLoading = true;
      syncing.isRefreshing = true;
      setState(std::move(syncing));
      auto sync = cache->syncFromApi(ref.read(cashierSessionsApiProvider), *scope);
      co_await std::move(sync);
      auto again = cache->getSessions(*scope);
      // Read back from the cache after the sync, so the list shown is the one a later load would
      // find.
      cached = co_await std::move(again);
      if (!ref.mounted() || !isCurrentList(generation)) co_return;
    }
    setState(listedState(toSessionList(cached)));
  } catch (...) {
    if (!ref.mounted() || !isCurrentList(generation)) co_return;
    MgmtCashierSessionsState failed;
    failed.error = sessionsFailureText(std::current_exception());
    setState(std::move(failed));
  }
}

QCoro::Task<> MgmtCashierSessionsNotifier::refreshFromApi() {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = sessionsScope(*ref.read(sessionStorageProvider));
  const int generation = beginList();
  if (!scope) {
    setState({});
    co_return;
  }
  const std::shared_ptr<PosCashierSessionsRepository> cache = ref.read(posCashierSessionsRepositoryProvider);
  // Stands outside the try block: without this read there is no list to fall back on if the sync
  // fails.
  auto reading = cache->getSessions(*scope);
  const QList<CashierSession> shown = toSessionList(co_await std::move(reading));  // a failure here is the caller's
  if (!ref.mounted() || !isCurrentList(generation)) co_return;
  MgmtCashierSessionsState refreshing;
  refreshing.sessions = shown;
  refreshing.isRefreshing = true;
  setState(std::move(refreshing));
  try {
    auto sync = cache->syncFromApi(ref.read(cashierSessionsApiProvider), *scope);
    co_await std::move(sync);
    auto again = cache->getSessions(*scope);
    QList<CashierSession> synced = toSessionList(co_await std::move(again));
    if (!ref.mounted() || !isCurrentList(generation)) co_return;
    setState(listedState(std::move(synced)));
  } catch (...) {
    if (!ref.mounted() || !isCurrentList(generation)) co_return;
    // A failed sync puts the cached sessions back together with the error, and listedState ends
    // the refreshing flag.
    setState(listedState(shown, sessionsFailureText(std::current_exception())));
  }
}

QCoro::Task<> MgmtCashierSessionsNotifier::loadMore() {
  Ref ref = this->ref();
  const MgmtCashierSessionsState current = state();
  if (current.isLoadingMore || !current.hasMore) co_return;
  if (!sessionsScope(*ref.read(sessionStorageProvider))) co_return;
  const int nextPage = current.page + 1;
  // Remembers the current generation without raising it, since a further page extends this list
  // and doesn't start a new one.
  const int generation = listGeneration_;
  // Set before the first wait, so a second call made meanwhile returns at the check above.
  setState(current.copyWith({.isLoadingMore = true, .clearError = true}));
  try {
    auto fetching = ref.read(cashierSessionsApiProvider)->listSessions(nextPage, kSessionsPage);
    const QList<CashierSession> fetched = co_await std::move(fetching);
    // A page of a list that a load or a refresh replaced meanwhile belongs to no list shown now.
    if (!ref.mounted() || !isCurrentList(generation)) co_return;
    // Read again after the wait instead of using the copy taken at the start, so that later
    // changes to the state aren't lost.
    QList<CashierSession> sessions = state().sessions;
    QSet<QString> listed;
    for (const CashierSession& session : sessions) listed.insert(session.id);
    for (const CashierSession& session : fetched) {
      // Pages shift when a session is opened between two requests: the last one of page 1 moves to
      // page 2 and arrives a second time. Entries without an id can't be compared and are left
      // out.
      if (session.id.isEmpty() || listed.contains(session.id)) continue;
      listed.insert(session.id);
      sessions.append(session);
    }
    setState(state().copyWith({.sessions = sessions,
                               .isLoadingMore = false,
                               .page = nextPage,
                               .hasMore = fetched.size() >= kSessionsPage}));
  } catch (...) {
    if (!ref.mounted() || !isCurrentList(generation)) co_return;
    // The page number stays as it was, so the next attempt asks for the same page again.
    setState(state().copyWith({.isLoadingMore = false, .error = sessionsFailureText(std::current_exception())}));
  }
}

const NotifierProvider<MgmtCashierSessionsNotifier> mgmtCashierSessionsProvider{
    {.name = QStringLiteral("mgmtCashierSessionsProvider"), .tag = tenantScope(TenantScoped::mgmtCashierSessions)}};

}  // namespace orvo
