/*
 * Fetches report answers over the shared HTTP client and reads them into the structs the screens
 * use. A fetch builds a tenant path from the session, sends a GET and strips the answer's envelope
 * with pickPayload. The dashboard load starts eight such fetches together and hands each payload
 * to its map function, while the daily summary needs one fetch. The map functions keep no state:
 * they look up candidate keys with first, find lists with rows and read figures with toNum, so an
 * unexpected shape ends as an empty or zero part.
 */
#include "core/services/reports_api.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "core/config/api_config.h"
#include "core/models/api_exception.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_lang.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "platform/async/shared_task.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

// The name is appended without encoding, so callers pass fixed literals. Company "7", branch "3"
// and "sales-chart" give "/companies/7/branches/3/reports/sales-chart".
QString reportPath(const SessionStorage& session, const QString& name) {
  const std::optional<QString> tenant = resource::tenantPath(session);
  if (!tenant) throw ApiException(resource::tenantRequiredMessage());
  return *tenant + QStringLiteral("/reports/") + name;
}

// Parameters are taken by value because the coroutine outlives the call that started it; a
// reference could dangle once it suspends. The tenant is read here, when the fetch starts, so a
// later change of branch does not redirect a running request.
QCoro::Task<Json> fetchReport(HttpPtr http, SessionPtr session, QString name, net::QueryItems query) {
  const QString path = reportPath(*session, name);
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto request = http->get(path, std::move(query));
  const net::HttpResponse response = co_await std::move(request);
  co_return ReportsApi::pickPayload(resource::bodyOf(response));
}

// One report's payload, or the reason it could not be fetched.
struct ReportAnswer {
  Json payload;
  // Null on success. When it is set, payload keeps its default JSON null, which the map functions
  // read as empty or zero.
  std::exception_ptr failure;
};

// Turns a thrown failure into a value, so that one failed report does not stop the loop that
// awaits the others. A missing tenant ends up here too, since reportPath runs inside fetchReport.
QCoro::Task<ReportAnswer> fetchSafely(HttpPtr http, SessionPtr session, QString name, net::QueryItems query) {
  try {
    auto fetching = fetchReport(std::move(http), std::move(session), std::move(name), std::move(query));
    ReportAnswer answer;
    answer.payload = co_await std::move(fetching);
    co_return answer;
  } catch (...) {
    ReportAnswer failed;
    // Keeps the exception with its own type, so rethrowing it later gives the caller what the
    // fetch threw.
    failed.failure = std::current_exception();
    co_return failed;
  }
}

net::QueryItems period(const char* value) { return {{QStringLiteral("period"), QString::fromLatin1(value)}}; }

// A key holding JSON null counts as absent, which lets a lookup go on to the next candidate. 0,
// false and an empty text count as present.
bool isPresent(const Json& object, std::string_view key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

QString textOf(const Json& object, std::initializer_list<std::string_view> keys) {
  const Json value = ReportsApi::first(object, keys);
  return value.is_null() ? QString() : jsonTextForm(value);
}

// Holds its own shared pointers to the client and the session, so both stay alive until the load
// ends, even if the ReportsApi that started it is gone.
QCoro::Task<DashboardReportData> loadDashboard(HttpPtr http, SessionPtr session) {
  struct Request {
    const char* name;
    const char* period;  // none: no query
  };
  // The order is a contract with the indexes used further down: answers[0] is the summary,
  // answers[1] the statistics, answers[2] to answers[4] the three charts. Moving an entry means
  // changing the matching index as well.
  static constexpr Request kRequests[] = {
      {"sales-summary", "daily"},        {"sales-statistics", nullptr},     {"sales-chart", "daily"},
      {"sales-chart", "weekly"},         {"sales-chart", "monthly"},        {"top-selling-products", "daily"},
      {"top-category", "weekly"},        {"top-customers", "weekly"},
  };
  // Started together, each awaited in turn. Each is a SharedTask: one that is not awaited (an earlier await
  // threw) still belongs to this load's owners.
  std::vector<SharedTask<ReportAnswer>> running;
  for (const Request& request : kRequests) {
    net::QueryItems query = request.period ? period(request.period) : net::QueryItems{};
    running.push_back(
        SharedTask<ReportAnswer>(fetchSafely(http, session, QString::fromLatin1(request.name), std::move(query))));
  }
  std::vector<ReportAnswer> answers;
  // Awaiting in table order keeps answers[i] matched to kRequests[i], whichever report arrives
  // first. As all are already running, the wait is about that of the slowest, not the sum.
  for (const SharedTask<ReportAnswer>& task : running) {
    // Named first: GCC 12 destroys values built inside a co_await expression twice.
    ReportAnswer answer = co_await task;
    answers.push_back(std::move(answer));
  }

  DashboardReportData data;
  std::exception_ptr firstFailure;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (!answers[i].failure) continue;
    // First in table order, not in time. It is used when all the reports failed.
    if (!firstFailure) firstFailure = answers[i].failure;
    QString name = QString::fromLatin1(kRequests[i].name);
    // The period tells the three charts apart, as in "sales-chart?period=weekly".
    if (kRequests[i].period) name += QStringLiteral("?period=") + QString::fromLatin1(kRequests[i].period);
    data.failedReports << name;
  }
  // Nothing came back at all: that is a failure, not a branch without sales.
  if (data.failedReports.size() == static_cast<qsizetype>(answers.size())) std::rethrow_exception(firstFailure);

  // A failed report has a null payload here and maps to an empty part. The statistics go first
  // because they take priority; if that report failed, the totals come from the summary.
  data.stats = ReportsApi::mapStats(answers[1].payload, answers[0].payload);
  data.dailySales = ReportsApi::mapChart(answers[2].payload);
  data.weeklySales = ReportsApi::mapChart(answers[3].payload);
  data.monthlySales = ReportsApi::mapChart(answers[4].payload);
  data.topProducts = ReportsApi::mapTopProducts(answers[5].payload);
  data.topCategories = ReportsApi::mapTopCategories(answers[6].payload);
  data.topCustomers = ReportsApi::mapTopCustomers(answers[7].payload);
  co_return data;
}

QCoro::Task<DailySalesSummaryPayload> loadDailySummary(HttpPtr http, SessionPtr session, QString date,
                                                      QString languageCode) {
  net::QueryItems query = period("daily");
  query.append({QStringLiteral("date"), date});
  query.append({QStringLiteral("lang"), resolveApiLang(languageCode)});
  auto fetching = fetchReport(std::move(http), std::move(session), QStringLiteral("daily-sales-summary"), std::move(query));
  Json payload = co_await std::move(fetching);
  // fetchReport has already taken off one envelope; this takes off a second, as in
  // {"data":{"data":{...}}}. The copy is built before payload is overwritten, so nothing is read
  // from a value being replaced.
  if (const Json* data = firstPresentObject(payload, "data")) payload = Json(*data);
  DailySalesSummaryPayload summary = pickDailySalesSummaryPayload(payload);
  // Reported as a failure, so that a caller is not handed a summary with nothing to print.
  if (summary.sections.isEmpty()) {
    throw ApiException(QStringLiteral("No daily sales summary data found for selected date."));
  }
  co_return summary;
}

}  // namespace

ReportsApi::ReportsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

// Delegates to a free coroutine that gets copies of the members, so the returned task does not
// refer to this object.
QCoro::Task<DashboardReportData> ReportsApi::fetchDashboard() { return loadDashboard(http_, session_); }

QCoro::Task<DailySalesSummaryPayload> ReportsApi::fetchDailySalesSummary(QString date, QString languageCode) {
  return loadDailySummary(http_, session_, std::move(date), std::move(languageCode));
}

// Takes off one level at most. A null "data" falls through: {"data":null,"result":[1]} gives [1],
// and an object with neither key comes back whole.
Json ReportsApi::pickPayload(const Json& body) {
  if (!body.is_object()) return body;
  if (isPresent(body, "data")) return body.at("data");
  if (isPresent(body, "result")) return body.at("result");
  return body;
}

// The order of the keys is their priority. The result is a copy, so it stays valid when object is
// a temporary. An object of another JSON type gives null, which spares callers a type test.
Json ReportsApi::first(const Json& object, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (isPresent(object, key)) return object.find(key).value();
  }
  return Json();
}

// The text "1,250.5" gives 1250.5. Booleans, lists, null and unreadable text give 0, as do values
// that are not finite, so a chart or total does not receive NaN or infinity.
double ReportsApi::toNum(const Json& value) {
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? number : 0;
  }
  if (value.is_string()) {
    const std::optional<double> number = parseNumberIgnoringCommas(QString::fromStdString(value.get<std::string>()));
    return number && std::isfinite(*number) ? *number : 0;
  }
  return 0;
}

// Differs from first in that a present key of the wrong type is passed over:
// {"items":{},"rows":[1]} gives the list under "rows". An empty list does end the search, so a
// later key is not tried.
std::vector<Json> ReportsApi::rows(const Json& payload) {
  if (payload.is_array()) return std::vector<Json>(payload.begin(), payload.end());
  if (payload.is_object()) {
    for (std::string_view key : {"items", "data", "rows", "result"}) {
      const auto it = payload.find(key);
      if (it != payload.end() && it->is_array()) return std::vector<Json>(it->begin(), it->end());
    }
  }
  return {};
}

Json ReportsApi::statsSource(const Json& payload) {
  if (!payload.is_object()) return Json::object();
  // The first present key decides. If it holds something other than an object, the payload itself
  // is used and the remaining names are not tried.
  const Json source = first(payload, {"statistics", "stats", "summary", "report"});
  return source.is_object() ? source : payload;
}

// Each total is resolved by itself, so one result can mix both reports. With statistics
// {"total_purchase":40} and summary {"total_sales":"1,200","total_purchase":50}, totalSales is
// 1200 and purchases is 40.
DashboardStats ReportsApi::mapStats(const Json& statistics, const Json& summary) {
  const Json primary = statsSource(statistics);
  const Json secondary = statsSource(summary);
  const auto total = [&](std::initializer_list<std::string_view> keys) {
    const Json value = first(primary, keys);
    // The summary fills in when the statistics have none of the keys. A present 0 or an unreadable
    // text in the statistics stands as 0 and is not replaced.
    return toNum(value.is_null() ? first(secondary, keys) : value);
  };
  DashboardStats stats;
  stats.totalSales = total({"total_sale_amount", "total_sales_amount", "total_sales", "sales", "sales_total"});
  stats.salesReturns = total({"total_sales_return"});
  stats.purchases = total({"total_purchase", "purchase"});
  stats.purchaseReturns = total({"total_purchase_return"});
  return stats;
}

// A row without a label gets its position in the input, counted from 1 and including skipped rows.
// Three unlabelled rows whose second is not an object give the points "1" and "3".
QList<DashboardChartPoint> ReportsApi::pointsFromRows(const std::vector<Json>& rows) {
  QList<DashboardChartPoint> points;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    if (!row.is_object()) continue;
    // The finest unit comes first, so a row with both "hour" and "date" is labelled by its hour.
    const Json label = first(row, {"hour", "time", "month", "label", "date", "period", "day"});
    points.append({label.is_null() ? QString::number(i + 1) : jsonTextForm(label),
                   toNum(first(row, {"sales", "total_sales", "sale", "sales_total", "total_sale_amount", "amount",
                                     "value", "total", "y"}))});
  }
  return points;
}

// Reads labels at the top level or, when those are not a list, under the axis, as in
// {"xaxis":{"categories":["Mon","Tue"]}}. An empty result is fine for mapChart, which then numbers
// the points.
QStringList ReportsApi::extractLabels(const Json& payload) {
  QStringList labels;
  Json list = first(payload, {"labels", "categories"});
  if (!list.is_array()) {
    const Json axis = first(payload, {"xaxis"});
    list = axis.is_object() ? first(axis, {"categories"}) : Json();
  }
  if (!list.is_array()) return labels;
  for (const Json& label : list) labels << jsonTextForm(label);
  return labels;
}

std::vector<Json> ReportsApi::extractSeriesData(const Json& payload) {
  // Prefers the first series whose name contains "sale" in any letter case: of "Purchases" and
  // "Total Sales" it picks the second. Without such a name the first entry is used if it is an
  // object. The list must not be empty, because front() is called on it; the loop below checks
  // that.
  const auto chooseSalesSeries = [](const Json& list) -> std::optional<Json> {
    for (const Json& entry : list) {
      if (!entry.is_object()) continue;
      const Json name = first(entry, {"name", "label"});
      if ((name.is_null() ? QString() : jsonTextForm(name)).toLower().contains(QStringLiteral("sale"))) return entry;
    }
    if (list.front().is_object()) return list.front();
    return std::nullopt;
  };
  for (std::string_view key : {"series", "datasets"}) {
    const Json list = first(payload, {key});
    if (!list.is_array() || list.empty()) continue;
    const std::optional<Json> chosen = chooseSalesSeries(list);
    // A list of plain values offers no series, so the search goes on to "datasets" and then to a
    // bare "data" list.
    if (!chosen) continue;
    const Json data = first(*chosen, {"data"});
    if (data.is_array()) return std::vector<Json>(data.begin(), data.end());
  }
  const Json data = first(payload, {"data"});
  if (data.is_array()) {
    // Objects under "data" are rows rather than plain values, so they are left to pointsFromRows.
    if (data.empty() || !data.front().is_object()) return std::vector<Json>(data.begin(), data.end());
    return {};
  }
  return {};
}

// Tries three shapes in turn: a list of row objects, labels with a separate series of values, then
// a bare list of values. Rows come first because they carry their own labels.
QList<DashboardChartPoint> ReportsApi::mapChart(const Json& payload) {
  const std::vector<Json> list = rows(payload);
  if (!list.empty() && list.front().is_object()) return pointsFromRows(list);
  QList<DashboardChartPoint> points;
  if (payload.is_object()) {
    const QStringList labels = extractLabels(payload);
    const std::vector<Json> values = extractSeriesData(payload);
    if (!values.empty()) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        const Json& value = values[i];
        // Values set the number of points. {"labels":["Mon"],"series":[{"data":[3,5]}]} gives
        // "Mon" 3 and "2" 5; surplus labels are dropped.
        const QString label = static_cast<qsizetype>(i) < labels.size() ? labels.at(static_cast<qsizetype>(i))
                                                                          : QString::number(i + 1);
        // A value may itself be an object such as {"x":1,"y":4}, which gives 4.
        points.append({label, value.is_object() ? toNum(first(value, {"y", "value", "sales", "total"})) : toNum(value)});
      }
      return points;
    }
  }
  if (payload.is_array() && !payload.empty() && !payload.front().is_object()) {
    // A bare list such as [3,5] becomes the points "1" 3 and "2" 5.
    for (std::size_t i = 0; i < payload.size(); ++i) points.append({QString::number(i + 1), toNum(payload[i])});
  }
  return points;
}

QList<DashboardTopProduct> ReportsApi::mapTopProducts(const Json& payload) {
  QList<DashboardTopProduct> products;
  for (const Json& row : rows(payload)) {
    if (!row.is_object()) continue;
    DashboardTopProduct product;
    product.name = textOf(row, {"product_name", "name", "title"});
    product.quantity = toNum(first(row, {"total_qty", "total_sold", "qty", "quantity"}));
    const Json image = first(row, {"thumb_nail", "image", "product_image"});
    if (image.is_string()) {
      const QString path = QString::fromStdString(image.get<std::string>()).trimmed();
      // A path starting with "http" is kept as it is; another is turned into a storage address. A
      // blank path leaves imageUrl at its default.
      if (!path.isEmpty()) product.imageUrl = path.startsWith(QStringLiteral("http")) ? path : ApiConfig::storageUrl(path);
    }
    products.append(product);
  }
  return products;
}

QList<DashboardTopCustomer> ReportsApi::mapTopCustomers(const Json& payload) {
  QList<DashboardTopCustomer> customers;
  for (const Json& row : rows(payload)) {
    if (!row.is_object()) continue;
    DashboardTopCustomer customer;
    customer.name = textOf(row, {"customer_name", "name", "customer"});
    const double orders = toNum(first(row, {"total_orders", "order_count", "orders"}));
    // std::llround has no defined result outside the 64-bit range, which ends near 9.22e18, so
    // larger counts become 0. Halves round away from zero: 12.5 gives 13.
    customer.orders = std::fabs(orders) < 9.2e18 ? static_cast<qint64>(std::llround(orders)) : 0;
    customer.total = toNum(first(row, {"total_revenue", "total_spent", "spent", "amount"}));
    customers.append(customer);
  }
  return customers;
}

QList<DashboardTopCategory> ReportsApi::mapTopCategories(const Json& payload) {
  QList<DashboardTopCategory> categories;
  const std::vector<Json> list = rows(payload);
  // A non-empty row list settles the result, even when none of its entries is an object. The chart
  // shape below is read when there are no rows.
  if (!list.empty()) {
    for (const Json& row : list) {
      if (!row.is_object()) continue;
      categories.append({textOf(row, {"name", "category_name", "title"}), toNum(first(row, {"total_sold", "qty", "quantity"}))});
    }
    return categories;
  }
  const Json datasets = first(payload, {"datasets"});
  if (!datasets.is_array() || datasets.empty() || !datasets.front().is_object()) return categories;
  const Json& set = datasets.front();
  // Here the labels sit inside the first dataset. A "label" that is a plain text is only its
  // title, so "labels" is tried next.
  Json labels = first(set, {"label"});
  if (!labels.is_array()) labels = first(set, {"labels"});
  if (!labels.is_array()) return categories;
  const Json values = first(set, {"data"});
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Labels set the number of categories, and a missing value counts as 0: labels ["Tea","Cake"]
    // with data [4] give Tea 4 and Cake 0.
    const double value = values.is_array() && i < values.size() ? toNum(values[i]) : 0;
    categories.append({jsonTextForm(labels[i]), value});
  }
  return categories;
}

}  // namespace orvo
