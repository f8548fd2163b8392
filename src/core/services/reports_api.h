#pragma once

// The branch's reports, under "/companies/<company>/branches/<branch>/reports/<name>": the eight reports
// of the back office's dashboard, read into one DashboardReportData, and the daily sales summary that
// the selling screens print. Report answers come in many shapes, so every figure is read from a list of
// candidate keys and anything unreadable counts as empty or zero.
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/models/daily_sales_summary_payload.h"
#include "core/models/dashboard_report_data.h"
#include "core/utils/json.h"
#include "platform/net/http_request.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

class ReportsApi {
public:
  ReportsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // The eight reports at once. A report that fails leaves its part empty or zero and is named in
  // failedReports; when every one fails (no company and branch included, which sends nothing) the first
  // failure is thrown, so a back end that cannot be reached never reads as a branch without sales.
  QCoro::Task<DashboardReportData> fetchDashboard();

  // "daily-sales-summary" with "period" "daily", the date as given and the answer language. Throws
  // ApiException "Company and branch must be selected." before any request, "No daily sales summary data
  // found for selected date." for a report without sections; failures of the HTTP client pass unchanged.
  QCoro::Task<DailySalesSummaryPayload> fetchDailySalesSummary(QString date, QString languageCode);

  // The readers, one per figure of the dashboard.
  // An object's "data" when present, else its "result" when present, else the body.
  static Json pickPayload(const Json& body);
  // The value of the first present key; null when none.
  static Json first(const Json& object, std::initializer_list<std::string_view> keys);
  // A number; a text without its "," read as a number; else 0.
  static double toNum(const Json& value);
  // A list itself; an object's first list among "items", "data", "rows", "result"; else none.
  static std::vector<Json> rows(const Json& payload);
  // The payload's "statistics", "stats", "summary" or "report" object, else the payload; {} when not an object.
  static Json statsSource(const Json& payload);
  static DashboardStats mapStats(const Json& statistics, const Json& summary);
  static QList<DashboardChartPoint> mapChart(const Json& payload);
  static QList<DashboardChartPoint> pointsFromRows(const std::vector<Json>& rows);
  static QStringList extractLabels(const Json& payload);
  static std::vector<Json> extractSeriesData(const Json& payload);
  static QList<DashboardTopProduct> mapTopProducts(const Json& payload);
  static QList<DashboardTopCustomer> mapTopCustomers(const Json& payload);
  static QList<DashboardTopCategory> mapTopCategories(const Json& payload);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
