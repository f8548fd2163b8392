// The terminal section and the fresh device: opening a session on a device without a terminal opens the
// settings page at the terminal section; a name registers the device, and closing the page goes on to the
// open-session dialog.
#include "settings_ui_fixture.h"

#include <QPushButton>

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/session_ui/pos_open_session_dialog.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/settings/views/pos_terminal_settings_view.h"

namespace orvo::test {
namespace {

// Plays the cashier through real widgets and checks each outcome in the toast, in the device's
// stored TerminalRecord or in what the back end received. The parameterized test is one continuous
// flow: openSession is started once, stays pending while the settings page and then the dialog are
// used, and has to be done at the end, so each step builds on the state left by the one before.
// The rename test puts its record in place before the page opens, and the last test builds the
// view directly to look at it before its stored record has been read.
class TerminalSectionTest : public SettingsUiFixture, public ::testing::WithParamInterface<QSize> {};

TEST_P(TerminalSectionTest, AFreshDeviceRegistersItsTerminalAndOpensTheSession) {
  openWindow(QStringLiteral("en"), GetParam());
  // A fatal assertion inside a helper returns from the helper alone, so the test has to stop
  // itself here.
  ASSERT_FALSE(HasFatalFailure());
  // Waits out the load, so that the missing terminal below is the loaded answer and not a state
  // that is still to be filled.
  ORVO_WAIT_TRUE(!container().read(posSessionProvider).isLoading);
  ASSERT_FALSE(container().read(posSessionProvider).info.hasTerminal);

  // The call comes back with the flow still pending, which lets the test act on the page it opens;
  // the same flow later goes on to the dialog.
  RunningFlow flow = start(container().read(posSessionActionsProvider)->openSession(screenView(), container(), false));
  ORVO_WAIT_TRUE(screen() != nullptr);
  EXPECT_EQ(screen()->selectedId(), QStringLiteral("terminal"));
  // No footer on the terminal section; the device id reads "…" until the view has read the stored record.
  ORVO_WAIT_TRUE(screen()->isLoaded());
  ORVO_WAIT_TRUE(shown<PosTerminalSettingsView>(QStringLiteral("terminalSettingsView")) != nullptr);
  auto* view = shown<PosTerminalSettingsView>(QStringLiteral("terminalSettingsView"));
  EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsSave")), nullptr);
  EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsFooter")), nullptr);
  ORVO_WAIT_TRUE(view->isHydrated());
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("terminalDeviceId")) != nullptr);
  EXPECT_NE(shown<QLabel>(QStringLiteral("terminalDeviceId"))->text(), QStringLiteral("…"));
  EXPECT_EQ(shown<QFrame>(QStringLiteral("terminalStatusCard"))->property("statusCard").toString(), QStringLiteral("missing"));
  savePicture(QStringLiteral("fresh_terminal_%1").arg(GetParam().width()));

  // A name of blanks is refused and nothing is sent.
  const size_t before = requestsTo(branchPath("pos-terminals")).size();
  typeInto(shown<QLineEdit>(QStringLiteral("terminalNameField")), QStringLiteral("   "));
  click(shown<QPushButton>(QStringLiteral("terminalSaveButton")));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Enter a terminal name."));
  // The toast has been waited for, so the press is already handled. The count is compared with the
  // earlier one and not with zero, because requests to this path before the press do not matter
  // here.
  EXPECT_EQ(requestsTo(branchPath("pos-terminals")).size(), before);

  // The blanks around the name are deliberate: the stored record must hold "Till 2", so the name
  // has to be trimmed on its way there.
  typeInto(shown<QLineEdit>(QStringLiteral("terminalNameField")), QStringLiteral("  Till 2 "));
  click(shown<QPushButton>(QStringLiteral("terminalSaveButton")));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Terminal registered."));
  // The null check comes first, so the property is not read through a null pointer while no card
  // is shown.
  ORVO_WAIT_TRUE(shown<QFrame>(QStringLiteral("terminalStatusCard")) &&
                 shown<QFrame>(QStringLiteral("terminalStatusCard"))->property("statusCard").toString() ==
                     QStringLiteral("registered"));
  const std::optional<TerminalRecord> record =
      container().read(posOperationalStorageProvider)->getTerminal(QStringLiteral("1"), QStringLiteral("1"));
  // Fatal, because the lines below dereference the record.
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->name.value_or(QString()), QStringLiteral("Till 2"));
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("terminalIdLabel")) != nullptr);
  // The expected number is taken from the stored record, so the label and the record must agree
  // whatever id the terminal was given.
  EXPECT_EQ(shown<QLabel>(QStringLiteral("terminalIdLabel"))->text(), QStringLiteral("Terminal ID: %1").arg(record->id));
  EXPECT_EQ(shown<QPushButton>(QStringLiteral("terminalSaveButton"))->text(), QStringLiteral("Save"));
  savePicture(QStringLiteral("registered_terminal_%1").arg(GetParam().width()));

  // Closing the page goes on to the open-session dialog; 100.00 opens the session.
  PosToast::dismissCurrent();
  click(shown<QPushButton>(QStringLiteral("settingsHeaderClose")));
  ORVO_WAIT_TRUE(screen() == nullptr);
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  auto* dialog = shown<PosOpenSessionDialog>();
  ORVO_WAIT_TRUE(!dialog->isLoadingShifts());
  QLineEdit* amount = dialog->amountField();
  amount->setFocus();
  // Selecting the content makes the typed amount replace what the field holds instead of being
  // added to it.
  amount->selectAll();
  QTest::keyClicks(amount, QStringLiteral("100.00"));
  click(shown<PosDialogFooter>()->primaryButton());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_TRUE(container().read(posSessionProvider).info.isOpen);
  EXPECT_EQ(toast(), QStringLiteral("Cashier session opened."));
}

TEST_F(SettingsUiFixture, ARegisteredTerminalIsRenamed) {
  // This device is the demo branch's front counter.
  prefs_->setString(QStringLiteral("pos_persistent_device_id_v1"), QStringLiteral("demo-front-counter"));
  // The device id and the record are both stored before the page opens, so the view finds them
  // when it reads the storage.
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  openSettings(QStringLiteral("terminal"));
  waitLoaded();
  auto* view = waitShown<PosTerminalSettingsView>(QStringLiteral("terminalSettingsView"));
  ASSERT_NE(view, nullptr);
  ORVO_WAIT_TRUE(view->isHydrated() && !view->isBusy());
  ORVO_WAIT_EQ(waitShown<QLineEdit>(QStringLiteral("terminalNameField"))->text(), QStringLiteral("Front Counter"));
  EXPECT_EQ(waitShown<QPushButton>(QStringLiteral("terminalSaveButton"))->text(), QStringLiteral("Save"));
  // The trailing blank must be gone both in the device's record and in the back end's, which are
  // checked separately below.
  typeInto(waitShown<QLineEdit>(QStringLiteral("terminalNameField")), QStringLiteral("Front Till "));
  clickNamed(QStringLiteral("terminalSaveButton"));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Terminal name saved."));
  // The toast does not prove that the save has ended, so the records are read after the view stops
  // being busy.
  ORVO_WAIT_TRUE(!view->isBusy());
  EXPECT_EQ(container().read(posOperationalStorageProvider)->getTerminal(QStringLiteral("1"), QStringLiteral("1"))->name,
            std::optional<QString>(QStringLiteral("Front Till")));
  EXPECT_EQ(QString::fromStdString(records("pos_terminals")[0].value("name", std::string())), QStringLiteral("Front Till"));
}

TEST_F(SettingsUiFixture, TheTerminalSectionWaitsForTheStoredRecord) {
  // Until the view has read the stored record its name field and buttons are off and the device id reads
  // "…"; without a selected branch it shows only the notice.
  openWindow();
  ASSERT_FALSE(HasFatalFailure());
  // Nothing may wait between this line and the last isEnabled check: a wait runs the event loop,
  // which could let the stored record arrive and end the state being checked.
  auto* view = new PosTerminalSettingsView(container(), screen_);
  EXPECT_FALSE(view->isHydrated());
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("terminalDeviceId"))->text(), QStringLiteral("…"));
  EXPECT_FALSE(view->findChild<QLineEdit*>(QStringLiteral("terminalNameField"))->isEnabled());
  EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("terminalSaveButton"))->isEnabled());
  EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("terminalRefreshButton"))->isEnabled());
  view->show();
  ORVO_WAIT_TRUE(view->isHydrated());
  delete view;
}

// The saved pictures are named by width alone, as in fresh_terminal_1280 and fresh_terminal_600,
// so two sizes of the same width would share a picture name.
INSTANTIATE_TEST_SUITE_P(Widths, TerminalSectionTest, ::testing::Values(QSize(1280, 800), QSize(600, 800)));

}  // namespace
}  // namespace orvo::test
