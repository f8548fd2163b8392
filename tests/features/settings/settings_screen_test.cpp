// The settings page: the section it opens at, the look it takes from the draft, Save and Cancel, and the
// security section's lock, guards and cash in and out.
#include "settings_ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "app/app_pos_screen_routes.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_passcode_storage.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/session_ui/pos_passcode_entry_dialog.h"
#include "features/settings/screens/settings_save_queue.h"
#include "features/settings/views/passcode_settings_view.h"
#include "features/settings/views/print_settings_view.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/delay.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Drives the settings page through its controls and follows three copies of the settings: the
// draft held by the open page, the record published by appSettingsProvider and the one on disk.
// Edits change the draft; Save writes it and closes the page, while Cancel closes without writing.
// The passcode lock is different, as it lives in its own storage and changes at once. Stored
// settings and the passcode are therefore prepared before the page opens. The save queue is tested
// at the end without a page.
class SettingsScreenTest : public SettingsUiFixture {
protected:
  std::shared_ptr<PosPasscodeStorage> passcode() { return container().read(posPasscodeStorageProvider); }
  // Changes a copy of the published record and saves it through the notifier, waiting for the save
  // to end. Call it before opening the page, so that the draft starts from the changed record.
  void storeSettings(const std::function<void(AppSettings&)>& change) {
    AppSettings settings = container().read(appSettingsProvider);
    change(settings);
    runTask(container().notifier(appSettingsProvider).save(settings));
  }
  void openSecurity(QSize size = {1280, 800}) {
    openSettings(QStringLiteral("security"), QStringLiteral("en"), size);
    waitLoaded();
    // Waiting for the page to load is not enough on its own; the section's view must be shown
    // before its toggles can be clicked.
    ORVO_WAIT_TRUE(waitShown(QStringLiteral("passcodeSettingsView")) != nullptr);
  }
  // Needs an open page that has finished loading, as both pointers are dereferenced unchecked. Do
  // not call it or keep its result once Save or Cancel has closed the page.
  const AppSettings& draft() { return *screen()->draft(); }
  void clickToggle(const QString& name) { clickNamed(name); }
};

TEST_F(SettingsScreenTest, OpensAtAKnownSectionElseGeneral) {
  const QList<std::pair<QString, QString>> cases = {
      {QString(), QStringLiteral("general")},
      {QStringLiteral("print"), QStringLiteral("print")},
      {QStringLiteral("Print"), QStringLiteral("general")},
      {QStringLiteral("branch_ops"), QStringLiteral("general")},
  };
  for (const auto& [given, expected] : cases) {
    // Ids are matched with their case, so "Print" falls back to general. The empty id is replaced
    // before the call, so resolveNavId itself never sees an empty string here.
    EXPECT_EQ(SettingsScreen::resolveNavId(given.isEmpty() ? QStringLiteral("general") : given), expected)
        << given.toStdString();
  }
  // The same fallback seen through the page: an unknown id opens general instead of failing.
  openSettings(QStringLiteral("nowhere"));
  waitLoaded();
  EXPECT_EQ(screen()->selectedId(), QStringLiteral("general"));
  EXPECT_NE(waitShown(QStringLiteral("settingsSave")), nullptr);
}

TEST_F(SettingsScreenTest, TheSellingScreensRouteOpensThePageAtGeneralUntilItCloses) {
  openWindow();
  ASSERT_FALSE(HasFatalFailure());
  AppPosScreenRoutes routes(container());
  // The route's flow lasts as long as the page is open, so it is started and left running while
  // the test works on the page, and it is done only after the close button.
  RunningFlow opening = start(routes.openSettings(screenView()));
  ORVO_WAIT_TRUE(screen() != nullptr);
  EXPECT_EQ(screen()->selectedId(), QStringLiteral("general"));
  // The settings lie on top of the selling screen, which counts as covered until they close.
  EXPECT_TRUE(PosPageStack::covers(screen_));
  waitLoaded();
  clickNamed(QStringLiteral("settingsHeaderClose"));
  ORVO_WAIT_TRUE(opening.done());
  EXPECT_EQ(screen(), nullptr);
  EXPECT_FALSE(PosPageStack::covers(screen_));
}

TEST_F(SettingsScreenTest, AStoredModernLayoutOpensTheModernFrame) {
  storeSettings([](AppSettings& settings) { settings.layout = QStringLiteral("modern"); });
  openSettings();
  waitLoaded();
  EXPECT_TRUE(screen()->useModern());
  EXPECT_NE(waitShown(QStringLiteral("settingsModernShell")), nullptr);
  // The two frames exclude each other: with the modern shell shown, the classic sidebar must be
  // absent.
  EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsSidebar")), nullptr);
}

TEST_F(SettingsScreenTest, TheLockSurvivesCancel) {
  openSecurity();
  clickToggle(QStringLiteral("passcodeLockToggle"));
  typePasscode(QStringLiteral("1234"));
  // The second code may be typed only when the first has been taken, which shows either as no
  // dialog or as one with no digits. Typing earlier would add digits to the first entry.
  ORVO_WAIT_TRUE(shown<PosPasscodeEntryDialog>() == nullptr || shown<PosPasscodeEntryDialog>()->digitCount() == 0);
  typePasscode(QStringLiteral("1234"));  // the confirmation
  ORVO_WAIT_TRUE(passcode()->isEnabled());
  ORVO_WAIT_EQ(toast(), QStringLiteral("Passcode turned on."));
  EXPECT_NE(waitShown(QStringLiteral("passcodeChangeButton")), nullptr);
  EXPECT_NE(waitShown(QStringLiteral("passcodeActionsSection")), nullptr);

  PosToast::dismissCurrent();
  clickNamed(QStringLiteral("settingsCancel"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  // Cancel drops the draft, but the lock was stored when the confirmation was accepted, so the
  // passcode still works.
  EXPECT_TRUE(passcode()->isEnabled());
  EXPECT_TRUE(passcode()->verify(QStringLiteral("1234")));
}

TEST_F(SettingsScreenTest, TurningTheLockOffAsksThePasscodeAndClearsTheGuards) {
  passcode()->savePasscode(QStringLiteral("1234"));
  // Both guards start switched on, so finding them off later proves that turning off the lock
  // cleared them.
  storeSettings([](AppSettings& settings) {
    settings.passcodeRequireCloseSession = true;
    settings.passcodeRequireReleaseTable = true;
  });
  openSecurity();
  clickToggle(QStringLiteral("passcodeLockToggle"));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(!passcode()->isEnabled());
  ORVO_WAIT_EQ(toast(), QStringLiteral("Passcode turned off."));
  // The guards leave the draft with the lock, and the view is drawn again, no longer busy.
  EXPECT_FALSE(draft().passcodeRequireCloseSession);
  EXPECT_FALSE(draft().passcodeRequireReleaseTable);
  // Waited for, because the view is rebuilt after the storage and the draft have changed.
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("passcodeActionsSection")) == nullptr);
  auto* view = shown<PasscodeSettingsView>(QStringLiteral("passcodeSettingsView"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isBusy());
  EXPECT_EQ(shown<QWidget>(QStringLiteral("passcodeBusy")), nullptr);
  EXPECT_EQ(shown<QWidget>(QStringLiteral("passcodeChangeButton")), nullptr);
}

TEST_F(SettingsScreenTest, TheSecuritySectionKeepsItsPlaceWhenAGuardRedrawsIt) {
  passcode()->savePasscode(QStringLiteral("1234"));
  openSecurity({1280, 420});  // short enough for the guards to scroll
  QWidget* view = waitShown(QStringLiteral("passcodeSettingsView"));
  ASSERT_NE(view, nullptr);
  auto* scroll = view->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  ORVO_WAIT_TRUE(bar->maximum() > 0);
  bar->setValue(bar->maximum());
  settle();
  // Read after settling, so that the layout has its final height and the comparison below is with
  // a position the bar really holds.
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);
  clickToggle(QStringLiteral("guard_require_cash_in_out"));
  ORVO_WAIT_TRUE(draft().passcodeRequireCashInOut);
  settle();
  // The same bar is read before and after, so the redraw must keep the scroll area itself. The
  // wait allows for a position that is restored only after the new content is laid out.
  ORVO_WAIT_EQ(bar->value(), scrolled);
}

TEST_F(SettingsScreenTest, TurningAGuardOffAsksThePasscode) {
  passcode()->savePasscode(QStringLiteral("1234"));
  storeSettings([](AppSettings& settings) { settings.passcodeRequireCloseSession = true; });
  openSecurity();
  // Turning a guard on asks nothing.
  clickToggle(QStringLiteral("guard_require_open_session"));
  ORVO_WAIT_TRUE(draft().passcodeRequireOpenSession);
  // The draft has already changed by now, so a missing dialog means that none was needed, not that
  // it is still to come.
  EXPECT_EQ(shown<PosPasscodeEntryDialog>(), nullptr);

  // Off: a wrong code keeps it on, the right one turns it off.
  clickToggle(QStringLiteral("guard_require_close_session"));
  typePasscode(QStringLiteral("9999"));
  auto* pad = shown<PosPasscodeEntryDialog>();
  ASSERT_NE(pad, nullptr);
  ORVO_WAIT_EQ(pad->errorText(), QStringLiteral("Wrong passcode. Try again."));
  // Leaving the pad after a wrong code counts as a refusal.
  click(pad->closeControl());
  ORVO_WAIT_TRUE(shown<PosPasscodeEntryDialog>() == nullptr);
  // Gives a late change the time to arrive; without it the next check could pass before the guard
  // was wrongly turned off.
  settle();
  EXPECT_TRUE(draft().passcodeRequireCloseSession);
  clickToggle(QStringLiteral("guard_require_close_session"));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(!draft().passcodeRequireCloseSession);
  // Nothing is stored before Save, and Cancel leaves the stored record and the published one alike.
  EXPECT_TRUE(storedSettings().passcodeRequireCloseSession);
  clickNamed(QStringLiteral("settingsCancel"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  EXPECT_TRUE(storedSettings().passcodeRequireCloseSession);
  // The draft's edits must not have leaked into the published record either, which would let the
  // running program differ from what is stored.
  EXPECT_EQ(container().read(appSettingsProvider), storedSettings());
}

TEST_F(SettingsScreenTest, AFailedSaveShowsAnErrorAndKeepsThePageOpen) {
  // The preferences in a folder that goes away once the page is open: the record cannot be written.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("prefs"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The order matters: the store is replaced first, restart makes the program use it, and signing
  // in comes last because the new store holds no earlier session.
  prefs_ = PreferenceStore::open(QDir(folder).filePath(QStringLiteral("preferences.json")));
  restart();
  signIn();
  openSecurity();
  clickToggle(QStringLiteral("cashInOutToggle"));
  ORVO_WAIT_TRUE(!draft().enableCashInOut);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // A plain file takes the folder's name, so the store cannot simply create the folder again and
  // succeed in writing.
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  clickNamed(QStringLiteral("settingsSave"));
  ORVO_WAIT_TRUE(!toast().isEmpty());
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  // The saving state has to end after a failure too, or Save and Cancel would stay out of reach.
  ORVO_WAIT_TRUE(!screen()->isSaving());
  EXPECT_NE(screen(), nullptr);
  // The edit is still in the draft, so the user can try again without repeating it.
  EXPECT_FALSE(draft().enableCashInOut);
  EXPECT_TRUE(waitShown(QStringLiteral("settingsCancel"))->isEnabled());
}

TEST_F(SettingsScreenTest, TheDraftTakesTheLanguageShown) {
  // Shown in Arabic over a record stored in English: the draft, and so a saved record, carries "ar".
  EXPECT_EQ(storedSettings().languageCode, QStringLiteral("en"));
  openSettings(QStringLiteral("security"), QStringLiteral("ar"));
  waitLoaded();
  EXPECT_EQ(draft().languageCode, QStringLiteral("ar"));
  // Showing the page in another language changes only the draft; the published record keeps "en"
  // until Save.
  EXPECT_EQ(container().read(appSettingsProvider).languageCode, QStringLiteral("en"));
  clickNamed(QStringLiteral("settingsSave"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  EXPECT_EQ(storedSettings().languageCode, QStringLiteral("ar"));
}

TEST_F(SettingsScreenTest, OnAPhoneTheModernDrawerChoosesAndCloses) {
  storeSettings([](AppSettings& settings) { settings.layout = QStringLiteral("modern"); });
  openSettings({}, QStringLiteral("en"), {600, 800});
  waitLoaded();
  // At 600 pixels the modern frame has no fixed sidebar, so the drawer is the way to the sections.
  EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsSidebarCard")), nullptr);
  // The drawer's own close button closes the drawer, not the page.
  clickNamed(QStringLiteral("settingsMenuButton"));
  clickNamed(QStringLiteral("settingsDrawerClose"));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("settingsDrawerCard")) == nullptr);
  EXPECT_NE(screen(), nullptr);
  // A choice switches the section and closes the drawer.
  clickNamed(QStringLiteral("settingsMenuButton"));
  clickNamed(QStringLiteral("settingsNav_terminal"));
  ORVO_WAIT_TRUE(screen()->selectedId() == QStringLiteral("terminal"));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("settingsDrawerCard")) == nullptr);
  // The terminal section is shown without a Save button, unlike general.
  EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsSave")), nullptr);
  EXPECT_EQ(waitShown<QLabel>(QStringLiteral("settingsHeaderTitle"))->text(), QStringLiteral("Terminal"));
}

TEST_F(SettingsScreenTest, CashInAndOutTurnedOffWithItsGuardOnAsksThePasscode) {
  // Turning cash in and out off clears its guard; with the lock on that must not go around the passcode.
  passcode()->savePasscode(QStringLiteral("1234"));
  storeSettings([](AppSettings& settings) { settings.passcodeRequireCashInOut = true; });
  openSecurity();
  clickToggle(QStringLiteral("cashInOutToggle"));
  ORVO_WAIT_TRUE(shown<PosPasscodeEntryDialog>() != nullptr);
  click(shown<PosPasscodeEntryDialog>()->closeControl());
  ORVO_WAIT_TRUE(shown<PosPasscodeEntryDialog>() == nullptr);
  // Both values are checked after settling, so that a change made in spite of the closed pad would
  // be seen.
  settle();
  EXPECT_TRUE(draft().enableCashInOut);
  EXPECT_TRUE(draft().passcodeRequireCashInOut);

  clickToggle(QStringLiteral("cashInOutToggle"));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(!draft().enableCashInOut);
  // One passcode entry covers both changes: the function goes off and takes its guard with it.
  EXPECT_FALSE(draft().passcodeRequireCashInOut);
  // Its guard row is gone with it.
  settle();
  EXPECT_EQ(shown<QWidget>(QStringLiteral("guard_require_cash_in_out")), nullptr);

  // Without its guard, cash in and out goes off without a question.
  clickToggle(QStringLiteral("cashInOutToggle"));
  // Turning it on again does not bring the guard back, and that is what lets the next click go
  // through without the pad.
  ORVO_WAIT_TRUE(draft().enableCashInOut);
  clickToggle(QStringLiteral("cashInOutToggle"));
  ORVO_WAIT_TRUE(!draft().enableCashInOut);
  EXPECT_EQ(shown<PosPasscodeEntryDialog>(), nullptr);
}

TEST_F(SettingsScreenTest, EditsOfTwoSectionsAreSavedTogether) {
  passcode()->savePasscode(QStringLiteral("1234"));
  openSecurity({600, 800});
  clickToggle(QStringLiteral("guard_require_release_table"));
  ORVO_WAIT_TRUE(draft().passcodeRequireReleaseTable);
  selectSection(QStringLiteral("print"));
  QWidget* row = waitShown(QStringLiteral("printJob_locked_sale"));
  ASSERT_NE(row, nullptr);
  // The toggles of the job rows share one name, so the search is limited to the row of the locked
  // sale.
  click(firstShown<QWidget>(row, QStringLiteral("jobToggle")));
  // The locked sale is the third print job, at index 2, in the draft and in the stored record
  // alike.
  ORVO_WAIT_TRUE(screen()->draft()->printJobs[2].enabled);
  EXPECT_TRUE(draft().passcodeRequireReleaseTable);  // kept while visiting another section
  EXPECT_FALSE(storedSettings().passcodeRequireReleaseTable);

  clickNamed(QStringLiteral("settingsSave"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  EXPECT_EQ(toast(), QStringLiteral("Settings saved."));
  const AppSettings stored = storedSettings();
  EXPECT_TRUE(stored.passcodeRequireReleaseTable);
  EXPECT_TRUE(stored.printJobs[2].enabled);
  // After Save the published record and the stored one must agree, with the edits of both sections
  // in them.
  EXPECT_EQ(container().read(appSettingsProvider), stored);
}

TEST_F(SettingsScreenTest, APhoneLayoutMakesTheClassicFrameCompact) {
  storeSettings([](AppSettings& settings) { settings.layout = QStringLiteral("mobile"); });
  openSettings();
  waitLoaded();
  QWidget* sidebar = waitShown(QStringLiteral("settingsSidebar"));
  ASSERT_NE(sidebar, nullptr);
  // The "mobile" layout is not a third frame: it is the classic one with its navigation drawn as a
  // strip.
  EXPECT_EQ(sidebar->property("settingsNav").toString(), QStringLiteral("strip"));
  EXPECT_FALSE(screen()->useModern());
}

// The stores of the page run one after the other, in the order they were asked for.
QCoro::Task<> slowWrite(std::shared_ptr<QStringList> log, QString name, int ms) {
  // The log and the name are parameters by value, so the coroutine keeps its own copies while it
  // is suspended; references could outlive what they refer to.
  co_await delay(std::chrono::milliseconds(ms));
  log->append(name);
}

TEST(SettingsSaveQueueTest, WritesEndInTheOrderTheyWereQueued) {
  auto queue = SettingsSaveQueue::create();
  auto log = std::make_shared<QStringList>();
  // The first write takes 80 ms and the second none, so run side by side the newer would end first
  // and the order in the log would be reversed.
  queue->enqueue([log] { return slowWrite(log, QStringLiteral("older list"), 80); });
  queue->enqueue([log] { return slowWrite(log, QStringLiteral("newer list"), 0); });
  // Nothing has finished yet, and a write that has been started still counts as pending.
  EXPECT_EQ(queue->pending(), 2);
  // Runs the event loop until the queue is empty, so the log is complete when it is compared.
  runTask(queue->idle());
  EXPECT_EQ(*log, (QStringList{QStringLiteral("older list"), QStringLiteral("newer list")}));
  EXPECT_EQ(queue->pending(), 0);
}

}  // namespace
}  // namespace orvo::test
