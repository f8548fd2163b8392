/*
 * Builds the demo restaurant on top of ShellFixture. SetUp loads the English texts and starts two
 * fake printers, extraOverrides swaps in the test's databases, transport, settings, session and
 * dialogs, and signInAtRestaurant then fills the catalogue and saves the printers under the ports
 * they listen on. Invoices are made through the invoices client, so a test starts from records the
 * back end formed itself. The fixture and the providers hold the same dialog objects, which lets a
 * test queue answers and read call counts while an action runs.
 */
#include "existing_orders_fixture.h"

#include <chrono>

#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoices_api.h"
#include "core/services/pos_tags_api.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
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

// The settings record without the settings database: the default record with both print jobs on.
class PrintingSettings : public AppSettingsNotifier {
public:
  AppSettings build(Ref&) override {
    AppSettings settings;
    // Works on the jobs the default record already has: the two ids are switched on, other jobs
    // keep their default, and no job is added when an id is missing.
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt) || job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) {
        job.enabled = true;
      }
    }
    return settings;
  }
};

// The cashier session the test sets, without the back end.
class FixedSession : public PosSessionNotifier {
public:
  // Starts without a company; setSession later writes the session and terminal ids into this
  // state.
  PosSessionState build(Ref&) override { return PosSessionState::withoutCompany(); }
};

}  // namespace

QCoro::Task<std::optional<ReturnLineQtyResult>> ScriptedInvoiceDialogs::showReturnLineQtyDialog(
    std::shared_ptr<PosViewContext>, InvoiceReturnLine, bool) {
  // Counted before `whileOpen` runs, so a callback that reads the counter already sees this call.
  ++returnCalls;
  // Runs between the question and its answer, so a test can change the view or the data while the
  // dialog counts as open.
  if (whileOpen) whileOpen();
  std::optional<ReturnLineQtyResult> answer;
  // Answers are taken from the front, in the order they were queued. An empty queue counts as
  // dismissed, the same as a queued nullopt.
  if (!returnAnswers.empty()) {
    answer = returnAnswers.front();
    returnAnswers.pop_front();
  }
  co_return answer;
}

QCoro::Task<bool> ScriptedInvoiceDialogs::showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext>, QString, QString,
                                                                   QString, bool) {
  // Both send dialogs share this counter and the one answer; a test cannot tell from the count
  // which of them was shown.
  ++sendCalls;
  co_return sendAnswer;
}

QCoro::Task<bool> ScriptedInvoiceDialogs::showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext>, QString,
                                                                        QString, QString, bool) {
  ++sendCalls;
  co_return sendAnswer;
}

QCoro::Task<bool> ScriptedConfirm::confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest) {
  // Counts the questions asked, whatever the answer is.
  ++calls;
  co_return answer;
}

void ExistingOrdersFixture::SetUp() {
  TranslationLoader::instance().load(sourcePath(QStringLiteral("assets")));
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  // A port of 0 means the printer did not start. The assertion leaves this method only, with
  // ShellFixture not set up, so a derived SetUp has to check HasFatalFailure before it goes on.
  ASSERT_NE(kitchen_.start(), 0);
  ASSERT_NE(counter_.start(), 0);
  ShellFixture::SetUp();
}

void ExistingOrdersFixture::TearDown() { ShellFixture::TearDown(); }

// The spooler gets an empty list of queues, which leaves TCP to the fake printers as the way to
// print, with time limits of 2 and 5 seconds. The dialogs are passed as pointers to their base
// classes but are the objects the fixture keeps, so an answer set after set-up still counts.
std::vector<ProviderOverride> ExistingOrdersFixture::extraOverrides() {
  return {
      posCatalogDatabaseProvider.overrideWithValue(cache_.database()),
      printerSettingsStoreProvider.overrideWithValue(
          std::make_shared<PrinterSettingsStore>(prefs_, settingsDb_.database())),
      posReceiptTransportProvider.overrideWithValue(std::make_shared<PosReceiptTransport>(
          std::make_shared<WindowsSpoolerService>(std::make_shared<FakePrintQueues>(QStringList{})),
          std::make_shared<TcpPrinterClient>(TcpPrinterClient::Limits{2000ms, 5000ms, 2000ms, 2000ms}))),
      appSettingsProvider.overrideWith([] { return std::make_unique<PrintingSettings>(); }),
      posSessionProvider.overrideWith([] { return std::make_unique<FixedSession>(); }),
      posInvoiceActionDialogsProvider.overrideWithValue(std::shared_ptr<PosInvoiceActionDialogs>(invoiceDialogs_)),
      posCheckoutDialogsProvider.overrideWithValue(std::shared_ptr<PosCheckoutDialogs>(confirm_)),
  };
}

// The order matters: the catalogue and the order types are read for the signed-in branch, and the
// printer settings are loaded before the two lists are saved over them. The ports are known
// because SetUp has started the printers.
void ExistingOrdersFixture::signInAtRestaurant() {
  signIn(kDemoEmail, kDemoPassword);
  runTask(container().notifier(posCatalogSyncProvider).ensureCached());
  runTask(container().notifier(posOrderTypesProvider).refresh());
  PrinterFacade& printers = *container().read(printerFacadeProvider);
  runTask(printers.ensureLoaded());
  runTask(printers.saveKitchenPrinters({tcpPrinter(QStringLiteral("kitchen"), kitchen_.port())}));
  runTask(printers.saveInvoicePrinters({tcpPrinter(QStringLiteral("counter"), counter_.port())}));
  // Comes last, so that the request counts of a test do not include the traffic of this set-up.
  backend().clearRequests();
}

void ExistingOrdersFixture::setSession(std::optional<qint64> cashierSessionId, std::optional<qint64> terminalId) {
  // Changes a copy and sets it back whole, so the rest of the session stays as it was. An id given
  // as nullopt clears the one set before.
  PosSessionState state = container().read(posSessionProvider);
  state.info.cashierSessionId = cashierSessionId;
  state.info.terminalId = terminalId;
  container().notifier(posSessionProvider).setState(state);
}

Json ExistingOrdersFixture::threeItems(double price) {
  Json items = Json::array();
  const char* names[] = {"Family Shawarma Platter", "Chicken Shawarma", "Beef Shawarma"};
  for (int i = 0; i < 3; ++i) {
    // The quantities are 1, 2 and 3, so the line at index 2 has three pieces to return. At the
    // default price of 50 the total is 50 + 100 + 150 = 300 before VAT and 345 with 15 percent.
    items.push_back(Json{{"id", i + 1}, {"product_name", names[i]}, {"quantity", i + 1}, {"price", price}, {"vat", 15}});
  }
  return items;
}

QString ExistingOrdersFixture::createDraft(const Json& items, std::optional<qint64> tableId) {
  Json body = Json::object();
  body["type"] = "simplified-tax-invoice";
  body["draft"] = true;
  body["items"] = items;
  // The member is sent in both cases; without a table it is null.
  body["tag_id"] = tableId ? Json(*tableId) : Json();
  const InvoiceRecord created = runTask(container().read(invoicesApiProvider)->createInvoice(body));
  return created.id;
}

QString ExistingOrdersFixture::createIssued(const Json& items, const QString& paymentMethod) {
  Json body = Json::object();
  body["type"] = "simplified-tax-invoice";
  body["items"] = items;
  // Closed with a payment method and without the `draft` member: this is what makes the invoice an
  // issued, paid one.
  body["payment_status"] = "close";
  body["payment_method"] = paymentMethod.toStdString();
  const InvoiceRecord created = runTask(container().read(invoicesApiProvider)->createInvoice(body));
  return created.id;
}

PosTable ExistingOrdersFixture::table(const QString& id) {
  // Fetches the tables anew on each call, so the result shows changes made since the last one.
  for (const PosTable& table : runTask(container().read(posTagsApiProvider)->fetchTables())) {
    if (table.id == id) return table;
  }
  // Marks the test as failed but does not stop it; the caller goes on with an empty table.
  ADD_FAILURE() << "no table " << id.toStdString();
  return {};
}

std::vector<backend::HttpRequest> ExistingOrdersFixture::requestsTo(const QString& path) const {
  // The base class has to be named because this method hides its requestsTo. The cast is needed as
  // backend() is not const, while the lookup just reads.
  return ApiFixture::requestsTo(const_cast<ExistingOrdersFixture*>(this)->backend(), path);
}

backend::Json* ExistingOrdersFixture::storedInvoice(const QString& id) {
  // Looks into the store directly, so no request is recorded. The pointer is null once the record
  // is gone, which the tests use to prove a deletion.
  return backend().data().findRecord(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"), id);
}

}  // namespace orvo::test
