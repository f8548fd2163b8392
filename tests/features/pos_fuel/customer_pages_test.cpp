// The customer selection and new-customer pages over the selling screens, against the local back end.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/providers/catalog_cache_providers.h"
#include "core/repositories/pos_customers_repository.h"
#include "features/pos/customers/customer_selection_screen.h"
#include "features/pos/customers/new_customer_screen.h"
#include "features/pos/customers/pos_customer_dialog_footer.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/async/spawn.h"
#include "platform/ui/pos_blurred_dialog_shell.h"
#include "fuel_harness.h"

namespace orvo {
namespace {

// Drives the selection page and the new-customer form with synthetic keys and clicks, then
// compares what the page shows, what the local back end received and what the sale's customer
// provider holds. A test opens a selling screen, spawns the page's task and gives it a shared slot
// for the answer, so the test body can work the page while that task is still waiting. Faults and
// delays are set against the route pattern below, whereas sent requests are found by method and
// path ending. Pages, requests and providers answer asynchronously, so results are waited for
// before they are checked.
const QString kCustomersPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/customers");

// Chosen has two layers of optional. The outer one is empty while the page has not answered; the
// inner one is empty when the page was left without a customer. The shared pointer lets the
// spawned task and the test body each hold the slot, whichever ends first.
class CustomerPages : public test::FuelHarness {
protected:
  using Chosen = std::shared_ptr<std::optional<std::optional<MgmtCustomer>>>;

  // Static, with both parameters taken by value: the coroutine frame owns the page's task and a
  // share of the slot, so once suspended it needs neither the fixture nor the lambda that started
  // it.
  static QCoro::Task<> keep(QCoro::Task<std::optional<MgmtCustomer>> task, Chosen into) { *into = co_await std::move(task); }

  // Opens the selection page over the filling-station screen; the answer lands in the result.
  Chosen openSelection(PosGasStationScreen* screen) {
    Chosen chosen = std::make_shared<std::optional<std::optional<MgmtCustomer>>>();
    // The lambda captures locals by reference, so spawn has to call it before this method returns.
    // After that, keep holds its own copy of the slot pointer.
    spawn(Lifetime::unowned(), [&] { return keep(openCustomerSelectionPage(screen, container()), chosen); }, "test.selection");
    return chosen;
  }

  // Looked up afresh on every call and null when no such page is shown, so tests use these two
  // both to wait for a page to open and to wait for it to be gone.
  CustomerSelectionScreen* selection() const { return anywhere<CustomerSelectionScreen>(); }
  NewCustomerScreen* newCustomer() const { return anywhere<NewCustomerScreen>(); }

  // A plain load of the list is also a GET ending in /customers; only the search= part of the
  // query tells a name search from it.
  int nameSearches() {
    int count = 0;
    for (const backend::HttpRequest& request : requests("GET", QStringLiteral("/customers"))) {
      if (request.rawQuery.contains("search=")) ++count;
    }
    return count;
  }

  // Replaces the whole text and types by key events, so the field's own input handling runs. To
  // add to what is already there, the tests call QTest::keyClicks directly.
  void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
  }

  // click waits up to a minute for the button to take the press. Its ASSERTs leave only the
  // helper, so after such a failure the test body still goes on to its next line.
  void pressOk(PosCustomerDialogFooter* footer) { click(footer->okButton()); }
};

// Both edges of the delay are tested on a fake clock: 349 ms after typing nothing has been sent,
// and one more millisecond sends the search. Two keys are typed but a single request with
// search=Sa is expected, so the keys must be gathered into one search.
TEST_F(CustomerPages, OneNameSearchThreeHundredFiftyMillisecondsAfterTheLastKeyAndNoneFromThePhone) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  Chosen chosen = openSelection(screen);
  ORVO_WAIT_TRUE(selection() != nullptr);
  ORVO_WAIT_TRUE_FOR(!selection()->listedCustomers().isEmpty(), 15000);
  // Counted before typing, as the baseline that the locally filtered list must fall below.
  const int all = static_cast<int>(selection()->listedCustomers().size());

  // The clock is replaced only after the list has loaded in real time; from here the test moves
  // time by advance(). useClock is declared after clock, so it is destroyed first and does not
  // outlive the clock it was given.
  FakeClock clock(QDateTime::currentDateTimeUtc());
  const ScopedClockOverride useClock(clock);
  // Forgets the requests made while the page was loading, so that the counts below start from the
  // typing.
  backend().clearRequests();
  QTest::keyClicks(selection()->searchField(0), QStringLiteral("Sa"));
  EXPECT_TRUE(selection()->searchPending());
  // The list is filtered at once, locally.
  EXPECT_LT(selection()->listedCustomers().size(), all);
  clock.advance(std::chrono::milliseconds(349));
  // Lets pending events run first; otherwise a request sent too early might not have arrived yet
  // and the zero below would prove nothing.
  test::settleEvents();
  EXPECT_EQ(nameSearches(), 0);
  clock.advance(std::chrono::milliseconds(1));
  ORVO_WAIT_EQ(nameSearches(), 1);
  EXPECT_TRUE(requests("GET", QStringLiteral("/customers")).back().rawQuery.contains("search=Sa"));

  // The phone field filters what is shown and never asks the back end.
  selection()->searchField(0)->blockSignals(true);
  // Emptied with its signals blocked, so that clearing the name does not start a search of its own
  // and the checks below concern the phone field alone.
  selection()->searchField(0)->clear();
  selection()->searchField(0)->blockSignals(false);
  QTest::keyClicks(selection()->searchField(3), QStringLiteral("0551"));
  EXPECT_FALSE(selection()->searchPending());
  // Well past the 350 ms delay: a search started by the phone keys would have been sent by now,
  // and the count would be 2.
  clock.advance(std::chrono::milliseconds(1000));
  test::settleEvents();
  EXPECT_EQ(nameSearches(), 1);
  for (const MgmtCustomer& listed : selection()->listedCustomers()) EXPECT_TRUE(listed.phone.contains(QStringLiteral("0551")));

  click(selection()->footer()->cancelButton());
  // Cancelling does answer the page's task, so the outer optional fills, but with an empty inner
  // one.
  ORVO_WAIT_TRUE(chosen->has_value());
  EXPECT_FALSE(chosen->value().has_value());
}

// A list the back end refuses is no empty list: the page says why and offers a reload, which lists the
// customers once they are allowed again.
TEST_F(CustomerPages, ARefusedListShowsTheRefusalAndAReloadNotNoCustomers) {
  const QString refusal = QStringLiteral("You are not allowed to view customers.");
  // Set before the screen opens, so that a customer load made during start meets the refusal too.
  backend().failNext("GET", kCustomersPattern, 403, backend::Json{{"message", refusal.toStdString()}}, 50);
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  // Empties the branch's stored customers before the refresh, so that no cached list can be shown
  // in place of the refusal.
  test::runTask(container().read(posCustomersRepositoryProvider)->replaceLocal(CatalogScope{kCompany, kStation}, {}));
  test::runTask(container().notifier(customersProvider).refresh());
  Chosen chosen = openSelection(screen);
  ORVO_WAIT_TRUE(selection() != nullptr);
  auto* message = selection()->findChild<QLabel*>(QStringLiteral("customerSelectionMessage"));
  ASSERT_NE(message, nullptr);
  ORVO_WAIT_TRUE_FOR(message->isVisible() && message->text() == refusal, 15000);
  for (const QLabel* label : selection()->findChildren<QLabel*>()) {
    // Hidden labels may hold the text; only what is on view beside the refusal counts.
    if (!label->isVisible()) continue;
    EXPECT_NE(label->text(), orvo::tr(QStringLiteral("pos.customer.not_selected")));
  }
  auto* reload = selection()->findChild<QPushButton*>(QStringLiteral("customerSelectionReload"));
  ASSERT_NE(reload, nullptr);
  // The fault must be gone before the click, or the reload would be refused again.
  backend().clearFaults();
  click(reload);
  ORVO_WAIT_TRUE_FOR(!selection()->listedCustomers().isEmpty(), 15000);
  EXPECT_FALSE(message->isVisible());
  EXPECT_FALSE(reload->isVisible());
  click(selection()->footer()->cancelButton());
  ORVO_WAIT_TRUE(chosen->has_value());
}

// Beside a listed customer list, the details half with no customer chosen asks for one: it never says that
// no customers were found.
class CustomerSelectionInLanguage : public CustomerPages, public ::testing::WithParamInterface<const char*> {};

TEST_P(CustomerSelectionInLanguage, WithNoCustomerChosenTheDetailsAskForOneBesideTheList) {
  const QString language = QString::fromLatin1(GetParam());
  PosGasStationScreen* screen = openFuelScreen(language);
  ASSERT_NE(screen, nullptr);
  Chosen chosen = openSelection(screen);
  ORVO_WAIT_TRUE(selection() != nullptr);
  ORVO_WAIT_TRUE_FOR(!selection()->listedCustomers().isEmpty(), 15000);
  auto* details = selection()->findChild<QWidget*>(QStringLiteral("customerSelectionDetails"));
  ASSERT_NE(details, nullptr);
  QStringList said;
  for (const QLabel* label : details->findChildren<QLabel*>()) {
    // isVisibleTo asks whether the label would show if the page did, so the result does not hang
    // on the window itself being on screen.
    if (label->isVisibleTo(selection()) && !label->text().isEmpty()) said << label->text();
  }
  EXPECT_FALSE(said.contains(orvo::tr(QStringLiteral("pos.customer.not_selected")))) << said.join(u'|').toStdString();
  EXPECT_FALSE(said.contains(orvo::tr(QStringLiteral("pos.mobile.no_customers")))) << said.join(u'|').toStdString();
  EXPECT_TRUE(said.contains(orvo::tr(QStringLiteral("pos.customer.none_chosen")))) << said.join(u'|').toStdString();
  EXPECT_TRUE(said.contains(orvo::tr(QStringLiteral("pos.customer.select_from_list")))) << said.join(u'|').toStdString();
  saveScreenshot(QStringLiteral("pos_fuel/customer_selection_none_chosen_") + language);
  click(selection()->footer()->cancelButton());
  ORVO_WAIT_TRUE(chosen->has_value());
}

// The language goes into the stored settings and into the screenshot's name, so the two runs do
// not overwrite each other's picture.
INSTANTIATE_TEST_SUITE_P(BothLanguages, CustomerSelectionInLanguage, ::testing::Values("en", "ar"));

// The overlap is forced: "a" is sent and held back for 1500 ms, "Sara" is sent and answered
// meanwhile, then "a" answers. The older call still returns its own result to its caller, but the
// provider must keep the list of the newer one.
TEST_F(CustomerPages, AnOlderSearchAnsweringLateNeverReplacesTheNewerList) {
  ASSERT_NE(openFuelScreen(), nullptr);
  // An empty cache: the list loads by a sync that is waited for, so no sync runs behind the searches.
  test::runTask(container().read(posCustomersRepositoryProvider)
                    ->replaceLocal(CatalogScope{kCompany, kStation}, {}));
  CustomersNotifier& customers = container().notifier(customersProvider);
  test::runTask(customers.ensureLoaded());
  // The first search answers late; the second, typed after it, answers at once.
  backend().delayNext("GET", kCustomersPattern, 1500);
  auto older = std::make_shared<std::optional<QList<MgmtCustomer>>>();
  // This coroutine lambda captures nothing and takes the notifier and the slot as parameters.
  // Parameters are copied into the coroutine frame, while captures would live in the lambda
  // object, which may be gone when the delayed search answers.
  spawn(Lifetime::unowned(), [&] { return [](CustomersNotifier* n, std::shared_ptr<std::optional<QList<MgmtCustomer>>> into) -> QCoro::Task<> {
    *into = co_await n->search(QStringLiteral("a"));
  }(&customers, older); }, "test.olderSearch");
  // The delay falls on the next matching GET. Waiting until the back end has received the older
  // search makes sure that it, and not "Sara", is the one held back.
  ORVO_WAIT_TRUE(nameSearches() == 1);
  const QList<MgmtCustomer> newer = test::runTask(customers.search(QStringLiteral("Sara")));
  ASSERT_FALSE(newer.isEmpty());
  // The starting point for the last check: the newer list is in place before the older answer is
  // waited for.
  ASSERT_EQ(container().read(customersProvider).valueOrNull().value_or(QList<MgmtCustomer>{}), newer);
  ORVO_WAIT_TRUE_FOR(older->has_value(), 60000);
  ASSERT_GT(older->value().size(), newer.size()) << "the older search must find more to tell the lists apart";
  // Gives the late answer its chance to write to the provider before the list is compared again.
  test::settleEvents();
  EXPECT_EQ(container().read(customersProvider).valueOrNull().value_or(QList<MgmtCustomer>{}), newer);
}

// The form is mended one fault at a time and OK pressed after each, so the test also fixes which
// fault is named first. With a name but a short VAT number and no address, for instance, the VAT
// number is reported before the address.
TEST_F(CustomerPages, ABusinessCustomerWalksTheChecksAndLandsOnTheSale) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  Chosen chosen = openSelection(screen);
  ORVO_WAIT_TRUE(selection() != nullptr);
  click(selection()->addButton());
  ORVO_WAIT_TRUE(newCustomer() != nullptr);
  NewCustomerScreen* form = newCustomer();
  click(anywhere<QPushButton>(QStringLiteral("newCustomerBusiness")));
  // The business fields must have appeared before anything is typed into them.
  ORVO_WAIT_TRUE(form->field(NewCustomerScreen::vatNumber)->isVisible());

  const auto expectRefusal = [&](const char* key) {
    // Dismissed first, so that a message left by an earlier press cannot satisfy the wait below.
    PosToast::dismissCurrent();
    pressOk(form->footer());
    ORVO_WAIT_EQ(toastText(), orvo::tr(QString::fromLatin1(key)));
    EXPECT_EQ(form, newCustomer()) << "the form stays open";
  };
  expectRefusal("pos.customer.name_en_required");
  EXPECT_TRUE(form->nameFramedRed());
  typeInto(form->field(NewCustomerScreen::nameEn), QStringLiteral("Gulf Trading"));
  // Typing a name takes the red frame off by itself, before OK is pressed again.
  EXPECT_FALSE(form->nameFramedRed());
  // Fourteen digits, one too few. The "3" added after the refusal completes the fifteen digits
  // 300000000000003, which the request must carry.
  typeInto(form->field(NewCustomerScreen::vatNumber), QStringLiteral("30000000000000"));
  expectRefusal("pos.customer.vat_required");
  QTest::keyClicks(form->field(NewCustomerScreen::vatNumber), QStringLiteral("3"));
  expectRefusal("pos.customer.business_address_required");
  typeInto(form->field(NewCustomerScreen::buildingNumber), QStringLiteral("1234"));
  typeInto(form->field(NewCustomerScreen::streetName), QStringLiteral("King Fahd Road"));
  typeInto(form->field(NewCustomerScreen::district), QStringLiteral("Olaya"));
  typeInto(form->field(NewCustomerScreen::city), QStringLiteral("Riyadh"));
  // Four digits are refused even though every address field is now filled; the five digits 12211
  // pass.
  typeInto(form->field(NewCustomerScreen::postalCode), QStringLiteral("1221"));
  expectRefusal("pos.customer.zip_invalid");
  typeInto(form->field(NewCustomerScreen::postalCode), QStringLiteral("12211"));
  // Nine digits are refused. The "0" added afterwards makes the ten digits 1234567890.
  typeInto(form->field(NewCustomerScreen::crNo), QStringLiteral("123456789"));
  expectRefusal("pos.customer.cr_invalid");
  QTest::keyClicks(form->field(NewCustomerScreen::crNo), QStringLiteral("0"));
  saveScreenshot(QStringLiteral("pos_fuel/new_customer_en"));

  pressOk(form->footer());
  ORVO_WAIT_TRUE_FOR(chosen->has_value(), 15000);
  ASSERT_TRUE(chosen->value().has_value());
  const MgmtCustomer created = *chosen->value();
  EXPECT_FALSE(created.id.isEmpty());
  // The customer the page answered with and the one on the sale must be the same, compared by the
  // id the saved customer came back with.
  EXPECT_EQ(container().read(selectedPosCustomerProvider).value_or(MgmtCustomer{}).id, created.id);
  // One OK closes both pages: saving the new customer also ends the selection page it was opened
  // from.
  ORVO_WAIT_TRUE(selection() == nullptr && newCustomer() == nullptr);
  // back() is the newest POST, the one that created the customer. The type is "b" here and "c" for
  // a consumer.
  const backend::Json body = *requests("POST", QStringLiteral("/customers")).back().json;
  EXPECT_EQ(body.value("customer_type", std::string()), "b");
  EXPECT_EQ(body.value("customer_vat_no", std::string()), "300000000000003");
  EXPECT_EQ(body.value("cr_no", std::string()), "1234567890");
  EXPECT_EQ(body.value("zip_code", std::string()), "12211");
}

// A business is refused for a nine-digit CR number, so "123" would stop one too. Once the form is
// switched to consumer, the values left in the hidden fields must neither block the save nor be
// sent.
TEST_F(CustomerPages, AConsumerSavesDespiteAShortCrLeftInTheHiddenBusinessFields) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  auto created = std::make_shared<std::optional<std::optional<MgmtCustomer>>>();
  // Opens the form directly, without the selection page under it; the slot works in the same way.
  spawn(Lifetime::unowned(), [&] { return keep(openNewCustomerPage(screen, container()), created); }, "test.newCustomer");
  ORVO_WAIT_TRUE(newCustomer() != nullptr);
  NewCustomerScreen* form = newCustomer();
  click(anywhere<QPushButton>(QStringLiteral("newCustomerBusiness")));
  ORVO_WAIT_TRUE(form->field(NewCustomerScreen::crNo)->isVisible());
  typeInto(form->field(NewCustomerScreen::crNo), QStringLiteral("123"));
  typeInto(form->field(NewCustomerScreen::unifiedNumber), QStringLiteral("7"));
  click(anywhere<QPushButton>(QStringLiteral("newCustomerConsumer")));
  ORVO_WAIT_TRUE(!form->field(NewCustomerScreen::crNo)->isVisible());
  typeInto(form->field(NewCustomerScreen::nameEn), QStringLiteral("Huda Saleh"));
  typeInto(form->field(NewCustomerScreen::phone), QStringLiteral("0557654321"));
  pressOk(form->footer());
  ORVO_WAIT_TRUE_FOR(created->has_value(), 15000);
  // If the save was refused, the toast holds the reason, so it is printed with the failure.
  ASSERT_TRUE(created->value().has_value()) << toastText().toStdString();
  const backend::Json body = *requests("POST", QStringLiteral("/customers")).back().json;
  EXPECT_EQ(body.value("customer_type", std::string()), "c");
  // The keys must be absent altogether; an empty value would fail here as well.
  EXPECT_FALSE(body.contains("cr_no")) << body.dump();
  EXPECT_FALSE(body.contains("un")) << body.dump();
}

TEST_F(CustomerPages, DismissingTheDatePickerKeepsTheDateAndAFailedSaveKeepsTheForm) {
  PosGasStationScreen* screen = openFuelScreen(QStringLiteral("ar"));
  ASSERT_NE(screen, nullptr);
  auto created = std::make_shared<std::optional<std::optional<MgmtCustomer>>>();
  spawn(Lifetime::unowned(), [&] { return keep(openNewCustomerPage(screen, container()), created); }, "test.newCustomer");
  ORVO_WAIT_TRUE(newCustomer() != nullptr);
  NewCustomerScreen* form = newCustomer();
  click(anywhere<QPushButton>(QStringLiteral("newCustomerAddDiscount")));
  // The discount added here is number 0, the first argument of the calls below. Their second 0
  // stands for its start date, as the checks on startsAt show.
  ORVO_WAIT_EQ(form->discountCount(), 1);

  // A day is picked on the calendar.
  form->pickDiscountDate(0, 0);
  ORVO_WAIT_TRUE(anywhere<QCalendarWidget>(QStringLiteral("newCustomerCalendar")) != nullptr);
  // Three days ahead, so that the picked day cannot be mistaken for today.
  const QDate day = QDate::currentDate().addDays(3);
  // The day is handed to the dialog as its result instead of being clicked on the calendar, so the
  // test does not depend on how the calendar is laid out.
  PosBlurredDialogShell::of(anywhere<QCalendarWidget>(QStringLiteral("newCustomerCalendar")))->finish(day);
  // A draft without a date gives the invalid QDate(), which differs from any real day, so a
  // missing date keeps the wait going.
  ORVO_WAIT_EQ(form->discountDraft(0).startsAt.value_or(QDate()), day);
  // Opened again and dismissed: the date stays.
  form->pickDiscountDate(0, 0);
  ORVO_WAIT_TRUE(anywhere<QCalendarWidget>(QStringLiteral("newCustomerCalendar")) != nullptr);
  ASSERT_TRUE(PosBlurredDialogShell::of(anywhere<QCalendarWidget>(QStringLiteral("newCustomerCalendar")))->dismiss());
  ORVO_WAIT_TRUE(anywhere<QCalendarWidget>(QStringLiteral("newCustomerCalendar")) == nullptr);
  // The calendar is gone, but the code awaiting it may still have work queued. Running it first
  // would bring to light a date wrongly cleared by the dismissal.
  test::settleEvents();
  EXPECT_EQ(form->discountDraft(0).startsAt.value_or(QDate()), day);
  // The clear icon empties it.
  form->clearDiscountDate(0, 0);
  EXPECT_FALSE(form->discountDraft(0).startsAt.has_value());

  // A refused save keeps every field and lets OK be pressed again.
  typeInto(form->field(NewCustomerScreen::nameEn), QStringLiteral("Noura"));
  form->setDiscountAmount(0, QStringLiteral("10"));
  backend().failNext("POST", kCustomersPattern, 422, backend::Json{{"message", "Customer number already used."}});
  saveScreenshot(QStringLiteral("pos_fuel/new_customer_ar"));
  pressOk(form->footer());
  ORVO_WAIT_TRUE_FOR(toastText() == QStringLiteral("Customer number already used."), 15000);
  // The toast may appear while the save is still winding up, so the end of saving is awaited
  // before OK is checked.
  ORVO_WAIT_TRUE(!form->isSaving());
  EXPECT_EQ(form->field(NewCustomerScreen::nameEn)->text(), QStringLiteral("Noura"));
  EXPECT_EQ(form->discountDraft(0).amount, QStringLiteral("10"));
  EXPECT_TRUE(form->footer()->okButton()->isEnabled());
  // The slot is still empty: the refusal did not end the page's task, and the form is waiting for
  // another try.
  EXPECT_FALSE(created->has_value());
}

// An attendant who sells and looks customers up but may not create them: the back end refuses the new
// customer, the page shows its message and keeps what was typed, and neither the back end nor the sale gains
// a customer.
class CustomerPagesWithoutCreating : public CustomerPages, public ::testing::WithParamInterface<const char*> {};

TEST_P(CustomerPagesWithoutCreating, ANewCustomerIsRefusedWithTheBackEndsMessageAndTheFormKept) {
  const QString language = QString::fromLatin1(GetParam());
  // The loop edits the back end's own records through references, and does so before the program
  // starts and signs in. Of the permissions this test turns on, create.customers is the one left
  // out; view.customers stays.
  for (backend::Json& branchUser : stationRecords("branch_users")) {
    if (branchUser["user_id"] == 11) {
      branchUser["authorization"] = backend::Json{
          {"mode", "direct"},
          {"permission_keys", {"create.pos.invoice", "view.products", "view.categories", "view.customers"}}};
    }
  }
  // A copy, although stationRecords returns a reference: compared with a reference, the records
  // would match themselves whatever was added.
  const backend::Json customersBefore = stationRecords("customers");
  PosGasStationScreen* screen = openFuelScreen(language);
  ASSERT_NE(screen, nullptr);
  auto created = std::make_shared<std::optional<std::optional<MgmtCustomer>>>();
  spawn(Lifetime::unowned(), [&] { return keep(openNewCustomerPage(screen, container()), created); }, "test.newCustomer");
  ORVO_WAIT_TRUE(newCustomer() != nullptr);
  NewCustomerScreen* form = newCustomer();
  typeInto(form->field(NewCustomerScreen::nameEn), QStringLiteral("Noura"));
  typeInto(form->field(NewCustomerScreen::phone), QStringLiteral("0551234567"));
  ORVO_WAIT_TRUE(form->footer()->okButton()->isEnabled());
  pressOk(form->footer());

  // The text names the missing permission and is expected in the same English words in both
  // languages, since it is the back end's message and not one of the program's translations.
  ORVO_WAIT_TRUE_FOR(
      toastText() == QStringLiteral("You do not have the \"create.customers\" permission needed for this action."),
      15000);
  ORVO_WAIT_TRUE(!form->isSaving());
  saveScreenshot(QStringLiteral("pos_fuel/new_customer_refused_") + language);
  EXPECT_EQ(newCustomer(), form);
  EXPECT_EQ(form->field(NewCustomerScreen::nameEn)->text(), QStringLiteral("Noura"));
  EXPECT_EQ(form->field(NewCustomerScreen::phone)->text(), QStringLiteral("0551234567"));
  EXPECT_TRUE(form->footer()->okButton()->isEnabled());
  EXPECT_FALSE(created->has_value());
  EXPECT_EQ(stationRecords("customers"), customersBefore);
  // Exactly one request shows that the form did ask the back end, so the refusal is its answer,
  // and that the save was not sent again.
  EXPECT_EQ(requests("POST", QStringLiteral("/customers")).size(), 1u);
  EXPECT_FALSE(container().read(selectedPosCustomerProvider).has_value());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CustomerPagesWithoutCreating, ::testing::Values("en", "ar"));

TEST_F(CustomerPages, TheClassicCustomerButtonOpensTheSelectionWhichSetsAndRemovesTheSaleCustomer) {
  // The classic layout this time.
  QList<PrintJobSetting> jobs = PrintJobSetting::defaultJobs();
  shell_.prefs()->setInt(QStringLiteral("pos_layout_onboarding_version"), 2);
  // Does the work of openFuelScreen by hand, because that helper would wait for the
  // filling-station screen. The order is the same: settings are stored before the start, and
  // signing in comes after the window is shown.
  storeSettings(AppSettings::builtIn().copyWith(
      {.languageCode = QStringLiteral("en"), .layout = QStringLiteral("visual"), .layoutSelected = true, .printJobs = jobs}));
  showRoot(shell_.start(appRoutes()), {1280, 800});
  signInWhenAsked(test::kEmail, test::kPassword);
  ORVO_WAIT_TRUE_FOR(anywhere<PosTileButton>(QStringLiteral("posToolbar_customer")) != nullptr, 20000);

  click(anywhere<PosTileButton>(QStringLiteral("posToolbar_customer")));
  ORVO_WAIT_TRUE(selection() != nullptr);
  // With no customer on the sale, nothing is chosen when the page opens, so there is nothing for
  // OK to confirm.
  EXPECT_FALSE(selection()->footer()->okButton()->isEnabled());
  ORVO_WAIT_TRUE_FOR(!selection()->listedCustomers().isEmpty(), 15000);
  // Copied before the click, because the page and its list are gone by the time the id is
  // compared. The row found by name below is the first one shown and has to stand for this
  // customer.
  const MgmtCustomer first = selection()->listedCustomers().first();
  ORVO_WAIT_TRUE(anywhere<QFrame>(QStringLiteral("customerRow")) != nullptr);
  click(anywhere<QFrame>(QStringLiteral("customerRow")));
  ORVO_WAIT_TRUE(selection()->footer()->okButton()->isEnabled());
  saveScreenshot(QStringLiteral("pos_fuel/customer_selection_en"));
  pressOk(selection()->footer());
  ORVO_WAIT_TRUE(selection() == nullptr);
  EXPECT_EQ(container().read(selectedPosCustomerProvider).value_or(MgmtCustomer{}).id, first.id);

  // Opened again, the sale's customer is chosen; removing takes it off the sale.
  click(anywhere<PosTileButton>(QStringLiteral("posToolbar_customer")));
  ORVO_WAIT_TRUE(selection() != nullptr);
  // Enabled without a row being clicked, which shows that the sale's customer was taken over as
  // the choice.
  EXPECT_TRUE(selection()->footer()->okButton()->isEnabled());
  // The accessor can return null, so the button is awaited before it is used.
  ORVO_WAIT_TRUE(selection()->removeButton() != nullptr);
  click(selection()->removeButton());
  // Removing closes the page by itself; OK is not pressed.
  ORVO_WAIT_TRUE(selection() == nullptr);
  EXPECT_FALSE(container().read(selectedPosCustomerProvider).has_value());
}

}  // namespace
}  // namespace orvo
