#pragma once

// The sales history: the issued invoices of a period, paged from the back end 100 at a time, filtered here
// by document number and user, and the full record (with its lines) of the invoice the user selected.
//
// Loads are ordered by three guards: a generation (every new first-page load raises it; an answer of an
// older load, first page or further page, is dropped), the running key (a first-page load for the same
// period and user switch joins the one running) and the running further-page load (one at a time). An
// answer for an invoice that is no longer selected is dropped too.
//
// The provider lives until the program ends; it is not reset when the company or branch changes.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/invoice_record.h"
#include "features/history/models/sales_history_mapper.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct SalesHistoryFilters {
  QString documentNumber;                    // as typed
  std::optional<HistoryDateRange> dateRange;  // whole days
  bool showAllUsers = true;                   // false: only the signed-in user's invoices

  bool operator==(const SalesHistoryFilters&) const = default;
};

struct SalesHistoryState {
  static constexpr int kPageSize = 100;

  QList<InvoiceRecord> invoices;  // unique by id, newest first
  std::optional<QString> selectedInvoiceId;
  std::optional<InvoiceRecord> selectedInvoiceDetail;
  bool loadingInvoices = false;
  bool loadingMore = false;
  bool loadingItems = false;
  bool isRefreshing = false;
  bool hasMore = false;
  int page = 0;
  std::optional<QString> invoicesError;
  std::optional<QString> itemsError;
  SalesHistoryFilters filters;
  std::optional<QString> currentUserId;

  // The loaded invoices that pass the document number, the period and (with showAllUsers off and a known
  // user) the user filter, in list order.
  QList<InvoiceRecord> filteredInvoices() const;
  QList<HistoryRow> invoiceRows() const;
  // The selected invoice's lines once its record has arrived.
  QList<HistoryRow> itemRows() const;
  std::optional<InvoiceRecord> selectedInvoice() const;
  // The total including VAT of the filtered invoices that were sold (cancelled ones add nothing).
  double invoicesTotal() const;

  bool operator==(const SalesHistoryState&) const = default;
};

class SalesHistoryNotifier : public Notifier<SalesHistoryState> {
public:
  SalesHistoryState build(Ref& ref) override;

  QCoro::Task<> initialize(SalesHistoryFilters filters);
  QCoro::Task<> loadInvoices();
  QCoro::Task<> loadMore();
  QCoro::Task<> selectInvoice(QString id);
  // Clears the selection; reloads only when the period or the user switch changed.
  QCoro::Task<> applyFilters(SalesHistoryFilters filters);
  void updateFiltersLocally(SalesHistoryFilters filters);
  QCoro::Task<> refresh(SalesHistoryFilters filters);

  // "yyyy-MM-dd|yyyy-MM-dd|true": the period and the user switch (not the document number).
  static QString loadKey(const SalesHistoryFilters& filters);
  // Unique by id (a later one replaces an earlier one in its place), newest first, undated last.
  static QList<InvoiceRecord> sortedUnique(const QList<InvoiceRecord>& invoices);

private:
  QCoro::Task<> loadFirstPage(int generation);
  QCoro::Task<> loadFirstPageOnce(int generation, QString key);
  QCoro::Task<> loadMoreBody(int generation, int page);

  std::optional<SharedTask<>> running_;
  QString runningKey_;
  int generation_ = 0;
  std::optional<int> runningMore_;  // the token of the further-page load that counts as running
  int moreTokens_ = 0;
};

extern const NotifierProvider<SalesHistoryNotifier> salesHistoryProvider;

}  // namespace orvo
