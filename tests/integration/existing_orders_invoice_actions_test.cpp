// Invoice actions against the local back end: returning a line, paying, cancelling and deleting, with the
// lists and the live order following.
#include <gtest/gtest.h>

#include "core/providers/invoices_api_provider.h"
#include "core/services/invoices_api.h"
#include "core/services/invoice_lines.h"
#include "existing_orders_fixture.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// The tests run an action with the view, the container and an invoice record, then compare three
// things: the requests the back end recorded, the messages and error flags kept by the view, and
// the state of the lists and the live order.
class InvoiceActionsTest : public ExistingOrdersFixture {
protected:
  void SetUp() override {
    ExistingOrdersFixture::SetUp();
    // An assertion in the base set-up returns from that method only. Without this check the
    // sign-in would run on a fixture that is half built.
    if (HasFatalFailure()) return;
    signInAtRestaurant();
  }

  // Reads the invoice anew with a GET, which the back end records under the same path a DELETE
  // uses; a test that counts deletions has to look at the method.
  InvoiceRecord invoice(const QString& id) { return runTask(container().read(invoicesApiProvider)->getInvoice(id)); }
  InvoiceReturnLine returnLine(const InvoiceRecord& record, int index = 0) {
    // The index follows the items the invoice was made with: for threeItems, index 2 is the line
    // with quantity 3. An index past the end is not caught here.
    return parseInvoiceReturnLines(record.raw).at(index);
  }
  // "Item returned: SAR 10.35 refunded.": the refund of the invoice's last credit note, as the back end holds it.
  QString refundedText(const QString& id) {
    const Json returns = invoice(id).raw.value("returns", Json::array());
    // Without a credit note the amount is -1, giving a text with "-1.00" that no real refund
    // produces, so the comparison fails instead of matching by chance.
    const double amount = returns.is_array() && !returns.empty() ? returns.back().value("amount", 0.0) : -1;
    return tr(QStringLiteral("pos.transactions.return_line_refunded"),
              {{QStringLiteral("amount"), QString::number(amount, 'f', 2)}});
  }
  // For the id 12 and the action "return" the path ends in invoices/12/return; without an action
  // it is the path of the invoice itself.
  QString invoicePath(const QString& id, const char* action = nullptr) {
    QString path = branchPath("1", "1", "invoices") + u'/' + id;
    if (action) path += u'/' + QLatin1String(action);
    return path;
  }
};

TEST(InvoiceReturnBodyTest, PaymentMethodsAreNormalised) {
  struct Case {
    std::optional<QString> method;
    const char* sent;
  };
  // Blanks and case do not matter, and longer names are matched by a part of them: "wire transfer"
  // becomes bank_transfer. What fits neither card nor transfer is sent as cash, including a
  // missing method and "credit".
  const Case cases[] = {{QStringLiteral(" MADA "), "card"},     {QStringLiteral("Visa card"), "card"},
                        {QStringLiteral("bank_transfer"), "bank_transfer"}, {QStringLiteral("wire transfer"), "bank_transfer"},
                        {QStringLiteral("cash"), "cash"},      {std::nullopt, "cash"},
                        {QStringLiteral("credit"), "cash"}};
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeReturnPaymentMethod(c.method), QLatin1String(c.sent)) << c.sent;
  }
}

TEST(InvoiceReturnBodyTest, TheBodyOfAReturn) {
  // The date is passed in, so the expected text does not depend on the day the test runs.
  const QDate today(2025, 3, 7);
  // The whole quantity 2.0 is written as 2, and the payment method is taken from the invoice and
  // normalised, mada to card.
  const Json body = buildInvoiceReturnBody(11, 2.0, QStringLiteral("restock"), Json{{"payment_method", "mada"}}, 57, 4, today);
  EXPECT_EQ(body.dump(), R"({"items":[{"line_id":11,"quantity":2,"inventory_treatment":"restock"}],"payment_method":"card","payment_date":"2025-03-07","cashier_session_id":57,"pos_terminal_id":4})");
  // The other side of each choice: 1.5 keeps its fraction, the unknown treatment "shelf" becomes
  // restock, an invoice without a payment method gives cash, and a missing session id and a
  // terminal id of 0 are left out of the body.
  const Json fractional = buildInvoiceReturnBody(11, 1.5, QStringLiteral("shelf"), Json::object(), std::nullopt, 0, today);
  EXPECT_EQ(fractional.dump(), R"({"items":[{"line_id":11,"quantity":1.5,"inventory_treatment":"restock"}],"payment_method":"cash","payment_date":"2025-03-07"})");
}

TEST_F(InvoiceActionsTest, ReturningTwoOfThreePostsTheReturnBodyAndRefreshesTheList) {
  Json items = threeItems();
  const QString id = createIssued(items, QStringLiteral("mada"));
  const InvoiceRecord record = invoice(id);
  const InvoiceReturnLine line = returnLine(record, 2);  // quantity 3
  // Makes sure the line starts at 3, or the 1 left at the end of the test would prove nothing.
  ASSERT_DOUBLE_EQ(line.returnableQuantity, 3);
  setSession(57, 4);
  // Queued before the action starts, because the scripted dialog takes its answer at the moment it
  // is asked and would otherwise count as dismissed.
  invoiceDialogs_->returnAnswers.push_back(ReturnLineQtyResult{2, QStringLiteral("restock")});

  runTask(returnInvoiceLineTransaction(view_, container(), record, line, view_->callback()));

  const auto posted = requestsTo(invoicePath(id, "return"));
  ASSERT_EQ(posted.size(), 1u);
  // Compared as text, so the members have to stand in the order the client writes them and the
  // quantity has to be the whole number 2. The session and terminal ids are those given to
  // setSession, and "mada" has become card.
  const Json expected{{"items", Json::array({{{"line_id", line.lineId}, {"quantity", 2}, {"inventory_treatment", "restock"}}})},
                      {"payment_method", "card"},
                      {"payment_date", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                      {"cashier_session_id", 57},
                      {"pos_terminal_id", 4}};
  EXPECT_EQ(posted.front().json->dump(), expected.dump());
  // The cashier is told the refund made.
  EXPECT_EQ(view_->messages, QStringList{refundedText(id)});
  const PosTransactionsState listed = container().read(posTransactionsProvider);
  ASSERT_FALSE(listed.invoices.isEmpty());
  // The list was not loaded before; the action itself has put the invoice at its head, with 3 - 2
  // = 1 piece left on the line.
  EXPECT_EQ(listed.invoices.first().id, id);
  EXPECT_DOUBLE_EQ(returnLine(listed.invoices.first(), 2).returnableQuantity, 1);
}

// Stored quantities carry rounding noise: a line with 2.9999996 left is offered as 3 by the dialog, and
// that answer returns the line instead of being dropped without a word.
TEST_F(InvoiceActionsTest, AReturnOfTheWholeNumberTheDialogOfferedGoesThrough) {
  const QString id = createIssued(threeItems());
  const InvoiceRecord record = invoice(id);
  InvoiceReturnLine line = returnLine(record, 2);  // quantity 3
  // Falls short of 3 by 0.0000004. A strict comparison would find the answer 3 greater than what
  // is left and drop the return, so the check needs a small tolerance.
  line.returnableQuantity = 2.9999996;
  invoiceDialogs_->returnAnswers.push_back(ReturnLineQtyResult{3, QStringLiteral("restock")});

  runTask(returnInvoiceLineTransaction(view_, container(), record, line, view_->callback()));

  const auto posted = requestsTo(invoicePath(id, "return"));
  ASSERT_EQ(posted.size(), 1u);
  // The whole number the dialog gave is posted, not the stored 2.9999996.
  EXPECT_EQ(posted.front().json->at("items").at(0).at("quantity"), 3);
}

TEST_F(InvoiceActionsTest, ReturnsThatSendNothing) {
  const QString issued = createIssued(threeItems());
  const QString draft = createDraft(threeItems());
  const InvoiceRecord record = invoice(issued);
  const InvoiceReturnLine line = returnLine(record, 2);

  // Too much, dismissed, and a draft (no dialog at all).
  invoiceDialogs_->returnAnswers = {ReturnLineQtyResult{4, QStringLiteral("restock")}, std::nullopt};
  // The first call gets the answer 4, more than the 3 pieces left on the line; the second gets the
  // dismissal. Each takes one answer from the queue.
  runTask(returnInvoiceLineTransaction(view_, container(), record, line, view_->callback()));
  runTask(returnInvoiceLineTransaction(view_, container(), record, line, view_->callback()));
  const InvoiceRecord draftRecord = invoice(draft);
  // The line is borrowed from the issued invoice and could be returned there, so it is the draft
  // record that stops the action.
  InvoiceReturnLine draftLine = line;
  runTask(returnInvoiceLineTransaction(view_, container(), draftRecord, draftLine, view_->callback()));
  // Three actions but two dialogs: the draft is turned away before the question is asked.
  EXPECT_EQ(invoiceDialogs_->returnCalls, 2);
  EXPECT_TRUE(requestsTo(invoicePath(issued, "return")).empty());
  EXPECT_TRUE(view_->messages.isEmpty());

  // The panel closes while the request is out: the return goes through, nothing is listed or reported.
  invoiceDialogs_->returnAnswers = {ReturnLineQtyResult{1, QStringLiteral("damaged")}};
  // The answer is held back for 200 ms, which leaves time to unmount the view after the request
  // went out and before its answer arrives.
  backend().setDelay("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}/return"), 200);
  // Kept in a variable and not waited for yet, so the test can act while the return is under way.
  auto returning = returnInvoiceLineTransaction(view_, container(), record, line, view_->callback());
  // Unmounting before the request is seen would test something else: a panel closed before the
  // return was sent.
  ORVO_WAIT_EQ(requestsTo(invoicePath(issued, "return")).size(), 1u);
  view_->mounted = false;
  runTask(std::move(returning));
  EXPECT_TRUE(view_->messages.isEmpty());
  // The list is still empty although the back end took the return, as the action leaves it alone
  // once the view is gone.
  EXPECT_TRUE(container().read(posTransactionsProvider).invoices.isEmpty());
}

// The back end took the return but the invoice could not be read again afterwards: the cashier hears
// that the return went through (it did), not that it failed, and the list shows the line as returned.
TEST_F(InvoiceActionsTest, AReturnTakenByTheBackEndIsReportedAsDoneWhenTheInvoiceCannotBeReadAgain) {
  const QString id = createIssued(threeItems());
  const InvoiceRecord record = invoice(id);
  const InvoiceReturnLine line = returnLine(record, 2);  // quantity 3
  // Puts the invoice in the list beforehand, so the quantity checked at the end shows an entry
  // being updated.
  runTask(container().notifier(posTransactionsProvider).replaceInvoice(record));
  invoiceDialogs_->returnAnswers.push_back(ReturnLineQtyResult{3, QStringLiteral("restock")});
  // Armed after the record was read, so the GET it hits is the one the action sends following the
  // return. It is used up by then, and the read inside refundedText below works again.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}"), 500);

  runTask(returnInvoiceLineTransaction(view_, container(), record, line, view_->callback()));

  ASSERT_EQ(requestsTo(invoicePath(id, "return")).size(), 1u);
  EXPECT_EQ(view_->messages, QStringList{refundedText(id)});
  // The failed read must not turn the message into an error: the flag stays false.
  EXPECT_EQ(view_->errors, QList<bool>{false});
  const PosTransactionsState listed = container().read(posTransactionsProvider);
  ASSERT_FALSE(listed.invoices.isEmpty());
  // All 3 pieces went back, so 0 are left. The fresh read failed, so the action must have worked
  // this out without it.
  EXPECT_DOUBLE_EQ(returnLine(listed.invoices.first(), 2).returnableQuantity, 0);
}

// A refusal keeps the invoice as it was and says why; nothing is reported as done. (The back end's own refusal
// names the return's key back; a 5xx says nothing of what it did, so it is told as a return that may have been
// made.)
TEST_F(InvoiceActionsTest, ARefusedReturnSaysSoAndChangesNothing) {
  const QString id = createIssued(threeItems());
  const InvoiceRecord record = invoice(id);
  const InvoiceReturnLine line = returnLine(record, 2);
  // Listed first, so that the checks in the loop can show the entry unchanged after a refusal.
  runTask(container().notifier(posTransactionsProvider).replaceInvoice(record));
  // Both rounds use the same invoice. That works because a refused return takes nothing off the
  // line: the second round again starts from 3.
  for (const int status : {422, 500}) {
    SCOPED_TRACE(status);
    // Messages and flags are cleared for each round, since the checks below expect exactly one of
    // each.
    view_->messages.clear();
    view_->errors.clear();
    invoiceDialogs_->returnAnswers.push_back(ReturnLineQtyResult{1, QStringLiteral("restock")});
    backend().refuseNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}/return"), status,
                         Json{{"message", "Return refused"}});
    runTask(returnInvoiceLineTransaction(view_, container(), record, line, view_->callback()));
    ASSERT_EQ(view_->messages.size(), 1);
    // The success text is compared without its last character, so a message that begins with the
    // same words and then goes on is caught too.
    EXPECT_FALSE(view_->messages.first().startsWith(tr(QStringLiteral("pos.transactions.return_line_success")).chopped(1)))
        << "told as returned";
    EXPECT_EQ(view_->errors, QList<bool>{true});
    // The list and the back end are checked separately: a client that lowered its own copy too
    // early would fail here, and a back end that took the return would fail on the next line.
    EXPECT_DOUBLE_EQ(returnLine(container().read(posTransactionsProvider).invoices.first(), 2).returnableQuantity, 3);
    EXPECT_DOUBLE_EQ(returnLine(invoice(id), 2).returnableQuantity, 3);
  }
}

TEST_F(InvoiceActionsTest, PayingNeedsAnOpenSession) {
  const QString id = createIssued(threeItems());
  // A session id of 0 counts as no open session. The terminal is set, so the missing session is
  // what stops the payment.
  setSession(0, 4);
  runTask(payInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
  EXPECT_EQ(view_->messages, QStringList{tr(QStringLiteral("pos.session.open_first"))});
  EXPECT_EQ(view_->errors, QList<bool>{true});
  // The refusal comes before any request, so the back end has no payment to undo.
  EXPECT_TRUE(requestsTo(invoicePath(id, "pay")).empty());
}

TEST_F(InvoiceActionsTest, CancellingADraftAsksNoPasscodeAndDropsItFromTheDraftList) {
  const QString id = createDraft(threeItems());
  // Puts the draft in the list first, so that the empty list below is the work of the action.
  container().notifier(posDraftInvoicesProvider).replaceInvoice(invoice(id));
  setSession(57, 4);
  runTask(cancelInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
  EXPECT_EQ(confirm_->calls, 1);
  const auto posted = requestsTo(invoicePath(id, "cancel"));
  ASSERT_EQ(posted.size(), 1u);
  // The body holds the session id and nothing else: no passcode, and not the terminal id either,
  // although setSession gave one.
  EXPECT_EQ(posted.front().json->dump(), R"({"cashier_session_id":57})");
  EXPECT_EQ(view_->messages, QStringList{tr(QStringLiteral("pos.transactions.cancel_success"))});
  EXPECT_TRUE(container().read(posDraftInvoicesProvider).invoices.isEmpty());

  // Not confirmed: nothing is sent.
  confirm_->answer = false;
  // A second draft is needed because the first one is already cancelled and could be turned away
  // for that reason.
  const QString other = createDraft(threeItems());
  runTask(cancelInvoiceTransaction(view_, container(), invoice(other), view_->callback()));
  EXPECT_TRUE(requestsTo(invoicePath(other, "cancel")).empty());
}

TEST_F(InvoiceActionsTest, DeletingTheDraftTheLiveOrderContinuesEmptiesTheLiveOrder) {
  const QString id = createDraft(threeItems(), 1);
  // Loads the draft through its table, so the live order holds the draft id, the table and the
  // three lines. The action has to clear all of them.
  ASSERT_TRUE(runTask(container().read(posOrderLoaderProvider)->loadTableDraft(table(QStringLiteral("1")))).success);
  ASSERT_EQ(container().read(cartProvider).lines.size(), 3);

  runTask(deleteDraftInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
  // The null pointer shows that the record itself is gone, not just marked as cancelled.
  EXPECT_EQ(storedInvoice(id), nullptr);
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  // Were the draft id or the table kept, the emptied order would still be tied to an invoice that
  // no longer exists.
  EXPECT_FALSE(container().read(posOrderTypesProvider).draftInvoiceId.has_value());
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(view_->messages, QStringList{tr(QStringLiteral("pos.transactions.delete_draft_success"))});
}

TEST_F(InvoiceActionsTest, ADeletedDraftEmptiesTheLiveOrderEvenWhenThePanelClosedMeanwhile) {
  const QString id = createDraft(threeItems());
  ASSERT_TRUE(runTask(container().read(posOrderLoaderProvider)->loadDraftInvoice(id)).success);
  // Read before the action starts, so the deletion is the one step that is delayed.
  const InvoiceRecord record = invoice(id);
  backend().setDelay("DELETE", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}"), 200);
  auto deleting = deleteDraftInvoiceTransaction(view_, container(), record, view_->callback());
  // Loading and reading the draft used the same path, so the requests are counted by method; the
  // total would already be above 1.
  auto deletes = [&] {
    int count = 0;
    for (const backend::HttpRequest& request : requestsTo(invoicePath(id))) count += request.method == "DELETE" ? 1 : 0;
    return count;
  };
  ORVO_WAIT_EQ(deletes(), 1);
  // Closes the panel after the DELETE has reached the back end and before its answer is out.
  view_->mounted = false;
  runTask(std::move(deleting));
  EXPECT_TRUE(view_->messages.isEmpty());
  // Reporting depends on a mounted view, but emptying the live order does not: the draft is
  // deleted, and its lines must not stay in the cart.
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  EXPECT_FALSE(container().read(posOrderTypesProvider).draftInvoiceId.has_value());
}

TEST_F(InvoiceActionsTest, DeletingADraftHeldByTheActiveTabEmptiesThatTabOnce) {
  const QString id = createDraft(threeItems());
  ASSERT_TRUE(runTask(container().read(posOrderLoaderProvider)->loadDraftInvoice(id)).success);
  // Copies the live order into the active tab, so the draft id is now held in two places, the
  // tab's snapshot and the live order.
  container().notifier(posOrderTabsProvider).captureActiveTab();
  const QString keyBefore = container().read(cartProvider).kitchenKey;
  runTask(deleteDraftInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
  const CartState cart = container().read(cartProvider);
  EXPECT_TRUE(cart.lines.isEmpty());
  // The new key shows that the cart was started afresh as another order, not just stripped of its
  // lines.
  EXPECT_NE(cart.kitchenKey, keyBefore);
  // The snapshot must lose the id too, or going back to this tab would bring the deleted draft
  // back.
  EXPECT_FALSE(container().read(posOrderTabsProvider).activeTab()->snapshot.draftInvoiceId.has_value());
}

TEST_F(InvoiceActionsTest, DeletingADraftTheActiveTabHeldEarlierKeepsTheNewLiveOrder) {
  // The active tab took the draft when the cashier went to another tab and back; the draft was then saved
  // away and a new order rung up in the same tab. Deleting the old draft leaves that new order alone.
  const QString id = createDraft(threeItems(), 1);
  ASSERT_TRUE(runTask(container().read(posOrderLoaderProvider)->loadTableDraft(table(QStringLiteral("1")))).success);
  // Taken now, because saving the draft empties the cart; it serves below to start the new order.
  const Product product = container().read(cartProvider).lines.first().product;
  PosOrderTabsNotifier& tabs = container().notifier(posOrderTabsProvider);
  const QString first = tabs.state().activeTabId;
  tabs.addTab();
  // Leaving the first tab stored its order, draft id included, in the tab's snapshot; coming back
  // makes that order live again.
  tabs.selectTab(first);
  const PosCheckoutResult saved = runTask(container().read(posCheckoutProvider)->saveDraft());
  ASSERT_TRUE(saved.success) << saved.toastText().toStdString();
  // Saving has emptied the live order, so the line added next belongs to an order with no draft
  // behind it.
  ASSERT_TRUE(container().read(cartProvider).lines.isEmpty());
  container().notifier(cartProvider).addProduct(product);

  runTask(deleteDraftInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
  EXPECT_EQ(storedInvoice(id), nullptr);
  // The action has to go by the draft id of the live order. Going by the snapshot, which had taken
  // the old draft, would empty an order that has nothing to do with it.
  ASSERT_EQ(container().read(cartProvider).lines.size(), 1) << "the new order is not the deleted draft's";
  EXPECT_EQ(container().read(cartProvider).lines.first().product.id, product.id);
  EXPECT_FALSE(container().read(posOrderTypesProvider).draftInvoiceId.has_value());

  // The new order, now held by the tab, is still the live one after a switch away and back.
  const QString second = tabs.state().tabs.last().id;
  // Switching away stores the live order in the tab and switching back restores it. Had the old
  // snapshot been kept, the cart would not come back with the one line.
  tabs.selectTab(second);
  tabs.selectTab(first);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
}

TEST_F(InvoiceActionsTest, OpeningADraftReportsTheLoadersAnswer) {
  const QString id = createDraft(threeItems());
  // The action passes on whether the draft was loaded. The text below is the loader's, with the
  // number of lines in it, and reads as English because SetUp chose that language.
  EXPECT_TRUE(runTask(openDraftInvoiceTransaction(view_, container(), invoice(id), view_->callback())));
  EXPECT_EQ(view_->messages, QStringList{QStringLiteral("Loaded 3 item(s) from draft.")});
  EXPECT_EQ(view_->errors, QList<bool>{false});
}

}  // namespace
}  // namespace orvo::test
