/*
 * Keeps the table board of the selected branch current: it fetches the tables, publishes them as
 * state and arms a one-shot timer for the next fetch. Refreshes form a chain through the shared
 * bookkeeping, where a new one waits for its predecessor and goes on only if its board number is
 * still current. A branch change raises that number and clears the tables, which voids answers
 * still under way. The end of a refresh, failed or not, arms the next poll while polling is
 * enabled, the screen is active and the board has tables.
 */
#include "features/pos/providers/pos_table_status_provider.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "core/services/pos_tags_api.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/async/spawn.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcTables, "orvo.tables")

std::optional<QString> selectedBranchIdOf(const AsyncValue<TenantState>& tenant) {
  // A tenant still loading without a value, or one with no branch selected, gives nullopt, so
  // gaining or losing the branch counts as a change too.
  const std::optional<TenantState> state = tenant.valueOrNull();
  if (!state || !state->selectedBranch) return std::nullopt;
  return state->selectedBranch->id;
}

}  // namespace

int PosTableStatusState::occupiedCount() const {
  int count = 0;
  for (const PosTable& table : tables) {
    if (isPosTableOccupied(table)) ++count;
  }
  return count;
}

int PosTableStatusState::freeCount() const {
  int count = 0;
  for (const PosTable& table : tables) {
    if (isPosTableAvailable(table)) ++count;
  }
  return count;
}

std::chrono::seconds tablePollInterval(int occupied, int total) {
  // The share is a percentage: 5 of 20 tables give 25 and a wait of 45 s, 13 of 20 give 65 and 15
  // s. A total of 0 counts as 0 percent, which avoids the division and gives 60 s.
  const double share = total > 0 ? static_cast<double>(occupied) / total * 100.0 : 0.0;
  if (share <= 20) return std::chrono::seconds(60);
  if (share <= 40) return std::chrono::seconds(45);
  if (share <= 60) return std::chrono::seconds(30);
  if (share <= 80) return std::chrono::seconds(15);
  return std::chrono::seconds(10);
}

PosTableStatusState PosTableStatusNotifier::build(Ref& ref) {
  // Each build gets its own bookkeeping; a refresh of an earlier build holds on to the old one
  // through its shared pointer.
  books_ = std::make_shared<Bookkeeping>();
  ref.onDispose([this] { cancelPoll(); });
  ref.listenSelect(tenantProvider, selectedBranchIdOf,
                   [this, self = ref](const std::optional<std::optional<QString>>&, const std::optional<QString>&) {
                     if (!self.mounted()) return;
                     cancelPoll();
                     // Refreshes that were started or queued for the old branch carry the lower
                     // number and drop out at their next check.
                     ++books_->board;
                     PosTableStatusState board;
                     board.pollingEnabled = state().pollingEnabled;
                     setState(board);
                     if (!board.pollingEnabled) return;
                     // The first fetch for the new branch starts on a later turn, by which time
                     // the provider may be gone, so mounted() is checked again.
                     postToEventLoop(QCoreApplication::instance(), [this, self] {
                       if (self.mounted()) spawn(self, [&] { return beginPolling(); }, "tables.beginPolling");
                     });
                   });
  return {};
}

QCoro::Task<> PosTableStatusNotifier::startPolling() {
  setState([this] {
    PosTableStatusState next = state();
    next.pollingEnabled = true;
    return next;
  }());
  co_await beginPolling();
}

void PosTableStatusNotifier::stopPolling(bool updateState) {
  // Only the timer is cancelled. A refresh already running goes on, and with updateState false
  // pollingEnabled stays set, so its end can arm the timer again.
  cancelPoll();
  if (!updateState) return;
  PosTableStatusState next = state();
  next.pollingEnabled = false;
  setState(std::move(next));
}

void PosTableStatusNotifier::setScreenActive(bool active) {
  if (!ref().mounted()) {
    cancelPoll();
    return;
  }
  PosTableStatusState next = state();
  if (next.screenActive == active) return;
  cancelPoll();
  next.screenActive = active;
  setState(std::move(next));
  if (active && state().pollingEnabled) scheduleNextPoll();
}

QCoro::Task<> PosTableStatusNotifier::beginPolling() {
  // The refresh arms the next poll itself, so a pending one is dropped first to keep it from
  // firing in between.
  cancelPoll();
  const PosTableStatusState current = state();
  if (current.pollingEnabled && current.screenActive) co_await refreshNow();
}

QCoro::Task<> PosTableStatusNotifier::refreshNow() {
  const std::shared_ptr<Bookkeeping> books = books_;
  // The previous task and the board number are taken at the time of the call, before lastRefresh
  // is replaced. With A running, B waits for A and a later C waits for B.
  SharedTask<void> refresh(runRefresh(this, ref(), books, books->lastRefresh, books->board));
  books->lastRefresh = refresh;
  co_await refresh;
}

QCoro::Task<void> PosTableStatusNotifier::runRefresh(PosTableStatusNotifier* self, Ref ref,
                                                     std::shared_ptr<Bookkeeping> books, SharedTask<void> previous,
                                                     int board) {
  if (previous.isValid()) co_await previous;  // never fails
  // Tested after each wait, before self is touched: mounted() comes first because the notifier may
  // be gone by then.
  const auto current = [&] { return ref.mounted() && books->board == board; };
  if (!current()) co_return;

  {
    PosTableStatusState start = self->state();
    if (start.tables.isEmpty()) {
      start.loading = true;
    } else {
      start.refreshing = true;
    }
    start.error.reset();
    self->setState(std::move(start));
  }

  std::optional<QList<PosTable>> fetched;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<PosTagsApi> api = ref.read(posTagsApiProvider);
    fetched = co_await api->fetchTables();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current()) co_return;

  // The state is read afresh because polling or the foreground flag may have changed during the
  // fetch. On failure the tables and lastRefreshAt stay as they were, and only the error is set.
  PosTableStatusState next = self->state();
  next.loading = false;
  next.refreshing = false;
  if (failure) {
    next.error = ApiJson::messageFor(failure);
    qCDebug(lcTables).noquote() << "[tables] refresh failed:" << *next.error;
    self->setState(std::move(next));
  } else {
    next.tables = *fetched;
    next.lastRefreshAt = systemClock().now().toLocalTime();
    next.error.reset();
    self->setState(std::move(next));

    PosOrderTypesNotifier& orderTypes = ref.notifier(posOrderTypesProvider);
    if (const std::optional<PosTable> selected = ref.read(posOrderTypesProvider).selectedTable) {
      // A selected table that the answer no longer contains is left as it is.
      for (const PosTable& table : *fetched) {
        if (table.id == selected->id) {
          orderTypes.updateSelectedTableRecord(table);
          break;
        }
      }
    }
  }
  const PosTableStatusState after = self->state();
  if (after.pollingEnabled && after.screenActive) self->scheduleNextPoll();
}

void PosTableStatusNotifier::scheduleNextPoll() {
  cancelPoll();
  const PosTableStatusState current = state();
  if (!current.pollingEnabled || !current.screenActive || current.tables.isEmpty()) return;
  const std::chrono::seconds wait = tablePollInterval(current.occupiedCount(), static_cast<int>(current.tables.size()));
  pollTimer_ = systemClock().startTimer(wait, [this, self = ref()] {
    pollTimer_.reset();  // fired: nothing is armed until the refresh arms the next poll
    if (self.mounted()) spawn(self, [&] { return refreshNow(); }, "tables poll");
  });
}

const NotifierProvider<PosTableStatusNotifier> posTableStatusProvider{
    {.name = QStringLiteral("posTableStatusProvider"), .tag = tenantScope(TenantScoped::posTableStatus)}};

}  // namespace orvo
