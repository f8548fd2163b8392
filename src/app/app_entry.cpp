#include "app/app_entry.h"

#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QLockFile>
#include <QLoggingCategory>
#include <QOperatingSystemVersion>
#include <QTemporaryFile>

#include <SQLiteCpp/Database.h>

#include "app/app_pos_screen_routes.h"
#include "app/root_view.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "core/config/deployment_config.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/providers/global_providers.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/phone/pos_mobile_screen.h"
#include "features/pos/services/pos_sign_out_question.h"
#include "features/pos/services/pos_settings_page.h"
#include "features/pos/session_ui/pos_session_dialog_actions.h"
#include "features/pos/session_ui/pos_session_ui_dialogs.h"
#include "features/pos/tables_ui/pos_waiter_call_alert.h"
#include "features/pos/transactions/pos_invoice_action_dialogs_real.h"
#include "features/settings/screens/settings_screen_page.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/prefs/preference_store.h"
#include "platform/prefs/private_files.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/secret_store.h"
#include "platform/system/app_directories.h"
#include "platform/system/fake_touch_keyboard_channel.h"

namespace orvo::app {

namespace {

Q_LOGGING_CATEGORY(lcApp, "orvo.app")

}  // namespace

int loadShippedFonts(const QString& programFolder) {
  const QDir fonts(QDir(programFolder).filePath(QStringLiteral("assets/fonts")));
  int loaded = 0;
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0) ++loaded;
  }
  return loaded;
}

void checkSqliteLoads() {
  SQLite::Database probe(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
}

QString dataFolderNotWritableText(const QString& dataFolder) {
  const QString key = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows
                          ? QStringLiteral("app.data_folder_not_writable_windows")
                          : QStringLiteral("app.data_folder_not_writable");
  return tr(key, {{QStringLiteral("folder"), QDir::toNativeSeparators(dataFolder)}});
}

bool folderTakesFiles(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
  return probe.open();  // removed as it goes
}

QString AppEntry::startingLanguage(const std::optional<QString>& saved, const QString& systemLocale) {
  if (saved && !saved->trimmed().isEmpty()) return TranslationLoader::normalizeLanguage(*saved);
  return TranslationLoader::normalizeLanguage(systemLocale);
}

AppEntry::AppEntry(const QString& programFolder, const QStringList& /*arguments*/,
                   std::shared_ptr<TouchKeyboardChannel> touchKeyboard)
    : programFolder_(programFolder) {
  loadShippedFonts(programFolder_);
  DeploymentConfig::install(DeploymentConfig::load(programFolder_));

  const QString dataFolder = AppDirectories::current().appDataDir();
  preparePrivateFolder(dataFolder);  // the preferences and the secret file live here: the user's alone
  preferences_ = PreferenceStore::open(QDir(dataFolder).filePath(QStringLiteral("preferences.json")));
  secrets_ = createPlatformSecretStore(dataFolder);

  TranslationLoader& loader = TranslationLoader::instance();
  loader.load(QDir(programFolder_).filePath(QStringLiteral("assets")));
  loader.setLanguage(startingLanguage(preferences_->getString(QStringLiteral("locale")), QLocale::system().name()));

  // A lock whose owner died is taken at once; one a running copy holds never goes stale.
  instanceLock_ = std::make_unique<QLockFile>(QDir(dataFolder).filePath(QStringLiteral("instance.lock")));
  instanceLock_->setStaleLockTime(0);
  if (!instanceLock_->tryLock(0)) {
    // Only a lock a live copy holds means another copy runs. A lock that cannot be made at all, or one a
    // copy that ended left in a folder turned read-only (it cannot be taken away), means the folder cannot
    // be written, and nothing would keep this till's sales.
    if (instanceLock_->error() == QLockFile::LockFailedError && folderTakesFiles(dataFolder)) {
      throw AlreadyRunning(tr(QStringLiteral("app.already_running")));
    }
    throw DataFolderNotWritable(dataFolderNotWritableText(dataFolder));
  }

  checkSqliteLoads();

  spawn(QCoreApplication::instance(), [&] { return ExternalKeyboard::prewarm(); }, "external keyboard");
  // The runner serves the touch keyboard on Windows; elsewhere a recording stand-in answers.
  if (touchKeyboard) {
    PosSoftKeyboard::setChannel(std::move(touchKeyboard));
  } else if (!PosSoftKeyboard::channel()) {
    PosSoftKeyboard::setChannel(std::make_shared<FakeTouchKeyboardChannel>());
  }

  container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      sharedPreferencesProvider.overrideWithValue(preferences_),
      secretStoreProvider.overrideWithValue(secrets_),
      // The real dialogs of the selling side in place of the selling state's stand-ins.
      posCheckoutDialogsProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<PosCheckoutDialogs> { return std::make_shared<PosRealCheckoutDialogs>(); }),
      // Built on first read, once the container exists; the add-on sheet reads the tax rates from it.
      posProductEntryDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosProductEntryDialogs> {
        return std::make_shared<PosRealProductEntryDialogs>(*container_);
      }),
      // The split payment of the checkout dialogs with the session dialogs' passcode pad.
      posSessionDialogsProvider.overrideWith([](Ref&) -> std::shared_ptr<PosSessionDialogs> {
        return std::make_shared<PosSessionDialogsWithSplit>(std::make_shared<PosSessionUiDialogs>());
      }),
      // The return and send dialogs of the invoice actions; the send dialogs read the invoices client.
      posInvoiceActionDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosInvoiceActionDialogs> {
        return std::make_shared<PosRealInvoiceActionDialogs>(*container_);
      }),
      // Signing out first asks about the user's sales whose answer never came.
      signOutQuestionProvider.overrideWith(
          [](Ref& ref) -> std::shared_ptr<SignOutQuestion> { return std::make_shared<PosSignOutQuestion>(ref); }),
      // The session flows with their dialogs.
      posSessionActionsProvider.overrideWithValue(std::make_shared<PosSessionDialogActions>()),
      // The settings page, opened on the selling screen's page stack.
      posSettingsPageProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosSettingsPage> {
        return std::make_shared<SettingsScreenPage>(*container_);
      }),
      // The selling screen's routes to the features that are built, the stand-ins for the others.
      posScreenRoutesProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosScreenRoutes> {
        return std::make_shared<AppPosScreenRoutes>(*container_);
      }),
      // The phone selling screen for the "mobile" layout.
      posMobileScreenFactoryProvider.overrideWithValue(
          std::shared_ptr<PosMobileScreenFactory>(std::make_shared<PosMobileScreenMaker>())),
      // The small parts of other features the selling screen places (the bell, the custom-field summary).
      posScreenWidgetsProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<AppPosScreenWidgets>(); }),
      // The banner and dialog of each waiter call and paid QR-menu order the waiter-call host takes in.
      posWaiterCallAlertsProvider.overrideWithValue(
          std::shared_ptr<PosWaiterCallAlertsFactory>(std::make_shared<PosWaiterCallAlertsAttacher>())),
  });
}

AppEntry::~AppEntry() = default;

QWidget* AppEntry::createRootView(QWidget* parent) { return new RootView(*container_, parent); }

namespace {

QString saleLinesText(const QList<SaleInFlight>& sales) {
  QStringList lines;
  for (const SaleInFlight& sale : sales) {
    lines << tr(QStringLiteral("app.unsaved_sale_line"),
                {{QStringLiteral("time"), sale.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                 {QStringLiteral("user"), sale.userName.isEmpty() ? QLatin1Char('#') + sale.userId : sale.userName},
                 {QStringLiteral("total"), QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2)},
                 {QStringLiteral("lines"), saleLineTexts(sale).join(QStringLiteral(", "))}});
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::optional<QString> AppEntry::closeWarning() {
  QList<SaleInFlight> unsaved;
  QList<SaleInFlight> settled;
  bool draftMarksLost = false;
  try {
    const std::shared_ptr<PosCheckoutService> checkout = container_->read(posCheckoutProvider);
    unsaved = checkout->unsavedSales();
    settled = checkout->settledSalesNotRecorded();
    draftMarksLost = checkout->draftMarksOnlyInMemory();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "[app] sale records not read at the close:" << e.what();
  }
  bool kitchenForgets = false;
  try {
    kitchenForgets = !container_->read(kitchenSnapshotStorageProvider)->saveHeld();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "[app] the kitchen's memory not tried again at the close:" << e.what();
  }
  if (unsaved.isEmpty() && settled.isEmpty() && !kitchenForgets && !draftMarksLost) return std::nullopt;
  QStringList parts;
  if (!settled.isEmpty()) {
    parts << tr(QStringLiteral("app.settled_sales_note"), {{QStringLiteral("sales"), saleLinesText(settled)}});
  }
  if (kitchenForgets) parts << tr(QStringLiteral("app.kitchen_memory_note"));
  if (draftMarksLost) parts << tr(QStringLiteral("app.draft_marks_note"));
  parts << (unsaved.isEmpty()
                ? tr(QStringLiteral("app.close_anyway"))
                : tr(QStringLiteral("app.unsaved_sales_message"), {{QStringLiteral("sales"), saleLinesText(unsaved)}}));
  return parts.join(QStringLiteral("\n\n"));
}

int AppEntry::keepSalesAtStop() {
  QList<SaleInFlight> unsaved;
  try {
    // Tries the disk once more.
    unsaved = container_->read(saleInFlightStoreProvider)->heldInMemory();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "[app] sale records not tried again at the stop:" << e.what();
    return 0;
  }
  for (const SaleInFlight& sale : unsaved) {
    QStringList lines;
    for (const Json& item : sale.items()) {
      if (item.is_object()) lines << jsonTextForm(item.value("quantity", Json(0))) + QLatin1Char('x') + readTrimmedText(item, "id");
    }
    // Who sold it, when, what and under which key: enough to find it on the back end later.
    qCWarning(lcApp).noquote() << QStringLiteral("[app] the program stops and the disk refuses the record of a sale "
                                                 "whose answer never came: user ") +
                                      sale.userId + QStringLiteral(" at ") + sale.startedAt.toString(Qt::ISODate) +
                                      QStringLiteral(" lines ") + lines.join(QLatin1Char(',')) +
                                      QStringLiteral(" total ") +
                                      QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2) +
                                      QStringLiteral(" key ") + sale.idempotencyKey;
  }
  QList<SaleInFlight> settled;
  try {
    settled = container_->read(posCheckoutProvider)->settledSalesNotRecorded();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "[app] settled sale records not tried again at the stop:" << e.what();
  }
  for (const SaleInFlight& sale : settled) {
    qCWarning(lcApp).noquote() << QStringLiteral("[app] the program stops and the disk keeps the record of a settled "
                                                 "sale: the next start may ask about it again; it is settled: user ") +
                                      sale.userId + QStringLiteral(" at ") + sale.startedAt.toString(Qt::ISODate) +
                                      QStringLiteral(" total ") +
                                      QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2) +
                                      QStringLiteral(" key ") + sale.idempotencyKey;
  }
  int draftMarksLost = 0;
  try {
    if (container_->read(posCheckoutProvider)->draftMarksOnlyInMemory()) {
      draftMarksLost = 1;
      qCWarning(lcApp).noquote() << "[app] the program stops and the disk refuses which orders a lost save may have "
                                    "stored as drafts: check Draft invoices before selling them again";
    }
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "[app] draft marks not tried again at the stop:" << e.what();
  }
  int kitchenForgets = 0;
  try {
    if (!container_->read(kitchenSnapshotStorageProvider)->saveHeld()) {
      kitchenForgets = 1;
      qCWarning(lcApp).noquote() << "[app] the program stops and the disk refuses the kitchen's memory: the next "
                                    "ticket of an open order may send again what the kitchen has";
    }
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "[app] the kitchen's memory not tried again at the stop:" << e.what();
  }
  return static_cast<int>(unsaved.size() + settled.size()) + kitchenForgets + draftMarksLost;
}

}  // namespace orvo::app
