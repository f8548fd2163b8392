/*
 * Keeps one prepared entry per loaded invoice and filters over these entries. update must run with
 * the current list before matching, whose positions hold only until the next update.
 */
#include "features/history/providers/sales_history_index.h"

#include "core/utils/invoice_readers.h"

namespace orvo {

void SalesHistoryIndex::update(const QList<InvoiceRecord>& invoices) {
  // list_ shares its data with the list last taken in, and a changed QList detaches from it, so
  // shared data means the same content.
  if (invoices.isSharedWith(list_) && static_cast<qsizetype>(entries_.size()) == invoices.size()) return;
  QHash<QString, qsizetype> previous;
  for (qsizetype i = 0; i < static_cast<qsizetype>(entries_.size()); ++i) previous.insert(entries_[i].record.id, i);
  std::vector<Entry> next;
  next.reserve(invoices.size());
  for (const InvoiceRecord& invoice : invoices) {
    const auto found = previous.constFind(invoice.id);
    // An entry is reused only if the whole record is equal; the same id with changed content is
    // worked out anew.
    if (found != previous.cend() && entries_[*found].record == invoice) {
      next.push_back(std::move(entries_[*found]));
      continue;
    }
    Entry entry;
    entry.record = invoice;
    entry.row = SalesHistoryMapper::invoiceRow(invoice);
    entry.haystack = SalesHistoryMapper::documentNumberHaystack(invoice);
    if (const std::optional<QDateTime> time = resolveInvoiceDateTime(invoice.raw)) entry.day = time->toLocalTime().date();
    entry.total = SalesHistoryMapper::soldTotal(invoice.raw);
    next.push_back(std::move(entry));
  }
  // Built in the order of the new list, so positions follow it and entries of invoices no longer
  // listed go away.
  entries_ = std::move(next);
  list_ = invoices;
}

std::vector<int> SalesHistoryIndex::matching(const SalesHistoryFilters& filters,
                                             const std::optional<QString>& currentUserId) const {
  const QString needle = filters.documentNumber.trimmed().toLower();
  const bool byUser = !filters.showAllUsers && currentUserId && !currentUserId->isEmpty();
  std::vector<int> shown;
  shown.reserve(entries_.size());
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const Entry& entry = entries_[i];
    if (!needle.isEmpty() && !entry.haystack.contains(needle)) continue;
    // An invoice without a valid day passes whatever the period.
    if (filters.dateRange && entry.day.isValid() &&
        (entry.day < filters.dateRange->start || entry.day > filters.dateRange->end)) {
      continue;
    }
    if (byUser && !SalesHistoryMapper::invoiceMatchesUser(entry.record, *currentUserId)) continue;
    shown.push_back(i);
  }
  return shown;
}

}  // namespace orvo
