/*
 * Loads the invoices of the sales history page by page, keeps them unique and newest first, and
 * fetches the detail of the one selected. Only the period goes to the back end; document number
 * and user are filtered over the loaded list. A first-page load raises generation_, and answers of
 * list loads begun under an older generation are dropped. Callers asking for the same period and
 * user choice while a first page is loading join that load instead of starting another. State is
 * copied, changed and published with setState, and read afresh after a wait.
 */
#include "features/history/providers/sales_history_provider.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/services/invoices_api.h"
#include "core/services/session_storage.h"
#include "core/utils/invoice_readers.h"
#include "features/history/providers/history_loading.h"
#include "platform/async/spawn.h"

namespace orvo {
namespace {

InvoicesApi::ListFilters queryOf(const SalesHistoryFilters& filters) {
  const HistoryQueryPeriod period = historyQueryPeriod(filters.dateRange);
  InvoicesApi::ListFilters query;
  query.fromDate = period.from;
  query.toDate = period.to;
  return query;
}

// The rows of one answer the history takes: at most the page size it asked for, in the answer's order. A
// back end that sends more (a page size it does not honour) would otherwise fill the list without bound.
QList<InvoiceRecord> keepPage(QList<InvoiceRecord> fetched) {
  if (fetched.size() > SalesHistoryState::kPageSize) {
    fetched.remove(SalesHistoryState::kPageSize, fetched.size() - SalesHistoryState::kPageSize);
    fetched.squeeze();
  }
  return fetched;
}

bool sameRange(const std::optional<HistoryDateRange>& a, const std::optional<HistoryDateRange>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->start == b->start && a->end == b->end);
}

}  // namespace

// ---- state ----------------------------------------------------------------------------------------

QList<InvoiceRecord> SalesHistoryState::filteredInvoices() const {
  // Without a known user id the user filter is off, and invoices of all users are shown.
  const bool byUser = !filters.showAllUsers && currentUserId && !currentUserId->isEmpty();
  QList<InvoiceRecord> shown;
  for (const InvoiceRecord& invoice : invoices) {
    if (!SalesHistoryMapper::invoiceMatchesDocumentNumber(invoice, filters.documentNumber)) continue;
    if (filters.dateRange &&
        !SalesHistoryMapper::invoiceInDateRange(invoice, filters.dateRange->start, filters.dateRange->end)) {
      continue;
    }
    if (byUser && !SalesHistoryMapper::invoiceMatchesUser(invoice, *currentUserId)) continue;
    shown.append(invoice);
  }
  return shown;
}

QList<HistoryRow> SalesHistoryState::invoiceRows() const {
  QList<HistoryRow> rows;
  for (const InvoiceRecord& invoice : filteredInvoices()) rows.append(SalesHistoryMapper::invoiceRow(invoice));
  return rows;
}

QList<HistoryRow> SalesHistoryState::itemRows() const {
  // The detail must belong to the selected id; while a new selection is loading there are no item
  // rows.
  if (!selectedInvoiceDetail || !selectedInvoiceId || selectedInvoiceDetail->id != *selectedInvoiceId) return {};
  return SalesHistoryMapper::invoiceItemRows(*selectedInvoiceDetail);
}

std::optional<InvoiceRecord> SalesHistoryState::selectedInvoice() const {
  if (!selectedInvoiceId) return std::nullopt;
  // The fetched detail is preferred; until it is there, the list's own record stands in.
  if (selectedInvoiceDetail && selectedInvoiceDetail->id == *selectedInvoiceId) return selectedInvoiceDetail;
  for (const InvoiceRecord& invoice : invoices) {
    if (invoice.id == *selectedInvoiceId) return invoice;
  }
  return std::nullopt;
}

double SalesHistoryState::invoicesTotal() const {
  double total = 0;
  for (const InvoiceRecord& invoice : filteredInvoices()) total += SalesHistoryMapper::soldTotal(invoice.raw);
  return total;
}

// ---- notifier -------------------------------------------------------------------------------------

SalesHistoryState SalesHistoryNotifier::build(Ref&) { return SalesHistoryState{}; }

// Names what a first-page load depends on, for example "2024-03-01|2024-03-31|false", or "||true"
// without a period. The document number is left out, so typing in that field does not count as a
// different load.
QString SalesHistoryNotifier::loadKey(const SalesHistoryFilters& filters) {
  const HistoryQueryPeriod period = historyQueryPeriod(filters.dateRange);
  return period.from.value_or(QString()) + QLatin1Char('|') + period.to.value_or(QString()) + QLatin1Char('|') +
         (filters.showAllUsers ? QStringLiteral("true") : QStringLiteral("false"));
}

// Records without an id are dropped, and of two with the same id the later one is kept. Sorting
// moves small pairs of time and position; the records are copied once at the end.
QList<InvoiceRecord> SalesHistoryNotifier::sortedUnique(const QList<InvoiceRecord>& invoices) {
  const QList<InvoiceRecord> unique = uniqueById(invoices, true);
  // Times are read once per invoice, then compared.
  std::vector<std::pair<std::optional<qint64>, qsizetype>> keyed;
  keyed.reserve(unique.size());
  for (qsizetype i = 0; i < unique.size(); ++i) {
    const std::optional<QDateTime> time = resolveInvoiceDateTime(unique[i].raw);
    keyed.emplace_back(time ? std::optional<qint64>(time->toMSecsSinceEpoch()) : std::nullopt, i);
  }
  // Stable, so invoices with equal times, or with none, stay in the order they came in.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return newerFirst(a.first, b.first); });
  QList<InvoiceRecord> sorted;
  sorted.reserve(unique.size());
  for (const auto& entry : keyed) sorted.append(unique[entry.second]);
  return sorted;
}

QCoro::Task<> SalesHistoryNotifier::initialize(SalesHistoryFilters filters) {
  SalesHistoryState next = state();
  next.filters = std::move(filters);
  setState(std::move(next));
  co_await loadInvoices();
}

QCoro::Task<> SalesHistoryNotifier::loadInvoices() {
  Ref ref = this->ref();
  const QString key = loadKey(state().filters);
  if (running_ && runningKey_ == key) {
    // A copy of its own keeps the task alive while waiting, as running_ may be reset or replaced
    // meanwhile.
    const SharedTask<> joined = *running_;
    co_await joined;
    co_return;
  }
  // Frees the slot for paging in the new list; a page still under way is dropped by its
  // generation.
  runningMore_.reset();
  const int generation = ++generation_;
  runningKey_ = key;
  // The load is joined by later callers, so it belongs to the history, not to whichever caller started it: a
  // screen that goes meanwhile must not cut it off and leave the history loading.
  const SharedTask<> load(startOwned(ref, [&] { return loadFirstPageOnce(generation, key); }));
  // A load can end without ever waiting, for example when no branch is chosen. It has then already
  // passed its own reset of running_, and storing it now would leave a finished load that later
  // calls with the same key join instead of loading again.
  if (!load.isDone()) running_ = load;
  co_await load;
}

// One first-page load; once it has ended it is no longer there to be joined.
QCoro::Task<> SalesHistoryNotifier::loadFirstPageOnce(int generation, QString key) {
  Ref ref = this->ref();
  co_await loadFirstPage(generation);
  if (!ref.mounted()) co_return;
  // Only the latest load may clear the slot; an older one ending late would otherwise remove its
  // successor.
  if (generation_ == generation && runningKey_ == key) running_.reset();
}

QCoro::Task<> SalesHistoryNotifier::loadFirstPage(int generation) {
  Ref ref = this->ref();
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  if (const std::optional<QString> missing = historyTenantError(*session)) {
    SalesHistoryState next = state();
    next.invoices.clear();
    next.page = 0;
    next.hasMore = false;
    next.loadingInvoices = false;
    next.loadingMore = false;
    next.invoicesError = missing;
    setState(std::move(next));
    co_return;
  }
  {
    SalesHistoryState next = state();
    next.loadingInvoices = true;
    next.loadingMore = false;
    // Page 0 and hasMore false keep loadMore from starting until the first page has arrived.
    next.page = 0;
    next.hasMore = false;
    next.invoices.clear();
    next.invoicesError.reset();
    setState(std::move(next));
  }
  std::exception_ptr failure;
  QList<InvoiceRecord> fetched;
  try {
    const std::shared_ptr<InvoicesApi> api = ref.read(invoicesApiProvider);
    fetched = keepPage(co_await api->listInvoices(1, SalesHistoryState::kPageSize, queryOf(state().filters)));
  } catch (...) {
    failure = std::current_exception();
  }
  // A newer first-page load has taken over the state, loading flags included, so nothing is
  // written here.
  if (!ref.mounted() || generation_ != generation) co_return;
  SalesHistoryState next = state();
  next.loadingInvoices = false;
  if (failure) {
    next.hasMore = false;
    next.invoicesError = historyLoadFailureText(failure);
    setState(std::move(next));
    co_return;
  }
  next.invoices = sortedUnique(fetched);
  next.page = 1;
  // A full page suggests that more follow, a shorter one is the last. The count is taken from the
  // answer itself, before duplicates and records without an id are dropped.
  next.hasMore = fetched.size() >= SalesHistoryState::kPageSize;
  const std::optional<AuthUser> user = session->user();
  // The user is taken along with the list, and the user filter compares against this id.
  next.currentUserId = user ? std::optional<QString>(user->id) : std::nullopt;
  next.selectedInvoiceId.reset();
  next.selectedInvoiceDetail.reset();
  setState(std::move(next));
}

QCoro::Task<> SalesHistoryNotifier::loadMore() {
  const SalesHistoryState& current = state();
  // One page at a time, and only after a first page that may have a successor.
  if (!current.hasMore || current.loadingMore || current.loadingInvoices || runningMore_ || current.page < 1) {
    co_return;
  }
  Ref ref = this->ref();
  const int generation = generation_;
  // Worked out before setState, since current refers to the stored state.
  const int page = current.page + 1;
  SalesHistoryState next = current;
  next.loadingMore = true;
  next.invoicesError.reset();
  setState(std::move(next));
  const int token = ++moreTokens_;
  runningMore_ = token;
  co_await loadMoreBody(generation, page);
  if (!ref.mounted()) co_return;
  // A first-page load may have freed the slot and another loadMore taken it; the token keeps this
  // call from clearing that one's entry.
  if (runningMore_ == token) runningMore_.reset();
}

QCoro::Task<> SalesHistoryNotifier::loadMoreBody(int generation, int page) {
  Ref ref = this->ref();
  std::exception_ptr failure;
  QList<InvoiceRecord> fetched;
  try {
    const std::shared_ptr<InvoicesApi> api = ref.read(invoicesApiProvider);
    fetched = keepPage(co_await api->listInvoices(page, SalesHistoryState::kPageSize, queryOf(state().filters)));
  } catch (...) {
    failure = std::current_exception();
  }
  // loadingMore needs no reset here, as the newer first-page load clears it.
  if (!ref.mounted() || generation_ != generation) co_return;
  SalesHistoryState next = state();
  next.loadingMore = false;
  // The page number stays as it was, so the next loadMore asks for the same page again.
  if (failure) {
    next.invoicesError = historyLoadFailureText(failure);
    setState(std::move(next));
    co_return;
  }
  // Pages can overlap when invoices are added between two requests. The record already listed is
  // kept, and since known grows in the loop, a repeat within the page is skipped too.
  QSet<QString> known;
  for (const InvoiceRecord& invoice : next.invoices) known.insert(invoice.id);
  QList<InvoiceRecord> kept;
  for (const InvoiceRecord& invoice : fetched) {
    if (known.contains(invoice.id)) continue;
    known.insert(invoice.id);
    kept.append(invoice);
  }
  next.invoices = sortedUnique(next.invoices + kept);
  next.page = page;
  // A full page with nothing new also ends the paging: if page 2 repeats page 1, kept is empty and
  // hasMore turns false, so a back end that ignores the page number is not asked on and on.
  next.hasMore = fetched.size() >= SalesHistoryState::kPageSize && !kept.isEmpty();
  setState(std::move(next));
}

QCoro::Task<> SalesHistoryNotifier::selectInvoice(QString id) {
  if (id.isEmpty()) co_return;
  {
    const SalesHistoryState& current = state();
    // Nothing to do when this invoice's detail is already there and no load is running.
    if (current.selectedInvoiceId == id && current.selectedInvoiceDetail && current.selectedInvoiceDetail->id == id &&
        !current.loadingItems) {
      co_return;
    }
  }
  Ref ref = this->ref();
  {
    SalesHistoryState next = state();
    next.selectedInvoiceId = id;
    next.selectedInvoiceDetail.reset();
    next.loadingItems = true;
    next.itemsError.reset();
    setState(std::move(next));
  }
  std::exception_ptr failure;
  std::optional<InvoiceRecord> fetched;
  try {
    const std::shared_ptr<InvoicesApi> api = ref.read(invoicesApiProvider);
    fetched = co_await api->getInvoice(id);
  } catch (...) {
    failure = std::current_exception();
  }
  // Another invoice was chosen or the selection cleared meanwhile, so this answer no longer fits.
  if (!ref.mounted() || state().selectedInvoiceId != id) co_return;
  SalesHistoryState next = state();
  next.loadingItems = false;
  if (failure) {
    next.itemsError = historyLoadFailureText(failure);
    setState(std::move(next));
    co_return;
  }
  bool replaced = false;
  // The list takes over the detailed record, so its row and total follow what was just fetched.
  for (InvoiceRecord& invoice : next.invoices) {
    if (invoice.id != id) continue;
    invoice = *fetched;
    replaced = true;
  }
  // An invoice the list does not hold is put on top; the next sortedUnique over the list moves it
  // to its place by time.
  if (!replaced) next.invoices.prepend(*fetched);
  next.selectedInvoiceDetail = fetched;
  setState(std::move(next));
}

QCoro::Task<> SalesHistoryNotifier::applyFilters(SalesHistoryFilters filters) {
  const SalesHistoryFilters& stored = state().filters;
  // Compared before the new filters are stored, because stored refers to the state about to be
  // replaced. A changed document number alone does not reload.
  const bool reload = !sameRange(filters.dateRange, stored.dateRange) || filters.showAllUsers != stored.showAllUsers;
  SalesHistoryState next = state();
  next.filters = std::move(filters);
  next.selectedInvoiceId.reset();
  next.selectedInvoiceDetail.reset();
  next.invoicesError.reset();
  next.itemsError.reset();
  // With the selection gone, selectInvoice drops its answer without clearing this flag.
  next.loadingItems = false;
  setState(std::move(next));
  if (reload) co_await loadInvoices();
}

// Only the filters change: nothing is requested, the selection stays, and filteredInvoices applies
// them to the invoices already loaded.
void SalesHistoryNotifier::updateFiltersLocally(SalesHistoryFilters filters) {
  SalesHistoryState next = state();
  next.filters = std::move(filters);
  setState(std::move(next));
}

QCoro::Task<> SalesHistoryNotifier::refresh(SalesHistoryFilters filters) {
  Ref ref = this->ref();
  {
    SalesHistoryState next = state();
    next.filters = std::move(filters);
    next.isRefreshing = true;
    next.invoicesError.reset();
    setState(std::move(next));
  }
  // Joins a load already running for the same period and user choice. A failed request is stored
  // in the state rather than thrown, so isRefreshing is cleared after it as well.
  co_await loadInvoices();
  if (!ref.mounted()) co_return;
  SalesHistoryState next = state();
  next.isRefreshing = false;
  setState(std::move(next));
}

const NotifierProvider<SalesHistoryNotifier> salesHistoryProvider{{.name = QStringLiteral("salesHistoryProvider")}};

}  // namespace orvo
