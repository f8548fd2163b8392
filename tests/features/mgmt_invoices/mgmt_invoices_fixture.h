#pragma once

// The back office's invoices and cashier sessions sections against the local back end: the demo cashier
// signed in at the demo branch, whose invoices are 45 generated issued ones and whose cashier sessions are
// 45 generated ones (the newest open); the program's invoice dialogs and passcode pad in place; the
// receipt printer a fake network printer; connectivity switched by the test. A section is shown in the
// window in either look. Pictures go to <build>/screenshots/mgmt_invoices.
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

#include "core/repositories/settings_database_fixture.h"
#include "fake_printer/fake_thermal_printer.h"
#include "platform/system/fake_connectivity.h"
#include "support/selling_ui_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {

class MgmtInvoicesFixture : public SellingUiFixture {
protected:
  static constexpr int kListed = 45;

  void SetUp() override;
  void TearDown() override;

  // Replaces the demo branch's cashier sessions with `count` closed ones, ids 1..count, one a day back
  // from today (the newest, `count`, open when `newestOpen`).
  void addSessions(int count, bool newestOpen = true);
  // The receipt printer: the fake printer on 127.0.0.1, the receipt job on.
  void useReceiptPrinter();
  void setOnline(bool online);

  // Shows the page built by `make` in the window, in `language` and the chosen look.
  template <typename Page>
  Page* show(const std::function<Page*()>& make, const QString& language = QStringLiteral("en"), bool modern = false,
             QSize size = {1280, 800}) {
    openWindow(language, size);
    Page* page = make();
    placePage(page, modern);
    return page;
  }
  void placePage(QWidget* page, bool modern);
  // A real click at `point` of the widget (a painted button of a table).
  static void clickAt(QWidget* widget, const QPoint& point);
  void picture(const QString& name) { saveWindowPicture(QStringLiteral("mgmt_invoices/") + name); }

  std::vector<backend::HttpRequest> getRequests(const QString& path) const;

  SettingsDatabaseFixture settingsDb_;
  tools::FakeThermalPrinter printer_;
  std::shared_ptr<FakeConnectivity> connectivity_;
  QPointer<QWidget> page_;
};

}  // namespace orvo::test
