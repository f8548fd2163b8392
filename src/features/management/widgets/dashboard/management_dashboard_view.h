#pragma once

// The back office's dashboard, in the classic look (ManagementDashboardView, in the classic shell) and the
// modern look (ManagementModernDashboardView, in the modern shell): a header with a refresh control, the
// four totals, the sales card with its period toggle and bar chart, and the top products, customers and
// categories. Both show the one report of dashboardReportProvider and the period of
// dashboardChartPeriodProvider, and keep nothing of their own. While the report loads the classic view
// shows its own spinner and the modern view an empty page under the global loader, which it lowers once
// the report or its failure is there.
#include <QBoxLayout>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/models/dashboard_report_data.h"
#include "features/management/providers/dashboard_providers.h"
#include "platform/reactive/async_value.h"
#include "platform/reactive/consumer.h"

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace orvo {

class DashboardPeriodToggle;
class MgmtDashboardCard;
class SalesBarChart;

class DashboardView : public QWidget {
  Q_OBJECT

public:
  enum class Shown { loading, error, report };

  Shown shown() const { return shown_; }
  bool isModern() const { return modern_; }

  // What is on screen, for tests.
  QString statAmount(int index) const;
  QString salesTotal() const;
  QString errorText() const;
  int statColumns() const { return statColumns_; }
  bool topCardsSideBySide() const { return sideBySide_; }
  int salesCardHeight() const;
  SalesBarChart* salesChart() const { return chart_; }
  DashboardPeriodToggle* periodToggle() const { return toggle_; }
  MgmtDashboardCard* topCard(int index) const { return topCards_.value(index); }
  // Shows the classic or modern phone breakpoints regardless of the window (tests); none: the window decides.
  void setPhoneOverride(std::optional<bool> phone);

protected:
  DashboardView(ProviderContainer& container, bool modern, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildPage();
  void onReport(const AsyncValue<DashboardReportData>& report);
  void onPeriod(DashboardChartPeriod period);
  void showReport(const DashboardReportData& report);
  void showSales();
  // Empties the body of top card `card` (products, customers, categories) and lays it out in `direction`;
  // an empty list shows "no data" there instead and answers null.
  QBoxLayout* startTopBody(int card, QBoxLayout::Direction direction, bool empty);
  // A top list's body: `count` rows named `rowName` (ruled apart in the classic look) in a scroller, each
  // filled by `fillRow`.
  void fillTopRows(int card, qsizetype count, const QString& rowName,
                   const std::function<void(int index, QHBoxLayout* line)>& fillRow);
  void fillTopProducts(const QList<DashboardTopProduct>& products);
  void fillTopCustomers(const QList<DashboardTopCustomer>& customers);
  void fillTopCategories(const QList<DashboardTopCategory>& categories);
  void refresh();
  void releaseLoaderIfReady();
  void layoutContent();
  bool isPhone() const;

  ProviderContainer& container_;
  bool modern_;
  Shown shown_ = Shown::loading;
  std::optional<bool> phoneOverride_;
  QStackedLayout* stack_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* header_ = nullptr;
  QList<MgmtDashboardCard*> statCards_;
  QList<QLabel*> statAmounts_;
  MgmtDashboardCard* salesCard_ = nullptr;
  QLabel* salesTotal_ = nullptr;
  SalesBarChart* chart_ = nullptr;
  DashboardPeriodToggle* toggle_ = nullptr;
  QList<MgmtDashboardCard*> topCards_;  // products, customers, categories
  QList<QWidget*> topBodies_;
  int statColumns_ = 4;
  bool sideBySide_ = true;
  std::optional<DashboardReportData> report_;
  DashboardChartPeriod period_ = DashboardChartPeriod::day;
  Consumer consumer_;
};

class ManagementDashboardView : public DashboardView {
  Q_OBJECT

public:
  explicit ManagementDashboardView(ProviderContainer& container, QWidget* parent = nullptr)
      : DashboardView(container, false, parent) {}
};

class ManagementModernDashboardView : public DashboardView {
  Q_OBJECT

public:
  explicit ManagementModernDashboardView(ProviderContainer& container, QWidget* parent = nullptr)
      : DashboardView(container, true, parent) {}
};

}  // namespace orvo
