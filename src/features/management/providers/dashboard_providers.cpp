/*
 * Fetches the dashboard report, and maps a chart period to its text and its sales series. The
 * build and each refresh number their fetches in a shared record that also holds the newest one. A
 * build that finds itself overtaken waits for that newest fetch, while an overtaken refresh leaves
 * the state alone, so a slow old answer can't replace a newer one.
 */
#include "features/management/providers/dashboard_providers.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/providers/reports_api_provider.h"
#include "core/services/reports_api.h"

namespace orvo {

QString dashboardChartPeriodText(DashboardChartPeriod period) {
  switch (period) {
    case DashboardChartPeriod::day: return QStringLiteral("DashboardChartPeriod.day");
    case DashboardChartPeriod::week: return QStringLiteral("DashboardChartPeriod.week");
    case DashboardChartPeriod::month: return QStringLiteral("DashboardChartPeriod.month");
  }
  return QString();
}

// The reference points into the report passed in, so the report must outlive its use.
const QList<DashboardChartPoint>& dashboardSeriesFor(const DashboardReportData& report, DashboardChartPeriod period) {
  switch (period) {
    case DashboardChartPeriod::week: return report.weeklySales;
    case DashboardChartPeriod::month: return report.monthlySales;
    // Day leaves the switch and takes the daily series below, which is thus also the fallback.
    case DashboardChartPeriod::day: break;
  }
  return report.dailySales;
}

// Ref is taken by value so that the suspended coroutine has its own copy.
QCoro::Task<DashboardReportData> DashboardReportNotifier::fetch(Ref ref) {
  const std::shared_ptr<ReportsApi> api = ref.read(reportsApiProvider);
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto fetching = api->fetchDashboard();
  DashboardReportData report = co_await std::move(fetching);
  co_return report;
}

QCoro::Task<DashboardReportData> DashboardReportNotifier::build(Ref& ref) {
  // Watched rather than read, so that a replaced client causes a new build.
  const std::shared_ptr<ReportsApi> api = ref.watch(reportsApiProvider);
  // A new build starts a new line of fetches; refreshes of the previous build no longer count.
  auto fetches = std::make_shared<Fetches>();
  fetches_ = fetches;
  const int id = ++fetches->latest;
  fetches->newest = SharedTask<DashboardReportData>(api->fetchDashboard());
  std::optional<DashboardReportData> report;
  std::exception_ptr failure;
  int shown = id;
  // A refresh started meanwhile is newer than this fetch: its outcome is what this build lands with.
  do {
    shown = fetches->latest;
    SharedTask<DashboardReportData> newest = fetches->newest;
    try {
      DashboardReportData arrived = co_await newest;
      report = std::move(arrived);
      failure = nullptr;
    } catch (...) {
      // Only the last outcome counts: a later success clears this failure, and a later failure
      // wins over a report that arrived earlier.
      failure = std::current_exception();
    }
  } while (shown != fetches->latest);
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*report);
}

QCoro::Task<> DashboardReportNotifier::refresh() {
  Ref ref = this->ref();
  // The local copy keeps the record this refresh began with, even if a later build replaces the
  // member during the wait.
  const std::shared_ptr<Fetches> fetches = fetches_;
  setState(AsyncValue<DashboardReportData>::loading());
  const int id = ++fetches->latest;
  SharedTask<DashboardReportData> fetching(fetch(ref));
  // Stored before the wait below, so that a build still running finds this fetch and can await the
  // same task.
  fetches->newest = fetching;
  AsyncValue<DashboardReportData> outcome;
  try {
    DashboardReportData arrived = co_await fetching;
    outcome = AsyncValue<DashboardReportData>::data(std::move(arrived));
  } catch (...) {
    outcome = AsyncValue<DashboardReportData>::error(std::current_exception());
  }
  // Overtaken by a newer refresh, or the provider was reset (another branch) meanwhile.
  if (!ref.mounted() || fetches->latest != id) co_return;
  setState(std::move(outcome));
}

const AsyncNotifierProvider<DashboardReportNotifier> dashboardReportProvider{
    {.name = QStringLiteral("dashboardReportProvider"), .tag = tenantScope(TenantScoped::dashboardReport)}};
const NotifierProvider<DashboardChartPeriodNotifier> dashboardChartPeriodProvider{
    {.name = QStringLiteral("dashboardChartPeriodProvider")}};

}  // namespace orvo
