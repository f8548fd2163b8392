/*
 * Holds the transactions list as one state value that loads replace or extend and that checkout
 * and the invoice actions patch. A load that replaces the list takes a number from
 * beginListLoad(), and its answer is shown only while that number is still the newest; loadMore()
 * borrows the current number, so it gives way to such a load without ending one. Without a
 * back-end query the rows come from the branch's cache, which is synced and then read again; with
 * one they come straight from the invoices API. Filters are put in the state before a load starts,
 * because the loads read them from there. Invoices asked for by id are kept beside the list and
 * added again when a load finishes.
 */
#include "features/pos/checkout/pos_transactions_provider.h"


#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "core/services/invoices_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/pos/checkout/invoice_list_pages.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/watch_distinct.h"

namespace orvo {
namespace {

// Also the test for more pages: an answer of 20 rows is taken to have another page behind it, a
// shorter one is the end. With exactly 20 invoices in all, one further fetch comes back empty and
// turns hasMore off.
constexpr int kTransactionsPageSize = PosTransactionsState::kPageSize;

// An id made of blanks counts as missing. The loads that replace the list answer a missing scope
// with an empty state, which drops the filters too; loadMore and the edits just return.
std::optional<CatalogScope> scopeOf(const SessionStorage& session) {
  const QString company = session.companyId().value_or(QString()).trimmed();
  const QString branch = session.branchId().value_or(QString()).trimmed();
  if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
  return CatalogScope{company, branch};
}

QList<InvoiceRecord> toList(const std::vector<InvoiceRecord>& invoices) {
  return QList<InvoiceRecord>(invoices.begin(), invoices.end());
}

// Type and status are not part of the query, so changing them needs no new request, and a fetched
// page can hold rows the panel then hides.
InvoicesApi::ListFilters listFiltersOf(const PosIssuedInvoiceFilters& filters) {
  InvoicesApi::ListFilters list;
  list.fromDate = filters.apiFromDate();
  list.toDate = filters.apiToDate();
  list.customerName = filters.customerName;
  list.customerPhone = filters.customerPhone;
  list.irn = filters.irn;
  list.customFields = filters.apiCustomFields();
  return list;
}

// An id that is not in the list reads as an empty value, the same as a field left blank.
QString valueFor(const CustomFieldValueList& values, qint64 id) {
  for (const auto& [key, value] : values) {
    if (key == id) return value.trimmed();
  }
  return QString();
}

// Order does not matter, as values are matched by id: {3:"x", 5:"y"} and {5:"y", 3:" x"} have two
// entries each and equal trimmed values, so they do not differ.
bool customFieldsDiffer(const CustomFieldValueList& a, const CustomFieldValueList& b) {
  if (a.size() != b.size()) return true;
  for (const auto& [id, value] : a) {
    if (value.trimmed() != valueFor(b, id)) return true;
  }
  return false;
}

// Compares what the back end would be asked, not what was typed: dates in their API form and texts
// trimmed, so a space added after a phone number starts no load.
bool apiQueryChanges(const PosIssuedInvoiceFilters& before, const PosIssuedInvoiceFilters& after) {
  return before.apiFromDate() != after.apiFromDate() || before.apiToDate() != after.apiToDate() ||
         before.customerName.trimmed() != after.customerName.trimmed() ||
         before.customerPhone.trimmed() != after.customerPhone.trimmed() || before.irn.trimmed() != after.irn.trimmed() ||
         customFieldsDiffer(before.customFieldValues, after.customFieldValues);
}

// Works on a copy; a raw value that is not an object is replaced by an empty one, so that the two
// keys can be set by name.
Json cancelledRaw(const Json& raw) {
  Json next = raw.is_object() ? raw : Json::object();
  next["payment_status"] = "cancelled";
  next["status"] = "cancelled";
  return next;
}

}  // namespace

PosTransactionsState PosTransactionsNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // The next load() must start its own read instead of joining one begun for the earlier session.
  loadInFlight_ = {};
  named_.clear();
  // Makes the number of each load still waiting out of date, so an answer for the earlier session
  // cannot land in the fresh state.
  ++listGeneration_;
  return {};
}

QList<InvoiceRecord> PosTransactionsNotifier::withNamed(QList<InvoiceRecord> invoices) const {
  return withUnlistedInvoices(std::move(invoices), named_);
}

QCoro::Task<> PosTransactionsNotifier::load() {
  // A finished task is not reused: a call after the end of a load reads again, while a call during
  // it waits for the same one.
  if (!loadInFlight_.isValid() || loadInFlight_.isDone()) loadInFlight_ = SharedTask<void>(runLoad(ref()));
  // The local copy keeps the awaited task even when build() resets the member meanwhile.
  const SharedTask<void> inFlight = loadInFlight_;
  co_await inFlight;
}

// The Ref is taken by value so that the coroutine has its own copy to ask after each wait.
QCoro::Task<void> PosTransactionsNotifier::runLoad(Ref ref) {
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (!scope) {
    setState({});
    co_return;
  }
  const int generation = beginListLoad();
  setState(state().copyWith({.initialLoading = true, .clearError = true}));
  const std::shared_ptr<PosRecentInvoicesRepository> cache = ref.read(posRecentInvoicesRepositoryProvider);
  try {
    auto reading = cache->getInvoices(*scope);
    std::vector<InvoiceRecord> cached = co_await std::move(reading);
    // mounted() is asked first, through the local Ref, so the notifier's own members are not read
    // once it is gone.
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    // The sync's rows are not used directly: they are read back from the cache. A branch without
    // invoices takes this way at each load.
    if (cached.empty()) {
      setState(state().copyWith({.initialLoading = true, .isRefreshing = true}));
      auto syncing = cache->syncFromApi(ref.read(invoicesApiProvider), *scope);
      co_await std::move(syncing);
      // The cache's database goes with the providers' container.
      if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
      auto again = cache->getInvoices(*scope);
      cached = co_await std::move(again);
      if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    }
    // Starting from a new state puts page, flags and error back to their defaults in one step.
    PosTransactionsState next;
    next.invoices = toList(cached);
    // Counted before the named invoices join: 19 cached rows and one named would make 20 and look
    // like a full page.
    next.hasMore = next.invoices.size() >= kTransactionsPageSize;
    next.invoices = withNamed(next.invoices);
    next.filters = state().filters;  // a type or status chosen meanwhile stays
    setState(std::move(next));
  } catch (...) {
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    // Rows shown before are not carried over here; only the filters survive a failed load.
    PosTransactionsState failed;
    failed.error = invoiceListLoadFailureText(std::current_exception());
    failed.filters = state().filters;
    setState(std::move(failed));
  }
}

QCoro::Task<> PosTransactionsNotifier::loadMore() {
  Ref ref = this->ref();
  const PosTransactionsState current = state();
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (current.isLoadingMore || !current.hasMore || !scope) co_return;
  const int page = current.page;
  // Takes the current number without raising it: a further page must not cancel a load that
  // replaces the list.
  const int generation = listGeneration_;
  // Set before the first wait, so a second call meanwhile stops at the isLoadingMore check above.
  setState(current.copyWith({.isLoadingMore = true, .clearError = true}));
  try {
    auto fetching = ref.read(invoicesApiProvider)->listInvoices(page + 1, kTransactionsPageSize, listFiltersOf(current.filters));
    const QList<InvoiceRecord> fetched = co_await std::move(fetching);
    // A page of a list that was replaced meanwhile (other filters, a refresh) is dropped.
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    // Merged into the list as it is now, not as it was before the wait, so an invoice added by
    // checkout meanwhile stays. Rows already listed are skipped: if one invoice was issued since
    // page 1 was read, page 2 begins with page 1's last row.
    const QList<InvoiceRecord> invoices = withUnlistedInvoices(state().invoices, fetched);
    // hasMore looks at the rows fetched, not at those added, so an overlap does not end the paging
    // early.
    setState(state().copyWith({.invoices = invoices,
                               .isLoadingMore = false,
                               .page = page + 1,
                               .hasMore = fetched.size() >= kTransactionsPageSize}));
  } catch (...) {
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    // The page number stays as it was, so the next try asks for the same page again.
    setState(state().copyWith({.isLoadingMore = false, .error = invoiceListLoadFailureText(std::current_exception())}));
  }
}

QCoro::Task<> PosTransactionsNotifier::refreshFromApi() {
  // The cache is read by scope alone and cannot answer a date range or a search.
  if (state().filters.usesApiQuery()) {
    auto filtered = loadFilteredFromApi();
    co_await std::move(filtered);
    co_return;
  }
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (!scope) {
    setState({});
    co_return;
  }
  const int generation = beginListLoad();
  const std::shared_ptr<PosRecentInvoicesRepository> cache = ref.read(posRecentInvoicesRepositoryProvider);
  // Declared outside the try so that the failure branch can put the cached rows back; it is empty
  // when the cache read itself failed.
  QList<InvoiceRecord> shown;
  try {
    auto reading = cache->getInvoices(*scope);
    shown = toList(co_await std::move(reading));
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    PosTransactionsState refreshing;
    refreshing.invoices = shown;
    refreshing.isRefreshing = true;
    refreshing.filters = state().filters;
    setState(std::move(refreshing));
    auto syncing = cache->syncFromApi(ref.read(invoicesApiProvider), *scope);
    co_await std::move(syncing);
    auto again = cache->getInvoices(*scope);
    const QList<InvoiceRecord> synced = toList(co_await std::move(again));
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    // The list goes back to its first page: rows that loadMore() had added are dropped and page
    // restarts at 1, so the next fetch asks for page 2.
    setState(state().copyWith({.invoices = withNamed(synced),
                               .initialLoading = false,
                               .isRefreshing = false,
                               .isLoadingMore = false,
                               .page = 1,
                               .hasMore = synced.size() >= kTransactionsPageSize,
                               .clearError = true}));
  } catch (...) {
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    setState(state().copyWith({.invoices = shown,
                               .initialLoading = false,
                               .isRefreshing = false,
                               .isLoadingMore = false,
                               .page = 1,
                               .hasMore = false,
                               .error = invoiceListLoadFailureText(std::current_exception())}));
  }
}

QCoro::Task<> PosTransactionsNotifier::loadFilteredFromApi() {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (!scope) {
    setState({});
    co_return;
  }
  const PosIssuedInvoiceFilters filters = state().filters;
  const int generation = beginListLoad();
  // The old rows go at once, so results of the earlier query do not stand under the new filters
  // while the answer is awaited.
  setState(state().copyWith({.invoices = QList<InvoiceRecord>{},
                             .initialLoading = true,
                             .isRefreshing = true,
                             .page = 1,
                             .hasMore = false,
                             .clearError = true}));
  try {
    auto fetching = ref.read(invoicesApiProvider)->listInvoices(1, kTransactionsPageSize, listFiltersOf(filters));
    const QList<InvoiceRecord> fetched = co_await std::move(fetching);
    // The answer of an older query is never shown over a newer one.
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    PosTransactionsState next;
    next.invoices = fetched;
    next.hasMore = fetched.size() >= kTransactionsPageSize;
    // Named invoices are added even when they do not fit the query.
    next.invoices = withNamed(next.invoices);
    next.filters = state().filters;  // the same query; a type or status chosen meanwhile stays
    setState(std::move(next));
  } catch (...) {
    if (!ref.mounted() || !isCurrentLoad(generation)) co_return;
    setState(state().copyWith({.initialLoading = false,
                               .isRefreshing = false,
                               .isLoadingMore = false,
                               .page = 1,
                               .hasMore = false,
                               .error = invoiceListLoadFailureText(std::current_exception())}));
  }
}

QCoro::Task<> PosTransactionsNotifier::applyFilters(PosIssuedInvoiceFilters filters) {
  // Must be worked out before the next line overwrites the old filters.
  const bool changes = apiQueryChanges(state().filters, filters);
  // Stored before loading, since both loads below take their filters from the state.
  setState(state().copyWith({.filters = filters}));
  if (!changes) co_return;
  if (filters.usesApiQuery()) {
    auto filtered = loadFilteredFromApi();
    co_await std::move(filtered);
  } else {
    auto refreshing = refreshFromApi();
    co_await std::move(refreshing);
  }
}

QCoro::Task<> PosTransactionsNotifier::upsertFromCheckout(InvoiceRecord invoice, std::optional<QString> checkoutPaymentStatus,
                                                          std::optional<QString> checkoutPaymentMethod,
                                                          std::optional<double> checkoutCashPaid) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (!scope || invoice.id.isEmpty()) co_return;
  const InvoiceRecord enriched =
      enrichInvoiceForLocalCache(invoice, checkoutPaymentStatus, checkoutPaymentMethod, checkoutCashPaid);
  QList<InvoiceRecord> invoices{enriched};
  for (const InvoiceRecord& listed : state().invoices) {
    // The new invoice counts towards the 20: with 20 others listed, 19 of them stay and the last
    // falls off. An older copy with the same id is skipped and takes no place.
    if (invoices.size() >= kTransactionsPageSize) break;
    if (listed.id != enriched.id) invoices.append(listed);
  }
  // Shown before it is stored, so the cashier sees the sale even when the cache write then throws.
  setState(state().copyWith({.invoices = invoices, .clearError = true}));
  auto storing = ref.read(posRecentInvoicesRepositoryProvider)->upsertInvoice(*scope, enriched);
  co_await std::move(storing);
}

QCoro::Task<> PosTransactionsNotifier::replaceInvoice(InvoiceRecord invoice) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (!scope || invoice.id.isEmpty()) co_return;
  setState(state().copyWith({.invoices = withInvoiceReplaced(state().invoices, invoice), .clearError = true}));
  auto storing = ref.read(posRecentInvoicesRepositoryProvider)->upsertInvoice(*scope, invoice);
  co_await std::move(storing);
}

QCoro::Task<std::optional<InvoiceRecord>> PosTransactionsNotifier::ensureInvoiceLines(QString invoiceId, bool forceRefresh) {
  if (invoiceId.isEmpty()) co_return std::nullopt;
  Ref ref = this->ref();
  // Kept from before the fetch as the fallback for a failed read or an answer without an id.
  const std::optional<InvoiceRecord> listed = listedInvoice(state().invoices, invoiceId);
  if (!forceRefresh && listed && !InvoicesApi::extractLineItems(listed->raw).empty()) co_return listed;
  try {
    auto fetching = ref.read(invoicesApiProvider)->getInvoice(invoiceId);
    const InvoiceRecord fetched = co_await std::move(fetching);
    if (fetched.id.isEmpty()) co_return listed;
    // The caller still gets the fetched invoice after the notifier is gone; only the list and the
    // cache are left alone.
    if (ref.mounted()) {
      auto replacing = replaceInvoice(fetched);
      co_await std::move(replacing);
    }
    co_return fetched;
  } catch (...) {
    co_return listed;
  }
}

QCoro::Task<> PosTransactionsNotifier::markInvoiceCancelled(QString invoiceId) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = scopeOf(*ref.read(sessionStorageProvider));
  if (!scope || invoiceId.isEmpty()) co_return;
  // The cache comes first: if this throws, the list is not marked either.
  auto patching = ref.read(posRecentInvoicesRepositoryProvider)->patchInvoiceRaw(*scope, invoiceId);
  co_await std::move(patching);
  if (!ref.mounted()) co_return;
  // Read after the wait, so rows that arrived meanwhile are kept.
  QList<InvoiceRecord> invoices = state().invoices;
  for (InvoiceRecord& listed : invoices) {
    if (listed.id == invoiceId) listed.raw = cancelledRaw(listed.raw);
  }
  setState(state().copyWith({.invoices = invoices, .clearError = true}));
}

QCoro::Task<> PosTransactionsNotifier::showNamedInvoices(QStringList invoiceIds) {
  Ref ref = this->ref();
  // The list shows it is being read until the invoices named are in it: a cashier sent here reads it then.
  setState(state().copyWith({.isRefreshing = true}));
  auto refreshing = refreshFromApi();
  co_await std::move(refreshing);
  if (!ref.mounted()) co_return;
  // The refresh has just turned the flag off; it goes on again while the single reads run. A
  // refresh that failed does not stop them.
  setState(state().copyWith({.isRefreshing = true}));
  QList<InvoiceRecord> named;
  for (const QString& id : invoiceIds) {
    const QString wanted = id.trimmed();
    if (wanted.isEmpty()) continue;
    std::optional<InvoiceRecord> found = listedInvoice(state().invoices, wanted);
    // A row that is also in named_ may be listed only because an earlier call added it, so it is
    // read again instead of trusting that older copy.
    if (!found || listedInvoice(named_, wanted)) {
      // Not among the newest: read on its own.
      try {
        auto reading = ref.read(invoicesApiProvider)->getInvoice(wanted);
        const InvoiceRecord read = co_await std::move(reading);
        if (!ref.mounted()) co_return;
        // An answer with another id is ignored; a copy found in the list, if there was one, is
        // then used.
        if (read.id.trimmed() == wanted) found = read;
      } catch (...) {
        if (!ref.mounted()) co_return;
      }
    }
    if (found) named << *found;
  }
  // Replaces the earlier set instead of adding to it, and only after the loop, which still
  // compares against the old one. Ids that could not be read are left out.
  named_ = named;
  setState(state().copyWith({.invoices = withNamed(state().invoices), .isRefreshing = false}));
}

// Rows already shown stay until the next load rebuilds the list without them.
void PosTransactionsNotifier::forgetNamedInvoices() { named_.clear(); }

namespace providers {
// Watched, not read, so a change of the database provider builds a new repository over the new
// database.
std::shared_ptr<PosRecentInvoicesRepository> buildPosRecentInvoicesRepository(Ref& ref) {
  return std::make_shared<PosRecentInvoicesRepository>(ref.watch(posCatalogDatabaseProvider));
}
}  // namespace providers

const Provider<std::shared_ptr<PosRecentInvoicesRepository>> posRecentInvoicesRepositoryProvider{
    providers::buildPosRecentInvoicesRepository, {.name = QStringLiteral("posRecentInvoicesRepositoryProvider")}};
const NotifierProvider<PosTransactionsNotifier> posTransactionsProvider{
    {.name = QStringLiteral("posTransactionsProvider"), .tag = tenantScope(TenantScoped::posTransactions)}};

}  // namespace orvo
