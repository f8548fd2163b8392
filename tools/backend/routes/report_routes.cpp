// The branch's reports, worked out from its issued invoices (drafts and cancelled invoices left out). Paths
// below are under /api/pos/v1/companies/{companyId}/branches/{branchId}; each report comes in the shape the
// real back end gives it, so the client's readers meet rows, series, datasets and wrapped totals.
//
//   GET /reports/daily-sales-summary   ?period=daily&date=yyyy-MM-dd (default today on the Saudi clock)&lang
//                                      {"data": {"title", "branch", "date", "shift", "sections": [{"title",
//                                      "lines": [{"label", "value"}]}]}}: sales, payments by method and order
//                                      types of the invoices issued that Saudi day; no sections for a day
//                                      without invoices. "lang" "ar" gives Arabic labels.
//   GET /reports/sales-statistics      {"data": {"statistics": {"total_sales", "total_sales_return" (what
//                                      the sales' credit notes refunded), texts with thousands separators}}}
//   GET /reports/sales-summary         {"data": {"summary": {"total_sales", "total_purchase",
//                                      "total_purchase_return"}}}
//   GET /reports/sales-chart           ?period: daily {"data": [{"hour", "sales"}]} by hour of the Saudi day;
//                                      weekly {"data": {"labels" (weekdays), "series": [{"name": "Orders"},
//                                      {"name": "Sales"}]}}; monthly {"data": {"labels" (months), "datasets":
//                                      [{"label": "Sales", "data"}]}}
//   GET /reports/top-selling-products  {"data": [{"product_name", "total_qty", "image"}]}, most sold first
//   GET /reports/top-category          {"data": {"datasets": [{"label": [names], "data": [quantities]}]}}
//   GET /reports/top-customers         {"data": [{"customer_name", "total_orders", "total_revenue"}]}
//   any other report name: 404
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"
#include "backend/routing/router.h"

namespace orvo::backend {
namespace {

using namespace ops;

// Saudi time is UTC+3 all year, with no daylight saving, so one fixed shift is enough and no time
// zone data is needed.
constexpr qint64 kSaudiOffsetSeconds = 3 * 3600;

// Rounds to hundredths, halves away from zero, which clears the residue of binary addition: 0.1 +
// 0.2 comes out as 0.3.
double round2(double value) { return std::round(value * 100) / 100; }

// "1,250.50"
QString grouped(double value) {
  QString digits = QString::number(round2(value), 'f', 2);
  const qsizetype point = digits.indexOf(u'.');
  // Walks left from the point in steps of three, so an insertion never shifts the positions still
  // to visit: 1234567.00 gets a comma at 4, then at 1, giving 1,234,567.00. The lower bound keeps
  // a comma from landing before the first digit or right after a minus sign, so -250.00 stays as
  // it is.
  for (qsizetype i = point - 3; i > (digits.startsWith(u'-') ? 1 : 0); i -= 3) digits.insert(i, u',');
  return digits;
}

std::string amountText(double value) { return (grouped(value) + QStringLiteral(" SAR")).toStdString(); }

// Gives the invoice's wall-clock time in Saudi Arabia, taking the creation time when the issue
// time is missing or unreadable. The result is still marked as UTC although it has been shifted,
// so use it only to read the date, weekday, month or hour, not to compare it with real instants.
// An invoice issued at 22:30 UTC reads 01:30 on the next day.
QDateTime saudiTime(const Json& invoice) {
  for (const char* key : {"issued_at", "created_at"}) {
    const QDateTime time = QDateTime::fromString(textOf(invoice, key), Qt::ISODateWithMs);
    if (time.isValid()) return time.toUTC().addSecs(kSaudiOffsetSeconds);
  }
  // An invalid time tells callers that the invoice can't be placed on the calendar; they must
  // check it before using its parts as an index.
  return {};
}

// Issued invoices that count as sales.
std::vector<Json> sales(LocalBackend& backend, const HttpRequest& request) {
  std::vector<Json> out;
  for (const Json& invoice : branchRecords(backend, request, "invoices")) {
    if (invoice.value("draft", Json(false)) == Json(true)) continue;
    const QString status = textOf(invoice, "status");
    if (status == QLatin1String("draft") || status == QLatin1String("cancelled")) continue;
    // Copies the invoice, so a report works on its own list. No date filter is applied here: a
    // report that covers one day has to narrow the list itself.
    out.push_back(invoice);
  }
  return out;
}

// A missing or unreadable total counts as 0, so such an invoice still adds to the order counts but
// not to the amounts.
double totalOf(const Json& invoice) { return numberOf(invoice.value("total", Json())).value_or(0); }

// The label is also the key the amounts are summed under, so methods sharing a label share a row:
// 40 by mada and 60 by credit show as Card 100. An unknown method keeps its own name with a
// capital first letter, "voucher" becoming "Voucher", in both languages.
QString methodLabel(const QString& method, bool arabic) {
  const QString key = method.trimmed().toLower();
  if (key == QLatin1String("cash")) return arabic ? QStringLiteral("نقدي") : QStringLiteral("Cash");
  if (key == QLatin1String("debit") || key == QLatin1String("card") || key == QLatin1String("credit") ||
      key == QLatin1String("mada")) {
    return arabic ? QStringLiteral("بطاقة") : QStringLiteral("Card");
  }
  if (key.isEmpty()) return arabic ? QStringLiteral("أخرى") : QStringLiteral("Other");
  return key.left(1).toUpper() + key.mid(1);
}

// Amounts by payment method: the split rows when there are any, else the whole total under the method.
void addPayments(const Json& invoice, QMap<QString, double>& byMethod, QStringList& order, bool arabic) {
  // QMap iterates by sorted key, so the separate list remembers the order in which labels were
  // first met. The check must come before the addition, because operator[] inserts the label.
  const auto add = [&](const QString& label, double amount) {
    if (!byMethod.contains(label)) order << label;
    byMethod[label] += amount;
  };
  const Json payments = invoice.value("payments", Json::array());
  // A null, a value of another type or an empty list falls through to the single-method case
  // below.
  if (payments.is_array() && !payments.empty()) {
    for (const Json& row : payments) {
      if (!row.is_object()) continue;
      QString method = textOf(row, "method");
      // Rows may name their method under either key; with neither, the amount goes under the label
      // for other methods.
      if (method.isEmpty()) method = textOf(row, "payment_method");
      add(methodLabel(method, arabic), numberOf(row.value("amount", Json())).value_or(0));
    }
    // Leaving here keeps the invoice total from being added on top of its split rows: 100 paid as
    // 40 cash and 60 card must give 40 and 60, not 200 in all.
    return;
  }
  add(methodLabel(textOf(invoice, "payment_method"), arabic), totalOf(invoice));
}

Json line(const QString& label, const std::string& value) {
  return Json{{"label", label.toStdString()}, {"value", value}};
}

// Makes one pass over the sales, keeping those of the requested day and building the totals and
// both breakdowns together, then turns them into sections of label and value lines. Amounts stay
// unrounded while they add up and are rounded only when formatted.
HttpResponse dailySalesSummary(LocalBackend& backend, const HttpRequest& request) {
  // A prefix match, so a regional tag such as "ar-SA" gets Arabic as well; anything else, or no
  // value, gives English.
  const bool arabic = request.queryValue(QStringLiteral("lang")).value_or(QString()).startsWith(QLatin1String("ar"));
  QString date = request.queryValue(QStringLiteral("date")).value_or(QString()).trimmed();
  if (date.isEmpty()) {
    // The shift comes before the date is taken: at 22:00 UTC the Saudi day is already tomorrow.
    date = QDateTime::currentDateTimeUtc().addSecs(kSaudiOffsetSeconds).date().toString(Qt::ISODate);
  }
  const QString companyId = request.param(QLatin1String(Router::kCompanyParam));
  const QString branchId = request.param(QLatin1String(Router::kBranchParam));
  const Json* branch = backend.data().branch(companyId, branchId);
  // An unknown branch is not an error here; the report is still answered, with an empty branch
  // name.
  const QString branchName = branch ? textOf(*branch, arabic ? "name_ar" : "name") : QString();

  int count = 0;
  double gross = 0, vat = 0, discount = 0;
  QMap<QString, double> byMethod;
  QStringList methodOrder;
  QMap<QString, double> byOrderType;
  QStringList orderTypeOrder;
  for (const Json& invoice : sales(backend, request)) {
    // Days are compared as yyyy-MM-dd text, so a date in another form matches nothing and gives a
    // report without sections. An invoice without a valid time yields empty text and drops out,
    // since the date is never empty at this point.
    if (saudiTime(invoice).date().toString(Qt::ISODate) != date) continue;
    ++count;
    gross += totalOf(invoice);
    vat += numberOf(invoice.value("total_vat", Json())).value_or(0);
    discount += numberOf(invoice.value("total_discount", Json())).value_or(0);
    addPayments(invoice, byMethod, methodOrder, arabic);
    // Stands when the invoice has no order type or its id is no longer found. Otherwise the name
    // comes from the stored type, so a renamed type appears under its current name.
    QString typeName = arabic ? QStringLiteral("أخرى") : QStringLiteral("Other");
    if (const Json* type = backend.data().findRecord(companyId, branchId, QStringLiteral("order_types"),
                                                     DataStore::idText(invoice.value("order_type_id", Json())))) {
      typeName = textOf(*type, arabic ? "name_ar" : "name");
    }
    if (!byOrderType.contains(typeName)) orderTypeOrder << typeName;
    byOrderType[typeName] += totalOf(invoice);
  }

  Json sections = Json::array();
  // The count decides, not the amount, so a day whose invoices add up to 0 still gets its
  // sections.
  if (count > 0) {
    Json summary = Json::array();
    summary.push_back(line(arabic ? QStringLiteral("عدد الفواتير") : QStringLiteral("Invoices"), std::to_string(count)));
    summary.push_back(line(arabic ? QStringLiteral("إجمالي المبيعات") : QStringLiteral("Gross sales"), amountText(gross)));
    summary.push_back(line(arabic ? QStringLiteral("الخصومات") : QStringLiteral("Discounts"), amountText(discount)));
    summary.push_back(line(arabic ? QStringLiteral("ضريبة القيمة المضافة") : QStringLiteral("VAT"), amountText(vat)));
    sections.push_back(Json{{"title", arabic ? "ملخص المبيعات" : "Sales summary"}, {"lines", summary}});
    Json payments = Json::array();
    for (const QString& method : methodOrder) payments.push_back(line(method, amountText(byMethod.value(method))));
    sections.push_back(Json{{"title", arabic ? "المدفوعات (Payments)" : "Payments"}, {"lines", payments}});
    Json types = Json::array();
    for (const QString& type : orderTypeOrder) types.push_back(line(type, amountText(byOrderType.value(type))));
    sections.push_back(Json{{"title", arabic ? "أنواع الطلبات" : "Order types"}, {"lines", types}});
  }
  return HttpResponse::json(Json{{"data",
                                  {{"title", arabic ? "تقرير المبيعات اليومي" : "Daily sales report"},
                                   {"branch", branchName.toStdString()},
                                   {"date", date.toStdString()},
                                   {"shift", "Full Day"},
                                   {"sections", sections}}}});
}

double totalSales(LocalBackend& backend, const HttpRequest& request) {
  double total = 0;
  for (const Json& invoice : sales(backend, request)) total += totalOf(invoice);
  // Rounded once, after the sum. Refunds are not taken off; they are reported separately.
  return round2(total);
}

// What the sales' returns refunded: the amounts of their credit notes.
double totalSalesReturns(LocalBackend& backend, const HttpRequest& request) {
  qint64 refunded = 0;
  for (const Json& invoice : sales(backend, request)) {
    const Json returns = invoice.value("returns", Json::array());
    if (!returns.is_array()) continue;
    for (const Json& creditNote : returns) {
      // Sums in whole hundredths so that no fractions build up. Rounding rather than truncating
      // matters: 19.99 * 100 is slightly below 1999 in binary and would otherwise lose a
      // hundredth.
      if (creditNote.is_object()) refunded += std::llround(numberOf(creditNote.value("amount", Json())).value_or(0) * 100);
    }
  }
  return static_cast<double>(refunded) / 100.0;
}

// Both figures go out as grouped text, without the currency that the daily report's amounts carry.
HttpResponse salesStatistics(LocalBackend& backend, const HttpRequest& request) {
  return HttpResponse::json(Json{{"data",
                                  {{"statistics",
                                    {{"total_sales", grouped(totalSales(backend, request)).toStdString()},
                                     {"total_sales_return", grouped(totalSalesReturns(backend, request)).toStdString()}}}}}});
}

// Sends plain numbers, unlike the statistics report. The purchase figures are fixed zeros, present
// so that the answer keeps its shape.
HttpResponse salesSummary(LocalBackend& backend, const HttpRequest& request) {
  return HttpResponse::json(Json{{"data",
                                  {{"summary",
                                    {{"total_sales", totalSales(backend, request)},
                                     {"total_purchase", 0},
                                     {"total_purchase_return", 0}}}}}});
}

// Sorts the sales into buckets by weekday, month or hour. No date range is applied, so the Mondays
// of different weeks share one bucket. A period other than weekly or monthly gets the hourly form.
HttpResponse salesChart(LocalBackend& backend, const HttpRequest& request) {
  const QString period = request.queryValue(QStringLiteral("period")).value_or(QStringLiteral("daily"));
  const std::vector<Json> invoices = sales(backend, request);
  if (period == QLatin1String("weekly")) {
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::vector<double> amounts(7, 0), orders(7, 0);
    for (const Json& invoice : invoices) {
      const QDateTime time = saudiTime(invoice);
      // An invalid date has weekday 0, which would index the vector at -1.
      if (!time.isValid()) continue;
      // Qt numbers the days from Monday as 1 to Sunday as 7, so subtracting 1 lines them up with
      // kDays.
      const int day = time.date().dayOfWeek() - 1;
      amounts[day] = round2(amounts[day] + totalOf(invoice));
      orders[day] += 1;
    }
    Json labels = Json::array();
    for (const char* day : kDays) labels.push_back(day);
    return HttpResponse::json(Json{{"data",
                                    {{"labels", labels},
                                     {"series", Json::array({Json{{"name", "Orders"}, {"data", orders}},
                                                             Json{{"name", "Sales"}, {"data", amounts}}})}}}});
  }
  if (period == QLatin1String("monthly")) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<double> amounts(12, 0);
    for (const Json& invoice : invoices) {
      const QDateTime time = saudiTime(invoice);
      // Months run from 1 to 12, hence the subtraction; the validity check guards the index here
      // too.
      if (time.isValid()) amounts[time.date().month() - 1] = round2(amounts[time.date().month() - 1] + totalOf(invoice));
    }
    Json labels = Json::array();
    for (const char* month : kMonths) labels.push_back(month);
    return HttpResponse::json(
        Json{{"data", {{"labels", labels}, {"datasets", Json::array({Json{{"label", "Sales"}, {"data", amounts}}})}}}});
  }
  QMap<int, double> byHour;
  for (const Json& invoice : invoices) {
    const QDateTime time = saudiTime(invoice);
    if (time.isValid()) byHour[time.time().hour()] = round2(byHour.value(time.time().hour()) + totalOf(invoice));
  }
  Json rows = Json::array();
  // Only hours with sales get a row, in ascending order because QMap is sorted by key; the weekly
  // and monthly forms always send every bucket, zeros included.
  for (auto it = byHour.cbegin(); it != byHour.cend(); ++it) rows.push_back(Json{{"hour", it.key()}, {"sales", it.value()}});
  return HttpResponse::json(Json{{"data", rows}});
}

// The catalogue product of an invoice line: by its id, else by its name.
const Json* productOf(LocalBackend& backend, const HttpRequest& request, const Json& item) {
  // The pointer leads into the branch's stored products, not to a copy, so use it before that list
  // changes.
  if (const Json* product = branchRecord(backend, request, "products", DataStore::idText(item.value("product_id", Json())))) {
    return product;
  }
  const QString name = textOf(item, "product_name");
  for (const Json& product : branchRecords(backend, request, "products")) {
    // The empty check keeps a line without a name from matching a product without one. The first
    // product with the name wins.
    if (!name.isEmpty() && textOf(product, "product_name") == name) return &product;
  }
  return nullptr;
}

// Quantities sold by a key of the invoice line, most sold first.
std::vector<std::pair<QString, double>> ranked(const QMap<QString, double>& quantities) {
  std::vector<std::pair<QString, double>> out(quantities.keyValueBegin(), quantities.keyValueEnd());
  // The entries arrive sorted by name and the sort is stable, so equal values stay in name order
  // and the result is repeatable.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // Caps each ranking at five entries; shorter lists are left alone.
  if (out.size() > 5) out.resize(5);
  return out;
}

// Groups by the name written on the invoice line, so a product gone from the catalogue still
// counts, just without an image.
HttpResponse topSellingProducts(LocalBackend& backend, const HttpRequest& request) {
  QMap<QString, double> quantities;
  QMap<QString, QString> images;
  for (const Json& invoice : sales(backend, request)) {
    for (const Json& item : invoice.value("items", Json::array())) {
      const QString name = textOf(item, "product_name");
      if (name.isEmpty()) continue;
      quantities[name] += numberOf(item.value("quantity", Json())).value_or(0);
      if (const Json* product = productOf(backend, request, item)) images[name] = textOf(*product, "image");
    }
  }
  Json rows = Json::array();
  for (const auto& [name, quantity] : ranked(quantities)) {
    Json row{{"product_name", name.toStdString()}, {"total_qty", quantity}};
    if (!images.value(name).isEmpty()) row["image"] = images.value(name).toStdString();
    rows.push_back(row);
  }
  return HttpResponse::json(Json{{"data", rows}});
}

// Goes from invoice line to product to category and drops the line if either is not found, so
// these quantities can add up to less than was sold.
HttpResponse topCategory(LocalBackend& backend, const HttpRequest& request) {
  QMap<QString, double> quantities;
  for (const Json& invoice : sales(backend, request)) {
    for (const Json& item : invoice.value("items", Json::array())) {
      const Json* product = productOf(backend, request, item);
      if (!product) continue;
      const Json* category =
          branchRecord(backend, request, "categories", DataStore::idText(product->value("category_id", Json())));
      if (!category) continue;
      quantities[textOf(*category, "name")] += numberOf(item.value("quantity", Json())).value_or(0);
    }
  }
  Json labels = Json::array();
  Json data = Json::array();
  // Both lists are filled in the same step because the reader pairs them by position: the first
  // quantity belongs to the first name.
  for (const auto& [name, quantity] : ranked(quantities)) {
    labels.push_back(name.toStdString());
    data.push_back(quantity);
  }
  return HttpResponse::json(Json{{"data", {{"datasets", Json::array({Json{{"label", labels}, {"data", data}}})}}}});
}

// Ranks by revenue, not by number of orders. Customers are told apart by name alone, so two with
// the same name are merged, and invoices without a name are left out.
HttpResponse topCustomers(LocalBackend& backend, const HttpRequest& request) {
  QMap<QString, double> revenue;
  QMap<QString, int> orders;
  for (const Json& invoice : sales(backend, request)) {
    const Json customer = invoice.value("customer", Json());
    QString name = customer.is_object() ? textOf(customer, "name_en") : QString();
    if (name.isEmpty()) name = textOf(invoice, "customer_name");
    if (name.isEmpty()) continue;
    revenue[name] += totalOf(invoice);
    orders[name] += 1;
  }
  Json rows = Json::array();
  for (const auto& [name, total] : ranked(revenue)) {
    rows.push_back(Json{{"customer_name", name.toStdString()}, {"total_orders", orders.value(name)}, {"total_revenue", round2(total)}});
  }
  return HttpResponse::json(Json{{"data", rows}});
}

// Names must match exactly, including case. A new report needs only a line here, since one route
// serves them all.
HttpResponse report(LocalBackend& backend, const HttpRequest& request) {
  const QString name = request.param(QStringLiteral("name"));
  if (name == QLatin1String("daily-sales-summary")) return dailySalesSummary(backend, request);
  if (name == QLatin1String("sales-statistics")) return salesStatistics(backend, request);
  if (name == QLatin1String("sales-summary")) return salesSummary(backend, request);
  if (name == QLatin1String("sales-chart")) return salesChart(backend, request);
  if (name == QLatin1String("top-selling-products")) return topSellingProducts(backend, request);
  if (name == QLatin1String("top-category")) return topCategory(backend, request);
  if (name == QLatin1String("top-customers")) return topCustomers(backend, request);
  return notFound();
}

}  // namespace

void registerReportRoutes(LocalBackend& backend) {
  // The handler keeps a reference to the backend, which must therefore outlive the route. The
  // placeholder in the pattern has to stay the same as the parameter that report() reads.
  backend.router().add("GET", branchPattern("/reports/{name}"), Access::Protected,
                       [&backend](const HttpRequest& request) { return report(backend, request); });
}

}  // namespace orvo::backend
