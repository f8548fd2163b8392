// A guest's paid QR-menu order and waiter calls arriving live from the local back end's realtime service,
// taken in by the program as the waiter-call host does: filed in the inbox, listed and printed once.
#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <functional>

#include "backend/realtime/qr_menu_events.h"
#include "core/config/deployment_config.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/printing_providers.h"
#include "core/settings/models/app_settings.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "existing_orders_fixture.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_qr_menu_orders.h"
#include "features/pos/realtime/pos_qr_menu_intake.h"
#include "features/pos/realtime/pos_qr_menu_pusher_providers.h"
#include "features/pos/realtime/waiter_notifications_provider.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/esc_pos_decoder.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

class RealtimeQrMenuTest : public ExistingOrdersFixture {
protected:
  void SetUp() override {
    ExistingOrdersFixture::SetUp();
    if (HasFatalFailure()) return;
    DeploymentConfig::install(withRealtimeOf(backend()));  // ApiFixture puts the previous deployment back
    signInAtRestaurant();
  }

  void TearDown() override {
    intake_.reset();
    ExistingOrdersFixture::TearDown();
  }

  std::vector<ProviderOverride> extraOverrides() override {
    std::vector<ProviderOverride> overrides = ExistingOrdersFixture::extraOverrides();
    overrides.push_back(posQrMenuPusherServiceProvider.overrideWith([](Ref& ref) {
      PosQrMenuPusherService::Options options;
      options.reconnectDelay = std::chrono::milliseconds(50);
      options.maxReconnectDelay = std::chrono::milliseconds(200);
      auto service = std::make_shared<PosQrMenuPusherService>(options);
      ref.onDispose([service] { service->dispose(); });
      return service;
    }));
    return overrides;
  }

  PosQrMenuPusherService& service() { return *container().read(posQrMenuPusherServiceProvider); }
  QList<WaiterNotificationItem> inbox() { return container().read(waiterNotificationsProvider); }
  QString channel() const { return backend::qrMenuChannel(QStringLiteral("1")); }

  // Starts taking requests in and waits until the branch channel is subscribed.
  void startIntake() {
    intake_ = std::make_unique<PosQrMenuIntake>(container());
    ORVO_WAIT_EQ(service().status(), PosPusherStatus::subscribed);
    ORVO_WAIT_EQ(backend().realtime().subscriberCount(channel()), 1);
  }

  // A waiter call published after everything else: once it is in the inbox, all before it was taken.
  void sendMarker(const QString& id) {
    ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), id, 2, QStringLiteral("Table 2")), 1);
    auto filed = [&] {
      const QList<WaiterNotificationItem> items = inbox();
      return std::any_of(items.begin(), items.end(), [&](const WaiterNotificationItem& item) { return item.call.id == id; });
    };
    ORVO_WAIT_TRUE(filed());
  }

  std::unique_ptr<PosQrMenuIntake> intake_;
};

TEST_F(RealtimeQrMenuTest, APaidOrderOnBothRoutesIsFiledOncePrintedOnceAndListed) {
  startIntake();
  if (HasFatalFailure()) return;
  const std::optional<backend::Json> invoice =
      backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"), QStringLiteral("1"), 3);
  ASSERT_TRUE(invoice.has_value());
  const QString id = QString::number(invoice->value("id", qint64(0)));
  // One frame reaches both of the client's routes; the same order published twice is a repeat too.
  ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), *invoice, QStringLiteral("Table 3")), 1);
  ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), *invoice, QStringLiteral("Table 3")), 1);

  ORVO_WAIT_EQ_FOR(kitchen_.jobs().size(), 1, 15000);
  ORVO_WAIT_EQ_FOR(counter_.jobs().size(), 1, 15000);
  sendMarker(QStringLiteral("after-order"));
  if (HasFatalFailure()) return;
  const QList<WaiterNotificationItem> items = inbox();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1].call.id, QStringLiteral("qr-order:") + id);
  EXPECT_TRUE(items[1].call.isPaidOrder);
  EXPECT_EQ(items[1].call.tableName, "Table 3");
  EXPECT_EQ(container().read(waiterUnreadCountProvider), 2);
  ORVO_WAIT_TRUE(!container().read(posTransactionsProvider).invoices.isEmpty());
  EXPECT_EQ(container().read(posTransactionsProvider).invoices.first().id, id);
  // The back end's record was read once; nothing else was asked for it.
  EXPECT_EQ(requestsTo(branchPath("1", "1", "invoices") + u'/' + id).size(), 1u);
  EXPECT_EQ(kitchen_.jobs().size(), 1);
  EXPECT_EQ(counter_.jobs().size(), 1);
  saveEscPosPreview(kitchen_.jobs().first(), 576, QStringLiteral("qr-menu-kitchen-ticket"));
  saveEscPosPreview(counter_.jobs().first(), 576, QStringLiteral("qr-menu-receipt"));
  // Not a sale of this terminal: the reprint memory stays as it was.
  EXPECT_FALSE(container().read(lastInvoiceStorageProvider)->read().has_value());
}

TEST_F(RealtimeQrMenuTest, EachDocumentPrintsOnlyWhenItsJobIsOnAndNoKitchenTicketAtAFillingStation) {
  startIntake();
  if (HasFatalFailure()) return;
  auto setUp = [&](bool receipt, bool kitchen, const char* layout) {
    AppSettings settings = container().read(appSettingsProvider);
    settings.layout = QLatin1String(layout);
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = receipt;
      if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job.enabled = kitchen;
    }
    container().notifier(appSettingsProvider).setState(settings);
  };
  struct Case {
    bool receipt;
    bool kitchen;
    const char* layout;
    int receipts;
    int tickets;
  };
  const Case cases[] = {{false, true, "visual", 0, 1}, {true, true, "gas_station", 1, 0}};
  int table = 3;
  for (const Case& c : cases) {
    kitchen_.clearJobs();
    counter_.clearJobs();
    setUp(c.receipt, c.kitchen, c.layout);
    const std::optional<backend::Json> invoice =
        backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"), QStringLiteral("1"), table++);
    ASSERT_TRUE(invoice.has_value());
    ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), *invoice), 1);
    ORVO_WAIT_EQ_FOR(kitchen_.jobs().size() + counter_.jobs().size(), c.receipts + c.tickets, 15000);
    sendMarker(QStringLiteral("after-") + QLatin1String(c.layout) + QString::number(table));
    if (HasFatalFailure()) return;
    EXPECT_EQ(counter_.jobs().size(), c.receipts) << c.layout;
    EXPECT_EQ(kitchen_.jobs().size(), c.tickets) << c.layout;
  }
}

TEST_F(RealtimeQrMenuTest, OrdersOfAnotherChannelOrWithAnIdThatIsNotANumberPrintNothing) {
  startIntake();
  if (HasFatalFailure()) return;
  const std::optional<backend::Json> invoice =
      backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"), QStringLiteral("1"), 4);
  ASSERT_TRUE(invoice.has_value());
  const std::string id = std::to_string(invoice->value("id", qint64(0)));
  const backend::Json foreign{{"event", "order-paid-and-confirmed"},
                              {"channel", "private-branches.2.qr-menu"},
                              {"data", backend::Json{{"invoice_id", id}}.dump()}};
  backend().realtime().sendRaw(QString::fromStdString(foreign.dump()));
  for (const std::string& bad : {id + "/../" + id, id + "?x=1", " " + id + "a"}) {
    backend().realtime().trigger(channel(), QStringLiteral("order-paid-and-confirmed"),
                                 backend::Json{{"invoice_id", bad}, {"invoice", *invoice}});
  }
  sendMarker(QStringLiteral("after-bad-orders"));
  if (HasFatalFailure()) return;
  EXPECT_EQ(inbox().size(), 1);
  EXPECT_TRUE(kitchen_.jobs().isEmpty());
  EXPECT_TRUE(counter_.jobs().isEmpty());
  EXPECT_TRUE(requestsTo(branchPath("1", "1", "invoices") + u'/' + QString::fromStdString(id)).empty());
}

TEST_F(RealtimeQrMenuTest, AnOrderTheBackEndCannotReadIsOnlyAlerted) {
  startIntake();
  if (HasFatalFailure()) return;
  const backend::Json eventCopy{{"id", 4242}, {"items", backend::Json::array({{{"product_name", "Forged"}, {"quantity", 9}}})}};
  backend().realtime().trigger(channel(), QStringLiteral("order-paid-and-confirmed"),
                               backend::Json{{"invoice_id", 4242}, {"invoice", eventCopy}});
  ORVO_WAIT_EQ(requestsTo(branchPath("1", "1", "invoices") + QStringLiteral("/4242")).size(), 1u);
  sendMarker(QStringLiteral("after-unknown-order"));
  if (HasFatalFailure()) return;
  EXPECT_EQ(inbox().size(), 2);
  EXPECT_TRUE(kitchen_.jobs().isEmpty());
  EXPECT_TRUE(counter_.jobs().isEmpty());
  EXPECT_TRUE(container().read(posTransactionsProvider).invoices.isEmpty());
}

// The event only says an order was paid: the back end's record decides. A cancelled invoice or one that
// is still a draft prints nothing and is not listed.
TEST_F(RealtimeQrMenuTest, AnInvoiceTheBackEndHasCancelledOrNotIssuedPrintsNothing) {
  startIntake();
  if (HasFatalFailure()) return;
  struct Case {
    const char* field;
    backend::Json value;
  };
  const Case cases[] = {{"status", "cancelled"}, {"payment_status", "Canceled"}, {"draft", true}};
  int table = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value.dump());
    const std::optional<backend::Json> invoice =
        backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"), QStringLiteral("1"), table++);
    ASSERT_TRUE(invoice.has_value());
    const QString id = backend::DataStore::idText(invoice->value("id", backend::Json()));
    backend::Json* stored = backend().data().findRecord(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"), id);
    ASSERT_NE(stored, nullptr);
    (*stored)[c.field] = c.value;
    // The event's own copy still says issued and paid.
    ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), *invoice, QStringLiteral("Table 5")), 1);
    ORVO_WAIT_EQ(requestsTo(branchPath("1", "1", "invoices") + u'/' + id).size(), 1u);
    sendMarker(QStringLiteral("after-") + id);
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(kitchen_.jobs().isEmpty());
  EXPECT_TRUE(counter_.jobs().isEmpty());
  EXPECT_TRUE(container().read(posTransactionsProvider).invoices.isEmpty());
}

// A paid-order event may name any invoice: only a fresh QR-menu order of this branch, not yet printed here,
// prints. The others are only filed in the inbox. Fresh is judged by age on the clock, whatever the date,
// with the back end's clock allowed to be two hours off.
TEST_F(RealtimeQrMenuTest, OnlyAFreshQrMenuOrderOfThisBranchPrintsAndOnlyOnce) {
  startIntake();
  if (HasFatalFailure()) return;
  // Half a minute after midnight in the branch (UTC+3), on the day the test runs.
  const QDateTime now(QDateTime::currentDateTimeUtc().date(), QTime(21, 0, 29), Qt::UTC);
  FakeClock clock(now);
  const ScopedClockOverride useClock(clock);
  // The stored record says it was issued at `at` (in UTC, or as written when a text is given).
  auto issued = [](QDateTime at) {
    return [at](backend::Json& r) {
      r["issued_at"] = at.toString(Qt::ISODateWithMs).toStdString();
      r["created_at"] = r["issued_at"];
    };
  };
  struct Case {
    const char* name;
    const char* branch;                          // where the invoice is stored
    std::function<void(backend::Json&)> change;  // what the stored record says instead
    bool prints;
  };
  const Case cases[] = {
      {"old counter invoice", "1",
       [](backend::Json& r) {
         r.erase("source");
         r["issued_at"] = "2025-01-14T09:30:00.000000Z";
         r["created_at"] = "2025-01-14T09:30:00.000000Z";
       },
       false},
      {"another branch's order", "2", [&](backend::Json& r) { r["id"] = 987654; issued(now)(r); }, false},
      {"a fresh counter invoice", "1", [&](backend::Json& r) { r.erase("source"); issued(now)(r); }, false},
      {"a QR-menu order three days old", "1", issued(now.addDays(-3)), false},
      {"paid seven hours ago", "1", issued(now.addSecs(-7 * 3600)), false},
      {"dated three hours ahead", "1", issued(now.addSecs(3 * 3600)), false},
      {"paid at 23:59:31, arriving after midnight", "1", issued(now.addSecs(-58)), true},
      {"the same order again", "1", nullptr, false},
      {"paid at 23:59:49 as written on the branch's clock, without a zone", "1",
       [&](backend::Json& r) {
         r["issued_at"] = now.addSecs(3 * 3600 - 40).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
         r["created_at"] = r["issued_at"];
       },
       true},
      {"paid three hours ago on a back end two hours behind", "1", issued(now.addSecs(-5 * 3600)), true},
      {"just paid on a back end two hours ahead", "1", issued(now.addSecs(2 * 3600 - 60)), true},
  };
  QString lastId;
  int printed = 0;
  int table = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend::Json invoice;
    if (c.change) {
      const std::optional<backend::Json> created =
          backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"), QLatin1String(c.branch), table++);
      ASSERT_TRUE(created.has_value());
      const QString createdId = backend::DataStore::idText(created->value("id", backend::Json()));
      backend::Json* stored =
          backend().data().findRecord(QStringLiteral("1"), QLatin1String(c.branch), QStringLiteral("invoices"), createdId);
      ASSERT_NE(stored, nullptr);
      c.change(*stored);
      invoice = *stored;
      lastId = backend::DataStore::idText(invoice.value("id", backend::Json()));
    } else {
      invoice =
          *backend().data().findRecord(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"), lastId);
    }
    const std::size_t asked = requestsTo(branchPath("1", "1", "invoices") + u'/' + lastId).size();
    ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), invoice, QStringLiteral("Table 6")), 1);
    if (c.change) ORVO_WAIT_EQ(requestsTo(branchPath("1", "1", "invoices") + u'/' + lastId).size(), asked + 1);
    if (c.prints) {
      ++printed;
      ORVO_WAIT_EQ_FOR(kitchen_.jobs().size(), printed, 15000);
      ORVO_WAIT_EQ_FOR(counter_.jobs().size(), printed, 15000);
    }
    sendMarker(QStringLiteral("after-") + QLatin1String(c.name));
    if (HasFatalFailure()) return;
    EXPECT_EQ(kitchen_.jobs().size(), printed);
    EXPECT_EQ(counter_.jobs().size(), printed);
  }
  // The program started again (the paid orders built afresh over the same device) remembers what it printed:
  // the same order reported once more is neither read nor printed.
  container().invalidate(posQrMenuOrdersProvider);
  const std::size_t asked = requestsTo(branchPath("1", "1", "invoices") + u'/' + lastId).size();
  runTask(container().read(posQrMenuOrdersProvider)
              ->handleQrMenuPaidOrderAsync(std::nullopt, lastId, QStringLiteral("Table 6")));
  EXPECT_EQ(requestsTo(branchPath("1", "1", "invoices") + u'/' + lastId).size(), asked);
  EXPECT_EQ(kitchen_.jobs().size(), printed);
  EXPECT_EQ(counter_.jobs().size(), printed);
  // Only the printed orders were listed, the last first.
  ORVO_WAIT_EQ(container().read(posTransactionsProvider).invoices.size(), printed);
  EXPECT_EQ(container().read(posTransactionsProvider).invoices.first().id, lastId);
}

// The back end may name the event alone or namespaced: every name that holds the paid-order words is a paid
// order, filed as one and printed in the kitchen, not taken for a waiter call.
TEST_F(RealtimeQrMenuTest, APaidOrderUnderANamespacedEventNamePrintsItsKitchenTicket) {
  startIntake();
  if (HasFatalFailure()) return;
  const char* const names[] = {"App\\Events\\QrMenu.order-paid-and-confirmed", ".QR_MENU.ORDER_PAID_AND_CONFIRMED",
                               "qr-menu.order-paid-and-confirmed.v2"};
  int table = 11;
  int printed = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::optional<backend::Json> invoice =
        backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"), QStringLiteral("1"), table);
    ASSERT_TRUE(invoice.has_value());
    const QString id = backend::DataStore::idText(invoice->value("id", backend::Json()));
    ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), *invoice,
                                     QStringLiteral("Table ") + QString::number(table++), QLatin1String(name)),
              1);
    ++printed;
    ORVO_WAIT_EQ_FOR(kitchen_.jobs().size(), printed, 15000);
    sendMarker(QStringLiteral("after-") + id);
    if (HasFatalFailure()) return;
    const QList<WaiterNotificationItem> items = inbox();
    const auto filed = std::find_if(items.begin(), items.end(), [&](const WaiterNotificationItem& item) {
      return item.call.id == QStringLiteral("qr-order:") + id;
    });
    ASSERT_NE(filed, items.end());
    EXPECT_TRUE(filed->call.isPaidOrder);
  }
  EXPECT_EQ(kitchen_.jobs().size(), printed);
}

// Invoice numbers are counted per branch: order N handled at one branch (also in a list kept from before
// the memory held branches) says nothing about order N of the next branch the till works at, which is
// filed in the bell's inbox beside the first, listed and printed; after a restart it is remembered as that
// branch's.
TEST_F(RealtimeQrMenuTest, AnOrderNumberHandledAtOneBranchPrintsWhenTheNextBranchReportsItsOwn) {
  runTask(container().notifier(authProvider).logout());
  signIn(kOwnerEmail, kOwnerPassword);  // company 21: branches 21 and 22
  TenantNotifier& tenant = container().notifier(tenantProvider);
  auto choose = [&](const char* branchId) {
    TenantState state = runTask(container().future(tenantProvider));
    if (!state.selectedCompany || state.selectedCompany->id != u"21") {
      for (const Company& company : state.companies) {
        if (company.id == u"21") runTask(tenant.loadBranchesForCompany(company));
      }
    } else {
      runTask(tenant.requestSelection());
    }
    state = runTask(container().future(tenantProvider));
    ASSERT_TRUE(state.selectedCompany.has_value());
    for (const Branch& branch : state.branches) {
      if (branch.id == QLatin1String(branchId)) runTask(tenant.confirmSelection(*state.selectedCompany, branch));
    }
    ASSERT_EQ(container().read(sessionStorageProvider)->branchId(), QLatin1String(branchId));
  };
  auto subscribedAt = [&](const char* branchId) {
    ORVO_WAIT_EQ(service().channelName(), backend::qrMenuChannel(QLatin1String(branchId)));
    ORVO_WAIT_EQ(service().status(), PosPusherStatus::subscribed);
    ORVO_WAIT_EQ(backend().realtime().subscriberCount(backend::qrMenuChannel(QLatin1String(branchId))), 1);
  };
  auto sendMarkerAt = [&](const char* branchId, const QString& id) {
    ASSERT_EQ(backend::emitWaiterCall(backend(), QLatin1String(branchId), id, 1, QStringLiteral("Table 1")), 1);
    auto filed = [&] {
      const QList<WaiterNotificationItem> items = inbox();
      return std::any_of(items.begin(), items.end(), [&](const WaiterNotificationItem& item) { return item.call.id == id; });
    };
    ORVO_WAIT_TRUE(filed());
  };
  // The receipt templates of the demo restaurant serve the market's branches too.
  for (const char* branchId : {"21", "22"}) {
    backend().data().records(QStringLiteral("21"), QLatin1String(branchId), QStringLiteral("pos_templates")) =
        backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("pos_templates"));
  }
  const backend::Json items = backend::Json::array({{{"product_name", "Mint tea"}, {"quantity", 2}, {"price", 10}, {"vat", 15}}});
  std::optional<backend::Json> orders[2];
  const char* branches[] = {"21", "22"};
  for (int i = 0; i < 2; ++i) {
    orders[i] = backend::createQrMenuPaidInvoice(backend(), QStringLiteral("21"), QLatin1String(branches[i]), 1, items);
    ASSERT_TRUE(orders[i].has_value());
  }
  const QString id = backend::DataStore::idText(orders[0]->value("id", backend::Json()));
  ASSERT_EQ(backend::DataStore::idText(orders[1]->value("id", backend::Json())), id) << "each branch counts from its own start";

  choose("21");
  if (HasFatalFailure()) return;
  // A list of handled orders kept before the memory held branches: its order N is branch 21's.
  ASSERT_TRUE(container().read(sharedPreferencesProvider)
                  ->setStringList(QLatin1String(PosQrMenuOrders::kHandledInvoicesKey), {id}));
  container().invalidate(posQrMenuOrdersProvider);
  intake_ = std::make_unique<PosQrMenuIntake>(container());
  subscribedAt("21");
  if (HasFatalFailure()) return;
  ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("21"), *orders[0], QStringLiteral("Table 1")), 1);
  sendMarkerAt("21", QStringLiteral("after-21"));
  if (HasFatalFailure()) return;
  EXPECT_TRUE(requestsTo(branchPath("21", "21", "invoices") + u'/' + id).empty());

  choose("22");
  if (HasFatalFailure()) return;
  subscribedAt("22");
  if (HasFatalFailure()) return;
  ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("22"), *orders[1], QStringLiteral("Table 1")), 1);
  ORVO_WAIT_EQ_FOR(kitchen_.jobs().size(), 1, 15000);
  ORVO_WAIT_EQ_FOR(counter_.jobs().size(), 1, 15000);
  sendMarkerAt("22", QStringLiteral("after-22"));
  if (HasFatalFailure()) return;
  EXPECT_EQ(kitchen_.jobs().size(), 1);
  EXPECT_EQ(counter_.jobs().size(), 1);
  ORVO_WAIT_TRUE(!container().read(posTransactionsProvider).invoices.isEmpty());
  EXPECT_EQ(container().read(posTransactionsProvider).invoices.first().id, id);
  // The inbox outlives the branch switch and lists each branch's order N, newest first.
  QStringList filed;
  for (const WaiterNotificationItem& item : inbox()) filed << item.call.id + u'@' + item.call.channel;
  EXPECT_EQ(filed, (QStringList{"after-22@" + backend::qrMenuChannel(QStringLiteral("22")),
                                "qr-order:" + id + u'@' + backend::qrMenuChannel(QStringLiteral("22")),
                                "after-21@" + backend::qrMenuChannel(QStringLiteral("21")),
                                "qr-order:" + id + u'@' + backend::qrMenuChannel(QStringLiteral("21"))}));

  // Started again at branch 22: its order N stays handled.
  container().invalidate(posQrMenuOrdersProvider);
  const std::size_t asked = requestsTo(branchPath("21", "22", "invoices") + u'/' + id).size();
  runTask(container().read(posQrMenuOrdersProvider)->handleQrMenuPaidOrderAsync(std::nullopt, id, std::nullopt));
  EXPECT_EQ(requestsTo(branchPath("21", "22", "invoices") + u'/' + id).size(), asked);
  EXPECT_EQ(kitchen_.jobs().size(), 1);
  EXPECT_EQ(counter_.jobs().size(), 1);
}

TEST_F(RealtimeQrMenuTest, ARefusedAuthorisationSetsTheFailedState) {
  backend().failNext("POST", QStringLiteral("/broadcasting/auth"), 403, backend::Json{{"message", "no"}}, 2);
  auto statusSubscription = container().listen(posPusherStatusProvider, [](const auto&, const auto&) {});
  intake_ = std::make_unique<PosQrMenuIntake>(container());
  ORVO_WAIT_EQ(service().status(), PosPusherStatus::authFailed);
  ORVO_WAIT_TRUE(container().read(posPusherStatusProvider).valueOrNull() == PosPusherStatus::authFailed);
  EXPECT_TRUE(service().error().startsWith(QStringLiteral("Pusher auth failed: ")));
}

TEST_F(RealtimeQrMenuTest, TheClientReconnectsWhenTheServerDropsTheConnection) {
  startIntake();
  if (HasFatalFailure()) return;
  backend().realtime().dropConnections();
  ORVO_WAIT_EQ(backend().realtime().connectionCount(), 1);
  ORVO_WAIT_EQ(service().status(), PosPusherStatus::subscribed);
  ORVO_WAIT_EQ(backend().realtime().subscriberCount(channel()), 1);
  sendMarker(QStringLiteral("after-reconnect"));
}

TEST_F(RealtimeQrMenuTest, SigningOutDisconnects) {
  startIntake();
  if (HasFatalFailure()) return;
  runTask(container().notifier(authProvider).logout());
  ORVO_WAIT_EQ(service().status(), PosPusherStatus::disconnected);
  ORVO_WAIT_EQ(backend().realtime().connectionCount(), 0);
}

}  // namespace
}  // namespace orvo::test
