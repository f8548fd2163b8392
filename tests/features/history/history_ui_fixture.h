#pragma once

// The sales history and the cashier view over the local back end, on a clock that reads 5 March 2024 (UTC)
// but runs timers in real time. The back end holds invoices of 4 and 5 March by the demo cashier (user 1)
// and by the owner (user 21), and sessions with cash movements; the pages are pushed on the test window's
// page stack as the side menu's routes push them.
#include <QDateTime>
#include <QTimeZone>

#include <any>
#include <optional>

#include "features/history/screens/cashier_view_screen.h"
#include "features/history/screens/sales_history_screen.h"
#include "features/pos/services/pos_page_stack.h"
#include "platform/async/clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/scoped_time_zone.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {

// Reads a chosen instant moving forward in real time; its timers are real ones.
class ShiftedClock final : public Clock {
public:
  explicit ShiftedClock(const QDateTime& start)
      : offsetMs_(start.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) {}
  QDateTime now() const override {
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offsetMs_, Qt::UTC);
  }

private:
  qint64 offsetMs_;
};

class HistoryUiFixture : public SellingUiFixture {
protected:
  static constexpr const char* kInvoices = "/api/pos/v1/companies/1/branches/1/invoices";
  static constexpr const char* kSessions = "/api/pos/v1/companies/1/branches/1/cashier-sessions";

  void SetUp() override;
  void TearDown() override;

  // `count` invoices of 5 March by the cashier (ids from 1000), then three of the owner on 5 March and two
  // of the cashier on 4 March.
  void addInvoices(int cashierInvoicesToday = 3);
  void addSessions();
  void useLook(bool modern);

  SalesHistoryScreen* openSalesHistory(const QString& language = QStringLiteral("en"), QSize size = {1280, 800});
  CashierViewScreen* openCashierView(const QString& language = QStringLiteral("en"), QSize size = {1280, 800});
  void closePage();
  // Closes the page and the window (the next page opens a new window).
  void closeWindow();

  // Requests to the invoice list (the path without a trailing id).
  int listRequests() const;
  int countRequests(const QString& path) const;

  QDateTime instant(int day, int hour, int minute = 0) const {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
  }

  ShiftedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC)};
  std::optional<ScopedClockOverride> clockOverride_;
  std::optional<ScopedTimeZone> zone_;
  Running<std::any> opening_;
};

}  // namespace orvo::test
