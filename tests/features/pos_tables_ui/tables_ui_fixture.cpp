/*
 * Prepares a signed-in selling state with a board of tables for the table and waiter view tests.
 * SetUp puts the provider overrides and the realtime deployment in place first, then restarts and
 * signs in. fillBoard rewrites the back end's records directly, refreshes the providers that read
 * them, and saves two drafts through the ordinary checkout. The lookups by id read the refreshed
 * providers and report a test failure when nothing matches.
 */
#include "tables_ui_fixture.h"

#include <gtest/gtest.h>

#include "backend/data/data_store.h"
#include "core/config/deployment_config.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/realtime/pos_qr_menu_pusher_providers.h"
#include "features/pos/session_ui/pos_session_ui_dialogs.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_waiter_call_alert.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"

namespace orvo::test {

void TablesUiFixture::SetUp() {
  SellingUiFixture::SetUp();
  // The duration is static, so it applies to every panel frame in the process until TearDown sets
  // it again; at zero a test needs no wait for the slide.
  PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(0));
  extraOverrides_ = {
      // The program's passcode pad behind the session dialogs.
      posSessionDialogsProvider.overrideWithValue(
          std::make_shared<PosSessionDialogsWithSplit>(std::make_shared<PosSessionUiDialogs>())),
      // The realtime client reconnects at once in tests.
      posQrMenuPusherServiceProvider.overrideWith([](Ref& ref) {
        PosQrMenuPusherService::Options options;
        options.reconnectDelay = std::chrono::milliseconds(50);
        options.maxReconnectDelay = std::chrono::milliseconds(200);
        auto service = std::make_shared<PosQrMenuPusherService>(options);
        // The callback holds its own shared pointer, so the service is still alive when the
        // provider is disposed.
        ref.onDispose([service] { service->dispose(); });
        return service;
      }),
  };
  useRealtime();
  restart();
  signInWithCatalogue();
}

// The wait is an EXPECT, not an ASSERT: after 60 seconds without reaching zero jobs the test
// fails, but the banner, the slide duration and the base fixture are still put back.
void TablesUiFixture::TearDown() {
  // Work a sale or a draft left running behind it ends with the test.
  EXPECT_TRUE(QTest::qWaitFor([this] { return container().read(posCheckoutProvider)->backgroundJobCount() == 0; }, 60000)) << "waited in vain";
  hidePosWaiterBanner();
  PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(260));
  SellingUiFixture::TearDown();
}

void TablesUiFixture::useRealtime() {
  DeploymentConfig::install(withRealtimeOf(backend()));  // the selling fixture puts the previous deployment back
}

void TablesUiFixture::fillBoard() {
  backend::Json& tags = records("tags");
  tags = backend::Json::array();
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "Table " + std::to_string(i);
    tags.push_back({{"id", i}, {"name", name}, {"name_en", name}, {"seats", 4}, {"sort_order", i}});
  }
  // Invoices tied to a table are dropped and the rest kept; an invoice without a tag_id key reads
  // as null and stays. After this, the only table invoices are those the drafts below create.
  backend::Json& invoices = records("invoices");
  backend::Json kept = backend::Json::array();
  for (const backend::Json& invoice : invoices) {
    if (invoice.value("tag_id", backend::Json()).is_null()) kept.push_back(invoice);
  }
  invoices = kept;

  // The records were changed behind the providers' backs, so both are refreshed before table()
  // looks up a table in their state.
  runTask(container().notifier(posOrderTypesProvider).refresh());
  runTask(container().notifier(posTableStatusProvider).refreshNow());
  const auto draftOn = [this](const QString& tableId, const QString& waiterId, const QString& customerId,
                              const QString& note) -> QString {
    container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("1"));
    container().notifier(posOrderTypesProvider).selectTable(table(tableId));
    cart().addProduct(product(QStringLiteral("Hummus")));
    container().notifier(selectedPosWaiterProvider).setState(waiter(waiterId));
    container().notifier(selectedPosCustomerProvider).setState(customer(customerId));
    container().notifier(posCustomFieldValuesProvider).replaceAll({{1, note}});
    const PosCheckoutResult saved = runTask(container().read(posCheckoutProvider)->saveDraft());
    EXPECT_TRUE(saved.success) << saved.message.value_or(QString()).toStdString();
    // The saved sale is cleared from the cart, so the draft for table 5 does not start with the
    // Hummus of table 2.
    container().notifier(cartProvider).voidOrder();
    // The new invoice is found by its table. One match is enough, because earlier table invoices
    // were removed and each table gets one draft.
    for (const backend::Json& invoice : records("invoices")) {
      if (backend::DataStore::idText(invoice.value("tag_id", backend::Json())) == tableId) {
        return backend::DataStore::idText(invoice.value("id", backend::Json()));
      }
    }
    ADD_FAILURE() << "no draft on table " << tableId.toStdString();
    return {};
  };
  draftOnTable2_ = draftOn(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Window seat"));
  draftOnTable5_ = draftOn(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Birthday"));
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("2"));
  // The status is read again so that tables 2 and 5 show their new drafts; then the request log is
  // emptied, leaving a test only the requests it causes itself.
  runTask(container().notifier(posTableStatusProvider).refreshNow());
  backend().clearRequests();
}

void TablesUiFixture::requirePasscode() {
  requirePasscodeFor([](AppSettings& settings) { settings.passcodeRequireReleaseTable = true; });
}

// Searches the state already loaded, without fetching. An unknown id records a failure and returns
// a default table, so the caller keeps running.
PosTable TablesUiFixture::table(const QString& id) {
  for (const PosTable& t : container().read(posTableStatusProvider).tables) {
    if (t.id == id) return t;
  }
  ADD_FAILURE() << "no table " << id.toStdString();
  return {};
}

PosWaiter TablesUiFixture::waiter(const QString& id) {
  for (const PosWaiter& w : runTask(container().future(posWaitersProvider))) {
    if (w.id == id) return w;
  }
  ADD_FAILURE() << "no waiter " << id.toStdString();
  return {};
}

MgmtCustomer TablesUiFixture::customer(const QString& id) {
  // The list is loaded before it is searched, so a test can ask for a customer without having
  // opened a customer view.
  runTask(container().notifier(customersProvider).ensureLoaded());
  for (const MgmtCustomer& c : runTask(container().future(customersProvider))) {
    if (c.id == id) return c;
  }
  ADD_FAILURE() << "no customer " << id.toStdString();
  return {};
}

void TablesUiFixture::click(QWidget* target) {
  SellingUiFixture::click(target);
  settle();
}

void TablesUiFixture::saveScreenshot(const QString& name) {
  saveWindowPicture(QStringLiteral("pos_tables_ui/") + name + QLatin1Char('_') + language_);
}

}  // namespace orvo::test
