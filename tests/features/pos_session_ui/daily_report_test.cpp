// The daily sales report printed from the selling screens: its header labels, the printed report on the
// receipt printer, and the toasts of what goes wrong.
#include <gtest/gtest.h>

#include "core/models/branch.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/providers/pos_session_provider.h"
#include "core/settings/models/print_job_setting.h"
#include "features/pos/services/pos_sales_report_actions.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "session_ui_fixture.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/scoped_time_zone.h"

namespace orvo::test {
namespace {

class DailyReportTest : public SessionUiFixture {
protected:
  void print() {
    RunningFlow flow = start(container().read(posSalesReportActionsProvider)->printDailySummary(screenView(), container()));
    ORVO_WAIT_TRUE_FOR(flow.done(), 60000);
  }
  QString reportsPath() const { return branchPath("reports") + QStringLiteral("/daily-sales-summary"); }
};

TEST_F(DailyReportTest, TheHeaderLabels) {
  const ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2025-03-06T22:30:00Z"), Qt::ISODate));  // the 7th in Riyadh
  const ScopedClockOverride useClock(clock);
  const std::shared_ptr<SessionStorage> storage = container().read(sessionStorageProvider);

  // No session: the signed-in user and the whole day.
  Branch named;
  named.id = QStringLiteral("1");
  named.name = QStringLiteral(" Olive Court Restaurant ");
  storage->saveBranch(named);
  DailySalesSummaryLabels labels = dailySalesSummaryLabels(container(), QStringLiteral("1"));
  EXPECT_EQ(labels.date, QStringLiteral("2025-03-07"));
  EXPECT_EQ(labels.branch, QStringLiteral("Olive Court Restaurant"));
  EXPECT_EQ(labels.cashier, QStringLiteral("Demo Cashier"));
  EXPECT_EQ(labels.shift, QStringLiteral("Full Day"));

  // An open session names the cashier and the shift.
  registerTerminal();
  runTask(container().notifier(posSessionProvider).openSession(QStringLiteral("1"), 50));
  labels = dailySalesSummaryLabels(container(), QStringLiteral("1"));
  EXPECT_EQ(labels.shift, QStringLiteral("Morning"));
  EXPECT_EQ(labels.cashier, QStringLiteral("Demo Cashier"));

  // A branch record without a name.
  Branch unnamed;
  unnamed.id = QStringLiteral("1");
  storage->saveBranch(unnamed);
  EXPECT_EQ(dailySalesSummaryLabels(container(), QStringLiteral("1")).branch, QStringLiteral("Branch 1"));
}

TEST_F(DailyReportTest, PrintedWithoutASessionForTheWholeDay) {
  const ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2025-01-10T09:00:00Z"), Qt::ISODate));  // a day with a sale
  const ScopedClockOverride useClock(clock);
  useReceiptPrinter();
  print();
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.sales_report_print_sent")));
  const auto asked = requestsTo(reportsPath());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].queryValue(QStringLiteral("date")), QStringLiteral("2025-01-10"));
  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  const QStringList lines = decodeEscPos(printer_.jobs().first(), 576).textLines;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.contains(QStringLiteral("Full Day")); }))
      << lines.join(QLatin1Char('\n')).toStdString();
  saveEscPosPreview(printer_.jobs().first(), 576, QStringLiteral("daily-report-from-the-till"));
}

TEST_F(DailyReportTest, WhatKeepsTheReportFromPrinting) {
  const ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2020-01-01T09:00:00Z"), Qt::ISODate));  // no sales
  const ScopedClockOverride useClock(clock);
  useReceiptPrinter();

  // A day without sales: the back end's message, nothing printed.
  print();
  EXPECT_EQ(toast(), QStringLiteral("No daily sales summary data found for selected date."));
  EXPECT_EQ(toastColour(), kPosToastError);

  // Receipt printing off: the print service's own message.
  clock.set(QDateTime::fromString(QStringLiteral("2025-01-10T09:00:00Z"), Qt::ISODate));
  setSettings([](AppSettings& settings) {
    for (PrintJobSetting& job : settings.printJobs) job.enabled = false;
  });
  print();
  EXPECT_EQ(toastColour(), kPosToastError);
  EXPECT_NE(toast(), tr(QStringLiteral("pos.session.sales_report_print_sent")));
  EXPECT_TRUE(printer_.jobs().isEmpty());

  // No company or branch: nothing is asked.
  container().read(sessionStorageProvider)->clearTenant();
  backend().clearRequests();
  print();
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.sales_report_select_company_branch")));
  EXPECT_TRUE(requestsTo(reportsPath()).empty());
}

}  // namespace
}  // namespace orvo::test
