#pragma once

// The loaded invoices made ready for the screen: each invoice's row, the text its document number is
// searched in, its day and its total, worked out once per invoice (again only when its record changes), so
// that a keystroke in the document number field is a scan of prepared texts rather than a mapping of every
// invoice. It filters exactly as SalesHistoryState::filteredInvoices does.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "core/models/invoice_record.h"
#include "features/history/models/sales_history_mapper.h"
#include "features/history/providers/sales_history_provider.h"

namespace orvo {

class SalesHistoryIndex {
public:
  // Takes the list in; nothing is worked out again when it is the same list as last time.
  void update(const QList<InvoiceRecord>& invoices);

  // Positions of the invoices that pass the filters, in list order.
  std::vector<int> matching(const SalesHistoryFilters& filters, const std::optional<QString>& currentUserId) const;

  int size() const { return static_cast<int>(entries_.size()); }
  const HistoryRow& row(int index) const { return entries_[index].row; }
  // What the invoice adds to the total (nothing for a cancelled one).
  double total(int index) const { return entries_[index].total; }

private:
  struct Entry {
    InvoiceRecord record;
    HistoryRow row;
    QString haystack;  // lower-cased, see SalesHistoryMapper::documentNumberHaystack
    QDate day;         // invalid without a time
    double total = 0;
  };

  QList<InvoiceRecord> list_;
  std::vector<Entry> entries_;
};

}  // namespace orvo
