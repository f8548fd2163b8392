#pragma once

// The back office's dashboard state: the branch's report and the period its sales card shows. Both
// dashboard looks watch the same two providers. The report is fetched on the first watch and kept until a
// refresh, a new reports client or the tenant reset; the period lasts for the program run.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/models/dashboard_report_data.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

enum class DashboardChartPeriod { day, week, month };

// "DashboardChartPeriod.day" and so on.
QString dashboardChartPeriodText(DashboardChartPeriod period);
// The series of the report the period selects: daily, weekly or monthly.
const QList<DashboardChartPoint>& dashboardSeriesFor(const DashboardReportData& report, DashboardChartPeriod period);

class DashboardReportNotifier : public AsyncNotifier<DashboardReportData> {
public:
  QCoro::Task<DashboardReportData> build(Ref& ref) override;
  // Shows loading, fetches afresh and shows the report or the failure. Never throws. Only the latest
  // fetch is shown: an answer overtaken by a newer refresh, or arriving after the provider was reset
  // (another branch), is dropped.
  QCoro::Task<> refresh();

private:
  struct Fetches {
    int latest = 0;  // the id of the newest fetch
    SharedTask<DashboardReportData> newest;
  };

  static QCoro::Task<DashboardReportData> fetch(Ref ref);

  std::shared_ptr<Fetches> fetches_ = std::make_shared<Fetches>();
};

extern const AsyncNotifierProvider<DashboardReportNotifier> dashboardReportProvider;

class DashboardChartPeriodNotifier : public Notifier<DashboardChartPeriod> {
public:
  DashboardChartPeriod build(Ref&) override { return DashboardChartPeriod::day; }
};

// Not tenant-scoped: the chosen period survives a change of branch.
extern const NotifierProvider<DashboardChartPeriodNotifier> dashboardChartPeriodProvider;

}  // namespace orvo
