// What the till keeps of a sale whose answer never came, against the local back end, beyond the press that
// sent it: a record it cannot read is kept aside and told, signing out with such a sale asks first, and a
// start without the back end reads the cashier session again before the next sale.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "backend/routes/invoice_answer_faults.h"
#include "checkout_fixture.h"
#include "confirm_only_dialogs.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/sign_out_from_app.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_sign_out_question.h"
#include "features/pos/services/pos_unreadable_sale_records.h"
#include "platform/l10n/translation_loader.h"
#include "platform/prefs/preference_store.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using backend::LostInvoiceAnswer;

// The selling screen as the start sees it: what it was told, in order.
class ShownView final : public PosViewContext {
public:
  bool isMounted() const override { return true; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString& message, PosNotificationKind) override { shown << message; }

  QStringList shown;
};

// The cashier answers every question with `answer`; every other dialog is dismissed.
class AnsweringDialogs final : public ConfirmOnlyDialogs {
public:
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest request) override {
    asked.append(request);
    co_return answer;
  }

  bool answer = true;
  QList<PosConfirmRequest> asked;
};

class SaleRecordsKeptTest : public CheckoutFixture {
protected:
  void SetUp() override {
    invoiceAnswerLimit_ = 8000ms;
    extraOverrides_.push_back(posCheckoutDialogsProvider.overrideWithValue(std::shared_ptr<PosCheckoutDialogs>(dialogs_)));
    // As the program puts it in place.
    extraOverrides_.push_back(signOutQuestionProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<SignOutQuestion> { return std::make_shared<PosSignOutQuestion>(ref); }));
    CheckoutFixture::SetUp();
  }

  // One tea sent and stored, its answer dropped: the record stays on the device.
  void loseTheAnswerOfOneTea() {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(tea());
    backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("create"),
                                   LostInvoiceAnswer::drop);
    const PosCheckoutResult lost = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_FALSE(lost.success);
    waitForBackgroundWork();
  }

  // The preference keys holding a sale record, and those keeping an unreadable one aside.
  QStringList keysStartingWith(const char* prefix) {
    QStringList keys;
    for (const QString& key : prefs_->keys()) {
      if (key.startsWith(QString::fromLatin1(prefix))) keys << key;
    }
    return keys;
  }

  bool signedIn() { return session_->token().has_value(); }

  std::shared_ptr<AnsweringDialogs> dialogs_ = std::make_shared<AnsweringDialogs>();
};

// A record cut short or emptied of its requests says nothing of whether its sale was stored: it is kept
// aside with its text, never read as "not stored", and the cashier is told at the start to check Transactions
// first; once they say they checked, it is not told again.
TEST_F(SaleRecordsKeptTest, ADamagedRecordIsKeptAsideAndTheCashierToldToCheckTransactions) {
  struct Case {
    const char* name;
    std::function<QString(const QString&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](const QString& text) { return text.left(text.size() / 2); }},
      {"requests emptied",
       [](const QString& text) {
         orvo::Json record = orvo::Json::parse(text.toStdString());
         record["bodies_sent"] = orvo::Json::array();
         return QString::fromStdString(record.dump());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& key : prefs_->keys()) {
      if (key.startsWith(QString::fromLatin1(SaleInFlightStore::kUnreadablePreferencePrefix))) prefs_->remove(key);
    }
    loseTheAnswerOfOneTea();
    const QStringList records = keysStartingWith(SaleInFlightStore::kPreferencePrefix);
    ASSERT_EQ(records.size(), 1);
    const QString damaged = c.damage(*prefs_->getString(records.front()));
    ASSERT_TRUE(prefs_->setString(records.front(), damaged));
    restartProgram();
    dialogs_->asked.clear();

    auto view = std::make_shared<ShownView>();
    runTask(startSellingSaleChecks(view, &container()));
    ASSERT_EQ(dialogs_->asked.size(), 1) << view->shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs_->asked.front().title, tr(QStringLiteral("pos.checkout.in_flight.unreadable_title")));
    EXPECT_TRUE(dialogs_->asked.front().message.contains(tr(QStringLiteral("pos.checkout.in_flight.unreadable_message"),
                                                            {{QStringLiteral("records"), QString()}})
                                                             .trimmed()))
        << dialogs_->asked.front().message.toStdString();
    for (const QString& shown : view->shown) {
      EXPECT_NE(shown, tr(QStringLiteral("pos.checkout.in_flight.not_completed")));
      EXPECT_NE(shown, tr(QStringLiteral("pos.checkout.in_flight.not_completed_no_tab")));
    }
    EXPECT_TRUE(checkout().unsavedSales().isEmpty());
    EXPECT_EQ(runTask(checkout().recoverSaleInFlight()).outcome, SaleInFlightRecovery::Outcome::none);

    // Kept aside, its text whole as it was found; its place free for the next sale.
    EXPECT_TRUE(keysStartingWith(SaleInFlightStore::kPreferencePrefix).isEmpty());
    const QStringList aside = keysStartingWith(SaleInFlightStore::kUnreadablePreferencePrefix);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QString::fromStdString(
                  orvo::Json::parse(prefs_->getString(aside.front())->toStdString()).value("text", std::string())),
              damaged);

    // Told once: the next start says nothing of it.
    restartProgram();
    dialogs_->asked.clear();
    runTask(tellUnreadableSaleRecords(std::make_shared<ShownView>(), &container()));
    EXPECT_TRUE(dialogs_->asked.isEmpty());
    EXPECT_EQ(keysStartingWith(SaleInFlightStore::kUnreadablePreferencePrefix), aside) << "kept, not deleted";
  }
}

// Left unanswered, it is told again at the next start.
TEST_F(SaleRecordsKeptTest, ADamagedRecordLeftUnansweredIsToldAgain) {
  loseTheAnswerOfOneTea();
  const QString key = keysStartingWith(SaleInFlightStore::kPreferencePrefix).value(0);
  ASSERT_FALSE(key.isEmpty());
  ASSERT_TRUE(prefs_->setString(key, prefs_->getString(key)->left(40)));
  restartProgram();
  dialogs_->answer = false;
  EXPECT_FALSE(runTask(tellUnreadableSaleRecords(std::make_shared<ShownView>(), &container())));
  restartProgram();
  dialogs_->answer = true;
  dialogs_->asked.clear();
  EXPECT_TRUE(runTask(tellUnreadableSaleRecords(std::make_shared<ShownView>(), &container())));
  EXPECT_EQ(dialogs_->asked.size(), 1);
}

// Signing out with a sale of the user's own whose answer never came asks first, naming it, as closing the
// program does; declined, the user stays signed in; confirmed, the record stays for their next sign-in.
TEST_F(SaleRecordsKeptTest, SigningOutWithAnUnsettledSaleAsksFirst) {
  // Nothing unsettled: no question.
  runTask(signOutFromApp(&container(), nullptr));
  EXPECT_TRUE(dialogs_->asked.isEmpty());
  EXPECT_FALSE(signedIn());

  runTask(container().notifier(authProvider).login(kDemoEmail, kDemoPassword));
  runTask(container().future(tenantProvider));
  runTask(container().notifier(posOrderTypesProvider).refresh());
  loseTheAnswerOfOneTea();
  dialogs_->answer = false;
  runTask(signOutFromApp(&container(), nullptr));
  ASSERT_EQ(dialogs_->asked.size(), 1);
  const PosConfirmRequest asked = dialogs_->asked.front();
  EXPECT_EQ(asked.title, tr(QStringLiteral("pos.checkout.in_flight.sign_out_title")));
  EXPECT_EQ(asked.confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.sign_out_anyway")));
  EXPECT_TRUE(asked.message.contains(QStringLiteral("Tea"))) << asked.message.toStdString();
  EXPECT_FALSE(asked.message.contains(tr(QStringLiteral("pos.checkout.in_flight.sign_out_not_saved"))))
      << "its record is on the disk";
  EXPECT_TRUE(signedIn()) << "declined";

  dialogs_->answer = true;
  runTask(signOutFromApp(&container(), nullptr));
  EXPECT_EQ(dialogs_->asked.size(), 2);
  EXPECT_FALSE(signedIn());
  EXPECT_EQ(keysStartingWith(SaleInFlightStore::kPreferencePrefix).size(), 1) << "kept for the next sign-in";
}

class SaleRecordsNotSavedTest : public SaleRecordsKeptTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    preferencesFile_ = folder_.filePath(QStringLiteral("preferences.json"));
    SaleRecordsKeptTest::SetUp();
  }

  QTemporaryDir folder_;
};

// A record the disk refused lives in memory only: the question says it is lost once the program closes.
TEST_F(SaleRecordsNotSavedTest, SigningOutNamesARecordHeldInMemoryOnly) {
  ASSERT_TRUE(QDir().mkpath(preferencesFile_ + QStringLiteral(".lock"))) << "every preference write now fails";
  loseTheAnswerOfOneTea();
  ASSERT_EQ(checkout().unsavedSales().size(), 1);
  dialogs_->answer = false;
  runTask(signOutFromApp(&container(), nullptr));
  ASSERT_EQ(dialogs_->asked.size(), 1);
  EXPECT_TRUE(dialogs_->asked.front().message.contains(tr(QStringLiteral("pos.checkout.in_flight.sign_out_not_saved"))))
      << dialogs_->asked.front().message.toStdString();
  EXPECT_TRUE(signedIn());
  ASSERT_TRUE(QDir(preferencesFile_ + QStringLiteral(".lock")).removeRecursively());
}

// A start that could not reach the back end knows no open session. Once the back end answers again, the next
// sale reads the session first and lands in it: the session shows open and its cash counts the sale.
TEST_F(SaleRecordsKeptTest, AStartWithoutTheBackEndReadsTheSessionAgainBeforeTheNextSale) {
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(1, 1, 200));
  const quint16 port = backend().port();

  backend().stop();
  restartProgram();
  runTask(container().notifier(posSessionProvider).refresh());
  ASSERT_FALSE(container().read(posSessionProvider).info.isOpen);
  ASSERT_TRUE(container().read(posSessionProvider).unreached);
  ASSERT_EQ(backend().start(port), port);

  cart().addProduct(tea());
  backend().clearRequests();
  const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
  waitForBackgroundWork();

  const PosSessionState session = container().read(posSessionProvider);
  EXPECT_TRUE(session.info.isOpen);
  EXPECT_FALSE(session.unreached);
  EXPECT_EQ(session.info.cashierSessionId, opened.numericId());
  const backend::Json* stored = invoice(sold.invoiceId.value_or(QString()));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->value("cashier_session_id", qint64(0)), opened.numericId()) << stored->dump();
  const CashierSession read = runTask(container().read(cashierSessionsApiProvider)->fetchSession(opened.id));
  EXPECT_NEAR(read.raw.value("cash_sales", 0.0), 11.5, 0.005) << read.raw.dump();
}

// After a start without the back end, a session read that gets no answer of the back end's (a page in its
// place, an answer too late) leaves the session unknown: the sale is not sent outside it, the cashier is told
// why, and once the reads answer the next press sells into the open session.
TEST_F(SaleRecordsKeptTest, ASessionStillUnreadAfterAStartWithoutTheBackEndKeepsTheSaleBackSayingWhy) {
  test::useShippedTranslations();
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(1, 1, 200));
  const QString sessions = QStringLiteral("/api/pos/v1/companies/1/branches/1/cashier-sessions");
  const quint16 port = backend().port();
  const struct {
    const char* name;
    std::function<void()> fault;
  } cases[] = {
      {"an HTML page in place of both reads",
       [&] {
         backend().failNext("GET", sessions + QStringLiteral("/current"),
                            backend::HttpResponse::text(200, QStringLiteral("<html>Portal</html>")), 4);
         backend().failNext("GET", sessions, backend::HttpResponse::text(200, QStringLiteral("<html>Portal</html>")), 4);
       }},
      {"an empty object in place of the list",
       [&] {
         backend().failNext("GET", sessions + QStringLiteral("/current"), 404, 4);
         backend().failNext("GET", sessions, backend::HttpResponse::json(200, backend::Json::object()), 4);
       }},
      {"answers later than the press waits",
       [&] {
         backend().setDelay("GET", sessions + QStringLiteral("/current"), 7000);
         backend().setDelay("GET", sessions, 7000);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend().stop();
    restartProgram();
    runTask(container().notifier(posSessionProvider).refresh());
    ASSERT_TRUE(container().read(posSessionProvider).unreached);
    ASSERT_EQ(backend().start(port), port);
    c.fault();

    cart().voidOrder();
    cart().addProduct(tea());
    const size_t before = invoices().size();
    const PosCheckoutResult refused = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.toastText(), orvo::tr(QStringLiteral("pos.session.unread_before_sale")));
    EXPECT_EQ(invoices().size(), before) << "nothing was sent";
    EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "the cart is kept";

    backend().clearFaults();
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
    waitForBackgroundWork();
    const backend::Json* stored = invoice(sold.invoiceId.value_or(QString()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->value("cashier_session_id", qint64(0)), opened.numericId()) << stored->dump();
  }
}

}  // namespace
}  // namespace orvo::test
