#pragma once

// What the issued and the draft invoice lists share when they load pages: the state of a list, the text a
// failed load shows, how a further page joins the invoices already listed, and how one invoice is put in.
#include <QList>
#include <QString>

#include <exception>
#include <optional>

#include "core/models/invoice_record.h"

namespace orvo {

// What InvoiceListState::copyWith changes; clearError wins over error.
template <typename Filters>
struct InvoiceListStateChanges {
  std::optional<QList<InvoiceRecord>> invoices{};
  std::optional<bool> initialLoading{};
  std::optional<bool> isRefreshing{};
  std::optional<bool> isLoadingMore{};
  std::optional<int> page{};
  std::optional<bool> hasMore{};
  std::optional<QString> error{};
  std::optional<Filters> filters{};
  bool clearError = false;
};

// A list of invoices loaded a page of twenty at a time, with the filters of its last load.
template <typename Filters>
struct InvoiceListState {
  static constexpr int kPageSize = 20;

  QList<InvoiceRecord> invoices;
  bool initialLoading = false;  // a load runs while the list is empty
  bool isRefreshing = false;    // a load runs
  bool isLoadingMore = false;
  int page = 1;  // the last back-end page the list reaches
  bool hasMore = false;
  std::optional<QString> error;
  Filters filters;

  InvoiceListState copyWith(const InvoiceListStateChanges<Filters>& changes) const {
    InvoiceListState next = *this;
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

  bool operator==(const InvoiceListState&) const = default;
};

// The back end's message of a refused load, else the mapped text of the failure.
QString invoiceListLoadFailureText(const std::exception_ptr& error);

// `listed` followed by the invoices of `page` that have an id and are not listed yet, in page order.
QList<InvoiceRecord> withUnlistedInvoices(QList<InvoiceRecord> listed, const QList<InvoiceRecord>& page);

// `listed` with every invoice of `invoice`'s id replaced by it, or with it first when none has that id.
QList<InvoiceRecord> withInvoiceReplaced(QList<InvoiceRecord> listed, const InvoiceRecord& invoice);

// The first listed invoice with that id, if any.
std::optional<InvoiceRecord> listedInvoice(const QList<InvoiceRecord>& listed, const QString& invoiceId);

}  // namespace orvo
