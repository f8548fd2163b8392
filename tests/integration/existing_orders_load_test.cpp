// Drafts and table orders loaded back into the live order, against the local back end.
#include <gtest/gtest.h>

#include "core/providers/invoices_api_provider.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/services/invoices_api.h"
#include "core/utils/money.h"
#include "existing_orders_fixture.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/tables_ui/pos_table_picker_flow.h"
#include "features/pos/tables_ui/table_picker_layout.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// Tests here drive the real loader, cart and checkout through the providers of one container, with
// the base fixture giving the back end, the kitchen and the helpers for drafts and tables. Each
// accessor reads its provider again on every call, so a check after a load sees the new state,
// while a value kept from an earlier call does not follow it.
class ExistingOrdersLoadTest : public ExistingOrdersFixture {
protected:
  void SetUp() override {
    ExistingOrdersFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // sign-in would go on with a fixture that is only partly set up.
    if (HasFatalFailure()) return;
    signInAtRestaurant();
  }

  PosOrderLoader& loader() { return *container().read(posOrderLoaderProvider); }
  // Returned by value: a list taken from it can be edited without touching the live cart, and the
  // edit counts only once it is handed to replaceLines.
  CartState cart() { return container().read(cartProvider); }
  PosOrderTypesState order() { return container().read(posOrderTypesProvider); }
};

// A table order continued from another till: loaded here for the first time, its lines count as sent, so
// the kitchen gets only what is added here.
TEST_F(ExistingOrdersLoadTest, ATableOrderLoadedHereForTheFirstTimeSendsTheKitchenOnlyWhatIsAdded) {
  // The second argument ties the draft to table 3, which is why table("3") below comes back
  // carrying this draft's id.
  const QString draftId = createDraft(threeItems(), 3);
  const PosTable occupied = table(QStringLiteral("3"));
  // Stops the test here if the table does not carry the draft, as the load below would then fail
  // for a reason that has nothing to do with kitchen tickets.
  ASSERT_EQ(occupied.draftInvoiceId, draftId);

  const PosCheckoutResult loaded = runTask(loader().loadTableDraft(occupied));
  EXPECT_TRUE(loaded.success);
  EXPECT_EQ(loaded.message, QStringLiteral("Loaded 3 item(s) from draft."));
  EXPECT_EQ(cart().lines.size(), 3);
  ASSERT_TRUE(order().selectedTable.has_value());
  EXPECT_EQ(order().selectedTable->id, "3");
  EXPECT_EQ(order().draftInvoiceId, draftId);

  const PosCheckoutResult kot = runTask(container().read(posCheckoutProvider)->printCartKot());
  // The loaded quantities are the starting point for the kitchen, so with nothing changed since
  // the load the difference is zero, and no job may be printed either.
  EXPECT_EQ(kot.kitchenItemsSent, 0);
  EXPECT_EQ(kot.message, QStringLiteral("No new items to send to kitchen."));
  EXPECT_EQ(kitchen_.jobs().size(), 0);

  // One more of a line added here goes, once.
  QList<CartLine> lines = cart().lines;
  // Only the quantity changes and the line keeps its id, so the order is one above what counts as
  // sent: the next ticket reports 1, and the one after it 0.
  lines[0].quantity += 1;
  container().notifier(cartProvider).replaceLines(lines, int(lines.size()));
  EXPECT_EQ(runTask(container().read(posCheckoutProvider)->printCartKot()).kitchenItemsSent, 1);
  // Waits instead of checking at once, since the job may reach the kitchen a little after the
  // print task has ended.
  ORVO_WAIT_EQ(kitchen_.jobs().size(), 1);
  EXPECT_EQ(runTask(container().read(posCheckoutProvider)->printCartKot()).kitchenItemsSent, 0);
}

// A draft this till saved without a kitchen ticket keeps this till's own memory of it: loaded back here, its
// lines still reach the kitchen, once.
TEST_F(ExistingOrdersLoadTest, ADraftSavedHereWithoutATicketStillReachesTheKitchenWhenLoadedBack) {
  const QList<CartLine> parked{
      CartLine{.id = QStringLiteral("l1"), .product = Product{.id = QStringLiteral("1"), .name = QStringLiteral("Family Shawarma Platter"), .price = 57.5}},
      CartLine{.id = QStringLiteral("l2"), .product = Product{.id = QStringLiteral("2"), .name = QStringLiteral("Chicken Meal"), .price = 20}}};
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("2"));  // a takeaway
  container().notifier(cartProvider).replaceLines(parked, 2);
  // Has to be set before saveDraft, so that saving sends no ticket and both lines are still owed
  // to the kitchen when the draft comes back.
  container().notifier(cartProvider).setPrintKitchen(false);
  const PosCheckoutResult saved = runTask(container().read(posCheckoutProvider)->saveDraft());
  ASSERT_TRUE(saved.success) << saved.toastText().toStdString();
  EXPECT_EQ(kitchen_.jobs().size(), 0);
  // The id is taken from the back end's own list, where the draft just saved is the last record.
  // Should the record have no id, this gives "0".
  const QString draftId = QString::number(
      backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).back().value("id", qint64(0)));

  ASSERT_TRUE(runTask(loader().loadDraftInvoice(draftId)).success);
  // Both lines go, where the table order in the test before sent 0 after its load: what differs is
  // that this till saved the draft and knows that nothing was sent.
  EXPECT_EQ(runTask(container().read(posCheckoutProvider)->printCartKot()).kitchenItemsSent, 2);
  ORVO_WAIT_EQ(kitchen_.jobs().size(), 1);
  EXPECT_EQ(runTask(container().read(posCheckoutProvider)->printCartKot()).kitchenItemsSent, 0);
}

TEST_F(ExistingOrdersLoadTest, ALoadedDraftKeepsItsOwnPricesAndDiscounts) {
  // The draft's price is set apart from the catalogue's on purpose: if the loader took prices from
  // the product, the check below would see 100 instead of 50.
  Json items = threeItems(50);  // the catalogue sells product 1 at 100
  items[0]["discount"] = 10;
  const QString draftId = createDraft(items);
  ASSERT_TRUE(runTask(loader().loadDraftInvoice(draftId)).success);

  const QList<CartLine> lines = cart().lines;
  ASSERT_EQ(lines.size(), 3);
  const auto first = std::find_if(lines.begin(), lines.end(), [](const CartLine& l) { return l.product.id == "1"; });
  // Must hold before the iterator is used, as end() cannot be dereferenced.
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(first->product.name, QStringLiteral("Family Shawarma Platter"));
  EXPECT_DOUBLE_EQ(first->unitPriceExclVat(), 50);
  // 50 with 15% VAT on top is 50 * 1.15 = 57.5.
  EXPECT_DOUBLE_EQ(first->unitPriceInclVat(), 57.5);
  EXPECT_EQ(first->discountPercent, 10.0);
  EXPECT_TRUE(first->isOriginal);
  // Line ids are made from the row's place in the invoice, counted from 1, so the first row gives
  // "draft-line-1".
  EXPECT_EQ(first->id, "draft-line-1");
}

TEST_F(ExistingOrdersLoadTest, UnsavedLinesOfTheLiveOrderMoveToATabOfTheirOwn) {
  const QString draftId = createDraft(threeItems(), 4);
  CartLine walkIn{.id = QStringLiteral("l1"), .product = Product{.id = QStringLiteral("9"), .name = QStringLiteral("Tea"), .price = 5}};
  // One unsaved line is enough to make the live order worth keeping, so the load below may not
  // simply overwrite it.
  container().notifier(cartProvider).replaceLines({walkIn}, 1);

  ASSERT_TRUE(runTask(loader().loadTableDraft(table(QStringLiteral("4")))).success);
  const PosOrderTabsState tabs = container().read(posOrderTabsProvider);
  // One tab has become two: the first holds the tea in its snapshot, while the second is active
  // and its lines are the live cart. That is why the tea is looked for in tabs[0].snapshot and the
  // draft in cart().
  ASSERT_EQ(tabs.tabs.size(), 2);
  EXPECT_EQ(tabs.activeTabId, tabs.tabs[1].id);
  ASSERT_EQ(tabs.tabs[0].snapshot.lines.size(), 1);
  EXPECT_EQ(tabs.tabs[0].snapshot.lines.first().product.name, "Tea");
  EXPECT_EQ(cart().lines.size(), 3);
  EXPECT_EQ(order().draftInvoiceId, draftId);

  // Loading the same order again, unchanged, replaces it in place.
  ASSERT_TRUE(runTask(loader().loadTableDraft(table(QStringLiteral("4")))).success);
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 2);
}

TEST_F(ExistingOrdersLoadTest, WithEveryTabInUseTheLiveOrderIsKeptAndNothingLoads) {
  // Counting starts at 1 because one tab is already open, so kMaxTabs - 1 additions fill the row.
  for (int i = 1; i < PosOrderTabsNotifier::kMaxTabs; ++i) container().notifier(posOrderTabsProvider).addTab();
  CartLine walkIn{.id = QStringLiteral("l1"), .product = Product{.id = QStringLiteral("9"), .name = QStringLiteral("Tea"), .price = 5}};
  // The tea goes in after the last tab is added, so it sits in the live order, the one the load
  // would have to move away.
  container().notifier(cartProvider).replaceLines({walkIn}, 1);
  const QString draftId = createDraft(threeItems());

  const PosCheckoutResult result = runTask(loader().loadDraftInvoice(draftId));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, PosOrderLoader::noFreeTabMessage());
  ASSERT_EQ(cart().lines.size(), 1);
  EXPECT_EQ(cart().lines.first().product.name, "Tea");
  // The refusal comes before the order is touched: besides the cart, the link to a draft must also
  // still be unset.
  EXPECT_FALSE(order().draftInvoiceId.has_value());
}

TEST_F(ExistingOrdersLoadTest, APlainDraftLeavesNoUnrelatedTableSelected) {
  // Table 5 has nothing to do with the draft, which is created without a table. If the selection
  // outlived the load, the draft would pass for table 5's order.
  container().notifier(posOrderTypesProvider).selectTable(table(QStringLiteral("5")));
  const QString draftId = createDraft(threeItems());
  const PosCheckoutResult result = runTask(loader().loadDraftInvoice(draftId));
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(order().selectedTable.has_value());
  EXPECT_EQ(order().draftInvoiceId, draftId);
}

TEST_F(ExistingOrdersLoadTest, ADraftOfATableOnTheBoardLoadsAsThatTablesOrder) {
  const QString draftId = createDraft(threeItems(), 6);
  // Loaded by invoice id alone, with no table passed in, so the loader itself has to match the
  // draft to table 6.
  const PosCheckoutResult result = runTask(loader().loadDraftInvoice(draftId));
  EXPECT_TRUE(result.success);
  ASSERT_TRUE(order().selectedTable.has_value());
  EXPECT_EQ(order().selectedTable->id, "6");
  // The draft id is held both by the order and by its selected table, and the two must agree.
  EXPECT_EQ(order().selectedTable->draftInvoiceId, draftId);
}

TEST_F(ExistingOrdersLoadTest, TheInvoicesCustomerFieldsAndWaiterComeBack) {
  Json body = Json::object();
  body["type"] = "simplified-tax-invoice";
  body["draft"] = true;
  body["items"] = threeItems();
  body["order_type_id"] = 2;
  body["waiter_id"] = 2;
  body["customer"] = Json{{"id", 1}, {"name", "Sara Al-Qahtani"}, {"phone", "0551234567"}};
  // Posted through the API directly, because this draft needs a customer, an order type and a
  // waiter in its body. The ids go out as numbers and come back in the till's state as strings, 2
  // as "2".
  const QString draftId = runTask(container().read(invoicesApiProvider)->createInvoice(body)).id;
  // The back end's draft names the waiter by id only.
  (*storedInvoice(draftId))["waiter"] = nullptr;

  ASSERT_TRUE(runTask(loader().loadDraftInvoice(draftId)).success);
  EXPECT_EQ(order().selectedOrderTypeId, QStringLiteral("2"));
  const std::optional<MgmtCustomer> customer = container().read(selectedPosCustomerProvider);
  ASSERT_TRUE(customer.has_value());
  EXPECT_EQ(customer->id, "1");
  // With the waiter object cleared above, waiter_id is all the loader has to go on, so the name
  // checked below cannot come from the invoice.
  const std::optional<PosWaiter> waiter = container().read(selectedPosWaiterProvider);
  ASSERT_TRUE(waiter.has_value());
  EXPECT_EQ(waiter->id, "2");
  EXPECT_EQ(waiter->name, "Lina");  // the listed waiter replaces "Waiter #2"
}

TEST_F(ExistingOrdersLoadTest, FailuresLeaveTheOrderAsItWas) {
  CartLine walkIn{.id = QStringLiteral("l1"), .product = Product{.id = QStringLiteral("9"), .name = QStringLiteral("Tea"), .price = 5}};
  // The tea makes damage visible: a failed load that cleared the cart or moved it to a new tab
  // would change one of the two counts checked in the loop.
  container().notifier(cartProvider).replaceLines({walkIn}, 1);
  // Its rows are removed in the store after creation, so the invoice is found but has no lines, a
  // different failure from an unknown id.
  const QString emptyDraft = createDraft(threeItems());
  (*storedInvoice(emptyDraft))["items"] = Json::array();

  // The load is wrapped in a function so that it runs inside the loop and not while the table is
  // being built. The cases share one live order, and each must leave it unchanged for the next.
  struct Case {
    const char* name;
    std::function<PosCheckoutResult()> run;
    QString message;
  };
  const Case cases[] = {
      {"blank id", [&] { return runTask(loader().loadDraftInvoice(QStringLiteral("  "))); },
       QStringLiteral("Draft invoice id is required.")},
      {"unknown draft", [&] { return runTask(loader().loadDraftInvoice(QStringLiteral("9999"))); },
       QStringLiteral("Invoice not found.")},
      {"no lines", [&] { return runTask(loader().loadDraftInvoice(emptyDraft)); },
       QStringLiteral("Could not load draft lines. Try refreshing.")},
      {"free table", [&] { return runTask(loader().loadTableDraft(table(QStringLiteral("8")))); },
       QStringLiteral("Could not find a draft invoice for this table. Try refreshing tables.")},
  };
  // The case name is added to every check, as a failure inside the loop would otherwise not tell
  // which load went wrong.
  for (const Case& c : cases) {
    const PosCheckoutResult result = c.run();
    EXPECT_FALSE(result.success) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
    EXPECT_EQ(cart().lines.size(), 1) << c.name;
    EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1) << c.name;
  }
}

// These helpers are static and work on plain JSON, so no fixture, sign-in or back end is needed.
TEST(DraftLinesTest, RowsWithoutIdsAndPackagingsFromTheRow) {
  EXPECT_EQ(PosOrderLoader::waiterIdFromInvoice(Json{{"waiter", {{"id", "5"}}}}), 5);
  // The presence of waiter_id decides, not its value: a 0 there is returned as it is and waiterId
  // "7" is not consulted. Only when waiter_id is absent, as in the next check, does waiterId give
  // 7.
  EXPECT_EQ(PosOrderLoader::waiterIdFromInvoice(Json{{"waiter_id", 0}, {"waiterId", "7"}}), 0);
  EXPECT_EQ(PosOrderLoader::waiterIdFromInvoice(Json{{"waiterId", "7"}}), 7);
  // The body has an id but no name, so the name is built from the id: 5 gives "Waiter #5".
  const PosWaiter named = PosOrderLoader::waiterFromInvoiceBody(Json{{"waiter_id", 5}}, 5);
  EXPECT_EQ(named.name, "Waiter #5");
  EXPECT_EQ(named.id, "5");
  EXPECT_TRUE(named.active);
}

TEST_F(ExistingOrdersLoadTest, RowsWithoutIdsAndPackagingsTheProductLacks) {
  Json rows = Json::array();
  // No product id, and the quantity is a string: the row must still become a line, with "2" read
  // as the number 2.
  rows.push_back(Json{{"name", "Soup"}, {"price", 10}, {"vat", 15}, {"quantity", "2"}});
  // With neither a product nor a name there is nothing to sell, so this row is dropped.
  rows.push_back(Json{{"quantity", 1}});
  rows.push_back(Json{{"product_id", 1}, {"product_name", "Platter"}, {"price", 100}, {"quantity", 1},
                      {"packaging", Json{{"id", 7}, {"unit_name", "Box"}, {"price", "12"}}}});
  Json invoice = Json::object();
  invoice["items"] = rows;
  const QList<CartLine> lines = runTask(loader().linesFromInvoice(invoice));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].id, "draft-line-1");
  // Without a product id, one is made from the row number, giving "draft-1" for the first row.
  EXPECT_EQ(lines[0].product.id, "draft-1");
  EXPECT_EQ(lines[0].product.name, "Soup");
  EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
  EXPECT_EQ(lines[1].id, "draft-line-3");  // the skipped row still counts
  EXPECT_EQ(lines[1].productPackagingId, 7);
  EXPECT_EQ(lines[1].packagingUnitName, QStringLiteral("Box"));
  // The line refers to its packaging by id, so packaging 7 has to be in the product's own list
  // too. It is built there from the row, with the price "12" read as a number.
  const auto box = std::find_if(lines[1].product.packagings.begin(), lines[1].product.packagings.end(),
                                [](const ProductPackaging& p) { return p.id == 7; });
  ASSERT_NE(box, lines[1].product.packagings.end());
  EXPECT_EQ(box->unitName, "Box");
  EXPECT_DOUBLE_EQ(box->salePrice, 12);
}

// A table order continued here is paid at another till; the board refresh keeps the order's draft, so the
// sale here is refused instead of stored as a second invoice, and the cashier is told what happened and what
// to do, not the back end's raw words. Saving the order says the same.
TEST_F(ExistingOrdersLoadTest, ATableOrderPaidAtAnotherTillIsNotSoldAgainHere) {
  const QString draftId = createDraft(threeItems(), 3);
  ASSERT_TRUE(runTask(loader().loadTableDraft(table(QStringLiteral("3")))).success);
  // Points at the back end's own record, so the writes below change the invoice behind this till's
  // back, as a sale at another till would.
  backend::Json* stored = storedInvoice(draftId);
  ASSERT_NE(stored, nullptr);
  (*stored)["draft"] = false;  // issued at the other till, which numbered it
  (*stored)["irn"] = "1045";
  (*stored)["ref"] = "R1045";
  (*stored).erase("tag_id");
  // Runs after the record is changed, so the board sees a table without a draft. The order must
  // keep its draft id all the same, since that id is what lets the back end refuse the sale.
  runTask(container().notifier(posTableStatusProvider).refreshNow());
  ASSERT_EQ(order().draftInvoiceId, draftId) << "the order still continues its draft";
  // Counted before the first attempt to sell, so an equal count later proves that neither the sale
  // nor the save stored another invoice.
  const size_t invoicesBefore = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).size();

  const QString told = tr(QStringLiteral("pos.checkout.draft_closed_elsewhere"));
  // The whole result is compared, not just its message, so a difference in the result's other
  // compared fields would fail the check too.
  EXPECT_EQ(runTask(container().read(posCheckoutProvider)->completeSale(QStringLiteral("cash"))),
            PosCheckoutResult::failure(told));
  EXPECT_EQ(runTask(container().read(posCheckoutProvider)->saveDraft()), PosCheckoutResult::failure(told));
  EXPECT_EQ(backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).size(),
            invoicesBefore);
  EXPECT_EQ(cart().lines.size(), 3) << "the order stays for the cashier to void or reload";

  // Should the order lose its draft, its first press names the paid invoice and sends nothing.
  container().notifier(posOrderTypesProvider).setDraftInvoiceId(std::nullopt);
  // With no draft id the order looks like a new sale, so this refusal comes from another check,
  // which recognises the paid invoice and asks the cashier about it.
  const PosCheckoutResult asked = runTask(container().read(posCheckoutProvider)->completeSale(QStringLiteral("cash")));
  EXPECT_EQ(asked, PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.paid_elsewhere_ask"),
                                                 {{QStringLiteral("invoices"), invoiceNumbersText({draftId})}})));
  // Named as Transactions lists it, with its total, never by the back end's id.
  const QString message = asked.message.value_or(QString());
  // The number is shown as the irn and the ref joined by a slash, both written into the record
  // above.
  EXPECT_TRUE(message.contains(QStringLiteral("1045 / R1045"))) << message.toStdString();
  EXPECT_TRUE(message.contains(formatMoney(stored->value("total", 0.0)))) << message.toStdString();
  EXPECT_FALSE(message.contains(QLatin1Char('#') + draftId)) << message.toStdString();
  EXPECT_EQ(backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).size(),
            invoicesBefore);
  container().notifier(posOrderTypesProvider).setDraftInvoiceId(draftId);
}

// The way out the refusal names is safe: choosing the table again in the picker shows what the table holds
// now (free: nothing), so the paid lines are never sold again.
TEST_F(ExistingOrdersLoadTest, ChoosingAPaidTableAgainShowsWhatItHoldsNow) {
  const QString draftId = createDraft(threeItems(), 3);
  ASSERT_TRUE(runTask(loader().loadTableDraft(table(QStringLiteral("3")))).success);
  backend::Json* stored = storedInvoice(draftId);
  ASSERT_NE(stored, nullptr);
  (*stored)["draft"] = false;  // issued at the other till
  (*stored).erase("tag_id");
  const size_t invoicesBefore = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).size();
  // The starting point is the refused sale: the cart still holds the paid lines when the table is
  // chosen again.
  ASSERT_FALSE(runTask(container().read(posCheckoutProvider)->completeSale(QStringLiteral("cash"))).success);

  PosTable free;
  free.id = QStringLiteral("3");
  free.name = QStringLiteral("Table 3");
  free.status = PosTableStatus::free;
  PosTablePickerFlowOptions options;
  // Stands in for the picker dialog and answers at once with a fixed table. The captured table
  // lives in the lambda, not in the coroutine, so the lambda has to last until the task ends,
  // which runTask sees to by waiting here.
  options.picker = [free](const QWidget*, ProviderContainer&, std::optional<PosTable>) -> QCoro::Task<TablePickerOutcome> {
    co_return TablePickerOutcome::chosen(free);
  };
  // A board read before the other till paid still shows the table with the paid order: loading it says
  // so and ends the order here.
  PosTable stale = table(QStringLiteral("3"));
  stale.status = PosTableStatus::occupied;
  stale.draftInvoiceId = draftId;
  PosTablePickerFlowOptions staleBoard;
  staleBoard.picker = [stale](const QWidget*, ProviderContainer&, std::optional<PosTable>) -> QCoro::Task<TablePickerOutcome> {
    co_return TablePickerOutcome::chosen(stale);
  };
  runTask(runPosTablePickerFlow(view_, container(), staleBoard));
  EXPECT_TRUE(cart().lines.isEmpty()) << "the paid order loaded back into the cart";
  EXPECT_FALSE(container().read(posOrderTypesProvider).hasActiveDraft());
  // With the cart emptied there is nothing left to charge, so the sale must fail here as well.
  EXPECT_FALSE(runTask(container().read(posCheckoutProvider)->completeSale(QStringLiteral("cash"))).success);

  // Read afresh, table 3 has no draft, so loading it fails just as it does for a table that was
  // free all along.
  ASSERT_TRUE(runTask(loader().loadTableDraft(table(QStringLiteral("3")))).success == false);
  // Now the picker returns the table as free: it becomes the selected table, but brings neither
  // lines nor a draft.
  runTask(runPosTablePickerFlow(view_, container(), options));
  EXPECT_TRUE(cart().lines.isEmpty()) << "the paid order is not the table's any more";
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("3"));
  EXPECT_FALSE(container().read(posOrderTypesProvider).hasActiveDraft());
  EXPECT_FALSE(runTask(container().read(posCheckoutProvider)->completeSale(QStringLiteral("cash"))).success);
  // Covers all three sale attempts of this test: before choosing again, after the outdated board
  // and after the free table.
  EXPECT_EQ(backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices")).size(),
            invoicesBefore)
      << "the paid order stored a second time";
}

}  // namespace
}  // namespace orvo::test
