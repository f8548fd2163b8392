/*
 * Turns a predefined period into its first and last day, both included, with calendar arithmetic
 * on the day passed in. The current week, month and year end on that day, not at their own end.
 * historyToday() supplies the day from the process clock; keeping it apart makes a range depend on
 * its arguments alone.
 */
#include "features/history/models/history_period.h"

#include "platform/async/clock.h"

namespace orvo {

HistoryDateRange historyPredefinedRange(HistoryPredefinedPeriod period, const QDate& today) {
  // Qt counts Monday 1 to Sunday 7, so the remainder moves Sunday to 0.
  const int sinceSunday = today.dayOfWeek() % 7;  // Sunday 0 ... Saturday 6
  const QDate firstOfMonth(today.year(), today.month(), 1);
  switch (period) {
    case HistoryPredefinedPeriod::today: return {today, today};
    case HistoryPredefinedPeriod::yesterday: return {today.addDays(-1), today.addDays(-1)};
    case HistoryPredefinedPeriod::thisWeek: return {today.addDays(-sinceSunday), today};
    case HistoryPredefinedPeriod::lastWeek: {
      // On Wednesday the 15th sinceSunday is 3: this week starts on Sunday the 12th, last week
      // ends on Saturday the 11th and starts on Sunday the 5th.
      const QDate end = today.addDays(-(sinceSunday + 1));
      return {end.addDays(-6), end};
    }
    case HistoryPredefinedPeriod::thisMonth: return {firstOfMonth, today};
    // Counting from the first of the month avoids the differing month lengths, and in January it
    // gives the December of the year before.
    case HistoryPredefinedPeriod::lastMonth: return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case HistoryPredefinedPeriod::thisYear: return {QDate(today.year(), 1, 1), today};
    case HistoryPredefinedPeriod::lastYear: return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
  }
  // Reached only by a value outside the enum.
  return {today, today};
}

QString historyPredefinedKey(HistoryPredefinedPeriod period) {
  switch (period) {
    case HistoryPredefinedPeriod::today: return QStringLiteral("period_today");
    case HistoryPredefinedPeriod::yesterday: return QStringLiteral("period_yesterday");
    case HistoryPredefinedPeriod::thisWeek: return QStringLiteral("period_this_week");
    case HistoryPredefinedPeriod::lastWeek: return QStringLiteral("period_last_week");
    case HistoryPredefinedPeriod::thisMonth: return QStringLiteral("period_this_month");
    case HistoryPredefinedPeriod::lastMonth: return QStringLiteral("period_last_month");
    case HistoryPredefinedPeriod::thisYear: return QStringLiteral("period_this_year");
    case HistoryPredefinedPeriod::lastYear: return QStringLiteral("period_last_year");
  }
  return {};
}

QDate historyToday() { return systemClock().now().toLocalTime().date(); }

}  // namespace orvo
