/*
 * Puts a back office page in a window with seeded back end data and replaced services, and gives
 * tests the means to click it and to read what it asked for. SetUp seeds the back end and fills
 * the overrides first, then restarts and signs in, so the order of its steps matters. A test
 * places its page with placePage, which records it in page_ for TearDown to delete. The fake
 * printer and the fake connectivity are members shared by SetUp and the helpers that switch them.
 */
#include "mgmt_invoices_fixture.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "core/printing/printer_facade.h"
#include "core/providers/app_providers.h"
#include "core/providers/printing_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/settings_kv_repository.h"
#include "core/services/connectivity_service.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/printer_settings_store.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/session_ui/pos_session_ui_dialogs.h"
#include "features/pos/transactions/pos_invoice_action_dialogs_real.h"
#include "integration/test_printers.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"

namespace orvo::test {

void MgmtInvoicesFixture::SetUp() {
  SellingUiFixture::SetUp();
  // A start that answers 0 ends SetUp here. GoogleTest then skips the test body but still runs
  // TearDown, where page_ is null and deleting it does nothing.
  ASSERT_NE(printer_.start(), 0);
  backend().generateIssuedInvoices(QStringLiteral("1"), QStringLiteral("1"), kListed);
  addSessions(kListed);
  connectivity_ = std::make_shared<FakeConnectivity>();
  // The ConnectivityService below is built at once from connectivity_, so the fake has to exist
  // before this list, and the list has to be filled before restart().
  extraOverrides_ = {
      posSessionDialogsProvider.overrideWithValue(std::make_shared<PosSessionUiDialogs>()),
      posInvoiceActionDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosInvoiceActionDialogs> {
        // container() is called inside the factory, so the dialogs get the container that is
        // current when the factory runs, not the one present while the list is built.
        return std::make_shared<PosRealInvoiceActionDialogs>(container());
      }),
      settingsKvRepositoryProvider.overrideWithValue(std::make_shared<SettingsKvRepository>(prefs_, settingsDb_.database())),
      printerSettingsStoreProvider.overrideWithValue(std::make_shared<PrinterSettingsStore>(prefs_, settingsDb_.database())),
      connectivityServiceProvider.overrideWithValue(std::make_shared<ConnectivityService>(connectivity_)),
  };
  restart();
  signIn();
}

void MgmtInvoicesFixture::TearDown() {
  // page_ is a QPointer: if the window has already taken the page with it, data() is null and the
  // delete does nothing.
  delete page_.data();
  // The loader is one instance shared by the whole process, so a language chosen by one test would
  // otherwise carry over into the next.
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  SellingUiFixture::TearDown();
}

void MgmtInvoicesFixture::addSessions(int count, bool newestOpen) {
  backend::Json& sessions = records("cashier_sessions");
  // sessions refers to the back end's own list, so a second call replaces the sessions instead of
  // adding to them.
  sessions = backend::Json::array();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int id = 1; id <= count; ++id) {
    // The offset is zero or negative. With a count of 45, id 45 opened 8 hours ago and id 1 opened
    // 44 days and 8 hours ago; closing comes 8 hours after opening, so id 44 closed one day before
    // now.
    const QDateTime opened = now.addDays(id - count).addSecs(-8 * 3600);
    const bool open = newestOpen && id == count;
    // expected_cash is opening_cash plus cash_sales: for id 45 that is 100 + 95 = 195. An open
    // session carries an empty closed_at.
    sessions.push_back(backend::Json{
        {"id", id},
        {"status", open ? "open" : "closed"},
        {"pos_terminal_id", 1},
        {"pos_terminal", {{"id", 1}, {"name", "Front Counter"}}},
        {"cashier_name", "Demo Cashier"},
        {"opening_cash", 100.0},
        {"cash_sales", 50.0 + id},
        {"card_sales", 20.0},
        {"cash_in", 0.0},
        {"cash_out", 0.0},
        {"expected_cash", 150.0 + id},
        {"opened_at", opened.toString(Qt::ISODateWithMs).toStdString()},
        {"closed_at", open ? backend::Json() : backend::Json(opened.addSecs(8 * 3600).toString(Qt::ISODateWithMs).toStdString())},
    });
  }
}

// Needs SetUp to have run, since the port is that of the printer started there. Print jobs other
// than the receipt keep their settings.
void MgmtInvoicesFixture::useReceiptPrinter() {
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  runTask(facade->ensureLoaded());
  runTask(facade->saveInvoicePrinters({tcpPrinter(QStringLiteral("counter"), printer_.port())}));
  setSettings([](AppSettings& settings) {
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = true;
    }
  });
}

void MgmtInvoicesFixture::setOnline(bool online) {
  connectivity_->setKinds(online ? Connectivity::Kinds{Connectivity::Kind::ethernet}
                                 : Connectivity::Kinds{Connectivity::Kind::none});
}

// screen_ must not have a layout yet, because Qt refuses a second one on the same widget; show()
// opens a window before each call.
void MgmtInvoicesFixture::placePage(QWidget* page, bool modern) {
  auto* root = new QWidget(screen_);
  root->setObjectName(QStringLiteral("sectionRoot"));
  if (modern) ManagementModernScope::install(root);
  auto* rootLayout = new QVBoxLayout(root);
  rootLayout->setContentsMargins(0, 0, 0, 0);
  page->setParent(root);
  rootLayout->addWidget(page);
  auto* layout = new QVBoxLayout(screen_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);
  root->show();
  page->show();
  // The root is remembered, not the page: deleting it deletes the page too, as its child.
  page_ = root;
}

// The point is in the widget's own coordinates. A failed check returns from this helper only, so
// the calling test goes on without the click.
void MgmtInvoicesFixture::clickAt(QWidget* widget, const QPoint& point) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible());
  ASSERT_TRUE(widget->rect().contains(point)) << point.x() << "," << point.y();
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

std::vector<backend::HttpRequest> MgmtInvoicesFixture::getRequests(const QString& path) const {
  std::vector<backend::HttpRequest> found;
  for (const backend::HttpRequest& request : requestsTo(path)) {
    if (request.method == "GET") found.push_back(request);
  }
  return found;
}

}  // namespace orvo::test
