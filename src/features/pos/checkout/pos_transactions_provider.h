#pragma once

// The issued invoices the transactions panel lists and the invoice actions work on. The list opens on the
// local cache of the branch's twenty newest invoices, syncs that cache on request, pages further back
// twenty at a time, asks the back end directly while a date range or a search is set, and takes in the
// invoices that checkout and the invoice actions produce (first in the list and in the cache).
//
// Loading failures never reach the caller: they end in `error` ("load_failed" when the failure has no
// text of its own). The scope is the session store's company and branch; without both nothing loads.
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/invoice_record.h"
#include "core/models/pos_issued_invoice_filters.h"
#include "core/providers/tenant_scope.h"
#include "features/pos/checkout/invoice_list_pages.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosRecentInvoicesRepository;

using PosTransactionsStateChanges = InvoiceListStateChanges<PosIssuedInvoiceFilters>;
using PosTransactionsState = InvoiceListState<PosIssuedInvoiceFilters>;

class PosTransactionsNotifier : public Notifier<PosTransactionsState> {
public:
  // The initial value; starts afresh when the session key changes.
  PosTransactionsState build(Ref& ref) override;

  // Shows the cache (synced from the back end first when it is empty). Callers during a load share it.
  QCoro::Task<> load();
  // The next page of twenty with the filters; nothing while one runs or when there is no more.
  QCoro::Task<> loadMore();
  // With a date range or search: the back end's first page; else the cache at once, then synced.
  QCoro::Task<> refreshFromApi();
  // Stores the filters; loads again only when the back-end query changes (type and status are applied
  // by the panel with PosIssuedInvoiceFilters::matches).
  QCoro::Task<> applyFilters(PosIssuedInvoiceFilters filters);
  // The invoice first (enriched with the checkout's payment when a status is given), the list cut to 20,
  // and the invoice stored in the cache. Nothing without a scope or an id. Cache failures are thrown.
  QCoro::Task<> upsertFromCheckout(InvoiceRecord invoice, std::optional<QString> checkoutPaymentStatus = std::nullopt,
                                   std::optional<QString> checkoutPaymentMethod = std::nullopt,
                                   std::optional<double> checkoutCashPaid = std::nullopt);
  // Replaces the listed invoice of the same id (or puts it first) and stores it in the cache.
  QCoro::Task<> replaceInvoice(InvoiceRecord invoice);
  // The listed invoice when it carries its lines (unless forced), else fetched and put in its place; the
  // listed copy (or none) when the fetch fails.
  QCoro::Task<std::optional<InvoiceRecord>> ensureInvoiceLines(QString invoiceId, bool forceRefresh = false);
  // Marks the invoice cancelled in the cache and in the list.
  QCoro::Task<> markInvoiceCancelled(QString invoiceId);
  // The invoices the till sends the cashier to look for (a sale whose answer never came may be one of them):
  // the list is read afresh from the back end, and each of them it does not show then is read on its own and
  // listed after the others. They stay listed through later loads until forgetNamedInvoices(), also when they
  // are older than the cache's newest twenty.
  QCoro::Task<> showNamedInvoices(QStringList invoiceIds);
  void forgetNamedInvoices();

private:
  QCoro::Task<void> runLoad(Ref ref);
  QCoro::Task<> loadFilteredFromApi();
  // Starts a load that replaces the list; answers its number. An answer that arrives after a newer load
  // started (the filters changed, a refresh) is dropped, so a late answer never shows over a newer one.
  int beginListLoad() { return ++listGeneration_; }
  bool isCurrentLoad(int generation) const { return generation == listGeneration_; }

  // The list as loaded, with the named invoices it does not hold after it.
  QList<InvoiceRecord> withNamed(QList<InvoiceRecord> invoices) const;

  SharedTask<void> loadInFlight_;
  QList<InvoiceRecord> named_;
  int listGeneration_ = 0;
};

namespace providers {
std::shared_ptr<PosRecentInvoicesRepository> buildPosRecentInvoicesRepository(Ref& ref);
}  // namespace providers

// Over the process-wide catalogue database.
extern const Provider<std::shared_ptr<PosRecentInvoicesRepository>> posRecentInvoicesRepositoryProvider;

extern const NotifierProvider<PosTransactionsNotifier> posTransactionsProvider;

}  // namespace orvo
