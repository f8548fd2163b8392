/*
 * Builds a whole running program for the checkout tests: SetUp starts the fake printers,
 * startProgram assembles a provider container with test replacements, and then the cashier signs
 * in and the catalogue, printers and order types are put in place. The tests act through that
 * container, with checkout() and cart() reading from it, and check the outcome in the back end's
 * request log and stored invoices and in the last kitchen tickets. Preferences, secrets and
 * databases belong to the fixture and not to the container, so restartProgram can replace the
 * container and find the earlier state again.
 */
#include "checkout_fixture.h"

#include <chrono>

#include "core/config/api_config.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/pos_category.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/last_kitchen_slip_storage.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/auth_interceptor.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoices_api.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/checkout/invoice_listing.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "core/settings/models/app_settings.h"
#include "core/settings/printers/printer_settings_store.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/fake_print_queues.h"
#include "support/qcoro_test.h"
#include "support/test_paths.h"
#include "support/wait_until.h"
#include "test_printers.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

// The settings record without the settings database; the tests set its print jobs.
class PlainSettings : public AppSettingsNotifier {
public:
  // Each new container begins with default settings, and changes made through setState last only
  // as long as that container. That is why enableJobs is called again after a restart.
  AppSettings build(Ref&) override { return AppSettings{}; }
};

// The product id doubles as the barcode, and the category id decides the kitchen printer: tea has
// category 4, whose printer is "ka", so its line is expected on kitchenA_.
Product productOf(const char* id, const char* name, double price, double vat, const char* category) {
  Product product;
  product.id = QString::fromLatin1(id);
  product.name = QString::fromLatin1(name);
  product.nameEn = product.name;
  product.price = price;
  product.vatRate = vat;
  product.categoryId = QString::fromLatin1(category);
  product.barcode = product.id;
  return product;
}

// printerId has to equal the id of a saved kitchen printer, here "ka" or "kb", because that is the
// link between a category's products and their printer.
PosCategory categoryOf(const char* id, const char* printerId) {
  PosCategory category;
  category.id = QString::fromLatin1(id);
  category.name = QString::fromLatin1(id);
  category.isActive = true;
  category.kotPrinterId = QString::fromLatin1(printerId);
  return category;
}

}  // namespace

// The order matters: translations come first because tests compare English texts, printers start
// before their ports are read, and sign-in comes before the steps that work on the cashier's
// branch.
void CheckoutFixture::SetUp() {
  ApiFixture::SetUp();
  TranslationLoader::instance().load(sourcePath(QStringLiteral("assets")));
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  // A printer has to be listening before tcpPrinter below copies its port. A failed start ends
  // SetUp here, before there is a container, which TearDown allows for.
  ASSERT_NE(counter_.start(), 0);
  ASSERT_NE(kitchenA_.start(), 0);
  ASSERT_NE(kitchenB_.start(), 0);
  counterPrinter_ = tcpPrinter(QStringLiteral("counter"), counter_.port());
  printerA_ = tcpPrinter(QStringLiteral("ka"), kitchenA_.port());
  printerB_ = tcpPrinter(QStringLiteral("kb"), kitchenB_.port());

  startProgram();
  enableJobs(true, true);

  runTask(container_->future(authProvider));
  runTask(container_->notifier(authProvider).login(kDemoEmail, kDemoPassword));
  runTask(container_->future(tenantProvider));

  const std::shared_ptr<PosCatalogRepository> catalogue = container_->read(posCatalogRepositoryProvider);
  runTask(catalogue->upsertCategory(kScopeA, categoryOf("4", "ka")));
  runTask(catalogue->upsertCategory(kScopeA, categoryOf("5", "kb")));

  const std::shared_ptr<PrinterFacade> printers = container_->read(printerFacadeProvider);
  runTask(printers->ensureLoaded());
  runTask(printers->saveInvoicePrinters({counterPrinter_}));
  runTask(printers->saveKitchenPrinters({printerA_, printerB_}));

  // Loads the order types that selectOrderType later picks from.
  runTask(container_->notifier(posOrderTypesProvider).refresh());
  cart().setPrintKitchen(true);
  // Sign-in and loading have made requests of their own; dropping them lets a test count only what
  // its own steps cause.
  backend().clearRequests();
}

// Creates a container over the fixture's stores, so two calls in a row share preferences, secrets,
// catalogue and printer settings. invoiceAnswerLimit_, invoiceInterceptors_ and extraOverrides_
// are read here, so a change made later counts only from the next start.
void CheckoutFixture::startProgram() {
  std::vector<ProviderOverride> overrides{
      sharedPreferencesProvider.overrideWithValue(prefs_),
      secretStoreProvider.overrideWithValue(secrets_),
      posCatalogDatabaseProvider.overrideWithValue(cache_->database()),
      printerSettingsStoreProvider.overrideWithValue(
          std::make_shared<PrinterSettingsStore>(prefs_, settingsDb_.database())),
      posReceiptTransportProvider.overrideWithValue(std::make_shared<PosReceiptTransport>(
          std::make_shared<WindowsSpoolerService>(std::make_shared<FakePrintQueues>(QStringList{})),
          std::make_shared<TcpPrinterClient>(TcpPrinterClient::Limits{2000ms, 5000ms, 2000ms, 2000ms}))),
      appSettingsProvider.overrideWith([] { return std::make_unique<PlainSettings>(); }),
  };
  // Without a limit the program's own invoices client stays in use and invoiceInterceptors_ has no
  // effect.
  if (invoiceAnswerLimit_) {
    // The invoices client gives up on a silent back end after this long (the program's own limit is 20 s).
    overrides.push_back(invoicesApiProvider.overrideWith([limit = *invoiceAnswerLimit_,
                                                          interceptors = invoiceInterceptors_](Ref& ref) {
      const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
      net::HttpClientOptions options;
      options.baseUrl = [] { return ApiConfig::baseUrl(); };
      options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                         {QStringLiteral("Accept"), QStringLiteral("application/json")}};
      // Only the wait for an answer is shortened; the other timeouts keep their defaults.
      options.timeouts.receive = limit;
      auto http = std::make_shared<net::HttpClient>(options);
      http->addInterceptor(std::make_shared<AuthInterceptor>(session, [] { return ApiConfig::baseUrl(); }));
      for (const auto& interceptor : interceptors) http->addInterceptor(interceptor);
      return std::make_shared<InvoicesApi>(http, session);
    }));
  }
  overrides.insert(overrides.end(), extraOverrides_.begin(), extraOverrides_.end());
  container_ = std::make_unique<ProviderContainer>(std::move(overrides));
}

// No login is made here: the session has to come back from the stored preferences and secrets, and
// the printers from their settings store. The print jobs and the cart's kitchen switch lived in
// the old container and are set again. The request log is not cleared, so a test that counts
// requests after a restart clears it itself.
void CheckoutFixture::restartProgram() {
  waitForBackgroundWork();
  // Assigning in startProgram would build the new container while the old one still existed, so
  // the old one is destroyed first and the two never share the stores.
  container_.reset();
  startProgram();
  enableJobs(true, true);
  runTask(container_->future(authProvider));
  runTask(container_->future(tenantProvider));
  runTask(container_->notifier(posOrderTypesProvider).refresh());
  cart().setPrintKitchen(true);
}

void CheckoutFixture::TearDown() {
  // The container is already gone if the test called dropContainer, and waiting would then
  // dereference null.
  if (container_) waitForBackgroundWork();
  // Providers are destroyed before the base fixture takes down what they use.
  container_.reset();
  ApiFixture::TearDown();
}

PosCheckoutService& CheckoutFixture::checkout() { return *container_->read(posCheckoutProvider); }

CartNotifier& CheckoutFixture::cart() { return container_->notifier(cartProvider); }

Product CheckoutFixture::tea() { return productOf("101", "Tea", 11.5, 15, "4"); }
Product CheckoutFixture::cake() { return productOf("102", "Cake", 9, 15, "5"); }
Product CheckoutFixture::water() { return productOf("103", "Water", 2, 0, "4"); }

// The assertion ends only this helper; the calling test continues with the failure recorded.
void CheckoutFixture::selectOrderType(const QString& id) {
  container_->notifier(posOrderTypesProvider).selectOrderType(id);
  ASSERT_EQ(container_->read(posOrderTypesProvider).selectedOrderTypeId, id);
}

PosTable CheckoutFixture::table(const QString& id) {
  PosTable table;
  table.id = id;
  table.name = QStringLiteral("Table ") + id;
  return table;
}

// Changes a copy and sets it as a whole, leaving jobs with other ids as they were. A job missing
// from the list is not added.
void CheckoutFixture::enableJobs(bool receipt, bool kitchen) {
  AppSettings settings = container_->read(appSettingsProvider);
  for (PrintJobSetting& job : settings.printJobs) {
    if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = receipt;
    if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job.enabled = kitchen;
  }
  container_->notifier(appSettingsProvider).setState(settings);
}

void CheckoutFixture::saveKitchenPrinters(QList<SavedPrinterDevice> printers) {
  runTask(container_->read(printerFacadeProvider)->saveKitchenPrinters(std::move(printers)));
}

void CheckoutFixture::saveReceiptPrinters(QList<SavedPrinterDevice> printers) {
  runTask(container_->read(printerFacadeProvider)->saveInvoicePrinters(std::move(printers)));
}

void CheckoutFixture::sellAtAnOpenSession() {
  // With both print jobs off, sales made here do not wait on printers.
  enableJobs(false, false);
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(1, 1, 200));
  runTask(container().notifier(posSessionProvider).applySession(opened));
  selectOrderType(QStringLiteral("2"));
}

// Id and name must both match, and the first such line wins when the cart holds several. A miss
// records a failure and returns an empty id, so the test runs on.
QString CheckoutFixture::lineOf(const Product& product) {
  for (const CartLine& line : container().read(cartProvider).lines) {
    if (line.product.id == product.id && line.product.name == product.name) return line.id;
  }
  ADD_FAILURE() << "no line of " << product.name.toStdString();
  return {};
}

// Needs a container, so it cannot follow dropContainer. It covers the checkout's own jobs; tests
// still wait separately for a fake printer to list what it received.
void CheckoutFixture::waitForBackgroundWork() {
  ORVO_WAIT_EQ_FOR(container_->read(posCheckoutProvider)->backgroundJobCount(), 0, 60000);
}

std::vector<backend::HttpRequest> CheckoutFixture::requestsTo(const QString& branchResource) const {
  return ApiFixture::requestsTo(const_cast<CheckoutFixture*>(this)->backend(), branchResourcePath(branchResource));
}

// Reading the list goes to the same path, hence the check for POST. Updating a draft goes to
// "invoices/" plus its id, so it is not counted as a create.
std::vector<backend::HttpRequest> CheckoutFixture::creates() const {
  std::vector<backend::HttpRequest> posts;
  for (const auto& request : requestsTo(QStringLiteral("invoices"))) {
    if (request.method == "POST") posts.push_back(request);
  }
  return posts;
}

QString CheckoutFixture::branchResourcePath(const QString& resource) {
  return QStringLiteral("/api/pos/v1/companies/1/branches/1/") + resource;
}

// A reference to the back end's own records, so a change made through it changes what the program
// is served.
backend::Json& CheckoutFixture::invoices() {
  return backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
}

// The pointer leads into those records and can dangle once rows are added or removed, so look the
// invoice up again after each step. Null when no row has the id.
const backend::Json* CheckoutFixture::invoice(const QString& id) {
  for (const backend::Json& row : invoices()) {
    if (QString::number(row.value("id", qint64(0))) == id) return &row;
  }
  return nullptr;
}

QString CheckoutFixture::listedName(const QString& id) {
  const backend::Json* stored = invoice(id);
  return stored ? invoiceListedName(*stored) : QString();
}

QString CheckoutFixture::namedAsListed(const QString& id) {
  const backend::Json* stored = invoice(id);
  return invoiceNameText(id, stored ? *stored : backend::Json::object());
}

// Call it after the sale, since the name comes from the stored invoice.
QString CheckoutFixture::saleCompletedText(const QString& id, bool printing) {
  QString text = tr(QStringLiteral("pos.checkout.completed"), {{QStringLiteral("invoice"), namedAsListed(id)}});
  if (printing) text += QLatin1Char(' ') + tr(QStringLiteral("pos.checkout.printing"));
  return text;
}

QMap<QString, QString> CheckoutFixture::lastTicketsByPrinter() {
  QMap<QString, QString> tickets;
  for (const auto& [printer, text] : container_->read(lastKitchenSlipStorageProvider)->readByPrinter()) {
    tickets.insert(printer, text);
  }
  return tickets;
}

// Lines starting with "+" are left out and the rest trimmed, so "  2 x Tea" gives "2 x Tea". A
// text that cannot be parsed gives an empty list, the same as a ticket without items.
QStringList CheckoutFixture::itemLines(const QString& ticket) {
  const std::optional<ParsedKitchenSlipV2> parsed = parseKitchenSlipV2(ticket);
  if (!parsed) return {};
  QStringList items;
  for (const QString& line : parsed->itemLines) {
    if (!line.trimmed().startsWith(QLatin1Char('+'))) items << line.trimmed();
  }
  return items;
}

}  // namespace orvo::test
