#include "session_ui_fixture.h"

#include <QCoreApplication>
#include <QDir>

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/device/pos_passcode_storage.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/settings_kv_repository.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/session_ui/pos_session_dialog_actions.h"
#include "features/pos/session_ui/pos_session_ui_dialogs.h"
#include "features/settings/printers/printer_settings_store.h"
#include "features/settings/models/print_job_setting.h"
#include "features/settings/providers/app_settings_notifier.h"
#include "integration/test_printers.h"
#include "platform/ui/look_style_sheet.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

QCoro::Task<> markDone(QCoro::Task<> flow, std::shared_ptr<bool> finished) {
  co_await std::move(flow);
  *finished = true;
}

}  // namespace

void SessionUiFixture::SetUp() {
  SellingFixture::SetUp();
  applyLook(Look::Classic);
  PosToast::setDisplayDuration(std::chrono::milliseconds(60000));
  ASSERT_NE(printer_.start(), 0);
  extraOverrides_ = {
      // The program's session dialogs: the checkout dialogs' split payment and the passcode pad.
      posSessionDialogsProvider.overrideWithValue(
          std::make_shared<PosSessionDialogsWithSplit>(std::make_shared<PosSessionUiDialogs>())),
      posSessionActionsProvider.overrideWithValue(std::make_shared<PosSessionDialogActions>()),
      posSettingsPageProvider.overrideWithValue(settingsPage_),
      settingsKvRepositoryProvider.overrideWithValue(std::make_shared<SettingsKvRepository>(prefs_, settingsDb_.database())),
      printerSettingsStoreProvider.overrideWithValue(std::make_shared<PrinterSettingsStore>(prefs_, settingsDb_.database())),
  };
  restart();
  signIn();

  window_ = std::make_unique<QWidget>();
  window_->resize(1280, 800);
  auto* column = new QVBoxLayout(window_.get());
  column->setContentsMargins(0, 0, 0, 0);
  screen_ = new QWidget(window_.get());
  screen_->setObjectName(QStringLiteral("testScreen"));
  column->addWidget(screen_);
  host_ = new OverlayHost(window_.get());
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  ORVO_WAIT_TRUE(!container().read(posSessionProvider).isLoading);
}

void SessionUiFixture::TearDown() {
  PosToast::dismissCurrent();
  PosToast::setDisplayDuration(PosToast::kDefaultDuration);
  window_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  applyLook(Look::Classic);
  SellingFixture::TearDown();
}

void SessionUiFixture::requirePasscode() {
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("1234"));
  setSettings([](AppSettings& settings) {
    settings.passcodeRequireOpenSession = true;
    settings.passcodeRequireCloseSession = true;
    settings.passcodeRequireCashInOut = true;
  });
}

void SessionUiFixture::setSettings(const std::function<void(AppSettings&)>& change) {
  AppSettings settings = container().read(appSettingsProvider);
  change(settings);
  container().notifier(appSettingsProvider).setState(settings);
}

void SessionUiFixture::registerTerminal() {
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  runTask(container().notifier(posSessionProvider).refresh());
}

qint64 SessionUiFixture::openSessionDirectly(double openingCash) {
  runTask(container().notifier(posSessionProvider).openSession(std::nullopt, openingCash));
  return container().read(posSessionProvider).info.cashierSessionId.value_or(0);
}

void SessionUiFixture::useReceiptPrinter() {
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  runTask(facade->ensureLoaded());
  runTask(facade->saveInvoicePrinters({tcpPrinter(QStringLiteral("counter"), printer_.port())}));
  setSettings([](AppSettings& settings) {
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = true;
    }
  });
}

RunningFlow SessionUiFixture::start(QCoro::Task<> flow) {
  RunningFlow running;
  spawn(markDone(std::move(flow), running.finished), "test flow");
  return running;
}

bool SessionUiFixture::canTakeClick(QWidget* widget) {
  if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
  QWidget* top = widget->window();
  QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
  return hit && (hit == widget || widget->isAncestorOf(hit));
}

void SessionUiFixture::click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QPointer<QAbstractButton> target(button);
  const std::string name = button->objectName().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return target && canTakeClick(target); }, 5000)) << "cannot click " << name;
  QTest::mouseClick(target, Qt::LeftButton);
}

void SessionUiFixture::typePasscode(const QString& code) {
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("passcodeDialog")) != nullptr);
  for (QChar digit : code) {
    auto* key = shown<QAbstractButton>(QStringLiteral("passcodeKey") + digit);
    click(key);
  }
}

void SessionUiFixture::saveScreenshot(const QString& name) {
  QTest::qWait(150);  // layouts settle and the dots finish fading
  const QString folder = qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral(".")) + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  window_->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace orvo::test
