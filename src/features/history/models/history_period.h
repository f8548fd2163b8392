#pragma once

// The predefined periods of the period dialog, counted in calendar days from a given day: a day before
// 31 March is 30 March whatever the clock did that night (a daylight-saving change makes a local day 23
// or 25 hours long, so subtracting 24 hours can land on the wrong day).
#include <QDate>

#include "features/history/models/sales_history_mapper.h"

namespace orvo {

enum class HistoryPredefinedPeriod { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, thisYear, lastYear };

inline constexpr HistoryPredefinedPeriod kHistoryPredefinedPeriods[] = {
    HistoryPredefinedPeriod::today,     HistoryPredefinedPeriod::yesterday, HistoryPredefinedPeriod::thisWeek,
    HistoryPredefinedPeriod::lastWeek,  HistoryPredefinedPeriod::thisMonth, HistoryPredefinedPeriod::lastMonth,
    HistoryPredefinedPeriod::thisYear,  HistoryPredefinedPeriod::lastYear};

// Weeks start on Sunday.
HistoryDateRange historyPredefinedRange(HistoryPredefinedPeriod period, const QDate& today);
// The label key under "sales_history." ("period_today", ...).
QString historyPredefinedKey(HistoryPredefinedPeriod period);
// Today's local date on the process clock.
QDate historyToday();

}  // namespace orvo
