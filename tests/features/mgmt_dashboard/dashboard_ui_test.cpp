// The back office's dashboard in both looks against the local back end: the totals of stored invoices,
// the period toggle, a kept report on a second visit, the failure view with its retry, answers that
// arrive too late, the modern shell's loader, product thumbnails, the width breakpoints, and pictures in
// both languages and looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/api_exception.h"
#include "core/widgets/global_loader.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/management/providers/dashboard_providers.h"
#include "features/management/screens/management_shell.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/dashboard/dashboard_donut.h"
#include "features/management/widgets/dashboard/dashboard_parts.h"
#include "features/management/widgets/dashboard/management_dashboard_view.h"
#include "features/management/widgets/dashboard/sales_bar_chart.h"
#include "features/pos/widgets/product_image_cache.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {
namespace {

using backend::Json;
using Shown = DashboardView::Shown;

const QString kReports = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/reports/{name}");

// An issued invoice of `total` at the given UTC time, with its lines (product name, id, quantity).
Json invoice(int id, double total, const char* createdAt, const Json& items, const char* customer = nullptr,
             const char* status = "issued") {
  Json row{{"id", id},         {"ref", std::string("R").append(std::to_string(id))}, {"draft", false}, {"status", status},
           {"created_at", createdAt}, {"total", total},                {"items", items}};
  if (customer) row["customer_name"] = customer;
  return row;
}

Json line(const char* name, int productId, double quantity) {
  return Json{{"product_name", name}, {"product_id", productId}, {"quantity", quantity}};
}

class DashboardUiTest : public SellingUiFixture {
protected:
  void SetUp() override {
    SellingUiFixture::SetUp();
    ProductImageCache::instance().clear();
    // The two Harbor and Hilltop branches get a small catalogue and their own sales.
    for (const char* branch : {"21", "22"}) {
      records("categories", "21", branch) = records("categories");
      records("products", "21", branch) = records("products");
    }
    fillHarbor();
    records("invoices", "21", "22") =
        Json::array({invoice(31, 80, "2025-03-04T09:00:00Z", Json::array({line("Mixed Grill", 9, 1)}), "Lina")});
  }
  void TearDown() override {
    delete shell_.data();
    delete view_.data();
    ProductImageCache::instance().clear();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    SellingUiFixture::TearDown();
  }

  // Harbor Market: 100.50 + 200.00 + 49.50 = 350.00 in sales; a draft and a cancelled invoice do not count.
  void fillHarbor() {
    Json invoices = Json::array();
    invoices.push_back(invoice(11, 100.5, "2025-03-03T07:10:00Z",
                               Json::array({line("Chicken Shawarma", 2, 3), line("Mixed Grill", 9, 1)}), "Sara"));
    invoices.push_back(invoice(12, 200, "2025-03-05T11:30:00Z", Json::array({line("Chicken Shawarma", 2, 2.5)}), "Omar"));
    invoices.push_back(invoice(13, 49.5, "2025-04-06T18:45:00Z", Json::array({line("Falafel Wrap", 4, 1)}), "Sara"));
    invoices.push_back(invoice(14, 999, "2025-03-05T11:30:00Z", Json::array({line("Lamb Kebab", 11, 9)}), "Sara", "cancelled"));
    invoices.push_back(invoice(15, 777, "2025-03-05T11:30:00Z", Json::array({line("Lamb Kebab", 11, 9)}), "Sara", "draft"));
    records("invoices", "21", "21") = invoices;
  }

  // The demo owner at one of his branches.
  void signInAt(const char* company, const char* branch) {
    runTask(container().future(authProvider));
    if (!container().read(authProvider).valueOrNull().value_or(std::nullopt)) {
      runTask(container().notifier(authProvider).login(kOwnerEmail, kOwnerPassword));
    }
    chooseBranch(container(), company, branch);
  }

  DashboardView* openView(bool modern, const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    if (!window_ || language != language_ || window_->size() != size) openWindow(language, size);
    delete view_.data();
    if (modern) view_ = new ManagementModernDashboardView(container(), screen_);
    else view_ = new ManagementDashboardView(container(), screen_);
    if (!screen_->layout()) {
      auto* layout = new QVBoxLayout(screen_);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    screen_->layout()->addWidget(view_);
    view_->show();
    return view_;
  }

  ManagementShell* openShell(bool modern, const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    openWindow(language, size);
    shell_ = createManagementShell(container(), {.modern = modern}, screen_);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    shell_->show();
    return shell_;
  }

  DashboardView* shellDashboard() const { return shell_ ? shell_->findChild<DashboardView*>() : nullptr; }

  std::size_t reportRequests() {
    std::size_t count = 0;
    for (const backend::HttpRequest& request : backend().requests()) {
      if (request.path.contains(QStringLiteral("/reports/"))) ++count;
    }
    return count;
  }
  int loaderCount() { return container().read(globalLoaderProvider).count; }
  QStringList chartLabels() const {
    QStringList labels;
    for (const DashboardChartPoint& point : view_->salesChart()->points()) labels << point.label;
    return labels;
  }
  QStringList texts(const char* name) const {
    QStringList out;
    for (QLabel* label : view_->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
    return out;
  }

  QPointer<DashboardView> view_;
  QPointer<ManagementShell> shell_;
};

TEST_F(DashboardUiTest, StoredInvoicesGiveTheTotalsAndTheTopLists) {
  signInAt("21", "21");
  for (bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    openView(modern);
    ORVO_WAIT_EQ(view_->shown(), Shown::report);
    EXPECT_EQ(view_->statAmount(0), QStringLiteral("SAR 350.00"));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(view_->statAmount(i), QStringLiteral("SAR 0.00"));
    // The daily series (by hour of the Saudi day) adds up to the same sales.
    EXPECT_EQ(view_->salesTotal(), QStringLiteral("SAR 350.00"));
    EXPECT_EQ(chartLabels(), (QStringList{"10", "14", "21"}));
    // Whole quantities without decimals, others with two; most sold first.
    EXPECT_EQ(texts("topProductName"), (QStringList{"Chicken Shawarma", "Falafel Wrap", "Mixed Grill"}));
    EXPECT_EQ(texts("topProductUnits"), (QStringList{"5.50 sold", "1 sold", "1 sold"}));
    // Customers by what they spent.
    EXPECT_EQ(texts("topCustomerName"), (QStringList{"Omar", "Sara"}));
    EXPECT_EQ(texts("topCustomerOrders"), (QStringList{"Orders: 1", "Orders: 2"}));
    EXPECT_EQ(texts("topCustomerSpent"), (QStringList{"SAR 200.00", "SAR 150.00"}));
    EXPECT_EQ(texts("legendName"), (QStringList{"Sandwiches", "Grills"}));
    EXPECT_EQ(texts("legendValue"), (QStringList{"6.50", "1"}));
  }
}

// The lists show the first six in the order received; a category share of nothing draws the classic grey
// ring and nothing in the modern look.
TEST_F(DashboardUiTest, ListsShowTheFirstSixAndEmptySharesDrawByLook) {
  signInAt("21", "21");
  for (bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    Json products = Json::array();
    for (int i = 1; i <= 8; ++i) {
      products.push_back(Json{{"product_name", std::string("Item ").append(std::to_string(i))}, {"total_qty", i == 1 ? 3.0 : 2.5}});
    }
    backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/reports/top-selling-products"),
                       200, Json{{"data", products}});
    backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/reports/top-category"), 200,
                       Json{{"data", {{"datasets", Json::array({Json{{"label", {"Hot", "Cold"}}, {"data", {0, 0}}}})}}}});
    container().invalidate(dashboardReportProvider);
    openView(modern);
    ORVO_WAIT_EQ(view_->shown(), Shown::report);
    EXPECT_EQ(texts("topProductName"),
              (QStringList{"Item 1", "Item 2", "Item 3", "Item 4", "Item 5", "Item 6"}));
    EXPECT_EQ(texts("topProductUnits").first(), QStringLiteral("3 sold"));
    EXPECT_EQ(texts("topProductUnits").last(), QStringLiteral("2.50 sold"));
    EXPECT_EQ(texts("legendValue"), (QStringList{"0", "0"}));
    auto* donut = view_->findChild<DashboardDonut*>();
    ASSERT_TRUE(donut);
    const QList<DonutArc> arcs = donut->arcs();
    if (modern) {
      EXPECT_TRUE(arcs.isEmpty());
    } else {
      ASSERT_EQ(arcs.size(), 1);
      EXPECT_EQ(arcs.first().colour, QColor::fromRgba(0xFFDCDCDC));
      EXPECT_DOUBLE_EQ(arcs.first().spanDegrees, 360);
    }
  }
}

// A report request that fails leaves its part empty; the rest shows.
TEST_F(DashboardUiTest, SomeReportsFailedShowsWhatCame) {
  signInAt("21", "21");
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/reports/sales-chart"), 500,
                     Json{{"message", "Chart service down"}}, 3);
  openView(false);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  EXPECT_EQ(view_->statAmount(0), QStringLiteral("SAR 350.00"));
  EXPECT_EQ(view_->salesTotal(), QStringLiteral("SAR 0.00"));
  EXPECT_TRUE(view_->salesChart()->points().isEmpty());
  EXPECT_EQ(container().read(dashboardReportProvider).value().failedReports,
            (QStringList{"sales-chart?period=daily", "sales-chart?period=weekly", "sales-chart?period=monthly"}));
  EXPECT_EQ(texts("topProductName").size(), 3);
}

TEST_F(DashboardUiTest, OneWeekChangesOnlyTheSalesCardAndOutlivesABranchSwitch) {
  signInAt("21", "21");
  openView(false);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  const QStringList stats{view_->statAmount(0), view_->statAmount(1), view_->statAmount(2), view_->statAmount(3)};
  const QStringList products = texts("topProductUnits");
  const QStringList categories = texts("legendValue");
  const std::size_t requests = reportRequests();

  click(view_->periodToggle()->button(DashboardChartPeriod::week));
  ORVO_WAIT_EQ(chartLabels(), (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
  EXPECT_EQ(container().read(dashboardChartPeriodProvider), DashboardChartPeriod::week);
  EXPECT_TRUE(view_->periodToggle()->button(DashboardChartPeriod::week)->isCurrent());
  EXPECT_FALSE(view_->periodToggle()->button(DashboardChartPeriod::day)->isCurrent());
  // Monday 100.50, Wednesday 200.00, Sunday 49.50.
  EXPECT_EQ(view_->salesTotal(), QStringLiteral("SAR 350.00"));
  EXPECT_DOUBLE_EQ(view_->salesChart()->points().at(2).value, 200);
  const QStringList after{view_->statAmount(0), view_->statAmount(1), view_->statAmount(2), view_->statAmount(3)};
  EXPECT_EQ(after, stats);
  EXPECT_EQ(texts("topProductUnits"), products);
  EXPECT_EQ(texts("legendValue"), categories);
  EXPECT_EQ(reportRequests(), requests);  // the period is a view of the same report

  // The other look shows the same period.
  openView(true);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  EXPECT_TRUE(view_->periodToggle()->button(DashboardChartPeriod::week)->isCurrent());
  EXPECT_EQ(view_->salesChart()->points().size(), 7);

  // Another branch: a fresh report, the same period.
  signInAt("21", "22");
  ORVO_WAIT_EQ(view_->statAmount(0), QStringLiteral("SAR 80.00"));
  EXPECT_EQ(view_->shown(), Shown::report);
  EXPECT_EQ(container().read(dashboardChartPeriodProvider), DashboardChartPeriod::week);
  EXPECT_TRUE(view_->periodToggle()->button(DashboardChartPeriod::week)->isCurrent());
  EXPECT_EQ(chartLabels().size(), 7);
  EXPECT_EQ(view_->salesTotal(), QStringLiteral("SAR 80.00"));
  EXPECT_FALSE(requestsTo(branchPath("reports/sales-statistics", "21", "22")).empty());
}

TEST_F(DashboardUiTest, ASecondVisitSendsNoRequest) {
  signInAt("21", "21");
  openView(false);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  EXPECT_EQ(reportRequests(), 8u);
  backend().clearRequests();
  for (bool modern : {false, true}) {
    openView(modern);
    EXPECT_EQ(view_->shown(), Shown::report);
    EXPECT_EQ(view_->statAmount(0), QStringLiteral("SAR 350.00"));
  }
  settle();
  EXPECT_EQ(reportRequests(), 0u);
}

// With the back end out of reach nothing reads as zero sales: the failure shows with a retry.
TEST_F(DashboardUiTest, AStoppedBackEndShowsTheFailureAndRetryLoadsTheReport) {
  signInAt("21", "21");
  const quint16 port = backend().port();
  backend().stop();
  for (bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    container().invalidate(dashboardReportProvider);
    openView(modern);
    ORVO_WAIT_EQ(view_->shown(), Shown::error);
    EXPECT_FALSE(view_->errorText().isEmpty());
    EXPECT_TRUE(view_->statAmount(0).isEmpty()) << "no zero report was put on the page";
    auto* retry = view_->findChild<QPushButton*>(QStringLiteral("dashboardRetry"));
    ASSERT_TRUE(retry);
    if (modern) saveWindowPicture(QStringLiteral("mgmt_dashboard/error_modern_en"));
    else saveWindowPicture(QStringLiteral("mgmt_dashboard/error_classic_en"));
    // Still stopped: the retry fails again.
    click(retry);
    ORVO_WAIT_EQ(view_->shown(), Shown::error);
  }
  ASSERT_EQ(backend().start(port), port);
  click(view_->findChild<QPushButton*>(QStringLiteral("dashboardRetry")));
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  EXPECT_EQ(view_->statAmount(0), QStringLiteral("SAR 350.00"));
  EXPECT_EQ(loaderCount(), 0);
}

// A refresh overtaken by a newer one never shows its late answer.
TEST_F(DashboardUiTest, ALateRefreshAnswerIsDropped) {
  signInAt("21", "21");
  openView(false);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/reports/sales-statistics"), 1500);
  DashboardReportNotifier& notifier = container().notifier(dashboardReportProvider);
  RunningFlow slow = start(notifier.refresh());
  // The first refresh's requests have reached the back end (with the old sales) before the sales change.
  ORVO_WAIT_TRUE(requestsTo(branchPath("reports/sales-statistics", "21", "21")).size() == 2);
  records("invoices", "21", "21") =
      Json::array({invoice(41, 12.25, "2025-03-03T07:10:00Z", Json::array({line("Falafel Wrap", 4, 1)}), "Sara")});
  RunningFlow fast = start(notifier.refresh());
  ORVO_WAIT_EQ(view_->statAmount(0), QStringLiteral("SAR 12.25"));
  ORVO_WAIT_TRUE(fast.done());
  ORVO_WAIT_TRUE(slow.done());
  settle();
  EXPECT_EQ(view_->statAmount(0), QStringLiteral("SAR 12.25"));
  EXPECT_EQ(view_->shown(), Shown::report);
}

// A refresh still out when the branch changes never shows the old branch's answer.
TEST_F(DashboardUiTest, ARefreshOutAcrossABranchSwitchIsDropped) {
  signInAt("21", "21");
  openView(true);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/21/reports/sales-statistics"), 1500);
  RunningFlow slow = start(container().notifier(dashboardReportProvider).refresh());
  ORVO_WAIT_TRUE(requestsTo(branchPath("reports/sales-statistics", "21", "21")).size() == 2);
  signInAt("21", "22");
  ORVO_WAIT_EQ(view_->statAmount(0), QStringLiteral("SAR 80.00"));
  ORVO_WAIT_TRUE(slow.done());
  settle();
  EXPECT_EQ(view_->statAmount(0), QStringLiteral("SAR 80.00"));
  EXPECT_EQ(view_->shown(), Shown::report);
}

TEST_F(DashboardUiTest, TheModernLoaderDropsOnceTheReportIsThere) {
  signInAt("21", "21");
  backend().delayNext("GET", kReports, 700, 8);
  openShell(true);
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  ORVO_WAIT_TRUE(shellDashboard());
  DashboardView* dashboard = shellDashboard();
  EXPECT_TRUE(dashboard->isModern());
  // The report is still on its way: the loader stays up over an empty page.
  settle();
  EXPECT_EQ(dashboard->shown(), Shown::loading);
  EXPECT_EQ(loaderCount(), 1);
  ORVO_WAIT_EQ(dashboard->shown(), Shown::report);
  ORVO_WAIT_EQ(loaderCount(), 0);

  // Back to the dashboard with the report kept: the loader drops right after the first frame.
  shell_->selectSection(QStringLiteral("users"));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("users"));
  ORVO_WAIT_EQ_FOR(loaderCount(), 0, 60000);
  shell_->selectSection(QStringLiteral("dashboard"));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  ORVO_WAIT_EQ(loaderCount(), 0);
  ORVO_WAIT_TRUE(shellDashboard() && shellDashboard()->shown() == Shown::report);

  // The modern refresh runs under the loader until the new report is there.
  backend().delayNext("GET", kReports, 700, 8);
  click(shellDashboard()->findChild<QAbstractButton*>(QStringLiteral("dashboardRefresh")));
  ORVO_WAIT_EQ(loaderCount(), 1);
  ORVO_WAIT_EQ(shellDashboard()->shown(), Shown::report);
  ORVO_WAIT_EQ(loaderCount(), 0);
}

// The classic refresh shows the view's own spinner, never the global loader.
TEST_F(DashboardUiTest, TheClassicRefreshShowsItsOwnSpinner) {
  signInAt("21", "21");
  openView(false);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  backend().delayNext("GET", kReports, 700, 8);
  click(view_->findChild<QAbstractButton*>(QStringLiteral("dashboardRefresh")));
  ORVO_WAIT_EQ(view_->shown(), Shown::loading);
  auto* spinner = view_->findChild<QWidget*>(QStringLiteral("dashboardProgress"));
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_EQ(spinner->size(), QSize(28, 28));
  EXPECT_EQ(loaderCount(), 0);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
}

// Thumbnails come through the selling screen's picture cache and its rules: a picture from the API's
// storage shows, one from an address the cache refuses keeps the placeholder and is never fetched.
TEST_F(DashboardUiTest, ProductThumbnailsGoThroughThePictureCache) {
  signInAt("21", "21");
  const QString refused = QStringLiteral("http://203.0.113.7/evil.png");
  for (Json& product : records("products", "21", "21")) {
    if (product.value("id", 0) == 4) product["image"] = refused.toStdString();
  }
  openView(true);
  ORVO_WAIT_EQ(view_->shown(), Shown::report);
  const QList<DashboardThumb*> thumbs = view_->findChildren<DashboardThumb*>();
  ASSERT_EQ(thumbs.size(), 3);
  DashboardThumb* stored = nullptr;
  DashboardThumb* blocked = nullptr;
  for (DashboardThumb* thumb : thumbs) {
    if (thumb->url() == refused) blocked = thumb;
    else if (thumb->url().contains(QStringLiteral("/storage/products/"))) stored = thumb;
  }
  ASSERT_TRUE(stored);
  ASSERT_TRUE(blocked);
  ORVO_WAIT_TRUE(stored->showsImage());
  EXPECT_FALSE(blocked->showsImage());
  EXPECT_EQ(ProductImageCache::instance().request(refused), ProductImageCache::Status::failed);
}

TEST_F(DashboardUiTest, WidthBreakpointsOfBothLooks) {
  signInAt("21", "21");
  struct Case {
    bool modern;
    int width;
    int columns;
    bool sideBySide;
  };
  const Case cases[] = {
      {true, 980, 4, true},   {true, 979, 2, false},  {true, 640, 2, false},  {true, 639, 1, false},
      {false, 900, 4, true},  {false, 899, 2, false}, {false, 560, 2, false}, {false, 559, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.modern ? "modern " : "classic ") << c.width);
    openView(c.modern, QStringLiteral("en"), {1280, 800});
    ORVO_WAIT_EQ(view_->shown(), Shown::report);
    screen_->layout()->removeWidget(view_);
    view_->resize(c.width, 700);
    ORVO_WAIT_EQ(view_->statColumns(), c.columns);
    EXPECT_EQ(view_->topCardsSideBySide(), c.sideBySide);
  }
  // On a phone the sales card is lower, whatever the width.
  for (bool modern : {false, true}) {
    openView(modern);
    ORVO_WAIT_EQ(view_->shown(), Shown::report);
    view_->setPhoneOverride(true);
    EXPECT_EQ(view_->salesCardHeight(), modern ? 310 : 300);
    view_->setPhoneOverride(false);
    EXPECT_EQ(view_->salesCardHeight(), modern ? 340 : 320);
  }
}

TEST_F(DashboardUiTest, PicturesInBothLooksAndLanguages) {
  signInAt("21", "21");
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    for (bool modern : {false, true}) {
      for (QSize size : {QSize(1280, 800), QSize(1024, 600)}) {
        SCOPED_TRACE((language + (modern ? " modern " : " classic ")).toStdString() + std::to_string(size.width()));
        openShell(modern, language, size);
        ORVO_WAIT_TRUE(shellDashboard() && shellDashboard()->shown() == Shown::report);
        ORVO_WAIT_EQ(loaderCount(), 0);
        // Pictures of the top products are in.
        for (DashboardThumb* thumb : shellDashboard()->findChildren<DashboardThumb*>()) {
          ORVO_WAIT_TRUE(thumb->showsImage());
        }
        saveWindowPicture(QStringLiteral("mgmt_dashboard/%1_%2_%3")
                              .arg(modern ? "modern" : "classic")
                              .arg(size.width())
                              .arg(language));
        delete shell_.data();
      }
    }
  }
}

}  // namespace
}  // namespace orvo::test
