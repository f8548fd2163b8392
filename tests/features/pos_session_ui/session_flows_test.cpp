// The cashier session at the till through its dialogs against the local back end, with the passcode 1234
// asked before opening, closing and cash movements: registering the terminal, opening with a shift,
// the running time, a cash-in in the summary, the order-tab and open-invoice blockers of a close, the
// printed summary and the toasts of each outcome.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/pos_terminal.h"
#include "core/providers/session_api_providers.h"
#include "core/services/pos_terminals_api.h"
#include "core/utils/money.h"
#include "core/widgets/pos_notifications.h"
#include "core/device/pos_passcode_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/screens/auth_gate.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/session_ui/pos_close_session_blocker_dialogs.h"
#include "features/pos/session_ui/pos_close_session_dialog.h"
#include "features/pos/session_ui/pos_open_session_dialog.h"
#include "features/pos/session_ui/pos_passcode_entry_dialog.h"
#include "features/pos/session_ui/pos_session_dialog_actions.h"
#include "features/pos/session_ui/pos_session_movements_panel.h"
#include "features/pos/session_ui/pos_session_nav_section.h"
#include "features/pos/session_ui/pos_session_summary_dialog.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look.h"
#include "platform/ui/pos_message_strip.h"
#include "session_ui_fixture.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

// Both shared pointers come by value so that the coroutine's frame holds its own copies across the
// suspension; references could outlive what they point to, since the caller returns as soon as the
// first await suspends.
QCoro::Task<> registerThisDevice(std::shared_ptr<PosTerminalsApi> terminals, std::shared_ptr<PosOperationalStorage> storage) {
  auto registering = terminals->registerTerminal(QStringLiteral("Counter Two"));
  const PosTerminal terminal = co_await std::move(registering);
  // The terminal goes into the device's storage only after the back end has answered, with the id
  // and device id from that answer. A failed registration would throw at the await or never get
  // here, leaving the storage as it was. The "1", "1" pair is the same one the tests later pass to
  // clearTerminal.
  storage->setTerminal(QStringLiteral("1"), QStringLiteral("1"), TerminalRecord{terminal.id, terminal.name, terminal.deviceId});
}

// Shared helpers for the flows below. They look things up in the container, the back end or the
// shown widgets at the moment of the call, so a result kept in a variable describes that moment
// and has to be fetched again after a flow has moved on.
class SessionFlowsTest : public SessionUiFixture {
protected:
  std::shared_ptr<PosSessionActions> actions() { return container().read(posSessionActionsProvider); }
  // Returns a copy. Changing it does not touch the provider; a test that wants a different state
  // edits the copy and hands it back with setState.
  PosSessionState state() { return container().read(posSessionProvider); }
  // Gives null when no dialog footer is showing, so a test waits for its dialog before clicking.
  // With dialogs stacked on one another the search is not tied to a particular one; there the
  // button is taken from the dialog itself with findChild.
  QPushButton* footerPrimary() {
    auto* footer = shown<PosDialogFooter>();
    return footer ? footer->primaryButton() : nullptr;
  }
  // The rest is either empty, for the list of sessions, or begins with a slash: "/open", or
  // "/%1/close" with the session id filled in, so that session 7 gives "/7/close" after the branch
  // path.
  static QString path(const QString& rest) { return branchPath("cashier-sessions") + rest; }
  void offerCashAndCard() {
    records("payment_methods") = backend::Json::array({{{"id", 1}, {"method", "cash"}, {"name", "cash"}},
                                                       {{"id", 2}, {"method", "card"}, {"name", "card"}}});
    // The provider reads the methods from the back end, so the records have to be in place before
    // this refresh; the other way round the payment dialog would still offer the earlier methods.
    runTask(container().notifier(posPaymentMethodsProvider).refreshFromApi());
  }
  // Points straight into the back end's data: writing through it changes the record without a
  // request, and reading it shows what the back end really holds. The callers dereference the
  // result unchecked, so the id must belong to an existing invoice.
  backend::Json* invoice(int id) { return backend().data().findRecord("1", "1", "invoices", QString::number(id)); }
  void typeAmount(QLineEdit* field, const QString& text) {
    // An ASSERT leaves just this helper, not the calling test, and it needs a function returning
    // void. A missing field is therefore reported here and the test carries on.
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Selecting everything first makes the typed text replace a prefilled amount instead of being
    // added to it. The text then arrives as key presses, so the field's own filtering applies to
    // it as it would at the till.
    field->selectAll();
    QTest::keyClicks(field, text);
  }
};

// One session from start to end, where each part builds on what the part before left behind: the
// terminal registered first, the open session, the movement, then the blockers. Parts can't be
// reordered or run alone without redoing that preparation.
TEST_F(SessionFlowsTest, FromRegisteringTheTerminalToClosingPastItsBlockers) {
  requirePasscode();
  useReceiptPrinter();
  FakeClock clock(QDateTime::currentDateTimeUtc().addSecs(10));
  // From here on the time moves by the advance calls below instead of by waiting. The override is
  // set before the session block is built, so that the block counts on this clock from its
  // beginning.
  const ScopedClockOverride useClock(clock);
  PosSessionNavSection* block = PosSessionNavSection::forSellingScreen(container(), false, false, screen_);
  block->show();
  ASSERT_FALSE(state().info.hasTerminal);
  // With no terminal yet, the button on the session block carries the hint about the missing
  // terminal. The same block is looked at again after the opening and after the close.
  EXPECT_EQ(shown<QPushButton>(QStringLiteral("sessionNavOpen"))->text(),
            PosSessionNavSection::openButtonLabel(tr(QStringLiteral("pos.session.no_terminal_hint"))));

  // Without a terminal the flow says so and sends the cashier to the settings page, where the test
  // registers this device with the back end.
  settingsPage_->whileOpen = [terminals = container().read(posTerminalsApiProvider),
                              storage = container().read(posOperationalStorageProvider)] {
    // The lambda passes its captures on to a free coroutine instead of being one itself. A lambda
    // coroutine would reach its captures through the lambda object, which may be gone when the
    // awaited call resumes; the function's parameters live in the coroutine's frame.
    return registerThisDevice(terminals, storage);
  };
  // Starting returns while the flow is still under way. From here the test answers what the flow
  // asks, in the order it asks: the terminal first, then the passcode, then the opening dialog.
  RunningFlow flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_EQ(toast(), tr(QStringLiteral("pos.session.register_terminal_first")));
  EXPECT_EQ(settingsPage_->sections, QStringList{QStringLiteral("terminal")});
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  auto* dialog = shown<PosOpenSessionDialog>();
  EXPECT_EQ(shown<QLabel>(QStringLiteral("openSessionTerminal"))->text(),
            tr(QStringLiteral("pos.session.terminal_label"), {{QStringLiteral("name"), QStringLiteral("Counter Two")}}));
  // The shifts arrive after the dialog is already visible, so the list is read only once the
  // loading has ended.
  ORVO_WAIT_TRUE(!dialog->isLoadingShifts());

  // 100.00 and the evening shift.
  auto* shifts = shown<QComboBox>(QStringLiteral("openSessionShift"));
  ASSERT_NE(shifts, nullptr);
  EXPECT_EQ(shifts->itemText(0), tr(QStringLiteral("pos.session.auto_shift")));
  const int evening = shifts->findText(QStringLiteral("Evening"));
  // The first entry is the automatic choice and findText gives -1 for a missing text, so a real
  // shift has to stand at an index above 0.
  ASSERT_GT(evening, 0);
  shifts->setCurrentIndex(evening);
  // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so the
  // signal is sent by hand to stand for the cashier's pick.
  Q_EMIT shifts->activated(evening);
  typeAmount(dialog->amountField(), QStringLiteral("100.00"));
  saveScreenshot(QStringLiteral("session-open-dialog-en"));
  // Dropping the earlier requests lets the check below count just what this click sends.
  backend().clearRequests();
  click(footerPrimary());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.opened_success")));
  EXPECT_EQ(toastColour(), kPosToastSuccess);
  const auto opens = requestsTo(path(QStringLiteral("/open")));
  ASSERT_EQ(opens.size(), 1u);
  // A key missing from the body reads as null here and fails the comparison, instead of throwing
  // and ending the test without a clear message.
  EXPECT_EQ(opens[0].json->value("opening_cash", backend::Json()), 100.0);
  // The choice has to reach the back end as the shift's id, 2, and not as its name or its place in
  // the list.
  EXPECT_EQ(backend::DataStore::idText(opens[0].json->value("business_shift_id", backend::Json())), QStringLiteral("2"));
  ASSERT_TRUE(state().info.isOpen);
  EXPECT_EQ(state().info.shift, QStringLiteral("Evening"));

  // The session block counts the time on the clock.
  ORVO_WAIT_EQ(block->durationText(), QStringLiteral("0h 0m"));
  EXPECT_TRUE(block->hasDurationTimer());
  // The text is read right after this without a wait, so the block has to have updated itself by
  // the time advance returns.
  clock.advance(30min);
  EXPECT_EQ(block->durationText(), QStringLiteral("0h 30m"));
  // The advances add up: 30 and 61 minutes make 91, shown as 1h 31m, which also takes the text
  // across a full hour.
  clock.advance(61min);
  EXPECT_EQ(block->durationText(), QStringLiteral("1h 31m"));

  // A cash-in of 20 shows in the summary.
  flow = start(actions()->showSummary(screenView(), container()));
  ORVO_WAIT_TRUE(shown<PosSessionSummaryDialog>() != nullptr);
  auto* summary = shown<PosSessionSummaryDialog>();
  // The movements panel is not there from the start, so the wait covers both the end of the
  // loading and the panel itself before its field is used.
  ORVO_WAIT_TRUE(!summary->isLoading() && summary->movementsPanel() != nullptr);
  EXPECT_EQ(summary->figure(QStringLiteral("pos.session.summary_opening_cash")), formatSar(100));
  // Just an amount is typed and no direction is chosen; the figure checked below shows that the
  // panel takes this as cash coming in.
  typeAmount(summary->movementsPanel()->amountField(), QStringLiteral("20"));
  click(shown<QAbstractButton>(QStringLiteral("movementAdd")));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_EQ(toast(), tr(QStringLiteral("pos.session.movement_saved")));
  // The toast can come before the summary has read its figures again, so the figure and the
  // movement list are waited for rather than checked at once.
  ORVO_WAIT_EQ(summary->figure(QStringLiteral("pos.session.summary_cash_in")), formatSar(20));
  ORVO_WAIT_EQ(summary->movements().size(), 1);
  // A saved movement empties the field, so that a further click does not find the same amount
  // still standing there.
  EXPECT_TRUE(summary->movementsPanel()->amountField()->text().isEmpty());
  saveScreenshot(QStringLiteral("session-summary-en"));
  click(shown<QAbstractButton>(QStringLiteral("sessionSummaryDone")));
  ORVO_WAIT_TRUE(flow.done());

  // Two order tabs keep the session open: the tab list and nothing else.
  PosOrderTabsNotifier& tabs = container().notifier(posOrderTabsProvider);
  // The session began with one tab, so this makes two. A single tab does not hold up a close, as
  // the later close in this test shows.
  tabs.addTab();
  backend().clearRequests();
  flow = start(actions()->closeSession(screenView(), container()));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("orderTabsDialog")) != nullptr);
  EXPECT_EQ(window_->findChildren<QFrame*>(QStringLiteral("orderTabRow")).size(), 2);
  saveScreenshot(QStringLiteral("session-order-tabs-en"));
  click(footerPrimary());
  ORVO_WAIT_TRUE(flow.done());
  // The tabs are checked before the passcode: the passcode is required in this test, and still no
  // pad appears and no close is sent.
  EXPECT_EQ(shown<QWidget>(QStringLiteral("passcodeDialog")), nullptr);
  EXPECT_TRUE(requestsTo(path(QStringLiteral("/%1/close").arg(*state().info.cashierSessionId))).empty());
  // Back to one tab, or the next close would stop at the tab list again and never reach the back
  // end.
  tabs.closeTab(container().read(posOrderTabsProvider).activeTabId);
  ASSERT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1);

  // The back end refuses for a held draft and an unpaid invoice: release the one, pay the other through
  // the split dialog (100 of it in cash), count the cash again and close with that count.
  const qint64 sessionId = *state().info.cashierSessionId;
  (*invoice(9001))["cashier_session_id"] = sessionId;
  (*invoice(2))["cashier_session_id"] = sessionId;
  (*invoice(2))["status"] = "unpaid";
  // Two methods are offered so that paying the invoice below goes through the split dialog, with a
  // field for cash and one for card.
  offerCashAndCard();
  flow = start(actions()->closeSession(screenView(), container()));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("closeSessionDialog")) != nullptr);
  typeAmount(shown<QLineEdit>(QStringLiteral("closeSessionAmount")), QStringLiteral("1,250.50"));
  EXPECT_EQ(shown<QLineEdit>(QStringLiteral("closeSessionAmount"))->text(), QStringLiteral("1250.50"))
      << "the field takes digits and the point only";
  // The back end answers this close with a refusal, and the flow turns that into the list of what
  // holds the session open.
  click(footerPrimary());
  ORVO_WAIT_TRUE(shown<PosCloseSessionOpenInvoicesDialog>() != nullptr);
  auto* blockers = shown<PosCloseSessionOpenInvoicesDialog>();
  // One row is the held draft 9001 and the other is invoice 2, both attached to this session
  // above.
  ASSERT_EQ(blockers->rows().size(), 2);
  saveScreenshot(QStringLiteral("session-open-invoices-en"));
  // The release asks its passcode; declining it releases nothing and the draft stays listed.
  setSettings([](AppSettings& settings) { settings.passcodeRequireReleaseOpenInvoice = true; });
  click(shown<QAbstractButton>(QStringLiteral("openInvoiceRelease")));
  ORVO_WAIT_TRUE(shown<PosPasscodeEntryDialog>() != nullptr);
  // Closing the pad counts as declining. The back end must not be asked to release the draft.
  click(shown<PosPasscodeEntryDialog>()->closeControl());
  // The number of rows is the same before and after a declined release, so it can't tell when the
  // attempt is over; the dialog no longer being busy can.
  ORVO_WAIT_TRUE(!blockers->isBusy());
  EXPECT_EQ(blockers->rows().size(), 2);
  EXPECT_FALSE((*invoice(9001))["tag_id"].is_null());
  click(shown<QAbstractButton>(QStringLiteral("openInvoiceRelease")));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_EQ(blockers->rows().size(), 1);
  EXPECT_TRUE((*invoice(9001))["tag_id"].is_null()) << "the draft left its table";
  click(shown<QAbstractButton>(QStringLiteral("openInvoicePay")));
  ORVO_WAIT_TRUE(shown<QLineEdit>(QStringLiteral("splitCashField")) != nullptr);
  typeAmount(shown<QLineEdit>(QStringLiteral("splitCashField")), QStringLiteral("100"));
  // 100 in cash and 195 by card make 295, which settles the invoice. The cash part is what changes
  // the drawer: the first count of 1250.50 becomes 1350.50 in the count below.
  typeAmount(shown<QLineEdit>(QStringLiteral("splitCardField")), QStringLiteral("195"));
  saveScreenshot(QStringLiteral("session-pay-blocker-split-en"));
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_EQ(blockers->rows().size(), 0);
  EXPECT_EQ((*invoice(2))["payment_status"], "close");
  const auto paid = requestsTo(branchPath("invoices") + QStringLiteral("/2/pay"));
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0].json->value("payments", backend::Json()),
            (backend::Json{{{"payment_method", "cash"}, {"amount", 100.0}}, {{"payment_method", "card"}, {"amount", 195.0}}}));
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("openInvoicesEmpty")) != nullptr);
  auto* closeButton = shown<QPushButton>(QStringLiteral("openInvoicesClose"));
  EXPECT_EQ(closeButton->text(), tr(QStringLiteral("pos.session.close_action")));
  EXPECT_EQ(closeButton->property("variant").toString(), QStringLiteral("success"));
  // With the list empty the same button is an ordinary close. Cash was taken in the meantime, so
  // it leads to the count dialog once more rather than sending the first count.
  click(closeButton);
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("closeSessionNote")) != nullptr);
  typeAmount(shown<QLineEdit>(QStringLiteral("closeSessionAmount")), QStringLiteral("1350.50"));
  // The button is looked up inside the count dialog, because the list of open invoices has not
  // been dismissed and footerPrimary is not tied to one dialog.
  click(shown<PosCloseSessionDialog>()->findChild<PosDialogFooter*>()->primaryButton());
  ORVO_WAIT_TRUE(flow.done());

  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.closed_success")) + QLatin1Char(' ') +
                         tr(QStringLiteral("pos.session.summary_print_sent")));
  EXPECT_EQ(toastColour(), kPosToastNeutral);
  EXPECT_FALSE(state().info.isOpen);
  const auto closes = requestsTo(path(QStringLiteral("/%1/close").arg(sessionId)));
  // The first request is the one refused for the blockers, the second is the one that closed the
  // session. The whole bodies are compared, so neither may carry a confirmation: by the second one
  // nothing was left to override.
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(*closes[0].json, (backend::Json{{"counted_cash", 1250.5}}));
  EXPECT_EQ(*closes[1].json, (backend::Json{{"counted_cash", 1350.5}}));
  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  EXPECT_TRUE(decodeEscPos(printer_.jobs().first(), 576).textLines.contains(QStringLiteral("SESSION SUMMARY")));
  // Once the session is closed there is no time left to count, so the block has to give up its
  // timer.
  ORVO_WAIT_TRUE(!block->hasDurationTimer());
}

// The ways an opening can end before its dialog appears, each leaving no dialog behind. They
// follow one another on the same state: no terminal, then a session already open, then a passcode
// not accepted.
TEST_F(SessionFlowsTest, OpeningThatEndsWithoutADialog) {
  // Without a terminal and nothing registered on the settings page: the flow ends there.
  RunningFlow flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.register_terminal_first")));
  EXPECT_EQ(dialogsOpen(), 0);

  // With a session open already: nothing at all.
  registerTerminal();
  openSessionDirectly();
  // The toast of the first part may still be showing. Without dismissing it, the empty toast
  // expected below could not prove that this flow said nothing.
  PosToast::dismissCurrent();
  flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), QString());
  EXPECT_EQ(dialogsOpen(), 0);

  // A refused passcode ends it silently, and so does a closed pad.
  runTask(container().notifier(posSessionProvider).closeSession(0));
  // The requirement is switched on after the session has been closed through the provider, which
  // goes past the dialogs, so the pad belongs to the flow started next.
  requirePasscode();
  flow = start(actions()->openSession(screenView(), container()));
  typePasscode(QStringLiteral("9999"));
  auto* pad = shown<PosPasscodeEntryDialog>();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->errorText(), tr(QStringLiteral("settings.passcode.invalid")));
  // A wrong code empties the digits and leaves the pad open for another try; the flow goes on
  // waiting until the pad is closed.
  EXPECT_EQ(pad->digitCount(), 0);
  click(pad->closeControl());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), QString());
  EXPECT_FALSE(state().info.isOpen);
}

// The session state still names a terminal the back office has since removed from this device: the flow
// follows the device and asks for a terminal, never offering to open on one the device no longer holds.
TEST_F(SessionFlowsTest, ATerminalRemovedBeforeOpeningIsAskedForAgain) {
  registerTerminal();
  ASSERT_TRUE(state().info.hasTerminal);
  // This changes the device's storage alone. The state keeps its old terminal, and the next line
  // makes sure of that, since otherwise the test would just repeat the case of a device with no
  // terminal.
  container().read(posOperationalStorageProvider)->clearTerminal(QStringLiteral("1"), QStringLiteral("1"));
  ASSERT_TRUE(state().info.hasTerminal) << "the state has not heard of it yet";

  RunningFlow flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.register_terminal_first")));
  EXPECT_EQ(settingsPage_->sections, QStringList{QStringLiteral("terminal")});
  EXPECT_EQ(dialogsOpen(), 0);
  // The flow does more than refuse: it also brings the state in line with the storage.
  EXPECT_FALSE(state().info.hasTerminal);
  EXPECT_TRUE(requestsTo(path(QStringLiteral("/open"))).empty());
}

// Adds the language as a parameter. Deriving from the other fixture brings in its helpers but does
// not run its TEST_F cases again; the TEST_P case below is what runs per language.
class SessionFlowsInLanguage : public SessionFlowsTest, public ::testing::WithParamInterface<const char*> {};

// The terminal goes while the open dialog shows: the refusal is the one statement left, the terminal line
// naming the removed terminal goes with it.
TEST_P(SessionFlowsInLanguage, ATerminalRemovedWhileTheDialogShowsLeavesOneStatement) {
  const QString language = QString::fromLatin1(GetParam());
  TranslationLoader::instance().setLanguage(language);
  // The window already exists when the language changes, so its direction is set here from the
  // application's to show the dialog right to left in Arabic.
  window_->setLayoutDirection(QGuiApplication::layoutDirection());
  registerTerminal();
  RunningFlow flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  auto* dialog = shown<PosOpenSessionDialog>();
  ORVO_WAIT_TRUE(!dialog->isLoadingShifts());
  EXPECT_EQ(dialog->terminalLine()->text(), tr(QStringLiteral("pos.session.terminal_label"),
                                               {{QStringLiteral("name"), QStringLiteral("Front Counter")}}));

  // The removal falls between the dialog being shown with its terminal and the click on its
  // button, so the check made when the flow began can no longer catch it.
  container().read(posOperationalStorageProvider)->clearTerminal(QStringLiteral("1"), QStringLiteral("1"));
  click(footerPrimary());
  // The sentence is compared as it stands, without tr, so the same English text is expected in
  // both languages.
  ORVO_WAIT_EQ(dialog->errorText(), QStringLiteral("No terminal registered on this device."));
  // After the refusal the dialog is usable again; a dialog left busy could not be cancelled below.
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_FALSE(dialog->terminalLine()->isVisible());
  EXPECT_FALSE(state().info.hasTerminal);
  saveScreenshot(QStringLiteral("session-open-no-terminal-") + language);
  click(shown<PosDialogFooter>()->cancelButton());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_TRUE(requestsTo(path(QStringLiteral("/open"))).empty());
}

// Runs the case once left to right and once right to left.
INSTANTIATE_TEST_SUITE_P(Languages, SessionFlowsInLanguage, ::testing::Values("en", "ar"));

TEST_F(SessionFlowsTest, AnOpenRefusedAsAlreadyOpenSyncsTheSession) {
  registerTerminal();
  // Another till opened a session on this terminal that this device does not know of yet.
  const qint64 elsewhere = openSessionDirectly();
  // The session is forgotten on this device in both places, here in the storage and below in the
  // state, while it stays open at the back end. With the state still open, the flow would end at
  // once without a dialog, as the test of openings without a dialog shows.
  container().read(posOperationalStorageProvider)->setSessionId(QStringLiteral("1"), QStringLiteral("1"), std::nullopt);
  PosSessionState stale = state();
  stale.info.isOpen = false;
  stale.session.reset();
  container().notifier(posSessionProvider).setState(stale);

  RunningFlow flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  ORVO_WAIT_TRUE(!shown<PosOpenSessionDialog>()->isLoadingShifts());
  click(footerPrimary());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.opened_success")));
  // The same id shows that the session opened elsewhere was taken over and no second one was made,
  // although the cashier sees the ordinary success toast.
  EXPECT_EQ(state().info.cashierSessionId, elsewhere);

  // When the sync finds none, the dialog shows the back end's message and stays open.
  runTask(container().notifier(posSessionProvider).closeSession(0));
  // The session was really closed just before, so this prepared refusal claims an open session
  // that the following sync can't find.
  backend().failNext("POST", path(QStringLiteral("/open")), 422,
                     backend::Json{{"message", "This terminal already has an open session."},
                                   {"errors", {{"pos_terminal_id", {"Taken."}}}}});
  flow = start(actions()->openSession(screenView(), container()));
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  auto* dialog = shown<PosOpenSessionDialog>();
  ORVO_WAIT_TRUE(!dialog->isLoadingShifts());
  click(footerPrimary());
  ORVO_WAIT_EQ(dialog->errorText(), QStringLiteral("This terminal already has an open session."));
  EXPECT_FALSE(dialog->isBusy());
  // A refusal does not end the flow; it goes on until the cashier cancels or an opening succeeds.
  EXPECT_FALSE(flow.done());
  click(shown<PosDialogFooter>()->cancelButton());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_FALSE(state().info.isOpen);
}

// A close the back end refuses in its own words (the key named back) leaves the session open and says why.
TEST_F(SessionFlowsTest, ARefusedCloseLeavesTheSessionOpenAndSaysWhy) {
  registerTerminal();
  const qint64 sessionId = openSessionDirectly();
  // This refusal is used up by one request. The later closes in this test meet the back end's own
  // rules, or the next refusal prepared for them.
  backend().refuseNext("POST", path(QStringLiteral("/%1/close").arg(sessionId)), 400,
                       backend::Json{{"message", "The ledger is being reconciled."}});
  RunningFlow flow = start(actions()->closeSession(screenView(), container()));
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  auto* dialog = shown<PosCloseSessionDialog>();
  click(footerPrimary());
  ORVO_WAIT_EQ(dialog->errorText(), QStringLiteral("The ledger is being reconciled."));
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_TRUE(state().info.isOpen) << "nothing is reported as closed";
  // The toast is compared with what it must not be, because the reason for the refusal stands in
  // the dialog.
  EXPECT_NE(toast(), tr(QStringLiteral("pos.session.closed_success")));

  // Closing anyway past open invoices sends the counted cash with the confirmation; a refusal of that
  // keeps the blocker dialog open with the back end's message.
  click(shown<PosDialogFooter>()->cancelButton());
  ORVO_WAIT_TRUE(flow.done());
  (*invoice(2))["cashier_session_id"] = sessionId;
  (*invoice(2))["status"] = "unpaid";
  flow = start(actions()->closeSession(screenView(), container()));
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  typeAmount(shown<QLineEdit>(QStringLiteral("closeSessionAmount")), QStringLiteral("80"));
  click(footerPrimary());
  ORVO_WAIT_TRUE(shown<PosCloseSessionOpenInvoicesDialog>() != nullptr);
  auto* blockers = shown<PosCloseSessionOpenInvoicesDialog>();
  // Prepared only once the list of open invoices is showing. Set any earlier, it would be used up
  // by the first close, which would then fail with this message instead of listing the invoices.
  backend().refuseNext("POST", path(QStringLiteral("/%1/close").arg(sessionId)), 403,
                       backend::Json{{"message", "Only a manager may close with open invoices."}});
  backend().clearRequests();
  click(shown<QAbstractButton>(QStringLiteral("openInvoicesClose")));
  ORVO_WAIT_EQ(blockers->errorText(), QStringLiteral("Only a manager may close with open invoices."));
  EXPECT_TRUE(state().info.isOpen);
  // The second click goes through because the prepared refusal has been used. The dialog can be
  // tried again without starting the flow over.
  click(shown<QAbstractButton>(QStringLiteral("openInvoicesClose")));
  ORVO_WAIT_TRUE(flow.done());
  const auto closes = requestsTo(path(QStringLiteral("/%1/close").arg(sessionId)));
  ASSERT_EQ(closes.size(), 2u);
  // 80 is the count typed before the list appeared. Nothing was paid from the list, so it still
  // holds and is sent again, now with the confirmation.
  EXPECT_EQ(*closes.back().json, (backend::Json{{"counted_cash", 80.0}, {"confirm", true}}));
  EXPECT_TRUE(toast().startsWith(tr(QStringLiteral("pos.session.closed_success")))) << toast().toStdString();
  EXPECT_FALSE(state().info.isOpen);
}

// A keep-open sale paid in cash from the close's blockers puts that cash in the drawer after it was counted:
// the close asks for the count again (saying why) and records that, not the count typed before the payment.
TEST_F(SessionFlowsTest, ACloseAfterAPaymentFromItsBlockersTakesTheCountAgain) {
  registerTerminal();
  // With cash as the sole method the payment below needs no split dialog: one click on Pay settles
  // the invoice.
  records("payment_methods") = backend::Json::array({{{"id", 1}, {"method", "cash"}, {"name", "cash"}}});
  runTask(container().notifier(posPaymentMethodsProvider).refreshFromApi());
  // The modern run keeps a held draft listed, so the close after the payment is a close anyway.
  const struct {
    const char* name;
    bool modern;
    const char* closeControl;
    // Tells whether the draft is attached to the session as well. If so, a row is left after the
    // payment and the close has to carry the confirmation.
    bool draftStays;
  } looks[] = {{"classic", false, "dialogClose", false}, {"modern", true, "sessionDialogClose", true}};
  // The two looks build their confirm button differently, so it is looked up by look. Searching
  // inside the given dialog keeps the blockers dialog beneath it out of the result.
  auto confirmOf = [](PosCloseSessionDialog* dialog, bool modern) -> QWidget* {
    if (modern) return dialog->findChild<QAbstractButton*>(QStringLiteral("closeSessionConfirm"));
    return dialog->findChild<PosDialogFooter*>()->primaryButton();
  };
  // Both rounds share one back end. The first ends with its session closed and invoice 2 paid, so
  // each round opens a session of its own and puts the invoice back to unpaid.
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    const qint64 sessionId = openSessionDirectly(100);
    const QString closePath = path(QStringLiteral("/%1/close").arg(sessionId));
    (*invoice(2))["cashier_session_id"] = sessionId;
    (*invoice(2))["payment_status"] = "open";
    (*invoice(2))["total"] = 40.25;
    // The first round leaves its cash payment on the invoice, and the second must not start with
    // it. Erasing a key that isn't there does nothing, so the first round is unaffected.
    invoice(2)->erase("payment_method");
    invoice(2)->erase("payments");
    if (look.draftStays) (*invoice(9001))["cashier_session_id"] = sessionId;

    RunningFlow flow = start(actions()->closeSession(screenView(), container(), look.modern));
    ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
    // 100 is the opening cash, and thus the right count as long as the sale is unpaid.
    typeAmount(shown<PosCloseSessionDialog>()->amountField(), QStringLiteral("100"));
    click(confirmOf(shown<PosCloseSessionDialog>(), look.modern));
    ORVO_WAIT_TRUE(shown<PosCloseSessionOpenInvoicesDialog>() != nullptr);
    auto* blockers = shown<PosCloseSessionOpenInvoicesDialog>();
    // Closing anyway before any payment sends the first count, with no question.
    backend().refuseNext("POST", closePath, 403, backend::Json{{"message", "Only a manager may close with open invoices."}});
    click(shown<QAbstractButton>(QStringLiteral("openInvoicesClose")));
    ORVO_WAIT_EQ(blockers->errorText(), QStringLiteral("Only a manager may close with open invoices."));
    EXPECT_EQ(shown<PosCloseSessionDialog>(), nullptr);
    // The plain close that brought up the list is also among the requests, so the last one is
    // taken.
    EXPECT_EQ(*requestsTo(closePath).back().json, (backend::Json{{"counted_cash", 100.0}, {"confirm", true}}));

    click(shown<QAbstractButton>(QStringLiteral("openInvoicePay")));
    ORVO_WAIT_EQ(blockers->rows().size(), look.draftStays ? 1 : 0);
    ASSERT_EQ((*invoice(2))["payment_status"], "close");
    EXPECT_EQ((*invoice(2))["payment_method"], "cash");
    // Without this the earlier closes would still be listed and the check that a dismissed count
    // sends nothing would fail.
    backend().clearRequests();

    // The count is asked again, saying why; dismissing it sends nothing and keeps the dialog.
    click(shown<QAbstractButton>(QStringLiteral("openInvoicesClose")));
    ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
    auto* recount = shown<PosCloseSessionDialog>();
    ASSERT_NE(shown<QLabel>(QStringLiteral("closeSessionNote")), nullptr);
    EXPECT_EQ(shown<QLabel>(QStringLiteral("closeSessionNote"))->text(),
              tr(QStringLiteral("pos.session.count_again_after_payment")));
    saveScreenshot(QStringLiteral("session-count-again-") + QLatin1String(look.name) + QStringLiteral("-en"));
    click(recount->findChild<QAbstractButton*>(QLatin1String(look.closeControl)));
    ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() == nullptr);
    // The count dialog disappears before the blockers dialog has necessarily finished handling the
    // dismissal, so its busy state is waited for as well.
    ORVO_WAIT_TRUE(!blockers->isBusy());
    EXPECT_TRUE(blockers->errorText().isEmpty());
    EXPECT_FALSE(flow.done());
    EXPECT_TRUE(requestsTo(closePath).empty());

    click(shown<QAbstractButton>(QStringLiteral("openInvoicesClose")));
    ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
    // The opening 100 and the 40.25 just paid in cash make 140.25.
    typeAmount(shown<PosCloseSessionDialog>()->amountField(), QStringLiteral("140.25"));
    click(confirmOf(shown<PosCloseSessionDialog>(), look.modern));
    ORVO_WAIT_TRUE(flow.done());
    EXPECT_FALSE(state().info.isOpen);
    const auto closes = requestsTo(closePath);
    ASSERT_EQ(closes.size(), 1u);
    backend::Json expectedClose{{"counted_cash", 140.25}};
    // In the classic round the body is the count alone; in the modern one the draft is still
    // listed, so the confirmation comes with it.
    if (look.draftStays) expectedClose["confirm"] = true;
    EXPECT_EQ(*closes[0].json, expectedClose);
    const backend::Json* closed = backend().data().findRecord("1", "1", "cashier_sessions", QString::number(sessionId));
    ASSERT_NE(closed, nullptr);
    // The back end works out the same 140.25 from the opening cash and the cash sale, and the
    // difference is 0. Had the first count of 100 been sent, the record would be off by 40.25.
    EXPECT_EQ((*closed)["expected_cash"], 140.25);
    EXPECT_EQ((*closed)["difference"], 0.0) << "the drawer holds what was counted";
  }
}

// The back end closed the session, but the connection dropped before the terminal's sessions could be read
// again: the till shows the session closed, not still open with a "closed" toast over it.
TEST_F(SessionFlowsTest, AClosedSessionIsNotShownOpenWhenTheSessionsCannotBeReadAfterwards) {
  registerTerminal();
  const qint64 sessionId = openSessionDirectly();
  ASSERT_TRUE(state().info.isOpen);
  backend().failNext("GET", path(QStringLiteral("/current")), 503);
  // Both ways of reading the sessions fail, the current one and the list, so neither can stand in
  // for the other. They are prepared before the close because the provider reads again as part of
  // closing.
  backend().failNext("GET", path(QString()), 503);

  runTask(container().notifier(posSessionProvider).closeSession(25));

  // Makes sure that the close itself reached the back end, so that what follows is about a closed
  // session and not about a close that failed.
  ASSERT_EQ(requestsTo(path(QStringLiteral("/%1/close").arg(sessionId))).size(), 1u);
  EXPECT_FALSE(state().info.isOpen);
  EXPECT_FALSE(state().session.has_value());
  EXPECT_FALSE(state().info.cashierSessionId.has_value());
  // Just the session is cleared. The terminal stays, or the cashier would be sent to register it
  // again.
  EXPECT_TRUE(state().info.hasTerminal);

  // Back online, the next session opens as usual.
  openSessionDirectly();
  EXPECT_TRUE(state().info.isOpen);
}

// Reasons the till knows by itself end the close with an error toast before any dialog opens.
TEST_F(SessionFlowsTest, TheLocalReasonsToKeepASessionOpen) {
  registerTerminal();
  openSessionDirectly();
  // The cart takes its product from the cached catalog, so the catalog has to be there before a
  // case adds one.
  runTask(container().notifier(posCatalogSyncProvider).ensureCached());
  const struct {
    const char* name;
    bool lines;
    bool draft;
    QString expected;
  } cases[] = {
      {"lines in the cart", true, false, tr(QStringLiteral("pos.session.close_blocked_cart"))},
      {"a draft continued", false, true, tr(QStringLiteral("pos.session.close_blocked_draft"))},
      {"both, the cart first", true, true,
       tr(QStringLiteral("pos.session.close_blocked_cart")) + QLatin1Char(' ') + tr(QStringLiteral("pos.session.close_blocked_draft"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused close leaves the cart and the draft as they were, so each case first clears what
    // the one before set up. Otherwise the lines of the first case would turn the second into the
    // combined one.
    cart().voidOrder();
    container().notifier(posOrderTypesProvider).setDraftInvoiceId(std::nullopt);
    if (c.lines) cart().addProduct(product(QStringLiteral("Hummus")));
    if (c.draft) container().notifier(posOrderTypesProvider).setDraftInvoiceId(QStringLiteral("9001"));
    RunningFlow flow = start(actions()->closeSession(screenView(), container()));
    ORVO_WAIT_TRUE(flow.done());
    EXPECT_EQ(toast(), c.expected);
    EXPECT_EQ(toastColour(), kPosToastError);
    EXPECT_EQ(dialogsOpen(), 0);
  }
}

// Calls the toast function directly with prepared print results, so no session, printer or request
// is involved.
TEST_F(SessionFlowsTest, TheCloseToastTellsHowTheSummaryPrinted) {
  const struct {
    const char* name;
    // Empty means that no printing took place, which is different from a print that failed: the
    // toast then says nothing about the summary.
    std::optional<PrintResult> print;
    QString text;
    QColor colour;
  } cases[] = {
      {"no print at close", std::nullopt, tr(QStringLiteral("pos.session.closed_success")), kPosToastNeutral},
      {"printed", PrintResult::ok(1),
       tr(QStringLiteral("pos.session.closed_success")) + QLatin1Char(' ') + tr(QStringLiteral("pos.session.summary_print_sent")),
       kPosToastNeutral},
      {"failed with a message", PrintResult::failure(QStringLiteral("No receipt printer configured.")),
       tr(QStringLiteral("pos.session.closed_success")) + QStringLiteral(" No receipt printer configured."), kPosToastWarning},
      {"failed without one", PrintResult{false, std::nullopt, 0},
       tr(QStringLiteral("pos.session.closed_success")) + QLatin1Char(' ') + tr(QStringLiteral("pos.session.summary_print_failed")),
       kPosToastWarning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text begins with the successful close in all of these cases. A failed print adds its own
    // message, or a general one if it has none, and turns the colour to warning rather than error,
    // since the session did close.
    PosSessionDialogActions::showCloseSuccess(*screenView(), SessionCloseResult{c.print});
    EXPECT_EQ(toast(), c.text);
    EXPECT_EQ(toastColour(), c.colour);
  }
}

TEST_F(SessionFlowsTest, TheClassicSummaryTellsHowItPrintedInAStripAtTheBottomAndTheModernInItsToast) {
  const struct {
    const char* name;
    bool modern;
    // What the test arranges, while failure is what it then expects to see.
    bool fetchFails;
    bool failure;
  } cases[] = {
      {"classic, printed", false, false, false},
      {"classic, session not fetched", false, true, true},
      {"modern, printed", true, false, false},
      {"modern, session not fetched", true, true, true},
  };
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    openWindow(language, QSize(1024, 600));
    registerTerminal();
    useReceiptPrinter();
    // The session from the first language may still be open in the second round, and a further
    // opening is not wanted then.
    if (!state().info.isOpen) openSessionDirectly();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + language.toStdString());
      // The back end's message is shown as received, so a failure reads the same in both
      // languages, while the success text is translated.
      const QString text = c.failure ? QStringLiteral("Print server down") : tr(QStringLiteral("pos.session.summary_print_sent"));
      // A message left from the case before would satisfy the wait below before this print has
      // said anything.
      PosToast::dismissCurrent();
      PosMessageStrip::dismissCurrent();
      RunningFlow flow = start(actions()->showSummary(screenView(), container(), c.modern));
      ORVO_WAIT_TRUE(shown<PosSessionSummaryDialog>() && !shown<PosSessionSummaryDialog>()->isLoading());
      auto* summary = shown<PosSessionSummaryDialog>();
      if (c.fetchFails) {
        // Prepared after the summary has loaded, so that it hits the session fetched for printing
        // and not a request of the loading.
        backend().failNext("GET", path(QStringLiteral("/%1").arg(*state().info.cashierSessionId)), 500,
                           backend::Json{{"message", "Print server down"}});
      }
      click(shown<QAbstractButton>(QStringLiteral("sessionSummaryPrint")));
      // Either kind of message ends the wait. If the wrong one appears, the checks below name it
      // instead of the test running into a timeout.
      ORVO_WAIT_TRUE(!summary->isPrinting() && (PosMessageStrip::current() || PosToast::current()));
      if (c.modern) {
        EXPECT_EQ(PosMessageStrip::current(), nullptr);
        ASSERT_NE(PosToast::current(), nullptr);
        EXPECT_EQ(PosToast::current()->message(), text);
        EXPECT_EQ(toastColour(), c.failure ? kPosToastError : kPosToastNeutral);
      } else {
        EXPECT_EQ(PosToast::current(), nullptr);
        PosMessageStrip* strip = PosMessageStrip::current();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->message(), text);
        EXPECT_EQ(strip->isFailure(), c.failure);
        const ColorTokens colors = tokensOf(summary).colors;
        EXPECT_EQ(strip->background(), c.failure ? colors.error : colors.messageStrip);
        // Across the bottom edge of the window, below the dialog.
        const QRect box(strip->mapTo(window_.get(), QPoint(0, 0)), strip->size());
        EXPECT_EQ(box.left(), 0);
        EXPECT_EQ(box.width(), window_->width());
        // QRect::bottom is the last row inside the rectangle, so a strip flush with the edge of a
        // window 600 high ends at 599.
        EXPECT_EQ(box.bottom(), window_->height() - 1);
        EXPECT_GT(box.height(), 0);
        EXPECT_TRUE(strip->isVisible());
        const QLabel* text = strip->findChild<QLabel*>(QStringLiteral("posMessageStripText"));
        ASSERT_NE(text, nullptr);
        // The strip has to be at least as high as its text asks for, or the message would be cut
        // off.
        EXPECT_GE(box.height(), text->sizeHint().height());
        EXPECT_EQ(text->palette().color(QPalette::WindowText), colors.onStatus);
        saveScreenshot(QStringLiteral("session-summary-print-strip-%1-%2").arg(c.failure ? "failed" : "sent", language));
        // It keeps to the window's bottom edge when the window grows.
        window_->resize(1280, 700);
        // The strip follows the window through events, so its new place is waited for: in a window
        // 700 high its bottom row is 699.
        ORVO_WAIT_EQ(QRect(strip->mapTo(window_.get(), QPoint(0, 0)), strip->size()).bottom(), window_->height() - 1);
        EXPECT_EQ(strip->width(), window_->width());
        // The next case measures against the window again and expects its usual size.
        window_->resize(1024, 600);
      }
      click(shown<QAbstractButton>(QStringLiteral("sessionSummaryDone")));
      ORVO_WAIT_TRUE(flow.done());
    }
  }
}

// The sign-out is checked with the real gate in the window, since it is the gate that has to move
// from the selling screen to the login.
TEST_F(SessionFlowsTest, ClosingSignsOutWhenTheSettingsAskForIt) {
  registerTerminal();
  openSessionDirectly();
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("1234"));
  // The settings are saved as a whole, so they start from a copy of the current ones and keep the
  // values not changed here.
  AppSettings settings = container().read(appSettingsProvider);
  settings.layoutSelected = true;
  settings.logoutOnSessionClose = true;
  settings.passcodeRequireCloseSession = true;
  runTask(container().notifier(appSettingsProvider).save(settings));
  prefs_->setInt(QStringLiteral("pos_layout_onboarding_version"), 2);

  // The program's gate over the window, as far as the selling screen.
  auto* gate = new AuthGate(container(), screen_);
  auto* fill = new QVBoxLayout(screen_);
  fill->setContentsMargins(0, 0, 0, 0);
  // Adding the gate to the layout makes it a child of screen_, which then deletes it; the test
  // must not.
  fill->addWidget(gate);
  // Looks the screen up again on each call and gives null while it is missing or hidden. A pointer
  // kept across the sign-out could refer to a widget that is gone.
  const auto sellingScreen = [gate] {
    QWidget* screen = gate->findChild<QWidget*>(QStringLiteral("posScreen"));
    return screen && screen->isVisible() ? screen : nullptr;
  };
  ORVO_WAIT_TRUE_FOR(sellingScreen() != nullptr, 20000);

  // The flow runs from the selling screen inside the gate, the one the sign-out takes away, so it
  // has to come to its end even though its starting point does not last.
  RunningFlow flow = start(actions()->closeSession(posViewContextOf(sellingScreen()), container()));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  click(footerPrimary());
  ORVO_WAIT_TRUE_FOR(flow.done(), 15000);
  EXPECT_TRUE(toast().startsWith(tr(QStringLiteral("pos.session.closed_success")))) << toast().toStdString();
  ORVO_WAIT_EQ_FOR(gate->currentStep(), QStringLiteral("login"), 15000);
  // The value may be absent as a whole or present with no user in it; both are flattened to an
  // empty optional and count as signed out.
  EXPECT_FALSE(container().read(authProvider).valueOrNull().value_or(std::nullopt).has_value());
  EXPECT_EQ(dialogsOpen(), 0);
}

// On a phone-wide window the summary keeps within the window: its large figures shrink to their tiles
// instead of pushing the tiles, the totals and the cashier's name past the dialog's edge.
TEST_F(SessionFlowsTest, TheSummaryFitsANarrowWindowWithLargeFigures) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    openWindow(QStringLiteral("en"), QSize(400, 760));
    registerTerminal();
    if (!state().info.isOpen) openSessionDirectly(150000);
    const qint64 session = *state().info.cashierSessionId;
    // The invoices go straight into the back end's data. The ids differ by look so that the second
    // round does not repeat a record, and the payment method differs so that the large amount
    // lands in cash in one round and in card in the other.
    records("invoices").push_back({{"id", modern ? 99002 : 99001}, {"status", "issued"}, {"payment_status", "close"},
                                   {"payment_method", modern ? "card" : "cash"}, {"total", 123456.78},
                                   {"cashier_session_id", session}});
    // The records were added behind the provider's back, so it has to read them before the summary
    // opens.
    runTask(container().notifier(posSessionProvider).refresh());

    RunningFlow flow = start(actions()->showSummary(screenView(), container(), modern));
    ORVO_WAIT_TRUE(shown<PosSessionSummaryDialog>() && !shown<PosSessionSummaryDialog>()->isLoading());
    auto* summary = shown<PosSessionSummaryDialog>();
    // Layout changes are posted as events; delivering them now makes the positions below the final
    // ones.
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(summary->mapTo(window_.get(), QPoint(summary->width(), 0)).x(), window_->width());
    QWidget* body = summary->findChild<QWidget*>(QStringLiteral("sessionSummaryBody"));
    ASSERT_NE(body, nullptr);
    const QRect visible(body->mapTo(summary, QPoint(0, 0)), body->size());
    const QList<QLabel*> values = summary->findChildren<QLabel*>(QStringLiteral("sessionSummaryFigureValue"));
    // Also guards the loop below, which would pass without checking anything if no figure were
    // found.
    ASSERT_EQ(values.size(), 3);
    for (QLabel* value : values) {
      const int right = value->mapTo(summary, QPoint(value->width(), 0)).x();
      // QRect::right is the last column inside, while the mapped edge lies one past the label.
      // With a body from 20 and 360 wide, right is 379 and a label ending exactly at the edge
      // gives 380, hence the 1.
      EXPECT_LE(right, visible.right() + 1) << value->text().toStdString();
    }
    click(shown<QAbstractButton>(QStringLiteral("sessionSummaryDone")));
    ORVO_WAIT_TRUE(flow.done());
  }
}

// Nothing is registered or opened here, so the flow has no session to show and ends with the toast
// that asks for one.
TEST_F(SessionFlowsTest, TheSummaryNeedsAnOpenSession) {
  RunningFlow flow = start(actions()->showSummary(screenView(), container()));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(toast(), tr(QStringLiteral("pos.session.open_first")));
  EXPECT_EQ(dialogsOpen(), 0);
}

}  // namespace
}  // namespace orvo::test
