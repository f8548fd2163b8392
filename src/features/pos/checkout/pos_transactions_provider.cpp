#include "features/pos/checkout/pos_transactions_provider.h"

#include "core/providers/catalog_cache_providers.h"
#include "core/repositories/pos_recent_invoices_repository.h"

namespace orvo {

PosTransactionsState PosTransactionsState::copyWith(const PosTransactionsStateChanges& changes) const {
  PosTransactionsState next = *this;
  if (changes.invoices) next.invoices = *changes.invoices;
  if (changes.initialLoading) next.initialLoading = *changes.initialLoading;
  if (changes.isRefreshing) next.isRefreshing = *changes.isRefreshing;
  if (changes.isLoadingMore) next.isLoadingMore = *changes.isLoadingMore;
  if (changes.page) next.page = *changes.page;
  if (changes.hasMore) next.hasMore = *changes.hasMore;
  if (changes.error) next.error = changes.error;
  if (changes.filters) next.filters = *changes.filters;
  if (changes.clearError) next.error.reset();
  return next;
}

PosTransactionsState PosTransactionsNotifier::build(Ref&) { return {}; }
QCoro::Task<> PosTransactionsNotifier::load() { co_return; }
QCoro::Task<> PosTransactionsNotifier::loadMore() { co_return; }
QCoro::Task<> PosTransactionsNotifier::refreshFromApi() { co_return; }
QCoro::Task<> PosTransactionsNotifier::applyFilters(PosIssuedInvoiceFilters) { co_return; }
QCoro::Task<> PosTransactionsNotifier::upsertFromCheckout(InvoiceRecord, std::optional<QString>, std::optional<QString>,
                                                          std::optional<double>) {
  co_return;
}
QCoro::Task<> PosTransactionsNotifier::replaceInvoice(InvoiceRecord) { co_return; }
QCoro::Task<std::optional<InvoiceRecord>> PosTransactionsNotifier::ensureInvoiceLines(QString, bool) {
  co_return std::nullopt;
}
QCoro::Task<> PosTransactionsNotifier::markInvoiceCancelled(QString) { co_return; }
QCoro::Task<void> PosTransactionsNotifier::runLoad(Ref) { co_return; }
QCoro::Task<> PosTransactionsNotifier::loadFilteredFromApi() { co_return; }

namespace providers {
std::shared_ptr<PosRecentInvoicesRepository> buildPosRecentInvoicesRepository(Ref& ref) {
  return std::make_shared<PosRecentInvoicesRepository>(*ref.watch(posCatalogDatabaseProvider));
}
}  // namespace providers

}  // namespace orvo
