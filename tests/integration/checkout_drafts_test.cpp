// Drafts, unpaid bills and kitchen tickets against the local back end and fake printers: the kitchen gets
// each line once, whichever way an order goes from the cart to a draft and to a sale.
#include <gtest/gtest.h>

#include "checkout_fixture.h"
#include "core/repositories/kitchen_snapshot.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "core/repositories/pos_catalog_repository.h"
#include "platform/prefs/preference_store.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "test_printers.h"

namespace orvo::test {
namespace {

using BJson = backend::Json;

class CheckoutDraftsTest : public CheckoutFixture {
protected:
  void dineInAtTable(const QString& tableId) {
    selectOrderType(QStringLiteral("1"));
    container().notifier(posOrderTypesProvider).selectTable(table(tableId));
  }

  // What loading the draft back does to the order: its lines, its table and its id.
  void continueDraft(const QString& draftId, const QString& tableId, const QList<CartLine>& lines) {
    cart().replaceLines(lines, static_cast<int>(lines.size()));
    PosTable held = table(tableId);
    held.draftInvoiceId = draftId;
    container().notifier(posOrderTypesProvider).selectTable(held);
    container().notifier(posOrderTypesProvider).setDraftInvoiceId(draftId);
  }

  QString savedDraftId() {
    const PosDraftInvoicesState drafts = container().read(posDraftInvoicesProvider);
    return drafts.invoices.isEmpty() ? QString() : drafts.invoices.first().id;
  }

  int kitchenJobs() { return static_cast<int>(kitchenA_.jobs().size() + kitchenB_.jobs().size()); }
};

TEST_F(CheckoutDraftsTest, ADraftSavedAndContinuedSendsTheKitchenOnlyWhatIsNewAndIsIssuedWhenSold) {
  dineInAtTable(QStringLiteral("3"));
  cart().addProduct(tea());
  const QList<CartLine> saved = container().read(cartProvider).lines;

  EXPECT_EQ(runTask(checkout().saveDraft()), PosCheckoutResult::ok(QStringLiteral("Draft saved.")));
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable, std::nullopt);
  const QString draftId = savedDraftId();
  ASSERT_FALSE(draftId.isEmpty());
  const BJson draftBody = requestsTo(QStringLiteral("invoices")).back().json.value_or(BJson());
  EXPECT_EQ(draftBody.value("draft", false), true);
  EXPECT_EQ(draftBody.value("tag_id", BJson()), BJson(3));
  EXPECT_FALSE(draftBody.contains("payment_status"));

  // The table's kitchen gets the tea in the background.
  waitForBackgroundWork();
  EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
  ORVO_WAIT_EQ(kitchenJobs(), 1);

  // Back at the table: a cake is added and the cart's ticket carries only the cake.
  continueDraft(draftId, QStringLiteral("3"), saved);
  cart().addProduct(cake());
  const PosCheckoutResult ticket = runTask(checkout().printCartKot());
  EXPECT_EQ(ticket, PosCheckoutResult::ok(std::nullopt, 1));
  EXPECT_EQ(ticket.toastText(), QStringLiteral("Kitchen: 1 item(s) sent."));
  EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  ORVO_WAIT_EQ(kitchenJobs(), 2);
  EXPECT_EQ(runTask(checkout().printCartKot()), PosCheckoutResult::ok(QStringLiteral("No new items to send to kitchen.")));

  // The sale updates and issues the draft; nothing is created and the kitchen hears nothing again.
  backend().clearRequests();
  const PosCheckoutResult sale = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sale.success) << sale.toastText().toStdString();
  EXPECT_EQ(sale.invoiceId, draftId);
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).empty());
  const auto updates = requestsTo(QStringLiteral("invoices/") + draftId);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates.front().json->value("_method", std::string()), "PUT");
  EXPECT_EQ(updates.front().json->value("draft", false), true);
  EXPECT_EQ(updates.front().json->value("items", BJson::array()).size(), 2u);
  const auto issues = requestsTo(QStringLiteral("invoices/") + draftId + QStringLiteral("/issue"));
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_FALSE(issues.front().json->contains("items"));
  EXPECT_EQ(issues.front().json->value("payment_method", std::string()), "cash");
  EXPECT_EQ(invoice(draftId)->value("status", std::string()), "issued");

  waitForBackgroundWork();
  ORVO_WAIT_EQ(kitchenJobs(), 2);
  // The draft's kitchen memory ends with the sale.
  EXPECT_TRUE(container().read(kitchenSnapshotStorageProvider)->readForDraft(draftId).empty());
  EXPECT_EQ(container().read(posOrderTypesProvider).draftInvoiceId, std::nullopt);
}

TEST_F(CheckoutDraftsTest, ATicketFromTheCartIsNotSentAgainBySavingOrSelling) {
  struct Case {
    const char* name;
    bool table;      // a dine-in order at a table, saved as a new draft; else a takeaway sale
    bool addCake;    // a cake added after the ticket
    bool parked = false;  // a takeaway whose unpaid bill was printed first (the cart continues a draft)
  };
  const std::vector<Case> cases = {
      {"takeaway sold as it was", false, false},
      {"takeaway with a cake added, sold", false, true},
      {"table saved as a new draft", true, false},
      {"table with a cake added, saved as a new draft", true, true},
      {"parked takeaway with a cake added, sold", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    if (c.table) {
      dineInAtTable(QStringLiteral("6"));
    } else {
      selectOrderType(QStringLiteral("2"));
    }
    cart().addProduct(tea());
    cart().addProduct(tea());
    if (c.parked) {
      ASSERT_TRUE(runTask(checkout().printUnpaidBill()).success);
    }
    ASSERT_EQ(runTask(checkout().printCartKot()), PosCheckoutResult::ok(std::nullopt, 1));
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("2 x Tea")});
    if (c.addCake) cart().addProduct(cake());

    const PosCheckoutResult result =
        c.table ? runTask(checkout().saveDraft()) : runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(result.success) << result.toastText().toStdString();
    waitForBackgroundWork();
    ORVO_WAIT_EQ(kitchenB_.jobs().size(), c.addCake ? 1 : 0);
    ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1);
    EXPECT_EQ(kitchenA_.jobs().size(), 1) << "the tea went to the kitchen twice";
    if (c.addCake) {
      EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
    }
  }
}

TEST_F(CheckoutDraftsTest, ADraftLoadedBackAndSoldSendsTheKitchenWhatNoPrinterTook) {
  // The unpaid bill saves the draft without a kitchen ticket; the cashier voids the order, loads the draft
  // back and sells it: the kitchen still has to get every line.
  struct Case {
    const char* name;
    bool table;  // a dine-in order at a table (its ticket goes out before the draft is issued)
  };
  const std::vector<Case> cases = {{"takeaway", false}, {"table", true}};
  runTask(container().read(posCatalogRepositoryProvider)->upsertProducts(kScopeA, {tea(), cake()}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    if (c.table) {
      dineInAtTable(QStringLiteral("5"));
    } else {
      selectOrderType(QStringLiteral("2"));
    }
    cart().addProduct(tea());
    cart().addProduct(cake());
    ASSERT_TRUE(runTask(checkout().printUnpaidBill()).success);
    const std::optional<QString> draftId = container().read(posOrderTypesProvider).draftInvoiceId;
    ASSERT_TRUE(draftId);
    cart().voidOrder();

    const PosCheckoutResult loaded = runTask(container().read(posOrderLoaderProvider)->loadDraftInvoice(*draftId));
    ASSERT_TRUE(loaded.success) << loaded.toastText().toStdString();
    EXPECT_TRUE(container().read(kitchenSnapshotStorageProvider)->readForDraft(*draftId).empty())
        << "no kitchen printer took these lines";
    const PosCheckoutResult sale = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(sale.success) << sale.toastText().toStdString();
    EXPECT_EQ(sale.invoiceId, *draftId);
    waitForBackgroundWork();
    ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1);
    ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  }
}

TEST_F(CheckoutDraftsTest, APrinterGroupThatFailsIsOfferedAgainAndOnlyItsLines) {
  selectOrderType(QStringLiteral("2"));
  saveKitchenPrinters({printerA_, tcpPrinter(QStringLiteral("kb"), closedPort())});
  cart().addProduct(tea());
  cart().addProduct(cake());

  // The drinks printer prints, the desserts printer refuses: the cashier hears the failure.
  const PosCheckoutResult first = runTask(checkout().printCartKot());
  EXPECT_FALSE(first.success);
  EXPECT_FALSE(first.message.value_or(QString()).isEmpty());
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1);

  // Once the desserts printer is back, only the cake goes out.
  saveKitchenPrinters({printerA_, printerB_});
  EXPECT_EQ(runTask(checkout().printCartKot()), PosCheckoutResult::ok(std::nullopt, 1));
  EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1);
  EXPECT_EQ(kitchenA_.jobs().size(), 1);

  // Nothing printed at all: the answer is the failure and the memory stays where it was.
  cart().addProduct(tea());
  saveKitchenPrinters({tcpPrinter(QStringLiteral("ka"), closedPort()), printerB_});
  EXPECT_FALSE(runTask(checkout().printCartKot()).success);
  saveKitchenPrinters({printerA_, printerB_});
  EXPECT_EQ(runTask(checkout().printCartKot()), PosCheckoutResult::ok(std::nullopt, 1));
  EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
}

TEST_F(CheckoutDraftsTest, TwoKitchenRunsOfOneOrderAtOnceSendEachLineOnce) {
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(tea());
  auto first = checkout().printCartKot();
  auto second = checkout().printCartKot();
  const PosCheckoutResult a = runTask(std::move(first));
  const PosCheckoutResult b = runTask(std::move(second));
  EXPECT_EQ(a.kitchenItemsSent + b.kitchenItemsSent, 1);
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1);
}

TEST_F(CheckoutDraftsTest, KitchenMemoryLeftByAnEarlierRunIsNeverTakenForANewCart) {
  // An earlier run of the program left carts unfinished; their memory says the tea was sent.
  BJson stale = BJson::object();
  for (int i = 0; i <= 500; ++i) {
    stale["cart-kot-" + std::to_string(i)] = BJson{{kitchenLineSignature(CartLine{.id = QStringLiteral("x"), .product = tea()}).toStdString(), 9.0}};
  }
  prefs_->setString(QString::fromLatin1(KitchenSnapshotStorage::kPreferenceKey), QString::fromStdString(stale.dump()));
  selectOrderType(QStringLiteral("2"));
  cart().voidOrder();
  cart().addProduct(tea());
  EXPECT_FALSE(container().read(cartProvider).kitchenKey.isEmpty());
  EXPECT_EQ(runTask(checkout().printCartKot()), PosCheckoutResult::ok(std::nullopt, 1));
}

TEST_F(CheckoutDraftsTest, DraftAndTicketRefusals) {
  // A table order without its table.
  selectOrderType(QStringLiteral("1"));
  cart().addProduct(tea());
  EXPECT_EQ(runTask(checkout().saveDraft()), PosCheckoutResult::failure(QStringLiteral("Select a table first.")));
  EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))),
            PosCheckoutResult::failure(QStringLiteral("Select a table for this order type.")));
  cart().voidOrder();
  EXPECT_EQ(runTask(checkout().saveDraft()), PosCheckoutResult::failure(QStringLiteral("Add products first.")));
  EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))), PosCheckoutResult::failure(QStringLiteral("Add products first.")));
  EXPECT_EQ(runTask(checkout().printCartKot()), PosCheckoutResult::failure(QStringLiteral("Add products first.")));
  EXPECT_EQ(runTask(checkout().printUnpaidBill()),
            PosCheckoutResult::failure(QStringLiteral("Add products first, then print unpaid bill.")));
  enableJobs(true, false);
  cart().addProduct(tea());
  EXPECT_EQ(runTask(checkout().printCartKot()),
            PosCheckoutResult::failure(QStringLiteral("Kitchen ticket printing is disabled in Print settings.")));
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).empty());
}

TEST_F(CheckoutDraftsTest, AnUnpaidBillSavesTheDraftKeepsTheCartAndPrints) {
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(tea());
  EXPECT_EQ(runTask(checkout().printUnpaidBill()), PosCheckoutResult::ok(QStringLiteral("Draft bill sent to printer.")));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
  const std::optional<QString> draftId = container().read(posOrderTypesProvider).draftInvoiceId;
  ASSERT_TRUE(draftId);
  EXPECT_EQ(invoice(*draftId)->value("draft", false), true);
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);

  // Again with the same cart: the draft is updated, not created twice.
  backend().clearRequests();
  EXPECT_EQ(runTask(checkout().printUnpaidBill()), PosCheckoutResult::ok(QStringLiteral("Draft bill sent to printer.")));
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).empty());
  EXPECT_EQ(requestsTo(QStringLiteral("invoices/") + *draftId).size(), 1u);
  EXPECT_EQ(runTask(checkout().saveDraft()), PosCheckoutResult::ok(QStringLiteral("Draft updated.")));
}

}  // namespace
}  // namespace orvo::test
