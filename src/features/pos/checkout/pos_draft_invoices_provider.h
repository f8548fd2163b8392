#pragma once

// The draft invoices (saved, not yet issued orders) the drafts tab of the transactions panel lists, from
// which a draft is opened into the cart, deleted or cancelled. There is no local cache: every load asks
// the back end, twenty drafts a page, with the panel's filters. A saved draft is put into the list.
//
// Loading failures never reach the caller: they end in `error` with the flags cleared.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/invoice_record.h"
#include "core/models/pos_draft_invoice_filters.h"
#include "features/pos/checkout/invoice_list_pages.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

// The drafts in back-end order (new or replaced ones first), with the filters of the last load.
using PosDraftInvoicesStateChanges = InvoiceListStateChanges<PosDraftInvoiceFilters>;
using PosDraftInvoicesState = InvoiceListState<PosDraftInvoiceFilters>;

// True when the trimmed text is not empty and holds only digits: the search names an invoice id.
bool draftSearchUsesInvoiceId(const QString& text);

class PosDraftInvoicesNotifier : public Notifier<PosDraftInvoicesState> {
public:
  // The initial value; starts afresh when the session key changes.
  PosDraftInvoicesState build(Ref& ref) override;

  // Page 1 with these filters (a search of digits looks up that invoice id; any other search is a
  // customer name).
  QCoro::Task<> load(PosDraftInvoiceFilters filters);
  // load with the filters in the state.
  QCoro::Task<> refreshFromApi();
  // The next page with the filters in the state; nothing while one runs or when there is no more.
  QCoro::Task<> loadMore();
  // Replaces the listed draft of the same id, or puts it first; clears the error. Nothing for an empty id.
  void replaceInvoice(const InvoiceRecord& invoice);
  // Drops every listed draft with the id. Nothing for an empty id.
  void removeInvoice(const QString& invoiceId);
  // The draft fetched with its lines (put in place of the listed one); the listed copy (or none) when the
  // fetch fails.
  QCoro::Task<std::optional<InvoiceRecord>> ensureInvoiceLines(QString invoiceId);

private:
  // Each load of page 1 gets a number; the answer of a load that a newer one followed (other filters, a
  // refresh) is dropped, and so is a next page of a list replaced meanwhile.
  int listGeneration_ = 0;
};

extern const NotifierProvider<PosDraftInvoicesNotifier> posDraftInvoicesProvider;

}  // namespace orvo
