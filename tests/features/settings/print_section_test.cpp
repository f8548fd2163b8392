// The print section and the printer connection dialog against the fake network printer and the recording
// spooler: saving, testing, editing and removing printers, the paper width, and what is stored at once
// and what waits for Save.
#include "settings_ui_fixture.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>

#include "core/printing/printer_facade.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/settings/views/print_settings_view.h"
#include "features/settings/views/printer_connect_dialog.h"
#include "features/settings/widgets/settings_controls.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Returns a copy of the first job with this id, so the result stays usable when the settings
// passed in are a temporary. An unknown id gives a default-constructed job rather than a failure,
// so a mistyped id shows up only as wrong field values.
PrintJobSetting jobIn(const AppSettings& settings, const char* id) {
  for (const PrintJobSetting& job : settings.printJobs) {
    if (job.id == QLatin1String(id)) return job;
  }
  return {};
}

// Holds the steps the tests below share. The usual order is openPrint, enableJob, openDialogFor,
// enterNetworkPrinter, pressSave, because each step clicks something that the one before it
// brought up.
class PrintSectionTest : public SettingsUiFixture {
protected:
  void openPrint(const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    openSettings(QStringLiteral("print"), language, size);
    waitLoaded();
    ORVO_WAIT_TRUE(view() != nullptr);
  }
  // This and the two lookups below search again on each call and keep no pointer. The tests read a
  // null dialog() as "the dialog has closed", so its result must be fetched anew after any step
  // that may close it.
  PrintSettingsView* view() const { return shown<PrintSettingsView>(QStringLiteral("printSettingsView")); }
  PrinterConnectDialog* dialog() const { return shown<PrinterConnectDialog>(QStringLiteral("printerConnectDialog")); }
  QWidget* jobRow(const char* id) const { return shown<QWidget>(QStringLiteral("printJob_") + QLatin1String(id)); }
  // Polls for up to two seconds, finding the row anew on each pass, since the row may be missing
  // or replaced while the view updates. Null after the timeout means the control never showed. A
  // test that expects null therefore waits the full two seconds, and fails if the control shows at
  // any poll within them.
  template <typename T>
  T* inJob(const char* id, const char* name) {
    T* found = nullptr;
    (void)QTest::qWaitFor([&] {
      QWidget* row = jobRow(id);
      found = row ? firstShown<T>(row, QString::fromLatin1(name)) : nullptr;
      return found != nullptr;
    }, 2000);
    return found;
  }
  // Clicks a toggle rather than setting a state, so the job must be off beforehand; called on an
  // enabled job it would switch it off and the wait below would fail.
  void enableJob(const char* id) {
    ORVO_WAIT_TRUE(inJob<SettingsToggle>(id, "jobToggle") != nullptr);
    click(inJob<SettingsToggle>(id, "jobToggle"));
    ORVO_WAIT_TRUE(view()->job(QString::fromLatin1(id)).enabled);
  }
  // Opens the dialog from the job's add button and waits for its queue listing.
  void openDialogFor(const char* id) {
    ORVO_WAIT_TRUE(inJob<QPushButton>(id, "jobConnectButton") != nullptr);
    click(inJob<QPushButton>(id, "jobConnectButton"));
    // The dialog must exist before its state is read, hence the order of the conditions. The wait
    // also needs at least one queue in the listing, so an empty spooler would make it time out.
    ORVO_WAIT_TRUE(dialog() != nullptr && !dialog()->isDiscovering() && !dialog()->queueNames().isEmpty());
  }
  // Clicks the network kind only when it is not already chosen, so it can be called again on the
  // same open dialog, as the loop over bad addresses does. The fields are waited for because they
  // may appear only after the kind has changed.
  void enterNetworkPrinter(const QString& host, const QString& port) {
    if (dialog()->buildDraft().kind != PrinterConnectionKind::tcp) clickNamed(QStringLiteral("printerKind_tcp"));
    typeInto(waitShown<QLineEdit>(QStringLiteral("printerHostField")), host);
    typeInto(waitShown<QLineEdit>(QStringLiteral("printerPortField")), port);
  }
  // Does not wait for the outcome. The caller waits either for dialog() to become null, which is a
  // save that went through, or for errorText(), which is a refusal that leaves the dialog open.
  void pressSave() {
    clickNamed(QStringLiteral("printerSaveButton"));
  }
  QString fakePort() const { return QString::number(printer_.port()); }
};

TEST_F(PrintSectionTest, ANetworkPrinterIsSavedAtOnceAndKeptAfterCancel) {
  openPrint();
  enableJob("receipt");
  EXPECT_NE(inJob<QLabel>("receipt", "jobErrorIcon"), nullptr);  // enabled without a printer
  openDialogFor("receipt");
  // A new printer opens on the Windows-queue kind with the first queue chosen.
  EXPECT_EQ(dialog()->selectedQueue(), std::optional<QString>(QStringLiteral("Counter Receipt")));
  EXPECT_EQ(dialog()->buildDraft().kind, PrinterConnectionKind::usb);
  EXPECT_NE(waitShown(QStringLiteral("printerCashDrawer")), nullptr);
  savePicture(QStringLiteral("print_dialog_classic_en"));

  enterNetworkPrinter(QStringLiteral("127.0.0.1"), fakePort());
  pressSave();
  ORVO_WAIT_TRUE(dialog() == nullptr);
  // The closed dialog does not by itself show that the printer list and the job's tile have been
  // updated, so both are waited for before the tile's texts are read.
  ORVO_WAIT_EQ(facade()->invoicePrinters().size(), 1);
  ORVO_WAIT_TRUE(inJob<QPushButton>("receipt", "printerTileEdit") != nullptr);
  EXPECT_EQ(inJob<QPushButton>("receipt", "printerTileEdit")->text(), QStringLiteral("80mm · Image"));
  EXPECT_EQ(inJob<QLabel>("receipt", "printerTileName")->text(), QStringLiteral("Network 127.0.0.1:%1").arg(fakePort()));
  EXPECT_EQ(inJob<QLabel>("receipt", "jobErrorIcon"), nullptr);
  // The job is stored at once, before any Save.
  const QString name = QStringLiteral("Network 127.0.0.1:%1").arg(fakePort());
  ORVO_WAIT_TRUE(jobIn(storedSettings(), "receipt").printerName == name);
  EXPECT_TRUE(jobIn(storedSettings(), "receipt").enabled);
  savePicture(QStringLiteral("print_jobs_classic_en"));

  PosToast::dismissCurrent();
  clickNamed(QStringLiteral("settingsCancel"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  EXPECT_TRUE(jobIn(storedSettings(), "receipt").enabled);
  // Cancel must leave the job in the running app's settings as well as in the stored ones, so the
  // provider is read here besides the storage.
  EXPECT_EQ(jobIn(container().read(appSettingsProvider), "receipt").printerName, name);
  EXPECT_EQ(facade()->invoicePrinters().size(), 1);
}

TEST_F(PrintSectionTest, TheArabicTestReachesThePrinterAndAnEditReplacesIt) {
  SavedPrinterDevice counter;
  counter.id = QStringLiteral("counter");
  counter.kind = PrinterConnectionKind::tcp;
  counter.displayName = QStringLiteral("Network 127.0.0.1:%1").arg(printer_.port());
  counter.host = QStringLiteral("127.0.0.1");
  counter.port = printer_.port();
  // The facade is loaded before the list is saved, and both are done before the screen opens, so
  // the section finds the printer already there.
  runTask(facade()->ensureLoaded());
  runTask(facade()->saveInvoicePrinters({counter}));
  AppSettings settings = container().read(appSettingsProvider);
  // The first job in the list is the receipt job. Only its switch is set here and no printer name
  // is given.
  settings.printJobs[0].enabled = true;
  runTask(container().notifier(appSettingsProvider).save(settings));
  openPrint(QStringLiteral("ar"));
  ORVO_WAIT_TRUE(inJob<QPushButton>("receipt", "printerTileEdit") != nullptr);
  click(inJob<QPushButton>("receipt", "printerTileEdit"));
  ORVO_WAIT_TRUE(dialog() != nullptr);
  // An edit lists no queues by itself and shows the printer's address.
  EXPECT_TRUE(dialog()->queueNames().isEmpty());
  EXPECT_EQ(waitShown<QLineEdit>(QStringLiteral("printerHostField"))->text(), QStringLiteral("127.0.0.1"));

  clickNamed(QStringLiteral("printerTestImage"));
  // The job must arrive at the fake printer itself; the toast checked next only shows what the
  // user is told.
  ORVO_WAIT_TRUE(!printer_.jobs().isEmpty());
  ORVO_WAIT_TRUE(toast().contains(QStringLiteral("TCP 127.0.0.1:%1").arg(fakePort())));
  savePicture(QStringLiteral("print_dialog_classic_ar"));

  // A new host replaces the printer instead of adding a second one.
  PosToast::dismissCurrent();
  // Saving connects to the printer, as the closed port test shows, so the new host has to reach
  // the same fake printer. "localhost" does that while differing from the old text, and the port
  // field keeps its value.
  typeInto(shown<QLineEdit>(QStringLiteral("printerHostField")), QStringLiteral("localhost"));
  pressSave();
  ORVO_WAIT_TRUE(dialog() == nullptr);
  ASSERT_EQ(facade()->invoicePrinters().size(), 1);
  // The unchanged id together with a list of one shows that the entry was updated in place.
  EXPECT_EQ(facade()->invoicePrinters().first().id, QStringLiteral("counter"));
  EXPECT_EQ(facade()->invoicePrinters().first().host, QStringLiteral("localhost"));
}

TEST_F(PrintSectionTest, BadAddressesAreRefusedAndNothingIsSaved) {
  openPrint();
  enableJob("receipt");
  openDialogFor("receipt");
  struct Case {
    QString host;
    QString port;
    QString message;
  };
  // Each case has a single fault, so the message can come only from that field: the first two pair
  // a good host with a bad port, and the last pairs the fake printer's real port with a host of
  // nothing but spaces.
  const QList<Case> cases = {
      {QStringLiteral("127.0.0.1"), QStringLiteral("0"), QStringLiteral("Port must be between 1 and 65535")},
      // A port that is not a whole number is refused, not saved on 9100 under its text.
      {QStringLiteral("127.0.0.1"), QStringLiteral("91x"), QStringLiteral("Port must be between 1 and 65535")},
      {QStringLiteral("   "), fakePort(), QStringLiteral("Enter printer IP or hostname")},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.port.toStdString());
    enterNetworkPrinter(entry.host, entry.port);
    pressSave();
    ORVO_WAIT_TRUE(dialog()->errorText() == std::optional<QString>(entry.message));
    EXPECT_EQ(toast(), entry.message);
    EXPECT_TRUE(facade()->invoicePrinters().isEmpty());
  }
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("printerConnectError")) != nullptr);
  // The test print names the host field when it is blank.
  PosToast::dismissCurrent();
  clickNamed(QStringLiteral("printerTestText"));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Printer IP or host name"));
}

// A network printer whose port nothing listens on: the save and the test print fail with the reason,
// nothing is saved and no success shows.
TEST_F(PrintSectionTest, AClosedPortFailsClearlyAndNothingIsSaved) {
  QTcpServer probe;
  // Port 0 lets the system pick a free port. Closing the server after reading the number leaves a
  // port that nothing listens on, without a fixed number that might be in use on some machine.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const QString closedPort = QString::number(probe.serverPort());
  probe.close();
  openPrint();
  enableJob("receipt");
  openDialogFor("receipt");
  enterNetworkPrinter(QStringLiteral("127.0.0.1"), closedPort);
  pressSave();
  // A failed connection may be reported only after a timeout, so this waits up to a minute instead
  // of the usual time.
  ORVO_WAIT_TRUE_FOR(dialog()->errorText().has_value(), 60000);
  const QString error = *dialog()->errorText();
  EXPECT_FALSE(error.trimmed().isEmpty());
  EXPECT_FALSE(error.startsWith(QStringLiteral("Connected")));
  EXPECT_EQ(toast(), error);
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  EXPECT_TRUE(facade()->invoicePrinters().isEmpty());
  ASSERT_TRUE(dialog() != nullptr);

  // The save's error toast has to go first: the wait below accepts whatever toast is current and
  // would otherwise end at once on the old one.
  PosToast::dismissCurrent();
  clickNamed(QStringLiteral("printerTestText"));
  ORVO_WAIT_TRUE_FOR(PosToast::current() != nullptr, 60000);
  EXPECT_EQ(PosToast::current()->background(), kPosToastError) << toast().toStdString();
  EXPECT_FALSE(toast().trimmed().isEmpty());
}

TEST_F(PrintSectionTest, ThePanelKeepsWhatWasEnteredAcrossSubTabs) {
  openPrint();
  enableJob("receipt");
  openDialogFor("receipt");
  // This address is never contacted, because the test presses neither save nor a test print.
  enterNetworkPrinter(QStringLiteral("10.1.2.3"), QStringLiteral("9101"));
  clickNamed(QStringLiteral("settingsSubTab1"));
  ORVO_WAIT_TRUE(dialog() == nullptr);
  clickNamed(QStringLiteral("settingsSubTab0"));
  ORVO_WAIT_TRUE(dialog() != nullptr);
  EXPECT_EQ(waitShown<QLineEdit>(QStringLiteral("printerHostField"))->text(), QStringLiteral("10.1.2.3"));
  // Cancel closes it; the next one starts afresh.
  clickNamed(QStringLiteral("printerCancelButton"));
  ORVO_WAIT_TRUE(dialog() == nullptr);
  openDialogFor("receipt");
  // Back on the queue kind, so the network address entered before the cancel was dropped.
  EXPECT_EQ(dialog()->buildDraft().kind, PrinterConnectionKind::usb);
}

TEST_F(PrintSectionTest, KitchenPrintersHaveFontSizesAndNoDrawer) {
  openPrint();
  enableJob("kitchen_ticket");
  openDialogFor("kitchen_ticket");
  EXPECT_NE(waitShown(QStringLiteral("kotFontSizesEditor")), nullptr);
  // This lookup does not wait, so it comes after the font editor has shown; earlier, a missing
  // switch could just mean that the dialog was not built yet.
  EXPECT_EQ(shown<QWidget>(QStringLiteral("printerCashDrawer")), nullptr);
  // The item line one step bigger and regular.
  QWidget* item = waitShown(QStringLiteral("kotRow_item"));
  ASSERT_NE(item, nullptr);
  QWidget* plus = firstShown<QPushButton>(item, QStringLiteral("stepperPlus"));
  scrollIntoView(plus);
  click(plus);
  // The item line starts at size 3, so one step gives 4.
  ORVO_WAIT_EQ(dialog()->buildDraft().kotFonts.item.size, 4);
  settle();
  // The row is found again after the size change instead of reusing the earlier pointer, which may
  // belong to a row that has since been replaced.
  item = waitShown(QStringLiteral("kotRow_item"));
  QWidget* regular = firstShown<QPushButton>(item, QStringLiteral("kotRegular"));
  scrollIntoView(regular);
  click(regular);
  ORVO_WAIT_TRUE(!dialog()->buildDraft().kotFonts.item.bold);
  savePicture(QStringLiteral("print_kitchen_dialog_classic_en"));

  enterNetworkPrinter(QStringLiteral("127.0.0.1"), fakePort());
  pressSave();
  ORVO_WAIT_TRUE(dialog() == nullptr);
  ORVO_WAIT_EQ(facade()->kitchenPrinters().size(), 1);
  EXPECT_EQ(facade()->kitchenPrinters().first().kotFonts.item, (KotLineStyle{4, false}));
  EXPECT_TRUE(facade()->invoicePrinters().isEmpty());
}

TEST_F(PrintSectionTest, APaperWidthChosenThenCancelledChangesEveryPrinter) {
  SavedPrinterDevice one;
  one.id = QStringLiteral("one");
  one.kind = PrinterConnectionKind::tcp;
  one.host = QStringLiteral("10.0.0.1");
  // Copies the first printer so that the two differ only in id and host. One goes into the invoice
  // list and the other into the kitchen list, to show that the width reaches both.
  SavedPrinterDevice two = one;
  two.id = QStringLiteral("two");
  two.host = QStringLiteral("10.0.0.2");
  runTask(facade()->ensureLoaded());
  runTask(facade()->saveInvoicePrinters({one}));
  runTask(facade()->saveKitchenPrinters({two}));
  openPrint();
  enableJob("receipt");
  openDialogFor("receipt");
  clickNamed(QStringLiteral("paperWidth_58mm"));
  // The 58 mm choice is held as the value mm50, while the tile text still reads "58mm". The width
  // changes as soon as it is clicked, so the cancel that follows does not undo it.
  ORVO_WAIT_TRUE(facade()->paperWidth() == ThermalPaperWidth::mm50);
  clickNamed(QStringLiteral("printerCancelButton"));
  ORVO_WAIT_TRUE(dialog() == nullptr);
  EXPECT_EQ(facade()->invoicePrinters().first().paperWidth, ThermalPaperWidth::mm50);
  EXPECT_EQ(facade()->kitchenPrinters().first().paperWidth, ThermalPaperWidth::mm50);
  ORVO_WAIT_TRUE(inJob<QPushButton>("receipt", "printerTileEdit") != nullptr);
  EXPECT_TRUE(inJob<QPushButton>("receipt", "printerTileEdit")->text().startsWith(QStringLiteral("58mm")));
}

TEST_F(PrintSectionTest, ARemovedPrinterStaysGoneAfterCancel) {
  // The receipt job names the saved queue printer; removing it stores the job without that name at once,
  // so neither a Cancel nor the next job sync brings the printer back.
  runTask(facade()->ensureLoaded());
  runTask(facade()->upsertQueueIfMissing(QStringLiteral("Counter Receipt"), false));
  AppSettings settings = container().read(appSettingsProvider);
  settings.printJobs[0].enabled = true;
  // The name must equal the queue's name above, since that is what ties the job to the saved
  // printer.
  settings.printJobs[0].printerName = QStringLiteral("Counter Receipt");
  runTask(container().notifier(appSettingsProvider).save(settings));
  openPrint();
  ORVO_WAIT_TRUE(inJob<QPushButton>("receipt", "printerTileRemove") != nullptr);
  click(inJob<QPushButton>("receipt", "printerTileRemove"));
  ORVO_WAIT_TRUE(facade()->invoicePrinters().isEmpty());
  ORVO_WAIT_TRUE(jobIn(storedSettings(), "receipt").printerName.isEmpty());
  EXPECT_NE(inJob<QLabel>("receipt", "jobErrorIcon"), nullptr);
  clickNamed(QStringLiteral("settingsCancel"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  // Runs the sync with the settings left after the cancel. Had the job kept the printer's name,
  // this is where the printer could come back.
  runTask(facade()->syncJobsToDevices(container().read(appSettingsProvider).printJobs));
  EXPECT_TRUE(facade()->invoicePrinters().isEmpty());
  // Removing the printer clears only the name; the job stays switched on, which is why its error
  // icon shows above.
  EXPECT_TRUE(jobIn(container().read(appSettingsProvider), "receipt").enabled);
}

TEST_F(PrintSectionTest, OnAPhoneTheDialogIsAPageOfItsOwn) {
  openPrint(QStringLiteral("en"), {600, 800});
  enableJob("receipt");
  openDialogFor("receipt");
  EXPECT_NE(waitShown(QStringLiteral("printerConnectPage")), nullptr);
  enterNetworkPrinter(QStringLiteral("127.0.0.1"), fakePort());
  savePicture(QStringLiteral("print_dialog_page_600"));
  pressSave();
  ORVO_WAIT_TRUE(dialog() == nullptr);
  ORVO_WAIT_TRUE(inJob<QPushButton>("receipt", "printerTileEdit") != nullptr);
  // Reads the screen's draft, not the stored settings: the screen is still open and the draft must
  // agree with what the dialog stored.
  EXPECT_TRUE(jobIn(screen()->draft().value(), "receipt").enabled);
  savePicture(QStringLiteral("print_jobs_600"));
}

// Scrolled down to the drawer switch and the test prints, a tap there leaves the sheet where it is.
TEST_F(PrintSectionTest, ATapInTheSheetKeepsItScrolledWhereItWas) {
  // A window only 600 pixels high makes the sheet taller than its view, which the wait for a
  // scroll range below depends on.
  openPrint(QStringLiteral("en"), {1024, 600});
  enableJob("receipt");
  openDialogFor("receipt");
  enterNetworkPrinter(QStringLiteral("127.0.0.1"), fakePort());
  auto* scroll = waitShown<QScrollArea>(QStringLiteral("printerConnectScroll"));
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  ORVO_WAIT_TRUE(bar->maximum() > 0);
  // The switch is compared with its value before the tap, so the test does not depend on whether
  // the drawer starts on or off.
  const bool drawerBefore = dialog()->opensDrawer();
  // Pairs each control with the sign that its tap took effect. The test print needs the fake
  // printer's address entered above, as its sign is a job arriving there.
  const struct {
    const char* control;
    std::function<bool()> done;
  } taps[] = {{"printerCashDrawer", [&] { return dialog()->opensDrawer() != drawerBefore; }},
              {"printerTestText", [this] { return !printer_.jobs().isEmpty(); }}};
  for (const auto& t : taps) {
    // Each pass starts from the bottom again and reads the position back, so one tap's result does
    // not affect the next.
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    QWidget* control = waitShown(QString::fromLatin1(t.control));
    ASSERT_NE(control, nullptr) << t.control;
    ORVO_WAIT_TRUE(canTakeClick(control));
    click(control);
    ORVO_WAIT_TRUE(t.done());
    // The position is compared only once the window has stopped moving; read earlier, a scroll
    // that follows the tap late would be missed.
    ASSERT_TRUE(waitUntilStill(window_.get()));
    EXPECT_EQ(bar->value(), scrolled) << t.control;
  }
}

}  // namespace
}  // namespace orvo::test
