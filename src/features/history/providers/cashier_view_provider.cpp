/*
 * Loads a period's cashier sessions and the ledger of one selected session into a single
 * CashierViewState. A step copies the state, changes the copy and publishes it with setState;
 * after a wait it takes a fresh copy, since other steps may have run meanwhile. List loads and
 * ledger loads each have a counter: a load remembers the number it drew and drops its answer once
 * the counter has moved on. The list comes first, because selectSession accepts only ids found in
 * it, and a new list without the selected session also clears the ledger.
 */
#include "features/history/providers/cashier_view_provider.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/session_storage.h"
#include "features/history/providers/history_loading.h"
#include "features/pos/providers/pos_session_provider.h"

namespace orvo {
namespace {

bool inRange(const CashierSession& session, const std::optional<HistoryDateRange>& range) {
  return !range || SalesHistoryMapper::sessionInDateRange(session, range->start, range->end);
}

// Only the presence of a key counts: an empty "transactions" array still marks the session as
// carrying a ledger.
bool carriesLedger(const CashierSession& session) {
  return session.raw.is_object() && (session.raw.contains("transactions") || session.raw.contains("cash_movements"));
}

}  // namespace

std::optional<CashierSession> CashierViewState::selectedSession() const {
  if (!selectedSessionId) return std::nullopt;
  for (const CashierSession& session : sessions) {
    if (session.id == *selectedSessionId) return session;
  }
  return std::nullopt;
}

QList<HistoryRow> CashierViewState::sessionRows() const {
  QList<HistoryRow> rows;
  for (const CashierSession& session : sessions) rows.append(CashierViewMapper::sessionRow(session));
  return rows;
}

QList<HistoryRow> CashierViewState::transactionRows() const {
  QList<HistoryRow> rows;
  for (int i = 0; i < transactions.size(); ++i) rows.append(CashierViewMapper::transactionRow(transactions[i], i));
  return rows;
}

// With cash effects 100 and -30, a last running cash of 70 is returned as it stands; if that field
// is 0, the effects are added up to the same 70. Anything within 0.0001 of zero counts as 0.
double CashierViewState::transactionsTotal() const {
  if (transactions.isEmpty()) return 0;
  if (std::abs(transactions.last().runningCash) > 0.0001) return transactions.last().runningCash;
  double sum = 0;
  for (const CashierSessionTransaction& t : transactions) sum += t.cashEffect;
  return sum;
}

CashierViewState CashierViewNotifier::build(Ref&) { return CashierViewState{}; }

QList<CashierSession> CashierViewNotifier::mergeActiveSession(const QList<CashierSession>& listed,
                                                              const std::optional<CashierSession>& local,
                                                              const std::optional<HistoryDateRange>& range) {
  // Without a local session that has an id and lies in the period, the list comes back as it was,
  // neither made unique nor sorted.
  if (!local || local->id.isEmpty()) return listed;
  if (!inRange(*local, range)) return listed;
  QList<CashierSession> merged = uniqueById(listed, false);
  const auto found = std::find_if(merged.begin(), merged.end(),
                                  [&local](const CashierSession& session) { return session.id == local->id; });
  // A session not listed yet is added. A listed one gives way to the local copy, except when only
  // the listed copy carries a ledger, which the replacement would lose.
  if (found == merged.end()) {
    merged.append(*local);
  } else if (carriesLedger(*local) || !carriesLedger(*found)) {
    *found = *local;
  }
  // An added session sits at the end until this sort. Being stable, it leaves sessions with the
  // same opening time, or with none, in their previous order.
  std::stable_sort(merged.begin(), merged.end(), [](const CashierSession& a, const CashierSession& b) {
    return newerFirst(a.openedAt, b.openedAt);
  });
  return merged;
}

QCoro::Task<> CashierViewNotifier::initialize(HistoryDateRange range) {
  CashierViewState next = state();
  next.dateRange = range;
  setState(std::move(next));
  co_await loadSessions();
}

QCoro::Task<> CashierViewNotifier::applyDateRange(HistoryDateRange range) {
  ++ledgerLoads_;  // a ledger still on its way belongs to the old period
  CashierViewState next = state();
  next.dateRange = range;
  next.selectedSessionId.reset();
  next.transactions.clear();
  next.detailLoaded = false;
  // The ledger load dropped above returns without touching the state, so its loading flag has to
  // be cleared here.
  next.loadingMovements = false;
  next.sessionsError.reset();
  next.movementsError.reset();
  setState(std::move(next));
  co_await loadSessions();
}

QCoro::Task<> CashierViewNotifier::loadSessions() {
  Ref ref = this->ref();
  const std::shared_ptr<SessionStorage> storage = ref.read(sessionStorageProvider);
  if (const std::optional<QString> missing = historyTenantError(*storage)) {
    CashierViewState next = state();
    next.sessions.clear();
    next.loadingSessions = false;
    next.sessionsError = missing;
    setState(std::move(next));
    co_return;
  }
  const int load = ++listLoads_;
  // Copied before the wait, so that the query, the day filter and the merge below work on one and
  // the same period.
  const std::optional<HistoryDateRange> range = state().dateRange;
  {
    CashierViewState next = state();
    next.loadingSessions = true;
    next.sessionsError.reset();
    setState(std::move(next));
  }
  // The failure is kept and looked at only after the check for a newer load, so an outdated error
  // is dropped just like an outdated list.
  std::exception_ptr failure;
  QList<CashierSession> listed;
  try {
    const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
    const HistoryQueryPeriod period = historyQueryPeriod(range);
    listed = co_await api->listSessions(1, CashierViewState::kPageSize, period.from, period.to);
  } catch (...) {
    failure = std::current_exception();
  }
  // A newer list load (another period, a refresh) answers for the screen now.
  if (!ref.mounted() || load != listLoads_) co_return;
  CashierViewState next = state();
  next.loadingSessions = false;
  // The sessions shown before stay in place next to the error text.
  if (failure) {
    next.sessionsError = historyLoadFailureText(failure);
    setState(std::move(next));
    co_return;
  }
  QList<CashierSession> kept;
  for (const CashierSession& session : listed) {
    if (inRange(session, range)) kept.append(session);
  }
  const QList<CashierSession> merged =
      mergeActiveSession(kept, ref.read(posSessionProvider).session, range);
  const bool survives =
      next.selectedSessionId && std::any_of(merged.begin(), merged.end(), [&next](const CashierSession& s) {
        return s.id == *next.selectedSessionId;
      });
  next.sessions = merged;
  if (!survives) {
    // Makes a ledger load still under way drop its answer, since the selection it was meant for is
    // gone.
    ++ledgerLoads_;
    next.selectedSessionId.reset();
    next.transactions.clear();
    next.detailLoaded = false;
    next.loadingMovements = false;
  }
  setState(std::move(next));
}

QCoro::Task<> CashierViewNotifier::selectSession(QString id, bool forceReload) {
  {
    const CashierViewState& current = state();
    // After a failed load detailLoaded is false, so choosing the same session again retries it.
    if (!forceReload && current.selectedSessionId == id && current.detailLoaded) co_return;
    const bool listed = std::any_of(current.sessions.begin(), current.sessions.end(),
                                    [&id](const CashierSession& s) { return s.id == id; });
    if (!listed) co_return;
  }
  Ref ref = this->ref();
  const int load = ++ledgerLoads_;
  {
    CashierViewState next = state();
    next.selectedSessionId = id;
    // The previous session's rows must not stand under the new selection while its ledger loads.
    next.transactions.clear();
    next.movementsError.reset();
    next.loadingMovements = true;
    next.detailLoaded = false;
    setState(std::move(next));
  }
  std::exception_ptr failure;
  CashierSessionWithRaw fetched;
  try {
    const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
    fetched = co_await api->fetchSessionWithRaw(id);
  } catch (...) {
    failure = std::current_exception();
  }
  // Another session was chosen meanwhile (or this one again, or the period changed): its answer rules.
  if (!ref.mounted() || load != ledgerLoads_ || state().selectedSessionId != id) co_return;
  CashierViewState next = state();
  next.loadingMovements = false;
  if (failure) {
    next.movementsError = historyLoadFailureText(failure);
    next.detailLoaded = false;
    setState(std::move(next));
    co_return;
  }
  const QList<CashierSessionTransaction> ledger = fetched.session.resolveLedgerTransactions();
  // The list takes over the fetched session too, so its row and selectedSession() agree with the
  // ledger shown.
  for (CashierSession& session : next.sessions) {
    if (session.id == id) session = fetched.session;
  }
  // Only the key names are logged, not the values; an answer that is no object logs "[]".
  QStringList keys;
  if (fetched.raw.is_object()) {
    for (auto it = fetched.raw.begin(); it != fetched.raw.end(); ++it) keys << QString::fromStdString(it.key());
  }
  qDebug().noquote() << QStringLiteral("[CashierView] session show keys: [") +
                            (keys.isEmpty() ? QString() : QLatin1Char('"') + keys.join(QStringLiteral("\",\"")) +
                                                              QLatin1Char('"')) +
                            QLatin1Char(']');
  next.transactions = ledger;
  next.detailLoaded = true;
  setState(std::move(next));
}

QCoro::Task<> CashierViewNotifier::refresh() {
  Ref ref = this->ref();
  {
    CashierViewState next = state();
    next.isRefreshing = true;
    next.sessionsError.reset();
    setState(std::move(next));
  }
  co_await loadSessions();
  if (!ref.mounted()) co_return;
  // Read after the list load, which may have cleared the selection. The reload is forced because a
  // surviving selection can still have detailLoaded set, and selectSession would then return at
  // once.
  if (const std::optional<QString> selected = state().selectedSessionId) {
    co_await selectSession(*selected, true);
    if (!ref.mounted()) co_return;
  }
  CashierViewState next = state();
  next.isRefreshing = false;
  setState(std::move(next));
}

const NotifierProvider<CashierViewNotifier> cashierViewProvider{{.name = QStringLiteral("cashierViewProvider")}};

}  // namespace orvo
