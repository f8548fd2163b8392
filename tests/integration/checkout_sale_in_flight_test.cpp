// A sale whose answer never came, against the local back end: the back end stores the sale and then holds
// its answer past the client's time limit or drops the connection (or never stores it). The second press
// and the next start of the program find out what became of it; the sale is never stored twice.
#include <gtest/gtest.h>

#include "backend/routes/invoice_answer_faults.h"
#include "checkout_fixture.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using backend::LostInvoiceAnswer;

constexpr int kHeldAnswerMs = 30000;  // far past the client's limit below

// The selling screen as the start-up offer sees it: what it was told, in order.
class RecordingView final : public PosViewContext {
public:
  bool isMounted() const override { return true; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString& message, PosNotificationKind kind) override { shown.append({message, kind}); }

  QList<std::pair<QString, PosNotificationKind>> shown;
};

// The cashier answers the confirm question with `answer`; every other dialog is dismissed.
class ScriptedDialogs final : public PosCheckoutDialogs {
public:
  QCoro::Task<void> showDiscount(std::shared_ptr<PosViewContext>, PosDiscountDialogRequest) override { co_return; }
  QCoro::Task<std::optional<PosPaymentModalAction>> choosePaymentMethod(std::shared_ptr<PosViewContext>,
                                                                        std::vector<PosPaymentMethod>, double,
                                                                        bool) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair, double,
                                                              bool) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<PosModernSplitPaymentAction>> modernSplitPayment(std::shared_ptr<PosViewContext>,
                                                                             SplitPaymentPair, double) override {
    co_return std::nullopt;
  }
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest request) override {
    asked.append(request);
    co_return answer;
  }

  bool answer = true;
  QList<PosConfirmRequest> asked;
};

class CheckoutSaleInFlightTest : public CheckoutFixture {
protected:
  void SetUp() override {
    invoiceAnswerLimit_ = 2000ms;
    extraOverrides_.push_back(posCheckoutDialogsProvider.overrideWithValue(std::shared_ptr<PosCheckoutDialogs>(dialogs_)));
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    // In the catalogue, so that lines read back from an invoice find their kitchen printers.
    runTask(container().read(posCatalogRepositoryProvider)->upsertProducts(kScopeA, {tea(), cake(), water()}));
  }

  // A takeaway of a tea and a cake, with the receipt and the kitchen tickets on.
  void ringUpTakeaway() {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(tea());
    cart().addProduct(cake());
  }

  // The same order saved first as a draft (its unpaid bill printed): the sale issues the draft.
  void ringUpParkedTakeaway(QString& draftId) {
    ringUpTakeaway();
    ASSERT_TRUE(runTask(checkout().printUnpaidBill()).success);
    ORVO_WAIT_EQ(counter_.jobs().size(), 1);
    counter_.clearJobs();
    backend().clearRequests();
    draftId = container().read(posOrderTypesProvider).draftInvoiceId.value_or(QString());
    ASSERT_FALSE(draftId.isEmpty());
  }

  // A takeaway, parked as a draft first or not.
  void ringUp(bool parked, QString& draftId) {
    if (parked) {
      ringUpParkedTakeaway(draftId);
    } else {
      ringUpTakeaway();
    }
  }

  void loseNextAnswer(const char* action, LostInvoiceAnswer mode) {
    backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"), QString::fromLatin1(action),
                                   mode, kHeldAnswerMs);
  }

  int issuedInvoices() {
    int count = 0;
    for (const backend::Json& row : invoices()) {
      if (row.value("draft", false) == false) ++count;
    }
    return count;
  }

  QString newestInvoiceId() { return QString::number(invoices().back().value("id", qint64(0))); }
  int kitchenJobs() { return static_cast<int>(kitchenA_.jobs().size() + kitchenB_.jobs().size()); }
  std::optional<QString> lastInvoice() { return container().read(lastInvoiceStorageProvider)->read(); }

  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
};

TEST_F(CheckoutSaleInFlightTest, ASecondPressAfterALostAnswerFinishesTheStoredSaleInsteadOfStoringItAgain) {
  struct Case {
    const char* name;
    bool draft;  // the order continues a draft: the sale updates and issues it
    LostInvoiceAnswer mode;
  };
  const std::vector<Case> cases = {
      {"new invoice, answer held past the limit", false, LostInvoiceAnswer::hold},
      {"new invoice, connection dropped", false, LostInvoiceAnswer::drop},
      {"continued draft, answer held past the limit", true, LostInvoiceAnswer::hold},
      {"continued draft, connection dropped", true, LostInvoiceAnswer::drop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    counter_.clearJobs();
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    const int issuedBefore = issuedInvoices();
    QString draftId;
    ringUp(c.draft, draftId);
    ASSERT_FALSE(HasFatalFailure());
    backend().clearRequests();
    loseNextAnswer(c.draft ? "issue" : "create", c.mode);

    const PosCheckoutResult first = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 50}));
    ASSERT_FALSE(first.success);
    EXPECT_EQ(container().read(cartProvider).lines.size(), 2) << "the cart stays while the answer is unknown";
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "the back end stored the sale";
    const QString stored = c.draft ? draftId : newestInvoiceId();

    const PosCheckoutResult second = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 50}));
    ASSERT_TRUE(second.success) << second.toastText().toStdString();
    EXPECT_EQ(second.invoiceId, stored);
    EXPECT_EQ(second.message,
              tr(QStringLiteral("pos.checkout.in_flight.completed_earlier"), {{QStringLiteral("invoice"), stored}}) +
                  QStringLiteral(" Printing…"));
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
    if (c.draft) {
      EXPECT_EQ(requestsTo(QStringLiteral("invoices/") + draftId).size(), 2u) << "an update by the first press, a read by the second";
      EXPECT_EQ(requestsTo(QStringLiteral("invoices/") + draftId + QStringLiteral("/issue")).size(), 1u);
    } else {
      int creates = 0;
      for (const auto& request : requestsTo(QStringLiteral("invoices"))) creates += request.method == "POST" ? 1 : 0;
      EXPECT_EQ(creates, 1);
    }
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    EXPECT_EQ(lastInvoice(), stored);
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
    // The drawer pulse, then the receipt.
    ORVO_WAIT_EQ(counter_.jobs().size(), 2);
    EXPECT_EQ(counter_.jobs().front().size(), 5);
    ORVO_WAIT_EQ(kitchenJobs(), 2);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  }
}

TEST_F(CheckoutSaleInFlightTest, ASaleTheBackEndNeverStoredIsSentAgainOnlyAfterTheBackEndWasAsked) {
  const int issuedBefore = issuedInvoices();
  ringUpTakeaway();
  // No answer the back end gave for the create: 503 stores nothing but leaves it open.
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503,
                     backend::Json{{"message", "Service Unavailable"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  ASSERT_TRUE(checkout().saleInFlight().has_value());
  EXPECT_EQ(issuedInvoices(), issuedBefore);

  // The back end cannot be asked: nothing is sent.
  backend().failNext("GET", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500);
  backend().clearRequests();
  EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))),
            PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.check_failed"))));
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).size() == 1u &&
              requestsTo(QStringLiteral("invoices")).front().method == "GET");
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2);

  // Asked: the sale is not there, so it is sent.
  const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
  EXPECT_EQ(sold.message, QStringLiteral("Sale completed (#") + *sold.invoiceId + QStringLiteral("). Printing…"));
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);

  // A create the back end refused is answered: nothing is kept of it.
  cart().addProduct(tea());
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 422,
                     backend::Json{{"message", "The given data was invalid."}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
}

TEST_F(CheckoutSaleInFlightTest, AfterARestartASaleThatWentThroughIsNamedAndItsPrintsOffered) {
  struct Case {
    const char* name;
    bool draft;
  };
  const int issuedBefore = issuedInvoices();
  for (const Case& c : {Case{"new invoice", false}, Case{"continued draft", true}}) {
    SCOPED_TRACE(c.name);
    QString draftId;
    ringUp(c.draft, draftId);
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<QString> before = lastInvoice();
    loseNextAnswer(c.draft ? "issue" : "create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = c.draft ? draftId : newestInvoiceId();

    restartProgram();
    counter_.clearJobs();
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    backend().clearRequests();
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    EXPECT_EQ(lastInvoice(), before);

    const SaleInFlightRecovery recovered = runTask(checkout().recoverSaleInFlight());
    ASSERT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::completed);
    EXPECT_EQ(recovered.invoiceId, stored);
    EXPECT_TRUE(recovered.kitchenOffered());
    EXPECT_EQ(lastInvoice(), stored) << "Last order names the sale";
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    for (const auto& request : backend().requests()) EXPECT_EQ(request.method, "GET") << request.path.toStdString();
    EXPECT_EQ(counter_.jobs().size(), 0) << "printing waits for the cashier";

    const PosCheckoutResult printed = runTask(checkout().printRecoveredSale(recovered));
    EXPECT_EQ(printed, PosCheckoutResult::ok(tr(QStringLiteral("pos.checkout.in_flight.printed"),
                                                {{QStringLiteral("invoice"), stored}})));
    ORVO_WAIT_EQ(counter_.jobs().size(), 1);
    ORVO_WAIT_EQ(kitchenJobs(), 2);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
    EXPECT_EQ(issuedInvoices(), issuedBefore + (c.draft ? 2 : 1));

    // Nothing is left to recover.
    EXPECT_EQ(runTask(checkout().recoverSaleInFlight()).outcome, SaleInFlightRecovery::Outcome::none);
  }
}

TEST_F(CheckoutSaleInFlightTest, AfterARestartASaleThatNeverReachedTheBackEndIsBackInAnOrderTab) {
  const int issuedBefore = issuedInvoices();
  ringUpTakeaway();
  cart().setPrintInvoice(false);
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);

  restartProgram();
  backend().clearRequests();
  const SaleInFlightRecovery recovered = runTask(checkout().recoverSaleInFlight());
  EXPECT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::notCompleted);
  EXPECT_TRUE(recovered.orderRestored);
  EXPECT_EQ(issuedInvoices(), issuedBefore);
  for (const auto& request : backend().requests()) EXPECT_EQ(request.method, "GET") << "never sent again unasked";

  const CartState restored = container().read(cartProvider);
  ASSERT_EQ(restored.lines.size(), 2);
  QStringList products;
  for (const CartLine& line : restored.lines) products << line.product.name + QStringLiteral(" x") + QString::number(line.quantity);
  products.sort();
  EXPECT_EQ(products, (QStringList{QStringLiteral("Cake x1"), QStringLiteral("Tea x1")}));
  EXPECT_NEAR(restored.total(), 20.5, 0.005);
  EXPECT_FALSE(restored.printInvoice);
  EXPECT_TRUE(restored.printKitchen);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, QStringLiteral("2"));
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);

  // Paid again by the cashier, it is stored once.
  ASSERT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
}

TEST_F(CheckoutSaleInFlightTest, ASaleThatCouldNotBeLookedUpIsAskedAboutBeforeTheNextSale) {
  const int issuedBefore = issuedInvoices();
  ringUpTakeaway();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const QString stored = newestInvoiceId();

  restartProgram();
  backend().failNext("GET", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500);
  const SaleInFlightRecovery recovered = runTask(checkout().recoverSaleInFlight());
  EXPECT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::unknown);
  ASSERT_TRUE(checkout().saleInFlight().has_value());

  // The cashier rings up another order: the earlier sale is named and this cart is left alone.
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(water());
  backend().clearRequests();
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_EQ(result, PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.completed_other"),
                                                  {{QStringLiteral("invoice"), stored}})));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
  EXPECT_EQ(lastInvoice(), stored);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);

  // Pressed again, this cart is a sale of its own.
  ASSERT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 2);
}

TEST_F(CheckoutSaleInFlightTest, TheSellingScreenTellsTheCashierWhatBecameOfTheLastSale) {
  // Went through: named, with its receipt and kitchen ticket offered; printed once the cashier agrees.
  ringUpTakeaway();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const QString stored = newestInvoiceId();
  restartProgram();
  counter_.clearJobs();
  const auto view = std::make_shared<RecordingView>();
  runTask(offerSaleInFlightOutcome(view, &container()));
  const QVariantMap named{{QStringLiteral("invoice"), stored}};
  ASSERT_EQ(dialogs_->asked.size(), 1);
  EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.completed_title")));
  EXPECT_EQ(dialogs_->asked[0].message, tr(QStringLiteral("pos.checkout.in_flight.completed_message"), named));
  EXPECT_EQ(dialogs_->asked[0].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.print_receipt_and_kitchen")));
  ASSERT_EQ(view->shown.size(), 1);
  EXPECT_EQ(view->shown[0], std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.printed"), named),
                                           PosNotificationKind::success));
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);

  // Never reached the back end: said so, its order back in a tab; nothing to print.
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(water());
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  restartProgram();
  const auto later = std::make_shared<RecordingView>();
  runTask(offerSaleInFlightOutcome(later, &container()));
  EXPECT_EQ(dialogs_->asked.size(), 1);
  ASSERT_EQ(later->shown.size(), 1);
  EXPECT_EQ(later->shown[0], std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.not_completed")),
                                            PosNotificationKind::warning));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);

  // Nothing in flight: nothing to say.
  const auto quiet = std::make_shared<RecordingView>();
  runTask(offerSaleInFlightOutcome(quiet, &container()));
  EXPECT_TRUE(quiet->shown.isEmpty());
  EXPECT_EQ(dialogs_->asked.size(), 1);
}

}  // namespace
}  // namespace orvo::test
