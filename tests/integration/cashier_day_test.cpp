// A cashier's day at one till, through the providers the program uses: this device registers as a
// terminal, opens a session under the shift the clock chooses, moves cash in and out, is refused a close
// while invoices are open, then closes.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/models/pos_session_info.h"
#include "core/providers/app_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/services/api_client.h"
#include "core/services/business_shifts_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/pos_terminals_api.h"
#include "core/utils/business_shift_clock.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/net/http_client.h"
#include "platform/reactive/provider_container.h"
#include "platform/system/fake_device_identity.h"
#include "support/qcoro_test.h"
#include "support/scoped_time_zone.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

// The settings record of an Arabic-speaking till, without the settings database.
class ArabicSettings : public AppSettingsNotifier {
public:
  // Sets the language alone and leaves the other settings at their defaults. The code "ar" comes
  // back in the first test as the lang parameter of a session request.
  AppSettings build(Ref&) override {
    AppSettings settings;
    settings.languageCode = QStringLiteral("ar");
    return settings;
  }
};

// Runs the program's own providers in a container and replaces just the stores, the device
// identity and the settings. Calls made through the container reach the same local back end that
// the tests inspect and prepare through backend().
class CashierDayTest : public ApiFixture {
protected:
  void SetUp() override {
    ApiFixture::SetUp();
    runTask(auth_->login(kDemoEmail, kDemoPassword));  // company 1 and branch 1, the only ones
    // Built after the login and given the fixture's own prefs_ and secrets_, so the providers work
    // with the sign-in made above and no test has to log in again.
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(prefs_),
        secretStoreProvider.overrideWithValue(secrets_),
        deviceIdentityProvider.overrideWithValue(std::make_shared<FakeDeviceIdentity>(QStringLiteral("till-42"))),
        appSettingsProvider.overrideWith([] { return std::make_unique<ArabicSettings>(); }),
    });
  }

  void TearDown() override {
    // The container goes first, while what the base fixture set up for its providers is still
    // there.
    container_.reset();
    ApiFixture::TearDown();
  }

  // Puts the record straight into the back end's data for company 1 and branch 1, without a
  // request, so a test chooses its status and session freely and the list of recorded requests
  // stays as it was.
  void addInvoice(Json invoice) {
    backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).push_back(invoice);
  }

  std::unique_ptr<ProviderContainer> container_;
};

TEST_F(CashierDayTest, RegisterOpenMoveCashAndClose) {
  // Zone and time are both pinned, so the shift doesn't depend on the machine: 20:30 UTC plus
  // three hours is 23:30 in Riyadh. The override is declared after the clock it uses and is
  // therefore undone before the clock is destroyed.
  const ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2024-03-01T20:30:00Z"), Qt::ISODate));  // Friday 23:30
  const ScopedClockOverride useClock(clock);

  // This device registers under its own id, never one the caller types.
  const PosTerminal terminal = runTask(container_->read(posTerminalsApiProvider)->registerTerminal(QStringLiteral(" Till 2 ")));
  ASSERT_GT(terminal.id, 0);
  EXPECT_EQ(terminal.deviceId, "till-42");
  // The name typed with spaces around it, " Till 2 ", is sent trimmed, and the device id in the
  // body comes from the overridden identity, since the call passes a name and nothing else.
  EXPECT_EQ(requestsTo(backend(), QStringLiteral("/api/pos/v1/companies/1/branches/1/pos-terminals")).back().json,
            (Json{{"name", "Till 2"}, {"device_id", "till-42"}}));
  const auto storage = container_->read(posOperationalStorageProvider);
  storage->setTerminal(QStringLiteral("1"), QStringLiteral("1"), TerminalRecord{terminal.id, terminal.name, terminal.deviceId});
  EXPECT_EQ(storage->getTerminal(QStringLiteral("1"), QStringLiteral("1"))->deviceId, "till-42");

  // No session yet: the 404 reads as "no session".
  const auto sessions = container_->read(cashierSessionsApiProvider);
  EXPECT_EQ(runTask(sessions->current(terminal.id)), std::nullopt);
  // Looks at the last recorded request, so it has to follow the call to current() directly.
  EXPECT_EQ(backend().requests().back().queryValue(QStringLiteral("lang")), QStringLiteral("ar"));

  // 23:30 on the till's clock is the night shift.
  const QList<BusinessShift> shifts = runTask(container_->read(businessShiftsApiProvider)->fetchShifts());
  // No time is passed in: the choice depends on the clock and zone pinned at the top of the test.
  const std::optional<QString> shiftId = resolveOpenSessionShiftId(shifts);
  ASSERT_EQ(shiftId, "3");
  const CashierSession opened = runTask(sessions->open(shiftId->toLongLong(), terminal.id, 100));
  EXPECT_TRUE(opened.isOpen());
  EXPECT_EQ(opened.businessShiftId, "3");

  // Both amounts are sent as positive numbers and the type decides the direction: the pay_out of
  // 20 shows up in the ledger below with a cash effect of -20.
  runTask(sessions->createCashMovement(QStringLiteral("Float top-up"), opened.id, QStringLiteral("pay_in"), 50));
  runTask(sessions->createCashMovement(std::nullopt, opened.id, QStringLiteral("pay_out"), 20));

  const std::optional<CashierSession> current = runTask(sessions->current(terminal.id));
  ASSERT_TRUE(current);
  EXPECT_EQ(current->id, opened.id);
  const QList<CashierSessionTransaction> ledger = current->resolveLedgerTransactions();
  // Two movements give three rows, because the opening cash of 100 leads the ledger.
  ASSERT_EQ(ledger.size(), 3);
  EXPECT_EQ((std::tuple{ledger[0].label, ledger[0].cashEffect}), (std::tuple{QStringLiteral("Opening Cash"), 100.0}));
  EXPECT_EQ((std::tuple{ledger[1].label, ledger[1].cashEffect}), (std::tuple{QStringLiteral("Cash in"), 50.0}));
  EXPECT_EQ(ledger[1].note, "Float top-up");
  EXPECT_EQ((std::tuple{ledger[2].label, ledger[2].cashEffect}), (std::tuple{QStringLiteral("Cash out"), -20.0}));
  const PosSessionInfo info = PosSessionInfo::fromCashierSession(*current);
  EXPECT_EQ(info.registerName, "Till 2");
  EXPECT_EQ(info.shift, "Night");
  EXPECT_EQ(info.cashier, "Demo Cashier");

  // Two invoices of the session are still open: a table draft and an unpaid invoice.
  addInvoice(Json{{"id", 31}, {"cashier_session_id", opened.numericId()}, {"status", "draft"}, {"reference", "Table 4"},
                  {"total", 42.5}});
  addInvoice(Json{{"id", 32}, {"cashier_session_id", opened.numericId()}, {"status", "unpaid"}, {"irn", "1005"},
                  {"reference", "INV-1005"}, {"total", 18}});
  try {
    // The first argument says whether to close despite open invoices; false lets the back end
    // refuse. The 130 counted is 100 opening cash plus 50 in less 20 out. Any other exception type
    // isn't caught here and fails the test.
    runTask(sessions->closeWithResponse(false, opened.id, 130));
    FAIL() << "the close was not refused";
  } catch (const CashierSessionCloseBlockedException& refused) {
    ASSERT_EQ(refused.blockers().size(), 2);
    const OpenInvoiceBlocker& draft = refused.blockers()[0];
    EXPECT_TRUE(isDraftOpenInvoiceBlocker(draft));
    // A draft can be released but not paid, while the unpaid invoice further down allows both.
    EXPECT_FALSE(canPayOpenInvoiceBlocker(draft));
    EXPECT_TRUE(canReleaseOpenInvoiceBlocker(draft));
    EXPECT_EQ(resolveOpenInvoiceBlockerId(draft), 31);
    EXPECT_EQ(formatOpenInvoiceBlockerRef(draft), QStringLiteral("Draft · Table 4"));
    const OpenInvoiceBlocker& unpaid = refused.blockers()[1];
    EXPECT_TRUE(canPayOpenInvoiceBlocker(unpaid));
    EXPECT_TRUE(canReleaseOpenInvoiceBlocker(unpaid));
    EXPECT_EQ(resolveOpenInvoiceBlockerId(unpaid), 32);
    EXPECT_EQ(unpaid.amount, 18.0);
    // An invoice with an irn is labelled with it and its reference, whereas the draft above shows
    // its state and the table.
    EXPECT_EQ(formatOpenInvoiceBlockerRef(unpaid), QStringLiteral("1005 / INV-1005"));
  }

  // The cashier closes anyway.
  const Json closed = runTask(sessions->closeWithResponse(true, opened.id, 130));
  // closeWithResponse returns the whole answer, with the session under "data".
  const CashierSession closedSession = CashierSession::fromApi(closed["data"]);
  EXPECT_FALSE(closedSession.isOpen());
  // The open invoices of 42.50 and 18 add nothing to the expected cash, which stays at 100 + 50 -
  // 20.
  EXPECT_EQ(closedSession.raw["expected_cash"], 130.0);
  // A closed session is no longer the terminal's current one but can still be fetched by its id.
  EXPECT_EQ(runTask(sessions->current(terminal.id)), std::nullopt);
  EXPECT_FALSE(PosSessionInfo::fromCashierSession(runTask(sessions->fetchSession(opened.id))).isOpen);
}

TEST_F(CashierDayTest, BranchSettingsFallBackToTheDefaults) {
  EXPECT_EQ(runTask(container_->future(branchPosSettingsProvider)),
            (BranchPosSettings{true, false, false, true, true, false}));

  // The failure is set up before the invalidate, which makes the provider load again; without the
  // invalidate the settings already loaded would answer and the 500 would never be met.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/1/branches/1/settings"), 500);
  container_->invalidate(branchPosSettingsProvider);
  EXPECT_EQ(runTask(container_->future(branchPosSettingsProvider)), BranchPosSettings::defaults());
  // The failed load ends as a value holding the defaults, not as an error state, so screens that
  // read the provider need no error branch for it.
  EXPECT_FALSE(container_->read(branchPosSettingsProvider).hasError());

  // While a load is in flight, the settings in hand wait for it.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/1/branches/1/settings"), 50);
  container_->invalidate(branchPosSettingsProvider);
  const AsyncValue<BranchPosSettings> loading = container_->read(branchPosSettingsProvider);
  ASSERT_TRUE(loading.isLoading());
  ProviderContainer* container = container_.get();
  // The value handed in is loading and has no settings to give, so the result has to come from the
  // callback, which waits on the provider's future.
  const BranchPosSettings inHand = runTask(ensureBranchPosSettings(
      AsyncValue<BranchPosSettings>::loading(), [container] { return container->future(branchPosSettingsProvider); }));
  EXPECT_TRUE(inHand.productPackagingEnabled);
}

// The session adds up what it sold, cash and card apart, whenever it is read and when it closes; a split
// paid with more cash than its cash part records the change.
TEST_F(CashierDayTest, TheSessionAddsUpItsSalesAndASplitKeepsItsChange) {
  using ClientJson = orvo::Json;  // what the program's clients send and read
  const auto sessions = container_->read(cashierSessionsApiProvider);
  const PosTerminal terminal = runTask(container_->read(posTerminalsApiProvider)->registerTerminal(QStringLiteral("Till 3")));
  // A session can be opened without a shift; this test is about sums, so it pins no clock.
  const CashierSession opened = runTask(sessions->open(std::nullopt, terminal.id, 100));
  // The invoices are posted through the plain HTTP client, which gives each case full control over
  // the members of the body.
  const std::shared_ptr<net::HttpClient> http = container_->read(apiClientProvider)->http();
  const QString invoices = QStringLiteral("/companies/1/branches/1/invoices");

  struct Sale {
    const char* what;
    double price;
    ClientJson payment;  // members of the create body besides the order
    double change;  // the change the stored invoice records
  };
  const ClientJson session = opened.numericId();
  // Change is the cash handed over less the cash part: 50 - 40 = 10 for the first sale and 50 - 30
  // = 20 for the split. The session counts the cash part, not the 50 handed over. A mada payment
  // counts as card, and the last two cases must leave the sums untouched.
  const Sale sales[] = {
      {"cash, 50 handed over", 40,
       {{"payment_status", "close"}, {"payment_method", "cash"}, {"cash_paid", 50}, {"cashier_session_id", session}}, 10},
      {"split: 30 cash of 50 handed over, 20 card", 50,
       {{"payment_status", "close"},
        {"payment_method", "cash"},
        {"cash_paid", 50},
        {"payments", ClientJson::array({ClientJson{{"payment_method", "cash"}, {"amount", 30}}, ClientJson{{"payment_method", "card"}, {"amount", 20}}})},
        {"cashier_session_id", session}},
       20},
      {"card", 25, {{"payment_status", "close"}, {"payment_method", "mada"}, {"cashier_session_id", session}}, 0},
      {"unpaid: not a sale yet", 70, {{"payment_status", "open"}, {"payment_method", "cash"}, {"cashier_session_id", session}}, 0},
      {"another session's", 90, {{"payment_status", "close"}, {"payment_method", "cash"}, {"cashier_session_id", 999}}, 0},
  };
  for (const Sale& sale : sales) {
    SCOPED_TRACE(sale.what);
    ClientJson body = sale.payment;
    // One item, quantity 1 and no VAT make the invoice's total exactly the price, so the sums can
    // be compared as whole numbers.
    body["items"] = ClientJson::array({ClientJson{{"product_name", "Tea"}, {"quantity", 1}, {"price", sale.price}, {"vat", 0}}});
    const net::HttpResponse created = runTask(http->post(invoices, net::HttpBody::json(body)));
    EXPECT_EQ(created.data["data"]["invoice"]["change_amount"], ClientJson(sale.change));
  }
  // A draft of the session is no sale either.
  runTask(http->post(invoices, net::HttpBody::json(ClientJson{
      {"draft", true}, {"cashier_session_id", session},
      {"items", ClientJson::array({ClientJson{{"product_name", "Tea"}, {"quantity", 1}, {"price", 5}, {"vat", 0}}})}})));
  // Paying out lowers the expected cash and leaves the cash sales as they are.
  runTask(sessions->createCashMovement(std::nullopt, opened.id, QStringLiteral("pay_out"), 15));

  // Cash 40 + 30, card 20 + 25; expected cash 100 + 70 - 15.
  const std::vector<ClientJson> reads = {runTask(sessions->fetchSession(opened.id)).raw, runTask(sessions->current(terminal.id))->raw};
  for (const ClientJson& raw : reads) {
    EXPECT_EQ(raw["cash_sales"], 70.0);
    EXPECT_EQ(raw["card_sales"], 45.0);
    EXPECT_EQ(raw["expected_cash"], 155.0);
  }
  // Closing needs true here, because the unpaid invoice and the draft still belong to the session.
  const ClientJson closed = runTask(sessions->closeWithResponse(true, opened.id, 150))["data"];
  EXPECT_EQ(closed["cash_sales"], 70.0);
  EXPECT_EQ(closed["card_sales"], 45.0);
  EXPECT_EQ(closed["expected_cash"], 155.0);
  // The difference is counted less expected, 150 - 155, so a drawer that is short gives a negative
  // number.
  EXPECT_EQ(closed["difference"], -5.0);
}

}  // namespace
}  // namespace orvo::test
