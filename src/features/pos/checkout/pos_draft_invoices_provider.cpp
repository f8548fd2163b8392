/*
 * Keeps the paged list of draft invoices and its filters in one state that the methods replace or
 * copy. A load asks for page 1 and overwrites the list, while loading more asks for the page after
 * the last one received and merges it in. Both suspend on the back end, so each notes
 * `listGeneration_` beforehand and drops its answer if a newer load or a rebuild has raised it
 * since. Replacing, removing and fetching a single invoice edit the same list without touching
 * that counter.
 */
#include "features/pos/checkout/pos_draft_invoices_provider.h"

#include <QRegularExpression>

#include "core/models/api_exception.h"
#include "core/providers/invoices_api_provider.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "features/pos/checkout/invoice_list_pages.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/watch_distinct.h"

namespace orvo {

// Without Unicode properties `\d` matches ASCII digits only: " 1042 " is searched as an invoice
// id, "Table 4" or digits of another script as a customer name, and blank text as neither.
bool draftSearchUsesInvoiceId(const QString& text) {
  static const QRegularExpression kDigits(QStringLiteral("^\\d+$"));
  const QString trimmed = text.trimmed();
  return !trimmed.isEmpty() && kDigits.match(trimmed).hasMatch();
}

namespace {

constexpr int kDraftsPageSize = PosDraftInvoicesState::kPageSize;

QCoro::Task<QList<InvoiceRecord>> fetchDraftPage(std::shared_ptr<InvoicesApi> invoices, PosDraftInvoiceFilters filters,
                                                 int page) {
  const QString search = filters.searchText.trimmed();
  std::optional<QString> invoiceId;
  std::optional<QString> customerName;
  if (draftSearchUsesInvoiceId(search)) {
    invoiceId = search;
  } else if (!search.isEmpty()) {
    customerName = search;
  }
  auto fetching = invoices->listDraftInvoices(invoiceCustomFieldFiltersFromMap(filters.customFieldValues), customerName,
                                              filters.customerPhone, filters.includeTableDrafts, invoiceId, page);
  co_return co_await std::move(fetching);
}

}  // namespace

PosDraftInvoicesState PosDraftInvoicesNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // A changed session key empties the list, and raising the counter makes requests still under way
  // for the earlier session discard their answers.
  ++listGeneration_;
  return {};
}

QCoro::Task<> PosDraftInvoicesNotifier::load(PosDraftInvoiceFilters filters) {
  Ref ref = this->ref();
  const int generation = ++listGeneration_;
  // Rows already listed stay visible during the reload; `initialLoading` is set only when there
  // are none.
  setState(state().copyWith({.initialLoading = state().invoices.isEmpty(),
                             .isRefreshing = true,
                             .filters = filters,
                             .clearError = true}));
  try {
    auto fetching = fetchDraftPage(ref.read(invoicesApiProvider), filters, 1);
    const QList<InvoiceRecord> fetched = co_await std::move(fetching);
    // `mounted()` is tested first, so the state and counter are not touched once the ref is gone.
    if (!ref.mounted() || generation != listGeneration_) co_return;
    PosDraftInvoicesState next;
    next.invoices = fetched;
    // A full page may have a successor; if the last page is exactly full, one more request returns
    // no rows and ends the paging.
    next.hasMore = fetched.size() >= kDraftsPageSize;
    next.filters = filters;
    setState(std::move(next));
  } catch (...) {
    if (!ref.mounted() || generation != listGeneration_) co_return;
    // A failed load drops the old rows but keeps the filters, so `refreshFromApi` repeats the same
    // search.
    PosDraftInvoicesState failed;
    failed.error = invoiceListLoadFailureText(std::current_exception());
    failed.filters = filters;
    setState(std::move(failed));
  }
}

QCoro::Task<> PosDraftInvoicesNotifier::refreshFromApi() {
  auto loading = load(state().filters);
  co_await std::move(loading);
}

QCoro::Task<> PosDraftInvoicesNotifier::loadMore() {
  Ref ref = this->ref();
  const PosDraftInvoicesState current = state();
  if (current.isLoadingMore || !current.hasMore) co_return;
  const int page = current.page;
  // Read but not raised: loading more never cancels a load, whereas a later load cancels it.
  const int generation = listGeneration_;
  setState(current.copyWith({.isLoadingMore = true, .clearError = true}));
  try {
    auto fetching = fetchDraftPage(ref.read(invoicesApiProvider), current.filters, page + 1);
    const QList<InvoiceRecord> fetched = co_await std::move(fetching);
    if (!ref.mounted() || generation != listGeneration_) co_return;
    const QList<InvoiceRecord> invoices = withUnlistedInvoices(state().invoices, fetched);
    setState(state().copyWith({.invoices = invoices,
                               .isLoadingMore = false,
                               .page = page + 1,
                               .hasMore = fetched.size() >= kDraftsPageSize}));
  } catch (...) {
    if (!ref.mounted() || generation != listGeneration_) co_return;
    // `page` stays as it was, so the next call asks for the same page again.
    setState(state().copyWith({.isLoadingMore = false, .error = invoiceListLoadFailureText(std::current_exception())}));
  }
}

void PosDraftInvoicesNotifier::replaceInvoice(const InvoiceRecord& invoice) {
  if (invoice.id.isEmpty()) return;
  setState(state().copyWith({.invoices = withInvoiceReplaced(state().invoices, invoice), .clearError = true}));
}

void PosDraftInvoicesNotifier::removeInvoice(const QString& invoiceId) {
  if (invoiceId.isEmpty()) return;
  QList<InvoiceRecord> invoices = state().invoices;
  invoices.removeIf([&](const InvoiceRecord& listed) { return listed.id == invoiceId; });
  setState(state().copyWith({.invoices = invoices}));
}

QCoro::Task<std::optional<InvoiceRecord>> PosDraftInvoicesNotifier::ensureInvoiceLines(QString invoiceId) {
  if (invoiceId.isEmpty()) co_return std::nullopt;
  Ref ref = this->ref();
  // Taken before the request as the fallback for a failure or an answer without an id; none when
  // the invoice was not listed.
  const std::optional<InvoiceRecord> listed = listedInvoice(state().invoices, invoiceId);
  try {
    auto fetching = ref.read(invoicesApiProvider)->getInvoice(invoiceId);
    const InvoiceRecord fetched = co_await std::move(fetching);
    if (fetched.id.isEmpty()) co_return listed;
    if (ref.mounted()) replaceInvoice(fetched);
    co_return fetched;
  } catch (...) {
    co_return listed;
  }
}

const NotifierProvider<PosDraftInvoicesNotifier> posDraftInvoicesProvider{
    {.name = QStringLiteral("posDraftInvoicesProvider")}};

}  // namespace orvo
