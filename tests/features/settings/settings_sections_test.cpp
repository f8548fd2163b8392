// The general, order and payment, documents and products sections against the local back end: the draft
// they edit, what acts at once, and the text fields that keep their cursor while typing.
#include "settings_ui_fixture.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

#include "core/device/device_store_providers.h"
#include "core/device/primary_order_type_storage.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/settings/views/documents_settings_view.h"
#include "features/settings/views/general_settings_view.h"
#include "features/settings/views/order_payment_settings_view.h"
#include "features/settings/widgets/settings_controls.h"
#include "core/widgets/pos_notifications.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Adds short helpers over the settings fixture so a test reads as open, change, check. A test may
// first write a stored record with storeSettings, then open loads the page on one section, and
// pick or press works a control on it. The result is read from two places: draft() holds the
// page's unsaved edits, storedSettings() what has been saved, and many tests rest on the
// difference. Sections update after an event, so checks that follow a change mostly wait for the
// value.
class SettingsSectionsTest : public SettingsUiFixture {
protected:
  // Starts from the settings the container holds now, so only what `change` touches differs. Call
  // it before open, because the page reads the stored record while loading.
  void storeSettings(const std::function<void(AppSettings&)>& change) {
    AppSettings settings = container().read(appSettingsProvider);
    change(settings);
    runTask(container().notifier(appSettingsProvider).save(settings));
  }
  void open(const QString& section, QSize size = {1280, 800}) {
    openSettings(section, QStringLiteral("en"), size);
    waitLoaded();
  }
  // Dereferences the screen and its draft without a check, so it needs a loaded page that is still
  // open. It returns a reference to the live draft; copy it when a later comparison needs the
  // earlier state.
  const AppSettings& draft() { return *screen()->draft(); }
  // Chooses the value in the drop-down of that name, as a user's pick does.
  void pick(const QString& name, const QString& value) {
    // Fails if the box never appears or lacks the value. A failed ASSERT leaves only this helper,
    // and the calling test runs on.
    auto* box = waitShown<QComboBox>(name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    // The lookup goes by the item's data and not its caption, so tests don't depend on the
    // window's language. findData gives -1 for an unknown value.
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    box->setCurrentIndex(index);
    // setCurrentIndex alone doesn't emit activated, which Qt keeps for a user's choice, so it is
    // emitted here. The index is set first so that a slot reading the box already finds the new
    // value.
    Q_EMIT box->activated(index);
  }
  // Clicks the shown widget of that name, scrolling it into view until a click can reach it (a section
  // draws itself again after each change).
  void press(const QString& name) {
    QWidget* target = waitShown(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    ASSERT_TRUE(clickWhenReady(target, 5000, [](QWidget* widget) { scrollIntoView(widget); }));
  }
  // Returns the field scrolled to where it can be typed into. The wait's result is dropped, so
  // after 15 seconds the field comes back even if it can't take a click; typeInto checks that
  // again and fails there.
  QLineEdit* fieldInView(const QString& name) {
    auto* field = waitShown<QLineEdit>(name);
    if (!field) return nullptr;
    (void)QTest::qWaitFor([&] {
      scrollIntoView(field);
      return canTakeClick(field);
    }, 15000);
    return field;
  }
  QString shownValue(const QString& name) {
    auto* box = waitShown<QComboBox>(name);
    // A missing box gives an empty string, so the comparison in the test fails instead of a null
    // pointer being read.
    return box ? box->currentData().toString() : QString();
  }
};

// ---- general ----------------------------------------------------------------------------------------

TEST_F(SettingsSectionsTest, TheLayoutChoiceRedrawsThePageBeforeSave) {
  open(QStringLiteral("general"));
  pick(QStringLiteral("layout"), QStringLiteral("modern"));
  // The draft alone drives the redraw: nothing has been saved at this point, which is why the
  // stored layout is still "visual" below.
  ORVO_WAIT_TRUE(screen()->useModern());
  EXPECT_NE(waitShown(QStringLiteral("settingsModernShell")), nullptr);
  EXPECT_EQ(storedSettings().layout, QStringLiteral("visual"));

  pick(QStringLiteral("layout"), QStringLiteral("mobile"));
  ORVO_WAIT_TRUE(!screen()->useModern());
  // Looked up only after the modern shell is gone, so the sidebar examined belongs to the newly
  // drawn frame.
  auto* sidebar = waitShown(QStringLiteral("settingsSidebar"));
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->property("settingsNav").toString(), QStringLiteral("strip"));  // the compact frame
  EXPECT_EQ(draft().layout, QStringLiteral("mobile"));
  EXPECT_EQ(storedSettings().layout, QStringLiteral("visual"));
}

TEST_F(SettingsSectionsTest, AStoredLayoutShowsByItsNormalName) {
  // Each pair is the stored spelling and the value the drop-down must show. Three spellings of one
  // layout lead to "gas_station", while "kiosk" is shown as "visual".
  const QList<std::pair<QString, QString>> cases = {
      {QStringLiteral("GasStation"), QStringLiteral("gas_station")},
      {QStringLiteral("gas-station"), QStringLiteral("gas_station")},
      {QStringLiteral("gasstation"), QStringLiteral("gas_station")},
      {QStringLiteral("kiosk"), QStringLiteral("visual")},
  };
  for (const auto& [stored, shown] : cases) {
    storeSettings([&](AppSettings& settings) { settings.layout = stored; });
    open(QStringLiteral("general"));
    EXPECT_EQ(shownValue(QStringLiteral("layout")), shown) << stored.toStdString();
    // Shown only: the draft keeps what was stored until a layout is picked.
    EXPECT_EQ(draft().layout, storedSettings().layout) << stored.toStdString();
    // Each round must close its page before the next one stores a new layout and opens again;
    // otherwise screen() could still find the page loaded from the previous case.
    clickNamed(QStringLiteral("settingsCancel"));
    ORVO_WAIT_TRUE(screen() == nullptr);
  }
}

TEST_F(SettingsSectionsTest, AButtonBarActionTurnedOffAndOnMovesLast) {
  open(QStringLiteral("general"));
  const QStringList before = draft().buttonBarActions;
  ASSERT_TRUE(before.contains(QStringLiteral("discount")));
  // If the action were already last, turning it off and on would leave the order unchanged and the
  // test would prove nothing. For example, a, discount, b becomes a, b and then a, b, discount.
  ASSERT_NE(before.last(), QStringLiteral("discount"));
  press(QStringLiteral("chip_discount"));
  ORVO_WAIT_TRUE(!draft().buttonBarActions.contains(QStringLiteral("discount")));
  settle();
  // The section drawn again keeps its place on the page.
  auto* scroll = waitShown<QScrollArea>(QStringLiteral("settingsViewScroll"));
  ASSERT_NE(scroll, nullptr);
  // The page must really be scrolled, or keeping its place could not be told from jumping back to
  // the top.
  ORVO_WAIT_TRUE(scroll->verticalScrollBar()->value() > 0);
  const int scrolled = scroll->verticalScrollBar()->value();
  press(QStringLiteral("chip_discount"));
  ORVO_WAIT_TRUE(draft().buttonBarActions.contains(QStringLiteral("discount")));
  EXPECT_EQ(draft().buttonBarActions.last(), QStringLiteral("discount"));
  // An equal size shows that the action came back once, with no duplicate and no other action
  // lost.
  EXPECT_EQ(draft().buttonBarActions.size(), before.size());
  ORVO_WAIT_EQ(scroll->verticalScrollBar()->value(), scrolled);
  // The chips keep their fixed order.
  QStringList chips;
  // Chips are told from the other child widgets by their object name, and mid(5) cuts off the five
  // characters of "chip_", so "chip_discount" gives "discount". The list must match
  // buttonBarActions(), not the draft, where discount is now last.
  for (QWidget* chip : waitShown(QStringLiteral("buttonBarChips"))->findChildren<QWidget*>()) {
    if (chip->objectName().startsWith(QStringLiteral("chip_"))) chips << chip->objectName().mid(5);
  }
  QStringList fixed;
  for (const ButtonBarActionDef& action : GeneralSettingsView::buttonBarActions()) fixed << action.id;
  EXPECT_EQ(chips, fixed);
}

TEST_F(SettingsSectionsTest, TheWaiterChipShowsTheTrimmedTitleOrTheDefault) {
  // The stored title keeps its spaces and only the caption is trimmed: "  Host  " shows as "Host".
  // A title of spaces alone trims to nothing, so the default "Waiter" shows.
  const QList<std::pair<QString, QString>> cases = {
      {QStringLiteral("  Host  "), QStringLiteral("Host")},
      {QStringLiteral("   "), QStringLiteral("Waiter")},
  };
  for (const auto& [title, caption] : cases) {
    storeSettings([&](AppSettings& settings) { settings.waiterTitle = title; });
    open(QStringLiteral("general"));
    auto* chip = waitShown<QPushButton>(QStringLiteral("chip_waiter"));
    ASSERT_NE(chip, nullptr);
    // The caption may be the button's own text or that of a label inside it; either one counts.
    bool found = chip->text() == caption;
    for (QLabel* label : chip->findChildren<QLabel*>()) found = found || label->text() == caption;
    EXPECT_TRUE(found) << title.toStdString();
    clickNamed(QStringLiteral("settingsCancel"));
    ORVO_WAIT_TRUE(screen() == nullptr);
  }
}

TEST_F(SettingsSectionsTest, ASavedServerChangeShowsItsToastAndSignsOut) {
  open(QStringLiteral("general"));
  pick(QStringLiteral("api_server"), QStringLiteral("dunel"));
  // The expected draft is the stored record with the new server put in, so comparing whole records
  // reveals any other field that changed. The language is copied from the draft and is therefore
  // left out of the comparison.
  AppSettings expected = storedSettings();
  expected.apiEnvironment = QStringLiteral("dunel");
  expected.languageCode = draft().languageCode;
  EXPECT_EQ(draft(), expected);  // only the server changed
  clickNamed(QStringLiteral("settingsSave"));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Server changed. Please sign in again."));
  // Signing out is waited for separately, since the toast showing doesn't prove that the session
  // has ended. The chosen server must still be in the stored record afterwards.
  ORVO_WAIT_TRUE(!container().read(sessionStorageProvider)->isLoggedIn());
  EXPECT_EQ(storedSettings().apiEnvironment, QStringLiteral("dunel"));
}

// ---- order and payment ------------------------------------------------------------------------------

TEST_F(SettingsSectionsTest, TheShownServiceTypeFollowsIdThenCodeThenPrimary) {
  // Builds a type whose name equals its id. By default it is active and not primary.
  auto type = [](const char* id, const char* code, bool active = true, bool primary = false) {
    OrderType entry;
    entry.id = QString::fromLatin1(id);
    entry.name = entry.id;
    entry.code = QString::fromLatin1(code);
    entry.isActive = active;
    entry.isPrimary = primary;
    return entry;
  };
  // Type 2 is the only primary, type 3 has a code equal to its id, and type 7 is inactive, so each
  // step of the choice has an entry that can decide it.
  const QList<OrderType> types = {type("1", "DINE-IN"), type("2", "takeaway", true, true), type("3", "3"),
                                  type("7", "gone", false)};
  // Inactive types are dropped here, before resolving, so the stored id "7" finds no match and the
  // choice falls to type 2.
  const QList<OrderType> active = DefaultServiceTypeDropdown::activeTypes(types);
  struct Case {
    const char* stored;
    std::optional<qint64> primary;
    const char* shown;
  };
  // A stored value that matches an id or code decides first, then the device's primary type, then
  // the first type marked primary. "Take-Away" doesn't match the code "takeaway", so primary 1
  // decides. Primary 99 names no offered type, so the empty value with 99 ends at type 2.
  const QList<Case> cases = {
      {"dine_in", std::nullopt, "1"},     // a code in capitals with a hyphen
      {"3", std::nullopt, "3"},           // the id wins over a code
      {"Take-Away", 1, "1"},              // no code matches: the device's primary type
      {"7", std::nullopt, "2"},           // an inactive id is not offered: the first primary
      {"", std::nullopt, "2"},
      {"", 99, "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultServiceTypeDropdown::resolveSelectedId(active, QString::fromLatin1(c.stored), c.primary),
              QString::fromLatin1(c.shown))
        << c.stored;
  }
  // With nothing stored, no device primary and no type marked primary, the one active type is
  // still selected.
  EXPECT_EQ(DefaultServiceTypeDropdown::resolveSelectedId({type("5", "x", true, false)}, QString(), std::nullopt),
            QStringLiteral("5"));
}

TEST_F(SettingsSectionsTest, TheBuiltInServiceTypeSelectsATypeCodedInCapitals) {
  // The loop takes references, so this changes the back end's own records. It must come before
  // open, so that the section loads the changed code.
  for (backend::Json& entry : records("order_types")) {
    if (entry["id"] == 1) entry["code"] = "DINE-IN";
  }
  open(QStringLiteral("order_payment"));
  ASSERT_EQ(draft().defaultServiceType, QStringLiteral("dine_in"));
  ORVO_WAIT_EQ(shownValue(QStringLiteral("serviceTypeDropdown")), QStringLiteral("1"));
  // Showing type 1 for "dine_in" must not write the id back: the draft changes on a pick, not
  // through display.
  EXPECT_EQ(draft().defaultServiceType, QStringLiteral("dine_in"));
}

TEST_F(SettingsSectionsTest, APickedServiceTypeIsTheDevicesAndTheSalesAtOnce) {
  open(QStringLiteral("order_payment"));
  ORVO_WAIT_TRUE(waitShown<QComboBox>(QStringLiteral("serviceTypeDropdown")) != nullptr);
  pick(QStringLiteral("serviceTypeDropdown"), QStringLiteral("2"));  // Takeaway
  EXPECT_EQ(draft().defaultServiceType, QStringLiteral("2"));
  // The device's primary type and the sale's selected type are checked while the page is still
  // open and nothing has been saved.
  const auto storage = container().read(primaryOrderTypeStorageProvider);
  EXPECT_EQ(storage->getPrimaryId(QStringLiteral("1"), QStringLiteral("1")), std::optional<qint64>(2));
  ORVO_WAIT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>(QStringLiteral("2")));

  clickNamed(QStringLiteral("settingsCancel"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  // Cancel throws away the draft, so the stored default stays "dine_in". The device's primary type
  // and the sale's selection were set by the pick itself and stay at 2.
  EXPECT_EQ(storedSettings().defaultServiceType, QStringLiteral("dine_in"));
  EXPECT_EQ(storage->getPrimaryId(QStringLiteral("1"), QStringLiteral("1")), std::optional<qint64>(2));
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, std::optional<QString>(QStringLiteral("2")));
}

TEST_F(SettingsSectionsTest, AReloadThatCannotReachTheBackEndReportsFailureThoughTheKeptListShows) {
  open(QStringLiteral("order_payment"));
  // The device holds the branch's methods.
  ORVO_WAIT_TRUE(!container().read(posPaymentMethodsListProvider).isEmpty());
  ORVO_WAIT_TRUE(!waitShown<QLabel>(QStringLiteral("paymentMethodNames"))->text().isEmpty());
  // The failure is set up only once the list has loaded, so the reload uses it up and not the
  // page's own first request. It covers one request, which is why the second press below succeeds.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/payment-methods"), 503);
  clickNamed(QStringLiteral("loadPaymentMethods"));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Could not load the payment methods."));
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  EXPECT_FALSE(container().read(posPaymentMethodsListProvider).isEmpty());  // the kept list still shows
  auto* row = waitShown<OrderPaymentMethodsSyncRow>(QStringLiteral("paymentMethodsSyncRow"));
  // The row must have finished loading before the second press, because a press during a running
  // reload starts no new request.
  ORVO_WAIT_TRUE(!row->isLoading());

  PosToast::dismissCurrent();
  clickNamed(QStringLiteral("loadPaymentMethods"));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Payment methods loaded."));
}

TEST_F(SettingsSectionsTest, TwoQuickPressesOfTheReloadMakeOneRequest) {
  open(QStringLiteral("order_payment"));
  ORVO_WAIT_TRUE(!container().read(posPaymentMethodsListProvider).isEmpty());
  // Opening the section may already have fetched the methods, so the test counts from here and not
  // from zero.
  const std::size_t before = requestsTo(branchPath("payment-methods")).size();
  // The 600 ms delay holds the first reload open long enough for the second call to arrive while
  // it runs.
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/payment-methods"), 600);
  auto* button = waitShown<SettingsButton>(QStringLiteral("loadPaymentMethods"));
  ASSERT_NE(button, nullptr);
  scrollIntoView(button);
  click(button);
  // The second press reaches the row while the first reload runs.
  waitShown<OrderPaymentMethodsSyncRow>(QStringLiteral("paymentMethodsSyncRow"))->load();
  ORVO_WAIT_EQ(toast(), QStringLiteral("Payment methods loaded."));
  // Counted after the success toast, when the reload has finished. A second request would make
  // this before + 2.
  EXPECT_EQ(requestsTo(branchPath("payment-methods")).size(), before + 1);
}

TEST_F(SettingsSectionsTest, TypingTheWaiterTitleKeepsTheCursor) {
  open(QStringLiteral("order_payment"));
  auto* field = fieldInView(QStringLiteral("waiterTitleField"));
  ASSERT_NE(field, nullptr);
  typeInto(field, QStringLiteral("Hst"));
  ORVO_WAIT_EQ(draft().waiterTitle, QStringLiteral("Hst"));
  // The cursor goes inside the word on purpose. Typing "o" at 1 turns "Hst" into "Host" and leaves
  // the cursor at 2. If a redraw moved it to the end, the next key would give "Hostx" instead of
  // "Hoxst".
  field->setCursorPosition(1);
  QTest::keyClicks(field, QStringLiteral("o"));
  ORVO_WAIT_EQ(draft().waiterTitle, QStringLiteral("Host"));
  settle();
  // Compares pointers: the section must keep the very same widget, since a new field with the same
  // text would lose focus and cursor.
  EXPECT_EQ(waitShown<QLineEdit>(QStringLiteral("waiterTitleField")), field);
  EXPECT_EQ(field->cursorPosition(), 2);
  QTest::keyClicks(field, QStringLiteral("x"));
  ORVO_WAIT_EQ(draft().waiterTitle, QStringLiteral("Hoxst"));
  // Cleared to nothing: stored empty.
  typeInto(field, QString());
  // With an empty text typeInto only deletes, and the draft must follow that as well instead of
  // keeping the last title.
  ORVO_WAIT_EQ(draft().waiterTitle, QString());
}

// ---- documents --------------------------------------------------------------------------------------

TEST_F(SettingsSectionsTest, TheSampleFillsTheUpperCasePlaceholders) {
  // The sample puts 26 for %YEAR%, 200 for %TYPE% and 000001 for %COUNTER%. Matching is
  // case-sensitive, so "%year%" stays as typed; text without placeholders passes through, and an
  // empty format gives an empty sample.
  const QList<std::pair<QString, QString>> cases = {
      {QStringLiteral("%YEAR%/%COUNTER%"), QStringLiteral("26/000001")},
      {QStringLiteral("%YEAR%-%TYPE%-%COUNTER%"), QStringLiteral("26-200-000001")},
      {QStringLiteral("INV"), QStringLiteral("INV")},
      {QStringLiteral("%year%/%Counter%"), QStringLiteral("%year%/%Counter%")},
      {QString(), QString()},
  };
  for (const auto& [format, sample] : cases) {
    EXPECT_EQ(DocumentsSettingsView::buildSample(format), sample) << format.toStdString();
  }
}

TEST_F(SettingsSectionsTest, TheFormatFieldKeepsItsCursorAndResetAndOverridesWork) {
  open(QStringLiteral("documents"));
  auto* field = fieldInView(QStringLiteral("documentFormatField"));
  ASSERT_NE(field, nullptr);
  typeInto(field, QStringLiteral("%YEAR%/%COUNTER%"));
  ORVO_WAIT_EQ(draft().defaultDocumentNumberFormat, QStringLiteral("%YEAR%/%COUNTER%"));
  ORVO_WAIT_EQ(waitShown<QLabel>(QStringLiteral("documentFormatSample"))->text(), QStringLiteral("Sample: 26/000001"));
  // "%YEAR%" is six characters long, so the hyphen lands just before the slash and the cursor must
  // then stand at 7.
  field->setCursorPosition(6);
  QTest::keyClicks(field, QStringLiteral("-"));
  ORVO_WAIT_EQ(draft().defaultDocumentNumberFormat, QStringLiteral("%YEAR%-/%COUNTER%"));
  settle();
  EXPECT_EQ(waitShown<QLineEdit>(QStringLiteral("documentFormatField")), field);
  EXPECT_EQ(field->cursorPosition(), 7);

  // The new override takes the format the draft holds at that moment, including the hyphen just
  // typed, so this step has to come before the reset.
  clickNamed(QStringLiteral("documentAddOverride"));
  ORVO_WAIT_EQ(draft().documentFormatOverrides.size(), 1);
  EXPECT_EQ(draft().documentFormatOverrides[0].documentType, QStringLiteral("Invoice"));
  EXPECT_EQ(draft().documentFormatOverrides[0].format, QStringLiteral("%YEAR%-/%COUNTER%"));
  // Only the prefix of the id is checked; the rest is left open.
  EXPECT_TRUE(draft().documentFormatOverrides[0].id.startsWith(QStringLiteral("override-")));
  ORVO_WAIT_EQ(waitShown<QLabel>(QStringLiteral("documentOverrideLine"))->text(), QStringLiteral("Invoice: %YEAR%-/%COUNTER%"));

  clickNamed(QStringLiteral("documentFormatReset"));
  ORVO_WAIT_EQ(draft().defaultDocumentNumberFormat, QStringLiteral("%YEAR%-%TYPE%-%COUNTER%"));
  // The field is looked up again by name instead of through `field`, so the check holds whether
  // the reset refills the widget or replaces it.
  ORVO_WAIT_EQ(waitShown<QLineEdit>(QStringLiteral("documentFormatField"))->text(), QStringLiteral("%YEAR%-%TYPE%-%COUNTER%"));
  EXPECT_EQ(waitShown<QLabel>(QStringLiteral("documentFormatSample"))->text(), QStringLiteral("Sample: 26-200-000001"));
  // Reset touches the default format only; the override added earlier remains.
  EXPECT_EQ(draft().documentFormatOverrides.size(), 1);
}

// ---- products ---------------------------------------------------------------------------------------

TEST_F(SettingsSectionsTest, EachProductSwitchChangesItsOwnFieldOnly) {
  // Pairs each switch's object name with a pointer to the bool member it must flip, so one loop
  // can test them all.
  const QList<std::pair<QString, bool AppSettings::*>> cases = {
      {QStringLiteral("tax_included"), &AppSettings::displayItemsWithTaxIncluded},
      {QStringLiteral("allow_negative_price"), &AppSettings::allowNegativePrice},
      {QStringLiteral("default_tax_rate"), &AppSettings::useDefaultTaxRate},
      {QStringLiteral("cost_markup"), &AppSettings::costPriceBasedMarkup},
      {QStringLiteral("auto_update_cost"), &AppSettings::autoUpdateCostPriceOnPurchase},
      {QStringLiteral("update_sale_markup"), &AppSettings::updateSalePriceBasedOnMarkup},
      {QStringLiteral("enable_moving_average"), &AppSettings::enableMovingAveragePrice},
  };
  open(QStringLiteral("products"));
  for (const auto& [name, field] : cases) {
    // A copy is needed, because draft() refers to the live draft that the press is about to
    // change. Changes add up from one round to the next, so each round starts from the draft as it
    // is now.
    const AppSettings before = draft();
    AppSettings expected = before;
    expected.*field = !(before.*field);
    press(name);
    // Comparing the whole record also catches a switch that flips its own field but alters another
    // one too.
    ORVO_WAIT_TRUE(draft() == expected);
    EXPECT_EQ(draft(), expected) << name.toStdString();
  }
  pick(QStringLiteral("sorting"), QStringLiteral("code"));
  ORVO_WAIT_EQ(draft().productSorting, QStringLiteral("code"));
  pick(QStringLiteral("discount_apply_rule"), QStringLiteral("after_tax"));
  ORVO_WAIT_EQ(draft().discountApplyRule, QStringLiteral("after_tax"));
}

}  // namespace
}  // namespace orvo::test
