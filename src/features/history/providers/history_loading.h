#pragma once

// What the sales history and the cashier view share when they load a period from the back end: the tenant
// they need, the period as query dates, the text a failed load shows, and the order of what arrives.
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

#include "features/history/models/sales_history_mapper.h"

namespace orvo {

class SessionStorage;

// The period's ends as "yyyy-MM-dd"; none for no period.
struct HistoryQueryPeriod {
  std::optional<QString> from;
  std::optional<QString> to;
};
HistoryQueryPeriod historyQueryPeriod(const std::optional<HistoryDateRange>& range);

// "Company and branch must be selected." while either is missing; none once both are chosen.
std::optional<QString> historyTenantError(const SessionStorage& storage);

// The back end's message of a failed load, else the text of the failure, else "load_failed".
QString historyLoadFailureText(const std::exception_ptr& error);

// Unique by id: a later record replaces an earlier one in the earlier one's place. With dropEmptyIds,
// records without an id are left out.
template <typename Record>
QList<Record> uniqueById(const QList<Record>& records, bool dropEmptyIds) {
  QList<Record> unique;
  QHash<QString, qsizetype> placeOf;
  for (const Record& record : records) {
    if (dropEmptyIds && record.id.isEmpty()) continue;
    const auto found = placeOf.constFind(record.id);
    if (found != placeOf.cend()) {
      unique[*found] = record;
    } else {
      placeOf.insert(record.id, unique.size());
      unique.append(record);
    }
  }
  return unique;
}

// Orders newest first, with the undated after every dated one.
template <typename Time>
bool newerFirst(const std::optional<Time>& a, const std::optional<Time>& b) {
  if (!a || !b) return a.has_value() && !b.has_value();
  return *a > *b;
}

}  // namespace orvo
