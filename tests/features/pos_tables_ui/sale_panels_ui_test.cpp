// The pickers and panels that shape the sale on screen against the local back end: the order-type
// pickers, the waiter pickers (with adding a waiter), the custom-field summary and panel up to the
// invoice a sale sends, and the modern customer panel's search.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>

#include "core/localization/labels.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/tables_ui/pos_modern_customer_dialog.h"
#include "features/pos/tables_ui/pos_order_type_picker_dialog.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_waiter_picker_dialog.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "tables_ui_fixture.h"

namespace orvo::test {
namespace {

// Serves both kinds of test: the TEST_P ones run once per language, while the TEST_F ones run once
// and open the window in its default language.
class SalePanelsTest : public TablesUiFixture, public ::testing::WithParamInterface<const char*> {
protected:
  // For TEST_P bodies alone. A TEST_F has no parameter, and GetParam() would abort the run there.
  QString language() const { return QString::fromLatin1(GetParam()); }

  // Refreshes first, so the list does not depend on what the window has loaded so far. Inactive
  // types are included; a caller that wants the active ones filters them itself.
  QList<OrderType> orderTypes() {
    runTask(container().notifier(posOrderTypesProvider).refresh());
    return container().read(posOrderTypesProvider).orderTypes;
  }
  // Hidden rows are left out, so a count speaks for what the cashier sees. The tests also index
  // the result, which relies on the rows being found in the order they are listed.
  QList<QWidget*> rowsNamed(const QString& name) const {
    QList<QWidget*> rows;
    for (QWidget* row : window_->findChildren<QWidget*>(name)) {
      if (row->isVisible()) rows << row;
    }
    return rows;
  }
  // Counts the customer requests that carry a search term. Plain loads of the list go to the same
  // path and would otherwise be mistaken for searches.
  std::vector<backend::HttpRequest> customerSearches() const {
    std::vector<backend::HttpRequest> found;
    for (const backend::HttpRequest& request : requestsTo(branchPath("customers"))) {
      if (QUrlQuery(QString::fromUtf8(request.rawQuery)).hasQueryItem(QStringLiteral("search"))) found.push_back(request);
    }
    return found;
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, SalePanelsTest, ::testing::Values("en", "ar"));

TEST_P(SalePanelsTest, TheOrderTypePickersListTheActiveTypesAndAnswerTheOneTapped) {
  openWindow(language());
  QList<OrderType> types;
  for (const OrderType& type : orderTypes()) {
    if (type.isActive) types << type;
  }
  // The test indexes types 0 to 2, so fewer than three active ones would read past the end.
  ASSERT_GE(types.size(), 3);
  types[2].isActive = false;  // a type the caller passed although it is inactive
  auto classic = start(showPosOrderTypePickerDialog(screen_, types, types[0].id));
  // One of the passed types is now inactive and must not be listed: three types give two rows.
  ORVO_WAIT_EQ(rowsNamed(QStringLiteral("orderTypeRow")).size(), types.size() - 1);
  const QList<QWidget*> rows = rowsNamed(QStringLiteral("orderTypeRow"));
  EXPECT_TRUE(rows[0]->property("chosen").toBool());
  EXPECT_FALSE(rows[1]->property("chosen").toBool());
  saveScreenshot(QStringLiteral("order_type_picker"));
  click(rows[0]);  // the chosen one answers too
  ORVO_WAIT_TRUE(classic.done());
  EXPECT_EQ(classic.value(), types[0].id);

  // This time the second type is the chosen one, so a picker that simply marks its first row would
  // fail.
  auto modern = start(showPosModernOrderTypeDialog(screen_, types, types[1].id));
  ORVO_WAIT_EQ(rowsNamed(QStringLiteral("orderTypeRow")).size(), types.size() - 1);
  // The cast is unchecked: it relies on the modern dialog building its rows as ModernChoiceButton.
  EXPECT_TRUE(static_cast<ModernChoiceButton*>(rowsNamed(QStringLiteral("orderTypeRow"))[1])->isChosen());
  saveScreenshot(QStringLiteral("order_type_picker_modern"));
  // A tap on the dimmed backdrop closes it without an answer.
  QWidget* frame = shown<QWidget>(QStringLiteral("posSlidePanelFrame"));
  // The point is 20 pixels in from the frame's right edge at half height, clear of the panel
  // itself.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() - 20, frame->height() / 2));
  ORVO_WAIT_TRUE(modern.done());
  EXPECT_EQ(modern.value(), std::nullopt);

  // Without an active type there is only the header and the note.
  for (OrderType& type : types) type.isActive = false;
  // The list still holds its types, all of them inactive, so the note must depend on active types
  // and not on an empty list.
  auto none = start(showPosOrderTypePickerDialog(screen_, types, std::nullopt));
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("orderTypeNone")) != nullptr);
  EXPECT_TRUE(rowsNamed(QStringLiteral("orderTypeRow")).isEmpty());
  click(shown<QWidget>(QStringLiteral("panelClose")));
  ORVO_WAIT_TRUE(none.done());
  EXPECT_EQ(none.value(), std::nullopt);
}

TEST_P(SalePanelsTest, AddingAWaiterPostsTheNextSortOrderAndSelectsHim) {
  openWindow(language());
  // The waiter texts are worded with this title from the settings, so the expected messages below
  // are built with the same one.
  const std::optional<QString> title = container().read(appSettingsProvider).waiterTitle;
  auto picking = start(showPosWaiterPickerDialog(screen_, container(), waiter(QStringLiteral("2"))));
  ORVO_WAIT_EQ(rowsNamed(QStringLiteral("waiterRow")).size(), 3);  // the active ones
  // Waiter 2 was passed as the current choice and is expected in the second row.
  EXPECT_TRUE(rowsNamed(QStringLiteral("waiterRow"))[1]->property("chosen").toBool());
  saveScreenshot(QStringLiteral("waiter_picker"));
  click(shown<QPushButton>(QStringLiteral("waiterAdd")));
  // An empty name is refused before anything is sent.
  click(shown<QPushButton>(QStringLiteral("waiterFormSave")));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("waiterFormError"))->text(),
            waiterRoleTr(QStringLiteral("pos.waiter.name_required"), title));
  // The blanks around the name are typed on purpose: "  Nour " has to be stored, selected and sent
  // as "Nour".
  QTest::keyClicks(shown<QLineEdit>(QStringLiteral("waiterName")), QStringLiteral("  Nour "));
  QTest::keyClicks(shown<QLineEdit>(QStringLiteral("waiterCode")), QStringLiteral("W09"));
  saveScreenshot(QStringLiteral("waiter_add_form"));
  // Drops the requests made while the picker was opening and loading, so the single request
  // expected below belongs to the second save.
  backend().clearRequests();
  click(shown<QPushButton>(QStringLiteral("waiterFormSave")));
  ORVO_WAIT_TRUE_FOR(picking.done(), 60000);
  ASSERT_TRUE(picking.value().has_value());
  EXPECT_EQ(picking.value()->name, QStringLiteral("Nour"));
  // The picker's answer and the selected waiter are separate results, so both are checked: the new
  // waiter must be selected without another tap.
  ASSERT_TRUE(container().read(selectedPosWaiterProvider).has_value());
  EXPECT_EQ(container().read(selectedPosWaiterProvider)->name, QStringLiteral("Nour"));
  const auto posts = requestsTo(branchPath("waiters"));
  ASSERT_EQ(posts.size(), 1u);
  ASSERT_TRUE(posts[0].json.has_value());
  EXPECT_EQ(posts[0].json->value("sort_order", 0), 4);  // one above the highest listed
  EXPECT_EQ(posts[0].json->value("name", std::string()), "Nour");
  EXPECT_EQ(posts[0].json->value("code", std::string()), "W09");
  // The form was given no Arabic name, and the field has to be left out of the body, not sent
  // empty.
  EXPECT_FALSE(posts[0].json->contains("name_ar"));
  EXPECT_EQ(toast(), waiterRoleTr(QStringLiteral("pos.waiter.created_success"), title));
}

TEST_F(SalePanelsTest, TheModernWaiterPanelClearsTheChoice) {
  openWindow();
  // Selects waiter 1 beforehand. Without this the provider could be empty at the end although the
  // clear button did nothing.
  container().notifier(selectedPosWaiterProvider).setState(waiter(QStringLiteral("1")));
  auto picking = start(showPosModernWaiterDialog(screen_, container(), waiter(QStringLiteral("1"))));
  ORVO_WAIT_EQ(rowsNamed(QStringLiteral("waiterRow")).size(), 3);
  EXPECT_TRUE(static_cast<ModernChoiceButton*>(rowsNamed(QStringLiteral("waiterRow"))[0])->isChosen());
  click(shown<QPushButton>(QStringLiteral("waiterClearSelection")));
  ORVO_WAIT_TRUE(picking.done());
  EXPECT_EQ(picking.value(), std::nullopt);
  EXPECT_FALSE(container().read(selectedPosWaiterProvider).has_value());
}

TEST_P(SalePanelsTest, CustomFieldValuesSavedInThePanelReachTheInvoice) {
  openWindow(language());
  auto* summary = new PosCustomFieldsSummary(container(), false, screen_);
  summary->setGeometry(20, 20, 320, 90);
  ORVO_WAIT_TRUE(summary->isVisible() && summary->showsEmptyNote());
  click(summary);
  ORVO_WAIT_TRUE(shown<PosCustomFieldsPanel>(QStringLiteral("customFieldsPanel")) != nullptr);
  auto* panel = shown<PosCustomFieldsPanel>(QStringLiteral("customFieldsPanel"));
  // The fields are looked up by id and exist only once their definitions have loaded, so the test
  // waits for a text field (1) and a choice field (2) before typing.
  ORVO_WAIT_TRUE(panel->textField(1) != nullptr && panel->selectField(2) != nullptr);
  QTest::keyClicks(panel->textField(1), QStringLiteral(" Window seat  "));
  QComboBox* zone = panel->selectField(2);
  EXPECT_EQ(zone->currentIndex(), 0);  // not set
  zone->setFocus();
  // The first Down moves from index 0, the unset entry, to index 1; the second reaches index 2,
  // which is South.
  QTest::keyClick(zone, Qt::Key_Down);
  QTest::keyClick(zone, Qt::Key_Down);
  EXPECT_EQ(zone->currentText(), QStringLiteral("South"));
  QTest::keyClicks(panel->textField(3), QStringLiteral("   "));  // blanks are no value
  saveScreenshot(QStringLiteral("custom_fields_panel"));
  click(shown<QPushButton>(QStringLiteral("customFieldsSave")));
  ORVO_WAIT_TRUE(shown<PosCustomFieldsPanel>(QStringLiteral("customFieldsPanel")) == nullptr);
  // Compares the whole map: the text of field 1 is trimmed, field 2 holds the option's text, and
  // field 3, typed as blanks, has no entry at all.
  EXPECT_EQ(container().read(posCustomFieldValuesProvider),
            (PosCustomFieldValues{{1, QStringLiteral("Window seat")}, {2, QStringLiteral("South")}}));
  ORVO_WAIT_EQ(summary->lines().size(), 2);
  EXPECT_FALSE(summary->showsEmptyNote());
  saveScreenshot(QStringLiteral("custom_fields_summary"));

  // A take-away sale sends them with the invoice and leaves the sale without them.
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("2"));
  // Take away needs no table, so one product is enough for the sale to go through.
  cart().addProduct(product(QStringLiteral("Hummus")));
  backend().clearRequests();
  // Calls the checkout service directly, without the pay button, since the test is about what the
  // invoice carries.
  const PosCheckoutResult sale = runTask(container().read(posCheckoutProvider)->completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sale.success) << sale.message.value_or(QString()).toStdString();
  std::optional<backend::Json> body;
  // Other requests may go to the same path, so only a POST with a JSON body counts. The optional
  // stays empty if none was sent, which the assertion below reports.
  for (const backend::HttpRequest& request : requestsTo(branchPath("invoices"))) {
    if (request.method == "POST" && request.json) body = *request.json;
  }
  ASSERT_TRUE(body.has_value());
  // The fields go out as an array of id and value pairs with numeric ids. Comparing the whole
  // array also proves that the blank field 3 is not sent.
  EXPECT_EQ((*body)["custom_fields"], (backend::Json::array({{{"id", 1}, {"value", "Window seat"}},
                                                              {{"id", 2}, {"value", "South"}}})));
  // The values belong to one sale: once it is completed the provider is empty and the summary on
  // screen goes back to its note.
  EXPECT_TRUE(container().read(posCustomFieldValuesProvider).empty());
  ORVO_WAIT_TRUE(summary->showsEmptyNote());
  // The sale's printing behind it ends before the test does.
  ORVO_WAIT_TRUE_FOR(container().read(posCheckoutProvider)->backgroundJobCount() == 0, 30000);
}

// Three kinds of value are set up: a text for field 1, a choice for field 2 that its list does not
// offer, and a value for field 99, which the panel does not list.
TEST_F(SalePanelsTest, ClearThenCancelKeepsTheValuesAndAStaleChoiceSurvivesSave) {
  openWindow();
  container().notifier(posCustomFieldValuesProvider)
      .replaceAll({{1, QStringLiteral("Terrace")}, {2, QStringLiteral("Far away")}, {99, QStringLiteral("old")}});
  auto editing = start(showPosCustomFieldsDialog(screen_, container()));
  auto* panel = shown<PosCustomFieldsPanel>(QStringLiteral("customFieldsPanel"));
  ORVO_WAIT_TRUE(panel && panel->selectField(2) != nullptr);
  EXPECT_EQ(panel->textField(1)->text(), QStringLiteral("Terrace"));
  EXPECT_EQ(panel->selectField(2)->currentIndex(), 0);  // no longer an option
  click(shown<QPushButton>(QStringLiteral("customFieldsClear")));
  // Clearing empties the inputs of the panel; the stored values are not touched until a save.
  EXPECT_TRUE(panel->textField(1)->text().isEmpty());
  click(shown<QPushButton>(QStringLiteral("customFieldsCancel")));
  ORVO_WAIT_TRUE(editing.done());
  // All three values are still there, field 99 included, because Cancel drops what was done in the
  // panel.
  EXPECT_EQ(container().read(posCustomFieldValuesProvider).size(), 3u);

  // Saved untouched: the stale choice and the field no longer listed stay.
  auto saving = start(showPosCustomFieldsDialog(screen_, container()));
  // Nothing is edited in this second panel. Field 2 shows its unset entry, yet saving must not
  // take that for the cashier's choice and erase the stored text.
  ORVO_WAIT_TRUE(shown<QPushButton>(QStringLiteral("customFieldsSave")) != nullptr);
  click(shown<QPushButton>(QStringLiteral("customFieldsSave")));
  ORVO_WAIT_TRUE(saving.done());
  EXPECT_EQ(container().read(posCustomFieldValuesProvider),
            (PosCustomFieldValues{{1, QStringLiteral("Terrace")}, {2, QStringLiteral("Far away")}, {99, QStringLiteral("old")}}));
}

// A list the back end refuses is no empty list: the panel says why and offers a reload, which lists the
// customers once they are allowed again. The till has asked for the list before the panel opens; the
// panel's own load is refused too, and the refusal stays.
TEST_P(SalePanelsTest, TheCustomerPanelShowsARefusalAndAReloadNotNoCustomers) {
  const std::string refusal = "You are not allowed to view customers.";
  // Set before the window opens, because the till asks for the list early. The count of 50 leaves
  // room for repeated requests, so the refusal lasts until the faults are cleared.
  backend().failNext("GET", branchPath("customers"), 403, backend::Json{{"message", refusal}}, 50);
  openWindow(language());
  (void)runTask(container().future(customersProvider));
  // The number of customer requests before the panel opens, used to recognise the panel's own
  // load.
  const std::size_t asked = requestsTo(branchPath("customers")).size();
  auto picking = start(showPosModernCustomerDialog(screen_, container()));
  // Both halves are needed. The till's earlier load has already ended, so "not loading" alone
  // would hold at once, before the panel has asked for anything.
  ORVO_WAIT_TRUE(requestsTo(branchPath("customers")).size() > asked && !container().read(customersProvider).isLoading());
  waitUntilStill(window_.get());
  ORVO_WAIT_TRUE_FOR(shown<QLabel>(QStringLiteral("customerLoadFailure")) != nullptr, 15000);
  ASSERT_NE(shown<QLabel>(QStringLiteral("customerLoadFailure")), nullptr);
  ASSERT_NE(shown<QPushButton>(QStringLiteral("customerReload")), nullptr);
  // As the back end worded it (an Arabic screen keeps a Latin text's direction with marks around it).
  EXPECT_TRUE(shown<QLabel>(QStringLiteral("customerLoadFailure"))->text().contains(QStringLiteral("You are not allowed to view customers")))
      << shown<QLabel>(QStringLiteral("customerLoadFailure"))->text().toStdString();
  // The note for an empty list must stay away: a refusal says nothing about whether there are
  // customers.
  EXPECT_EQ(shown<QLabel>(QStringLiteral("customerNone")), nullptr);
  saveScreenshot(QStringLiteral("customer_panel_refused"));
  // Lifts the refusal before the tap, so the reload is the request that succeeds.
  backend().clearFaults();
  click(shown<QPushButton>(QStringLiteral("customerReload")));
  ORVO_WAIT_TRUE_FOR(!rowsNamed(QStringLiteral("customerRow")).isEmpty(), 15000);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("customerLoadFailure")), nullptr);
  click(shown<QPushButton>(QStringLiteral("customerCancel")));
  ORVO_WAIT_TRUE(picking.done());
}

TEST_P(SalePanelsTest, TheCustomerPanelSearchesOnceAfterTypingStops) {
  openWindow(language());
  auto picking = start(showPosModernCustomerDialog(screen_, container()));
  // The list is loaded under the real clock; the fake one is installed afterwards.
  ORVO_WAIT_TRUE(!rowsNamed(QStringLiteral("customerRow")).isEmpty());
  saveScreenshot(QStringLiteral("customer_panel"));
  FakeClock clock;
  // From here the search pause passes only when the test advances the clock. Declared after the
  // clock, the override is destroyed first and so never outlives it.
  ScopedClockOverride overClock(clock);
  backend().clearRequests();
  QTest::keyClicks(shown<QLineEdit>(QStringLiteral("customerSearch")), QStringLiteral("sar"));
  // Filtered at once, asked after the pause.
  ORVO_WAIT_EQ(rowsNamed(QStringLiteral("customerRow")).size(), 1);
  // The pause is 350 milliseconds: at 349 nothing has been sent, and one more millisecond sends
  // the search. The three keystrokes make one request, with the whole term "sar".
  clock.advance(std::chrono::milliseconds(349));
  settle();
  EXPECT_TRUE(customerSearches().empty());
  clock.advance(std::chrono::milliseconds(1));
  ORVO_WAIT_EQ(customerSearches().size(), 1u);
  EXPECT_EQ(QUrlQuery(QString::fromUtf8(customerSearches()[0].rawQuery)).queryItemValue(QStringLiteral("search")),
            QStringLiteral("sar"));
  ORVO_WAIT_TRUE(!container().read(customersProvider).isLoading());
  settle();
  // Well past another pause: neither the answer nor the refreshed list may set off a second
  // search.
  clock.advance(std::chrono::seconds(2));
  settle();
  EXPECT_EQ(customerSearches().size(), 1u);
  // The row is still the single match after the back end's answer has replaced the local
  // filtering.
  ASSERT_EQ(rowsNamed(QStringLiteral("customerRow")).size(), 1);
  click(rowsNamed(QStringLiteral("customerRow"))[0]);
  ORVO_WAIT_TRUE(picking.done());
  ASSERT_TRUE(picking.value().has_value());
  EXPECT_EQ(picking.value()->id, QStringLiteral("1"));
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->id, QStringLiteral("1"));

  // Closed before the pause ends: no search.
  auto closing = start(showPosModernCustomerDialog(screen_, container()));
  ORVO_WAIT_TRUE(shown<QLineEdit>(QStringLiteral("customerSearch")) != nullptr);
  QTest::keyClicks(shown<QLineEdit>(QStringLiteral("customerSearch")), QStringLiteral("om"));
  click(shown<QPushButton>(QStringLiteral("customerCancel")));
  ORVO_WAIT_TRUE(closing.done());
  // One second is longer than the 350 millisecond pause, so a search left pending by the closed
  // panel would be sent now.
  clock.advance(std::chrono::seconds(1));
  settle();
  // The log was not cleared in between, so the count of 1 is the earlier search for "sar" and none
  // was added for "om".
  EXPECT_EQ(customerSearches().size(), 1u);
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->id, QStringLiteral("1"));  // cancel changes nothing
}

}  // namespace
}  // namespace orvo::test
