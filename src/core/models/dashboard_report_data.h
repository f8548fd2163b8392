#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace orvo {

// The four totals of the back office's dashboard.
struct DashboardStats {
  double totalSales = 0;
  double salesReturns = 0;
  double purchases = 0;
  double purchaseReturns = 0;

  bool operator==(const DashboardStats&) const = default;
};

// One point of a sales chart.
struct DashboardChartPoint {
  QString label;
  double value = 0;

  bool operator==(const DashboardChartPoint&) const = default;
};

struct DashboardTopProduct {
  QString name;
  double quantity = 0;              // units sold
  std::optional<QString> imageUrl;  // an absolute address

  bool operator==(const DashboardTopProduct&) const = default;
};

struct DashboardTopCustomer {
  QString name;
  qint64 orders = 0;
  double total = 0;  // amount spent

  bool operator==(const DashboardTopCustomer&) const = default;
};

struct DashboardTopCategory {
  QString name;
  double value = 0;  // quantity sold

  bool operator==(const DashboardTopCategory&) const = default;
};

// Everything the dashboard shows, read from the branch's reports.
struct DashboardReportData {
  DashboardStats stats;
  QList<DashboardChartPoint> dailySales;
  QList<DashboardChartPoint> weeklySales;
  QList<DashboardChartPoint> monthlySales;
  QList<DashboardTopProduct> topProducts;
  QList<DashboardTopCustomer> topCustomers;
  QList<DashboardTopCategory> topCategories;
  // The reports that could not be fetched ("sales-chart?period=weekly"); their parts above are empty.
  QStringList failedReports;

  bool operator==(const DashboardReportData&) const = default;
};

}  // namespace orvo
