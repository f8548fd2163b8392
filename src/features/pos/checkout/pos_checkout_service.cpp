/*
 * Turns the live cart into a draft or a sold invoice and drives the kitchen tickets, receipt,
 * drawer pulse, SMS and stock updates around it. A press on saveDraft, printUnpaidBill or
 * completeSale takes one shared busy flag, settles an earlier sale or draft save whose answer was
 * lost, then builds the JSON body and sends it. The cart is emptied only once the order is known
 * to be stored; what follows a sale works on captured copies in counted background jobs. Kitchen
 * runs are chained per order key over a stored snapshot of quantities already sent, so a repeated
 * ticket carries just the difference.
 */
#include "features/pos/checkout/pos_checkout_service.h"

#include <QLoggingCategory>
#include <QSet>

#include <chrono>

#include "core/device/device_store_providers.h"
#include "core/device/draft_waiter_store.h"
#include "core/device/pos_operational_storage.h"
#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/models/pos_payment_method.h"
#include "core/printing/category_kot_routing.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/invoices_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/phone_numbers.h"
#include "core/utils/session_totals.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/checkout/invoice_listing.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "core/settings/models/pos_screen_layout.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/async/timeout_exception.h"
#include "platform/async/with_timeout.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"
#include "core/utils/json_readers.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcCheckout, "orvo.checkout")

using namespace std::chrono_literals;

// Each slow step has a limit of its own. The branch settings get the shortest because the
// cashier's press waits for them before a request goes out. The limits can nest: a receipt has 25
// s in total, of which the template lookup may take 6 s, leaving at least 19 s for the print. The
// kitchen's 20 s also include the wait for an earlier run on the same key.
constexpr auto kBranchSettingsLimit = 2000ms;
constexpr auto kDrawerLimit = 4000ms;
constexpr auto kKitchenLimit = 20000ms;
constexpr auto kReceiptLimit = 25000ms;
constexpr auto kTemplateLimit = 6000ms;
constexpr auto kSmsLimit = 12000ms;
constexpr auto kDraftLookupLimit = 6000ms;

const QString kNoKitchenPrinter =
    QStringLiteral("Kitchen ticket not printed. Configure a kitchen or receipt printer in Print settings.");
const QString kKitchenGroupFailed = QStringLiteral("Kitchen print failed; order was still saved.");
const QString kKitchenJobDisabled = QStringLiteral("Kitchen ticket printing is disabled in Print settings.");
const QString kAddProductsFirst = QStringLiteral("Add products first.");

void logLine(const QString& text) { qCDebug(lcCheckout).noquote() << text; }

// The text a cashier sees for a failure of a back-end call.
QString failureText(const std::exception_ptr& error, const QString& fallback = ApiJson::defaultFailureMessage()) {
  // Rethrowing is the way to learn the type behind an exception_ptr, so the pointer must not be
  // null. An ApiException goes through saleFailureText and ignores the fallback; the fallback text
  // is passed on for other exceptions, such as the SMS text given by sendInvoiceSmsNow.
  try {
    std::rethrow_exception(error);
  } catch (const ApiException&) {
    return saleFailureText(std::current_exception());
  } catch (...) {
    return ApiJson::messageFor(std::current_exception(), fallback);
  }
}

// Shorter wording than failureText gives, used for log lines and for the error fields of kitchen
// and receipt reports.
QString errorText(const std::exception_ptr& error) { return ApiJson::messageFor(error, QStringLiteral("failed")); }

constexpr auto kNamedInvoiceLimit = 6000ms;

// The invoice an answer named, as Transactions lists it: read afresh, as the answer may say too little of it.
// Its id alone when it cannot be read.
QCoro::Task<QString> invoiceAsListed(std::shared_ptr<InvoicesApi> invoices, QString invoiceId) {
  try {
    // The limit matters because the cashier is waiting for this text: after 6 s the catch below
    // logs the timeout and the name is built from whatever is remembered about the id.
    auto reading = withTimeout(invoices->getInvoice(invoiceId), kNamedInvoiceLimit, QStringLiteral("named invoice"),
                               systemClock());
    const InvoiceRecord invoice = co_await std::move(reading);
    // The listing is remembered under the requested id only when the answer carries that same id,
    // compared trimmed; another invoice's number would otherwise be shown for this one.
    if (invoice.id.trimmed() == invoiceId.trimmed()) rememberInvoiceListing(invoiceId, invoice.raw);
  } catch (...) {
    logLine(QStringLiteral("[checkout] named invoice not read: ") + errorText(std::current_exception()));
  }
  co_return invoiceNumbersText({invoiceId});
}

// Puts date and time together without a zone conversion, so the wall-clock digits stay as they are
// on the ticket. The resulting QDateTime is nominally in the machine's local zone and should not
// be treated as an exact instant.
std::optional<QDateTime> wallClockDateTime(const std::optional<SaudiWallClock>& clock) {
  if (!clock) return std::nullopt;
  return QDateTime(clock->date, clock->time);
}

// Ids are held as text but sent as numbers, and this decides whether one can be sent. " 12 " gives
// 12; "", "0", "-3", "12a" and a number too large for 64 bits give nullopt, and the callers then
// leave the field out.
std::optional<qint64> positiveInteger(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok || value <= 0) return std::nullopt;
  return value;
}

// The label is given only for an order type that requires a table, so a table still selected from
// before does not appear on a take-away ticket. A table whose name is blank gives no label either.
std::optional<QString> tableLabel(const std::optional<OrderType>& orderType, const std::optional<PosTable>& table) {
  if (!orderType || !orderType->requiresTable || !table) return std::nullopt;
  const QString name = table->name.trimmed();
  if (name.isEmpty()) return std::nullopt;
  return QStringLiteral("Table No : ") + name;
}

// Holds the one-checkout-at-a-time flag for the life of an operation.
// A keyed request was refused because its key holds an earlier request of the sale: that one was stored.
struct KeyHeldEarlierSale {
  SaleInFlight sale;  // the attempt's record
  Json sent;          // the body the refused request carried
};

// A keyed request was answered with an invoice stored earlier under its key that is not this sale.
struct KeyHeldOtherInvoice {
  SaleInFlight sale;  // the attempt's record
  QString invoiceId;  // what the back end named
};

// The flag is cleared by the destructor, so each co_return and each exception of the guarded
// coroutine releases it. It is shared rather than referenced, so it can still be written if the
// service goes first. The constructor does not test the flag: callers check it immediately before,
// with no co_await in between, or two presses could both pass. Copying is deleted because the
// first copy to die would clear the flag while the operation still runs.
class BusyGuard {
public:
  explicit BusyGuard(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
  ~BusyGuard() { *flag_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

private:
  std::shared_ptr<bool> flag_;
};

}  // namespace

// --- Results and reports ---

QString saleLinesHeldText(const PosEarlierSaleAttempt& mark) {
  // A bare sale record is built around the mark's items so that saleLineTexts words them as it
  // words a real record's lines. No other field of it is filled.
  SaleInFlight sold;
  sold.body = Json::object();
  sold.body["items"] = mark.items;
  const QString lines = saleLineTexts(sold).join(QStringLiteral(", "));
  // Without a possible invoice id the text can only list the lines. With several ids, just the
  // first is named.
  if (mark.mayBeStoredAs.isEmpty()) {
    return tr(QStringLiteral("pos.checkout.in_flight.same_lines_unnamed"), {{QStringLiteral("lines"), lines}});
  }
  return tr(QStringLiteral("pos.checkout.in_flight.same_lines"),
            {{QStringLiteral("invoice"), rememberedInvoiceNameText(mark.mayBeStoredAs.first())},
             {QStringLiteral("lines"), lines}});
}

// Either half may be missing: printCartKot returns a count without a message on success, and a
// saved draft a message without a count. With both, they are joined by one space.
QString PosCheckoutResult::toastText() const {
  QStringList parts;
  if (message && !message->isEmpty()) parts << *message;
  if (kitchenItemsSent > 0) {
    parts << tr(QStringLiteral("pos.checkout.kitchen_items_sent"), {{QStringLiteral("count"), kitchenItemsSent}});
  }
  return parts.join(QLatin1Char(' '));
}

// Something is missing only when it was wanted and did not print, so a receipt switched off in the
// settings raises no message. nullopt means there is nothing to tell the cashier. The template's
// reason is added just where the receipt is among the missing parts.
std::optional<QString> PostSalePrintReport::notPrintedMessage() const {
  const bool receiptMissing = receiptWanted && !receiptPrinted;
  const bool kitchenMissing = kitchenWanted && !kitchenPrinted;
  const QVariantMap args{
      {QStringLiteral("invoice"), invoiceName.isEmpty() ? rememberedInvoiceNameText(invoiceId) : invoiceName}};
  // The receipt template's own reason follows, so that the cashier can act on it.
  const QString reason = receiptMissing && receiptReason ? QStringLiteral(" ") + *receiptReason : QString();
  if (receiptMissing && kitchenMissing) return tr(QStringLiteral("pos.checkout.receipt_and_kitchen_not_printed"), args) + reason;
  if (receiptMissing) return tr(QStringLiteral("pos.checkout.receipt_not_printed"), args) + reason;
  if (kitchenMissing) return tr(QStringLiteral("pos.checkout.kitchen_not_printed"), args);
  return std::nullopt;
}

// The sequence number rises with each report, so the state differs from the last one even when two
// sales fail to print in exactly the same way.
void PostSalePrintReportsNotifier::publish(PostSalePrintReport report) {
  PostSalePrintReports next{state().sequence + 1, std::move(report)};
  setState(std::move(next));
}

// --- Service state ---

struct PosCheckoutService::Impl {
  // The last kitchen run of each order key: a run waits for the one before it on the same key.
  QMap<QString, SharedTask<void>> kitchenTail;
};

namespace {

// Counts a background job for as long as it runs.
// Work that runs on after the press that started it keeps the service alive to its end: the container
// (and the service with it) can go first, at exit or when a test ends. Reads of providers then throw,
// and the spawn logs that, instead of touching a freed service.
QCoro::Task<> keepingAlive(std::shared_ptr<const void> owner, QCoro::Task<> work) {
  // The owner is not read here. As a by-value parameter it lives in the coroutine frame until the
  // work has finished, and that alone keeps the service from being freed.
  co_await std::move(work);
}

// Each job declares one as its first statement, so the count goes down on a normal end and on an
// exception alike. The counter is shared and passed to the jobs by value, which lets a job count
// itself out without going through the service.
class BackgroundJob {
public:
  explicit BackgroundJob(std::shared_ptr<int> counter) noexcept : counter_(std::move(counter)) { ++*counter_; }
  ~BackgroundJob() { --*counter_; }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

private:
  std::shared_ptr<int> counter_;
};

}  // namespace

// attempts_ is built from the member ref_, not from the parameter, which has been moved from by
// then. ref_ must therefore stay declared before attempts_ in the class, as members are
// initialised in declaration order.
PosCheckoutService::PosCheckoutService(Ref ref)
    : ref_(std::move(ref)), attempts_(std::make_shared<SaleAttempts>(ref_)), impl_(std::make_shared<Impl>()) {}

int PosCheckoutService::backgroundJobCount() const { return *jobs_; }

// --- Reading the order ---

std::optional<QString> PosCheckoutService::validateOrderTypeForSale() {
  // nullopt means the sale may go on. Only an order type that requires a table, and does not mark
  // that choice optional, can refuse, and a selected table with an empty id counts as none.
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  const std::optional<OrderType> selected = orderTypes.selectedOrderType();
  if (!selected || !selected->requiresTable || selected->tableSelectionOptional) return std::nullopt;
  if (orderTypes.selectedTable && !orderTypes.selectedTable->id.isEmpty()) return std::nullopt;
  return QStringLiteral("Select a table for this order type.");
}

std::optional<CatalogScope> PosCheckoutService::branchScope() {
  // Both ids must be present after trimming; half a scope is treated as no scope. This one comes
  // from the session storage, whereas readyTenantScope takes the tenant's live selection and wants
  // its phase to be ready.
  const std::shared_ptr<SessionStorage> session = ref_.read(sessionStorageProvider);
  const QString company = session->companyId().value_or(QString()).trimmed();
  const QString branch = session->branchId().value_or(QString()).trimmed();
  if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
  return CatalogScope{company, branch};
}

std::optional<CatalogScope> PosCheckoutService::readyTenantScope() {
  // The tenant may still be loading, so a missing value, any phase but ready, or a missing company
  // or branch gives nullopt. The packaging stock update does nothing in that case.
  const std::optional<TenantState> tenant = ref_.read(tenantProvider).valueOrNull();
  if (!tenant || tenant->phase != TenantPhase::ready || !tenant->selectedCompany || !tenant->selectedBranch) {
    return std::nullopt;
  }
  CatalogScope scope{tenant->selectedCompany->id, tenant->selectedBranch->id};
  if (scope.companyId.isEmpty() || scope.branchId.isEmpty()) return std::nullopt;
  return scope;
}

// This layout suppresses the automatic kitchen tickets in shouldPrintKitchen and is also passed on
// when the invoice items are built.
bool PosCheckoutService::isGasStationLayout() {
  return ref_.read(appSettingsProvider).screenLayout() == PosScreenLayout::gasStation;
}

bool PosCheckoutService::isKitchenJobEnabled() {
  return isPrintJobEnabled(ref_.read(appSettingsProvider).printJobs, QString::fromLatin1(PrintJobSetting::kKitchenTicket));
}

// Three conditions must hold: the cart's own switch, a layout other than the gas station one, and
// the kitchen job enabled in the settings. printCartKot checks only the last, since there the
// cashier has asked for the ticket directly.
bool PosCheckoutService::shouldPrintKitchen(bool kitchenSwitch) {
  return kitchenSwitch && !isGasStationLayout() && isKitchenJobEnabled();
}

// The key under which the quantities already sent are stored. It changes from the cart's key to
// the draft id as soon as the order continues a draft, which is why carryKitchenMemory has to copy
// the snapshot across.
QString PosCheckoutService::kitchenSnapshotKey() {
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  if (orderTypes.hasActiveDraft()) return *orderTypes.draftInvoiceId;
  return ref_.read(cartProvider).kitchenKey;
}

// Fields are left out rather than sent as null or zero. An order type or waiter id that is not a
// positive number is dropped, so "7" becomes the number 7 while a textual id adds nothing to the
// body.
Json PosCheckoutService::sessionFields() {
  Json fields = Json::object();
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  if (const std::optional<OrderType> selected = orderTypes.selectedOrderType()) {
    if (const std::optional<qint64> id = positiveInteger(selected->id)) fields["order_type_id"] = *id;
  }
  const PosSessionState session = ref_.read(posSessionProvider);
  if (session.info.cashierSessionId && *session.info.cashierSessionId > 0) {
    fields["cashier_session_id"] = *session.info.cashierSessionId;
  }
  if (const std::optional<CatalogScope> scope = branchScope()) {
    // The terminal is stored per company and branch, so without a branch scope there is none to
    // send.
    const std::optional<TerminalRecord> terminal =
        ref_.read(posOperationalStorageProvider)->getTerminal(scope->companyId, scope->branchId);
    if (terminal && terminal->id > 0) fields["pos_terminal_id"] = terminal->id;
  }
  if (const std::optional<PosWaiter> waiter = ref_.read(selectedPosWaiterProvider)) {
    if (const std::optional<qint64> id = positiveInteger(waiter->id)) fields["waiter_id"] = *id;
  }
  return fields;
}

// Returns a null Json when there is no customer to send. Callers test is_null and leave the
// customer out of the body in that case.
Json PosCheckoutService::customerPayload(bool sendSms) {
  const std::optional<Json> customer =
      PosCustomerMapper::invoiceCustomerPayload(ref_.read(selectedPosCustomerProvider), sendSms);
  return customer ? *customer : Json();
}

// Common body of drafts and sales. The lines are handed in, but the discounts, customer and custom
// fields are read from the live providers, so this has to run before the cart is voided and the
// selections are cleared. The tag id is sent only when it is above zero.
Json PosCheckoutService::baseInvoiceBody(bool draft, const QList<CartLine>& lines, bool packagingEnabled,
                                         std::optional<qint64> tagId) {
  const CartState cart = ref_.read(cartProvider);
  Json body = Json::object();
  body["type"] = "simplified-tax-invoice";
  body["draft"] = draft;
  body["items"] = buildInvoiceItems(lines, cart.cartDiscountAmount, cart.cartDiscountPercent, packagingEnabled,
                                    isGasStationLayout());
  const Json session = sessionFields();
  for (const auto& [key, value] : session.items()) body[key] = value;
  if (tagId && *tagId > 0) body["tag_id"] = *tagId;
  // A draft does not ask for a text message, whatever the cashier chose. When a draft is sold,
  // completeSale builds the customer object again with the real choice for the issue request.
  const bool sendSms = !draft && ref_.read(sendInvoiceSmsOnCheckoutProvider);
  const Json customer = customerPayload(sendSms);
  if (!customer.is_null()) body["customer"] = customer;
  const Json customFields = ref_.notifier(posCustomFieldValuesProvider).toInvoicePayload();
  if (customFields.is_array() && !customFields.empty()) body["custom_fields"] = customFields;
  return body;
}

// Asks for fresh settings on each press but does not let them stop an order: the provider is
// invalidated, the reload gets 2 s, and a timeout or error ends in a fallback value instead of an
// exception.
QCoro::Task<BranchPosSettings> PosCheckoutService::ensureBranchSettingsLoaded() {
  const AsyncValue<BranchPosSettings> before = ref_.read(branchPosSettingsProvider);
  const std::optional<BranchPosSettings> known = before.valueOrNull();
  try {
    ref_.invalidate(branchPosSettingsProvider);
    auto loading = withTimeout(ref_.future(branchPosSettingsProvider), kBranchSettingsLimit,
                               QStringLiteral("branch settings"), systemClock());
    co_return co_await std::move(loading);
  } catch (...) {
    // The provider is read once more, as it may hold a value in spite of the failed wait. After
    // that comes the value known before the invalidation, and the built-in defaults only when
    // neither exists.
    const std::optional<BranchPosSettings> now = ref_.read(branchPosSettingsProvider).valueOrNull();
    if (now) co_return *now;
    if (known) co_return *known;
    co_return BranchPosSettings::defaults();
  }
}

// --- Receipts ---

QCoro::Task<std::optional<QString>> PosCheckoutService::resolveReceiptTemplateId() {
  // A template chosen in the app settings wins and costs no lookup. Otherwise the print service is
  // asked, and a timeout or error becomes nullopt, which printInvoiceResult reports as a template
  // still to be selected.
  const std::optional<QString> chosen = ref_.read(appSettingsProvider).receiptPosTemplateId;
  if (chosen && !chosen->trimmed().isEmpty()) co_return chosen->trimmed();
  try {
    const std::shared_ptr<PosPrintService> printing = ref_.read(posPrintServiceProvider);
    auto lookup = withTimeout(printing->resolveReceiptTemplateId(), kTemplateLimit, QStringLiteral("receipt template"),
                              systemClock());
    co_return co_await std::move(lookup);
  } catch (...) {
    co_return std::nullopt;
  }
}

// Turns the print result round for callers that only need an error: nullopt is success, a text is
// the reason of the failure.
QCoro::Task<std::optional<QString>> PosCheckoutService::printInvoice(QString invoiceId, bool unpaidDraft) {
  auto printing = printInvoiceResult(std::move(invoiceId), unpaidDraft);
  const PrintResult result = co_await std::move(printing);
  if (result.success) co_return std::nullopt;
  co_return result.message;
}

// Exceptions are caught here and returned as failed results, so awaiting this does not throw for a
// printing error. The invoice id is sent to the print service together with the template found
// first; without a template nothing is sent.
QCoro::Task<PrintResult> PosCheckoutService::printInvoiceResult(QString invoiceId, bool unpaidDraft) {
  try {
    auto lookup = resolveReceiptTemplateId();
    const std::optional<QString> templateId = co_await std::move(lookup);
    if (!templateId || templateId->isEmpty()) co_return PrintResult::failure(QStringLiteral("Select a receipt template in Print settings."));
    const std::shared_ptr<PosPrintService> printing = ref_.read(posPrintServiceProvider);
    PrintInvoiceOptions options;
    options.posTemplateId = *templateId;
    options.unpaidDraft = unpaidDraft;
    auto sending = printing->printInvoice(invoiceId, options);
    PrintResult result = co_await std::move(sending);
    // Callers recognise a failure by its text, for example printUnpaidBill and runPostSaleWork, so
    // a failed result without a message gets one here. Left empty, it would be taken for a printed
    // receipt.
    if (!result.success && !result.message) result.message = QStringLiteral("Invoice print failed");
    co_return result;
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

// --- Kitchen tickets ---

QCoro::Task<QMap<QString, PosCategory>> PosCheckoutService::loadCategoriesById() {
  // Without a branch scope the map stays empty, which is not an error. A repository failure does
  // throw, and printGroups catches it.
  QMap<QString, PosCategory> byId;
  const std::optional<CatalogScope> scope = branchScope();
  if (!scope) co_return byId;
  const std::shared_ptr<PosCatalogRepository> repository = ref_.read(posCatalogRepositoryProvider);
  auto reading = repository->getCategories(*scope, true);
  const std::vector<PosCategory> categories = co_await std::move(reading);
  for (const PosCategory& category : categories) byId.insert(category.id, category);
  co_return byId;
}

// The printers must be loaded before targets are resolved, so the load is awaited first. Callers
// use this to answer with the missing-printer text before they work out any quantities.
QCoro::Task<bool> PosCheckoutService::hasKitchenTargets() {
  const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
  co_await printers->ensureLoaded();
  co_return !printers->resolveKitchenTargets().isEmpty();
}

// For callers that need only the count and the error. The signatures of the lines that failed are
// dropped here; deltasNow uses printGroups directly because it needs them.
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::printKitchenDeltaGroups(std::vector<KitchenDelta> deltas,
                                                                            KitchenSlipHeader header) {
  auto run = printGroups(std::move(deltas), std::move(header));
  const KitchenRun result = co_await std::move(run);
  co_return result.answer;
}

// Splits the deltas by the printers they belong to and sends one slip per group. A failing group
// does not stop the next. With one group of 2 lines printed and one of 3 refused, the answer has a
// count of 2 and an error, and the 3 signatures are in failedSignatures. If several groups fail,
// the error of the last one is kept.
QCoro::Task<PosCheckoutService::KitchenRun> PosCheckoutService::printGroups(std::vector<KitchenDelta> deltas, KitchenSlipHeader header) {
  KitchenRun run;
  if (deltas.empty()) co_return run;
  const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
  co_await printers->ensureLoaded();
  // With no kitchen target at all, the lines are all marked as failed as well, so a caller that
  // keeps a snapshot does not record them as sent.
  if (printers->resolveKitchenTargets().isEmpty()) {
    run.answer.error = kNoKitchenPrinter;
    for (const KitchenDelta& delta : deltas) run.failedSignatures.insert(kitchenLineSignature(delta.line));
    co_return run;
  }
  QMap<QString, PosCategory> categories;
  // Categories only steer the routing. When they cannot be read, the lines are still grouped and
  // printed, with an empty map, because a ticket on a less suitable printer is better than none.
  try {
    auto loading = loadCategoriesById();
    categories = co_await std::move(loading);
  } catch (...) {
    logLine(QStringLiteral("[checkout] kitchen categories: ") + errorText(std::current_exception()));
  }
  const KitchenDeltaGroups groups = CategoryKotRouting::groupDeltasByPrinterTargets(categories, deltas, *printers);
  const std::shared_ptr<PosPrintService> printing = ref_.read(posPrintServiceProvider);
  for (const auto& [key, groupDeltas] : groups) {
    const QList<SavedPrinterDevice> targets = CategoryKotRouting::targetsForKey(key, *printers);
    // A group whose key leads to no printer is marked as failed, so that its lines keep their old
    // quantity in the snapshot and come up again on the next run.
    if (targets.isEmpty()) {
      for (const KitchenDelta& delta : groupDeltas) run.failedSignatures.insert(kitchenLineSignature(delta.line));
      continue;
    }
    const QString text = buildKitchenSlipV2FromDeltas(groupDeltas, header);
    auto sending = printing->printKitchenSlipText(text, targets);
    const PrintResult result = co_await std::move(sending);
    if (result.success) {
      // The count is of lines, not of pieces: one line with quantity 4 adds 1.
      run.answer.count += static_cast<int>(groupDeltas.size());
    } else {
      run.answer.error = result.message && !result.message->isEmpty() ? *result.message : kKitchenGroupFailed;
      for (const KitchenDelta& delta : groupDeltas) run.failedSignatures.insert(kitchenLineSignature(delta.line));
    }
  }
  co_return run;
}

KitchenSlipHeader PosCheckoutService::kitchenHeader(const QString& reference, const QString& defaultOrderType,
                                                    std::optional<QString> tableLine, const QString& title,
                                                    std::optional<QDateTime> printedAt,
                                                    std::optional<QString> timeLabel) {
  // The customer's name is read from the live selection. In finishSale the selection is cleared
  // before the tickets of a finished sale are started, so the header then has no customer unless
  // one has been chosen again.
  KitchenSlipHeader header;
  header.reference = reference;
  const std::optional<OrderType> orderType = ref_.read(posOrderTypesProvider).selectedOrderType();
  header.orderTypeLabel = orderType && !orderType->name.trimmed().isEmpty() ? orderType->name.trimmed() : defaultOrderType;
  header.tableLine = std::move(tableLine);
  header.statusTitle = title;
  // A sale passes the invoice's own time so that ticket and invoice agree. Without one, the
  // current wall clock is used.
  header.printedAt = printedAt ? *printedAt : *wallClockDateTime(saudiNow(systemClock()));
  header.timeLabel = std::move(timeLabel);
  if (const std::optional<MgmtCustomer> customer = ref_.read(selectedPosCustomerProvider)) {
    if (!customer->name.trimmed().isEmpty()) header.customer = customer->name.trimmed();
  }
  return header;
}

QCoro::Task<KitchenPrintAnswer> PosCheckoutService::printKitchenFullCart(QList<CartLine> lines, QString reference,
                                                                         QString tableName,
                                                                         std::optional<QDateTime> printedAt,
                                                                         std::optional<QString> timeLabel) {
  // Lines with a quantity of zero or less are left out. The last argument below tells an empty
  // cart from a cart whose lines were all dropped: the empty cart ends quietly, while the other
  // still reports a missing kitchen printer.
  std::vector<KitchenDelta> deltas;
  for (const CartLine& line : lines) {
    if (line.quantity > 0) deltas.push_back({line, line.quantity});
  }
  auto run = printKitchenLines(std::move(deltas), reference, tableName, printedAt, timeLabel, lines.isEmpty());
  co_return co_await std::move(run);
}

QCoro::Task<KitchenPrintAnswer> PosCheckoutService::printKitchenLines(std::vector<KitchenDelta> deltas, QString reference,
                                                                      QString tableName,
                                                                      std::optional<QDateTime> printedAt,
                                                                      std::optional<QString> timeLabel,
                                                                      bool noLines) {
  // The order of the checks decides the answer. No lines at all gives an empty answer without
  // touching the printers; a missing printer is reported next; only then do empty deltas, meaning
  // everything was sent before, count as nothing to do.
  if (noLines) co_return KitchenPrintAnswer{};
  auto checking = hasKitchenTargets();
  if (!co_await std::move(checking)) co_return KitchenPrintAnswer{kNoKitchenPrinter, 0};
  if (deltas.empty()) co_return KitchenPrintAnswer{};
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  std::optional<QString> tableLine;
  const std::optional<OrderType> orderType = orderTypes.selectedOrderType();
  // The table line needs both an order type that requires a table and a name, the same rule as in
  // tableLabel, here with the name as captured by the sale.
  if (orderType && orderType->requiresTable && !tableName.isEmpty()) tableLine = QStringLiteral("Table No : ") + tableName;
  const KitchenSlipHeader header = kitchenHeader(reference, QStringLiteral("Take Away"), tableLine,
                                                 QStringLiteral("New Order"), printedAt, timeLabel);
  auto printing = printGroups(std::move(deltas), header);
  const KitchenRun run = co_await std::move(printing);
  if (run.answer.count == 0 && run.answer.error) co_return KitchenPrintAnswer{run.answer.error, 0};
  co_return run.answer;
}

// Starts a run that first waits for the previous one of its key, then registers itself as the new
// tail, with no co_await between lookup and insert, so a third run queues behind the second.
// Example: one press sends 3 pieces and a second press follows with 4 in the cart. The second
// waits, reads the snapshot of 3 and prints 1. Run side by side, both would read the old snapshot
// and print 3 and 4.
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::maybePrintKitchenDeltas(QString snapshotKey, QList<CartLine> lines,
                                                                            QString reference,
                                                                            std::optional<QString> tableLabel,
                                                                            QString orderStatusTitle) {
  // Runs of one key wait for each other: the second reads the snapshot the first has written.
  for (auto it = impl_->kitchenTail.begin(); it != impl_->kitchenTail.end();) {
    // Finished tails are removed on each call, which keeps the map down to keys with work under
    // way. erase returns the next iterator, so the loop must not advance a second time.
    it = it.value().isDone() ? impl_->kitchenTail.erase(it) : std::next(it);
  }
  const SharedTask<void> previous = impl_->kitchenTail.value(snapshotKey);
  SharedTask<KitchenPrintAnswer> run(
      deltasAfter(previous, snapshotKey, std::move(lines), std::move(reference), std::move(tableLabel),
                  std::move(orderStatusTitle)));
  // The tail is the settled form of the run, which swallows its exception. Otherwise a failed
  // ticket would throw into the next run of the same order and stop that one too.
  impl_->kitchenTail.insert(snapshotKey, SharedTask<void>(settle(run)));
  co_return co_await run;
}

std::vector<SharedTask<void>> PosCheckoutService::kitchenRunsUnderWay(const QStringList& keys) const {
  std::vector<SharedTask<void>> running;
  // An unknown key yields a default task, which isValid filters out, so the result holds only runs
  // that can be waited for.
  for (const QString& key : keys) {
    const SharedTask<void> tail = impl_->kitchenTail.value(key);
    if (tail.isValid() && !tail.isDone()) running.push_back(tail);
  }
  return running;
}

// Makes kitchen runs started later on these keys wait until the given work is done. It replaces
// the present tails without waiting for them, so work that must follow the running tickets has to
// await those itself, as returned by kitchenRunsUnderWay.
void PosCheckoutService::kitchenRunsWaitFor(const QStringList& keys, const SharedTask<void>& work) {
  for (const QString& key : keys) impl_->kitchenTail.insert(key, work);
}

// Waits for the end of a run without caring how it ended. It serves both as the link between
// chained runs and as the spawned form of a kitchen job.
QCoro::Task<void> PosCheckoutService::settle(SharedTask<KitchenPrintAnswer> run) {
  try {
    co_await run;
  } catch (...) {
  }
}

QCoro::Task<KitchenPrintAnswer> PosCheckoutService::deltasAfter(SharedTask<void> previous, QString snapshotKey,
                                                                QList<CartLine> lines, QString reference,
                                                                std::optional<QString> tableLabel,
                                                                QString orderStatusTitle) {
  // The first run of a key has an invalid predecessor, which must not be awaited. The snapshot is
  // read in deltasNow, after this wait; reading it earlier would miss what the predecessor writes.
  if (previous.isValid()) co_await previous;
  auto run = deltasNow(std::move(snapshotKey), std::move(lines), std::move(reference), std::move(tableLabel),
                       std::move(orderStatusTitle));
  co_return co_await std::move(run);
}

// Compares the cart's quantities with the snapshot of the key, prints the difference and then
// stores the new snapshot. The quantities already sent are read before printing because the failed
// lines need them afterwards. Two of these must not run at once on one key; deltasAfter sees to
// that.
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::deltasNow(QString snapshotKey, QList<CartLine> lines,
                                                              QString reference, std::optional<QString> tableLabel,
                                                              QString orderStatusTitle) {
  auto checking = hasKitchenTargets();
  if (!co_await std::move(checking)) co_return KitchenPrintAnswer{kNoKitchenPrinter, 0};
  const std::shared_ptr<KitchenSnapshotStorage> storage = ref_.read(kitchenSnapshotStorageProvider);
  const KitchenQuantities sent = storage->readForDraft(snapshotKey);
  auto [current, deltas] = computeKitchenDeltasForDraft(snapshotKey, lines, *storage);
  // With nothing to print, the present quantities still replace the snapshot, so that the next run
  // measures from the cart as it is now.
  if (deltas.empty()) {
    storage->writeForDraft(snapshotKey, current);
    co_return KitchenPrintAnswer{};
  }
  const KitchenSlipHeader header = kitchenHeader(reference, QStringLiteral("Dine In"), std::move(tableLabel),
                                                 orderStatusTitle, std::nullopt, std::nullopt);
  auto printing = printGroups(std::move(deltas), header);
  const KitchenRun run = co_await std::move(printing);
  // Nothing reached a printer, so the snapshot is left as it was and the whole difference is
  // offered again on the next run.
  if (run.answer.count == 0 && run.answer.error) co_return KitchenPrintAnswer{run.answer.error, 0};
  // What did not reach a printer keeps the quantity already sent, so it is offered again next time.
  KitchenQuantities next;
  // Worked example: 2 pieces were sent, the cart now holds 5 and the group fails. The snapshot
  // keeps 2, so the next run offers 3 again. A line never sent before gets no entry at all and
  // stays entirely new. Lines that printed, or had no difference, take their present quantity.
  for (const auto& [signature, quantity] : current) {
    if (!run.failedSignatures.contains(signature)) {
      next.emplace_back(signature, quantity);
      continue;
    }
    for (const auto& [sentSignature, sentQuantity] : sent) {
      if (sentSignature == signature) {
        next.emplace_back(signature, sentQuantity);
        break;
      }
    }
  }
  storage->writeForDraft(snapshotKey, next);
  co_return run.answer;
}

// The job is shared between two parties: the spawned task, which carries it to its end and holds
// the service alive, and the returned handle, which runPostSaleWork awaits for the print report. A
// caller may drop the handle, as a draft save does.
SharedTask<KitchenPrintAnswer> PosCheckoutService::startKitchenJob(QCoro::Task<KitchenPrintAnswer> work) {
  SharedTask<KitchenPrintAnswer> job(boundKitchenJob(std::move(work), jobs_));
  spawn(ref_, [&] { return keepingAlive(weak_from_this().lock(), settle(job)); }, "checkout kitchen job");
  return job;
}

// Turns a timeout or an exception into an answer with a text and a count of 0, so whoever awaits
// the job reads one kind of result. The text is logged here too, since a draft's job has nobody
// waiting for its answer.
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::boundKitchenJob(QCoro::Task<KitchenPrintAnswer> work,
                                                                    std::shared_ptr<int> jobs) {
  BackgroundJob counted(std::move(jobs));
  try {
    auto limited = withTimeout(std::move(work), kKitchenLimit, QStringLiteral("kitchen print"), systemClock());
    KitchenPrintAnswer answer = co_await std::move(limited);
    if (answer.error) logLine(QStringLiteral("[checkout] kitchen print: ") + *answer.error);
    co_return answer;
  } catch (...) {
    const QString text = errorText(std::current_exception());
    logLine(QStringLiteral("[checkout] kitchen print: ") + text);
    co_return KitchenPrintAnswer{text, 0};
  }
}

// The cashier's direct kitchen press. It needs no saved invoice, so the slip has a dash as its
// reference, and it records what it sent under the order's current key; a later draft or sale then
// prints only the rest. An error is reported even if part of the lines got through.
QCoro::Task<PosCheckoutResult> PosCheckoutService::printCartKot() {
  if (!isKitchenJobEnabled()) co_return PosCheckoutResult::failure(kKitchenJobDisabled);
  const QList<CartLine> lines = ref_.notifier(cartProvider).snapshotLines();
  if (lines.isEmpty()) co_return PosCheckoutResult::failure(kAddProductsFirst);
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  const std::optional<QString> label = tableLabel(orderTypes.selectedOrderType(), orderTypes.selectedTable);
  try {
    auto run = maybePrintKitchenDeltas(kitchenSnapshotKey(), lines, QStringLiteral("—"), label,
                                       QStringLiteral("Kitchen Order"));
    const KitchenPrintAnswer answer = co_await std::move(run);
    if (answer.error) co_return PosCheckoutResult::failure(*answer.error);
    if (answer.count == 0) co_return PosCheckoutResult::ok(QStringLiteral("No new items to send to kitchen."));
    co_return PosCheckoutResult::ok(std::nullopt, answer.count);
  } catch (...) {
    co_return PosCheckoutResult::failure(failureText(std::current_exception()));
  }
}

// --- Drafts ---

void PosCheckoutService::rememberDraftWaiter(const QString& draftId) {
  const std::optional<CatalogScope> scope = branchScope();
  if (!scope || draftId.trimmed().isEmpty()) return;
  const std::shared_ptr<DraftWaiterStore> store = ref_.read(draftWaiterStoreProvider);
  const std::optional<PosWaiter> waiter = ref_.read(selectedPosWaiterProvider);
  try {
    // A draft saved without a usable waiter removes the one stored earlier, or opening the draft
    // again would bring back a waiter who no longer has it. A storage error is only logged,
    // because the draft itself is already saved.
    if (!waiter || !positiveInteger(waiter->id)) {
      store->forget(scope->companyId, scope->branchId, draftId);
    } else {
      store->save(scope->companyId, scope->branchId, draftId, *waiter);
    }
  } catch (const std::exception& e) {
    logLine(QStringLiteral("[checkout] draft waiter: ") + QString::fromUtf8(e.what()));
  }
}

void PosCheckoutService::forgetDraftWaiter(const QString& draftId) {
  // Called once a continued draft has been sold. As in rememberDraftWaiter, a storage error is
  // logged and does not undo the sale.
  const std::optional<CatalogScope> scope = branchScope();
  if (!scope || draftId.trimmed().isEmpty()) return;
  try {
    ref_.read(draftWaiterStoreProvider)->forget(scope->companyId, scope->branchId, draftId);
  } catch (const std::exception& e) {
    logLine(QStringLiteral("[checkout] draft waiter: ") + QString::fromUtf8(e.what()));
  }
}

// A cart that becomes a draft takes its kitchen memory along: what a ticket from the cart already sent
// is not sent again under the draft's key.
void PosCheckoutService::carryKitchenMemory(const QString& cartKey, const QString& draftId) {
  // Nothing has to be carried when there is no draft id, or when the order was already kept under
  // that id.
  if (draftId.isEmpty() || cartKey == draftId) return;
  try {
    const std::shared_ptr<KitchenSnapshotStorage> storage = ref_.read(kitchenSnapshotStorageProvider);
    // The till that saves a draft keeps its own kitchen memory of it, an empty one when nothing went to the
    // kitchen yet: loaded back here, what was never sent still goes (a first load elsewhere takes the
    // loaded lines as sent).
    if (storage->holds(draftId)) return;
    // Example: a kitchen press sent 2 coffees from the cart, then the order is saved as a draft.
    // The draft's snapshot starts at 2, so the ticket of a save with 3 coffees prints only 1.
    // Without the copy it would print all 3.
    storage->writeForDraft(draftId, storage->readForDraft(cartKey));
  } catch (const std::exception& e) {
    logLine(QStringLiteral("[checkout] kitchen memory: ") + QString::fromUtf8(e.what()));
  }
}

// Saves the order as a new draft or updates the one it continues. saveDraft empties the cart
// afterwards and lets the kitchen print; printUnpaidBill keeps the order open and prints no
// ticket. Both hold the busy flag around this call, which it relies on but does not check. The
// lines are captured before the first request that saves them, so voiding the cart later does not
// affect the ticket.
QCoro::Task<PosCheckoutResult> PosCheckoutService::upsertDraftFromCart(bool emptyAfter, bool printKitchen) {
  const CartState cart = ref_.read(cartProvider);
  if (cart.lines.isEmpty()) co_return PosCheckoutResult::failure(kAddProductsFirst);
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  const std::optional<OrderType> orderType = orderTypes.selectedOrderType();
  const bool hasTable = orderTypes.selectedTable && !orderTypes.selectedTable->id.isEmpty();
  if (orderType && orderType->requiresTable && !orderType->tableSelectionOptional && !hasTable) {
    co_return PosCheckoutResult::failure(QStringLiteral("Select a table first."));
  }
  if (const std::optional<QString> invalid = validateOrderTypeForSale()) co_return PosCheckoutResult::failure(*invalid);

  // A draft an earlier save of this order may have stored is found first, so the order is never saved twice.
  if (draftsMaybeSaved_.contains(cart.kitchenKey)) {
    auto settling = settleDraftMaybeSaved(cart.kitchenKey);
    if (std::optional<PosCheckoutResult> refused = co_await std::move(settling)) co_return *refused;
  }
  // The order state is read again because settling may just have attached a found draft to the
  // order. With the state read at the top, that draft would be missed and a second one created.
  const PosOrderTypesState continued = ref_.read(posOrderTypesProvider);
  const QList<CartLine> lines = ref_.notifier(cartProvider).snapshotLines();
  const std::optional<PosTable> table = orderTypes.selectedTable;
  std::optional<qint64> tagId;
  // A table id that is not a number converts to 0, which baseInvoiceBody leaves out of the body.
  if (table && !table->id.isEmpty()) tagId = table->id.trimmed().toLongLong();
  const std::optional<QString> draftId = continued.hasActiveDraft() ? continued.draftInvoiceId : std::nullopt;
  const QString cartKey = cart.kitchenKey;

  // The error is kept in a variable because C++ does not allow co_await inside a catch handler,
  // and the checks after the try block need to ask the back end.
  std::exception_ptr failure;
  try {
    auto settingsTask = ensureBranchSettingsLoaded();
    const BranchPosSettings settings = co_await std::move(settingsTask);
    const Json body = baseInvoiceBody(true, lines, settings.productPackagingEnabled, tagId);
    const std::shared_ptr<InvoicesApi> invoices = ref_.read(invoicesApiProvider);
    InvoiceRecord saved;
    if (draftId) {
      // An update names its draft, so repeating it after a lost answer cannot make a second one.
      // That is why only the create branch keeps a mark.
      auto updating = invoices->updateDraft(*draftId, body);
      saved = co_await std::move(updating);
    } else {
      // Body and user are fixed before the request goes out, so a mark describes what was sent and
      // by whom even if the session changes during the wait. The user is the part of the session
      // key before its first colon.
      const DraftMaybeSaved sending{body, ref_.read(posCatalogSessionKeyProvider).value_or(QString()).section(u':', 0, 0)};
      try {
        auto creating = invoices->createInvoice(body);
        saved = co_await std::move(creating);
      } catch (...) {
        // Refused in the back end's words, or never sent: no draft. Anything else may have stored one.
        const std::exception_ptr lost = std::current_exception();
        // Both paths end in the same outer handler; the difference is the mark. With it, the code
        // after the try block looks for the draft at once, and a later press does so too if the
        // lookup fails.
        if (isDefinitelyNotStored(lost)) throw;
        keepDraftMark(cartKey, sending);
        throw;
      }
      if (!draftIsSavedBody(body, sending.userId, saved.raw)) {
        // An answer naming something else than the draft sent: the draft may be stored all the same.
        logLine(QStringLiteral("[checkout] a draft save was answered with another invoice: ") + saved.id);
        keepDraftMark(cartKey, sending);
        throw ApiException(tr(QStringLiteral("pos.checkout.draft_may_be_saved")));
      }
      carryKitchenMemory(cartKey, saved.id);
    }
    const QString reference = kotOrderRefForInvoice(saved.id, saved.raw);
    const std::optional<QString> label = tableLabel(orderType, table);
    try {
      // The draft is stored by now, so a failure to refresh the list is swallowed; it would
      // otherwise be reported as a failed save and invite a second one.
      ref_.notifier(posDraftInvoicesProvider).replaceInvoice(saved);
    } catch (...) {
    }
    rememberDraftWaiter(saved.id);
    // Either the order leaves the screen, or it takes the draft's id so that the next save updates
    // this draft instead of creating another.
    if (emptyAfter) {
      ref_.notifier(cartProvider).voidOrder();
      ref_.notifier(posOrderTypesProvider).clearTableSession();
    } else {
      ref_.notifier(posOrderTypesProvider).setDraftInvoiceId(saved.id);
    }
    // A draft sends tickets only for order types that require a table; other types get theirs when
    // the sale is finished. The snapshot key is the draft id, so the kitchen memory carried over
    // above is taken into account.
    if (printKitchen && orderType && orderType->requiresTable && shouldPrintKitchen(cart.printKitchen)) {
      startKitchenJob(maybePrintKitchenDeltas(saved.id, lines, reference, label));
    }
    co_return PosCheckoutResult::ok(draftId ? QStringLiteral("Draft updated.") : QStringLiteral("Draft saved."));
  } catch (...) {
    failure = std::current_exception();
  }
  if (draftId) {
    // The failed update may mean that the draft was sold at another till. If so, that is said
    // instead of the bare error.
    auto checking = draftClosedElsewhereText(ref_.read(invoicesApiProvider), *draftId, failure);
    if (std::optional<QString> closed = co_await std::move(checking)) co_return PosCheckoutResult::failure(*closed);
  } else if (draftsMaybeSaved_.contains(cartKey)) {
    // Looked for at once: found, the order continues it, as a save that got its answer would.
    auto settling = settleDraftMaybeSaved(cartKey);
    if (std::optional<PosCheckoutResult> refused = co_await std::move(settling)) co_return *refused;
    // An active draft at this point can only come from the settling just above, so the lost save
    // did reach the back end and is reported as a success. If none was found, the original error
    // is shown below.
    if (ref_.read(posOrderTypesProvider).hasActiveDraft()) {
      if (emptyAfter) {
        ref_.notifier(cartProvider).voidOrder();
        ref_.notifier(posOrderTypesProvider).clearTableSession();
      }
      co_return PosCheckoutResult::ok(QStringLiteral("Draft saved."));
    }
  }
  co_return PosCheckoutResult::failure(failureText(failure));
}

// Searches the back end's drafts for one that matches the body of a lost save. The result keeps
// two cases apart: looked without a draft means it is not there, while looked left false means the
// search failed and nothing may be concluded from it.
QCoro::Task<PosCheckoutService::DraftLookup> PosCheckoutService::findDraftMaybeSaved(DraftMaybeSaved saved,
                                                                                     QString cartKey) {
  DraftLookup lookup;
  // Drafts another order of this till continues are theirs, not this one's.
  QSet<QString> continued;
  const PosOrderTypesState live = ref_.read(posOrderTypesProvider);
  // The live order and the tabs are both checked, because two orders with the same lines are
  // possible and a match on content alone could take over another order's draft. Entries with the
  // searched cart key are not excluded, as they are this very order.
  if (live.draftInvoiceId && ref_.read(cartProvider).kitchenKey != cartKey) continued.insert(live.draftInvoiceId->trimmed());
  for (const PosOrderTab& tab : ref_.read(posOrderTabsProvider).tabs) {
    if (tab.snapshot.draftInvoiceId && tab.snapshot.kitchenKey != cartKey) continued.insert(tab.snapshot.draftInvoiceId->trimmed());
  }
  try {
    const std::shared_ptr<InvoicesApi> invoices = ref_.read(invoicesApiProvider);
    // The newest drafts first: a save of a moment ago is on the first pages.
    for (int page = 1; page <= 3; ++page) {
      // Each page has its own 6 s limit, so three slow pages can hold the press for up to 18 s.
      auto listing = withTimeout(invoices->listDraftInvoices({}, std::nullopt, QString(), true, std::nullopt, page),
                                 kDraftLookupLimit, QStringLiteral("draft lookup"), systemClock());
      const QList<InvoiceRecord> drafts = co_await std::move(listing);
      for (const InvoiceRecord& draft : drafts) {
        if (continued.contains(draft.id.trimmed())) continue;
        Json raw = draft.raw;
        // The list asked for drafts only, so a row that says nothing about its state is taken as
        // one. The field is added to a copy, and the record that is handed back stays as it was
        // read.
        if (raw.is_object() && !raw.contains("draft") && !raw.contains("status")) raw["draft"] = true;
        if (draftIsSavedBody(saved.body, saved.userId, raw)) {
          lookup.draft = draft;
          break;
        }
      }
      // A page with fewer than 20 rows is taken as the last. Example: 20 drafts on page 1 and 7 on
      // page 2 end the search after page 2. The break above leaves only the inner loop, so a hit
      // is tested here again.
      if (lookup.draft || drafts.size() < 20) break;
    }
    lookup.looked = true;
  } catch (...) {
    logLine(QStringLiteral("[checkout] drafts not looked through: ") + saleFailureLogText(std::current_exception()));
  }
  co_return lookup;
}

// nullopt lets the caller go on, possibly with the found draft now attached to the order, so
// callers must read the order state again. A result means the search failed: the mark stays, the
// press is refused and the next press searches again.
QCoro::Task<std::optional<PosCheckoutResult>> PosCheckoutService::settleDraftMaybeSaved(QString cartKey) {
  const auto maybe = draftsMaybeSaved_.constFind(cartKey);
  // An order that already continues a draft will update that draft, so its mark has no further use
  // and is removed.
  if (maybe == draftsMaybeSaved_.constEnd() || ref_.read(posOrderTypesProvider).hasActiveDraft()) {
    dropDraftMark(cartKey);
    co_return std::nullopt;
  }
  // The mark is copied into the call. The iterator must not be used after the wait, since the map
  // can change in the meantime.
  auto finding = findDraftMaybeSaved(*maybe, cartKey);
  const DraftLookup found = co_await std::move(finding);
  if (!found.looked) co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.draft_may_be_saved")));
  dropDraftMark(cartKey);
  // The cashier may have switched to another order during the search. The draft is attached only
  // if the live cart is still the one that was searched for; the mark is gone in either case, as
  // the search itself succeeded.
  if (found.draft && ref_.read(cartProvider).kitchenKey == cartKey) continueFoundDraft(*found.draft, cartKey);
  co_return std::nullopt;
}

// Called with a draft that is being opened: if a lost save stored exactly this one, its kitchen
// memory moves to the draft id and the mark is removed, so the original cart does not search for
// it again. Returns whether a mark matched. As in the lookup, a draft without state fields is
// treated as one.
bool PosCheckoutService::claimDraftMaybeSaved(const QString& draftId, const Json& draft) {
  Json raw = draft;
  if (raw.is_object() && !raw.contains("draft") && !raw.contains("status")) raw["draft"] = true;
  loadDraftMarks();
  for (auto maybe = draftsMaybeSaved_.begin(); maybe != draftsMaybeSaved_.end(); ++maybe) {
    if (!draftIsSavedBody(maybe->body, maybe->userId, raw)) continue;
    logLine(QStringLiteral("[checkout] a draft opened from the list is the one a lost save stored: ") + draftId);
    // The key is copied because removing the mark invalidates the iterator it comes from; the loop
    // is left right afterwards for the same reason.
    const QString cartKey = maybe.key();
    carryKitchenMemory(cartKey, draftId);
    dropDraftMark(cartKey);
    return true;
  }
  return false;
}

namespace {
const QString kDraftMarksPreference = QStringLiteral("pos_draft_maybe_saved_v1");
}  // namespace

// Brings back the marks of an earlier run, since a lost save can outlive the program. The flag is
// set before the read, so the preference is read once per service, whatever the outcome.
void PosCheckoutService::loadDraftMarks() {
  if (draftMarksLoaded_) return;
  draftMarksLoaded_ = true;
  try {
    const std::optional<QString> text = ref_.read(sharedPreferencesProvider)->getString(kDraftMarksPreference);
    if (!text || text->isEmpty()) return;
    const Json marks = readJson(text->toStdString());
    if (!marks.is_object()) return;
    for (const auto& [cartKey, mark] : marks.items()) {
      // A mark already in memory is newer than the stored one for the same cart and is kept.
      // Entries that are not objects are skipped without giving up the others.
      if (!mark.is_object() || draftsMaybeSaved_.contains(QString::fromStdString(cartKey))) continue;
      draftsMaybeSaved_.insert(QString::fromStdString(cartKey),
                               DraftMaybeSaved{mark.value("body", Json::object()), readTrimmedText(mark, "user_id")});
    }
  } catch (const std::exception& e) {
    logLine(QStringLiteral("[checkout] draft marks not read: ") + QString::fromUtf8(e.what()));
  }
}

// The stored marks must be loaded before the write, because writeDraftMarks replaces the whole
// preference with what is in memory. Without the load, marks of an earlier run would be lost.
void PosCheckoutService::keepDraftMark(const QString& cartKey, const DraftMaybeSaved& mark) {
  loadDraftMarks();
  draftsMaybeSaved_.insert(cartKey, mark);
  writeDraftMarks();
}

void PosCheckoutService::dropDraftMark(const QString& cartKey) {
  loadDraftMarks();
  // Callers may drop a mark that does not exist; the preference is rewritten only when one was
  // really removed.
  if (draftsMaybeSaved_.remove(cartKey) > 0) writeDraftMarks();
}

void PosCheckoutService::writeDraftMarks() {
  // The map is stored as one JSON object, with the cart key leading to the body that was sent and
  // the user who sent it. loadDraftMarks reads the same two fields, so a change of names must be
  // made in both places.
  Json marks = Json::object();
  for (auto mark = draftsMaybeSaved_.cbegin(); mark != draftsMaybeSaved_.cend(); ++mark) {
    marks[mark.key().toStdString()] = Json{{"body", mark->body}, {"user_id", mark->userId.toStdString()}};
  }
  try {
    // A refused write keeps the marks in memory for the run, as before.
    draftMarksUnsaved_ =
        !ref_.read(sharedPreferencesProvider)->setString(kDraftMarksPreference, QString::fromStdString(marks.dump()));
  } catch (const std::exception& e) {
    draftMarksUnsaved_ = true;
    logLine(QStringLiteral("[checkout] draft marks not written: ") + QString::fromUtf8(e.what()));
  }
}

// Tries the write again before answering, so true means the marks would not survive an end of the
// program even now.
bool PosCheckoutService::draftMarksOnlyInMemory() {
  if (draftMarksUnsaved_) writeDraftMarks();
  return draftMarksUnsaved_;
}

// Does what a save with a proper answer would have done after storing. The kitchen memory is
// copied first, because setting the draft id switches kitchenSnapshotKey to that id and a ticket
// started then must find its snapshot.
void PosCheckoutService::continueFoundDraft(const InvoiceRecord& draft, const QString& cartKey) {
  logLine(QStringLiteral("[checkout] the order continues the draft its lost save stored: ") + draft.id);
  carryKitchenMemory(cartKey, draft.id);
  try {
    ref_.notifier(posDraftInvoicesProvider).replaceInvoice(draft);
  } catch (...) {
  }
  rememberDraftWaiter(draft.id);
  ref_.notifier(posOrderTypesProvider).setDraftInvoiceId(draft.id);
}

QCoro::Task<std::optional<QString>> PosCheckoutService::draftClosedElsewhereText(std::shared_ptr<InvoicesApi> invoices,
                                                                                 QString draftId,
                                                                                 std::exception_ptr failure) {
  // Only a refusal in the back end's own words; a lost answer or a server error says nothing of the draft.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& api) {
    const std::optional<int> status = api.httpStatus();
    // A 409 with the back end's own explanation goes on to the check below. A 500, an error
    // without a status, or a 4xx answered by something else in between ends here, and the caller
    // shows the plain failure.
    if (!status || *status < 400 || *status >= 500 || !api.answerInOwnWords()) co_return std::nullopt;
  } catch (...) {
    co_return std::nullopt;
  }
  bool closed = false;
  try {
    auto reading = invoices->getInvoice(draftId);
    const InvoiceRecord draft = co_await std::move(reading);
    // The refusal alone does not prove that the draft was closed, so it is read again: it counts
    // as closed if it is now something other than a draft.
    closed = !isInvoiceDraft(draft.raw);
    // Named later as Transactions lists it.
    if (closed) rememberInvoiceListing(draftId, draft.raw);
  } catch (const ApiException& api) {
    // A draft that no longer exists is closed as well. Other read errors leave the answer open,
    // and the caller then shows the original failure.
    closed = api.httpStatus() == 404;
  } catch (...) {
  }
  if (!closed) co_return std::nullopt;
  logLine(QStringLiteral("[checkout] draft closed elsewhere: ") + draftId);
  co_return tr(QStringLiteral("pos.checkout.draft_closed_elsewhere"));
}

QCoro::Task<std::optional<PosCheckoutResult>> PosCheckoutService::settleBeforeDraft() {
  // nullopt means the draft may be saved; a result replaces the press. An empty cart saves
  // nothing, so it does not need to wait for an earlier sale, and an unpaid bill of an open draft
  // can still be printed.
  const CartState cart = ref_.read(cartProvider);
  if (cart.lines.isEmpty()) co_return std::nullopt;
  const std::optional<SaleInFlight> earlier = saleInFlight();
  if (!earlier) co_return std::nullopt;
  // A draft of an order whose sale may be stored would be sold a second time from the table or the list:
  // the earlier sale is settled first, as a press would.
  auto settling = settleEarlierAttempt(*earlier, cart.kitchenKey);
  co_return co_await std::move(settling);
}

// The guard lives in the coroutine frame, so the flag stays set across both waits and a second
// press in that time gets the busy text.
QCoro::Task<PosCheckoutResult> PosCheckoutService::saveDraft() {
  if (*busy_) co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.busy")));
  BusyGuard guard(busy_);
  auto settling = settleBeforeDraft();
  if (std::optional<PosCheckoutResult> instead = co_await std::move(settling)) co_return *instead;
  auto saving = upsertDraftFromCart(true, true);
  co_return co_await std::move(saving);
}

QCoro::Task<PosCheckoutResult> PosCheckoutService::printUnpaidBill() {
  if (*busy_) co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.busy")));
  BusyGuard guard(busy_);
  auto settling = settleBeforeDraft();
  if (std::optional<PosCheckoutResult> instead = co_await std::move(settling)) co_return *instead;
  // A cart with lines is saved first, so that the bill shows the order as it is now. With an empty
  // cart, a draft that is still active is printed as stored. After this there must be an active
  // draft either way, since the print goes by its id.
  if (!ref_.read(cartProvider).lines.isEmpty()) {
    auto saving = upsertDraftFromCart(false, false);
    const PosCheckoutResult saved = co_await std::move(saving);
    if (!saved.success) co_return saved;
  }
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  if (!orderTypes.hasActiveDraft()) {
    co_return PosCheckoutResult::failure(QStringLiteral("Add products first, then print unpaid bill."));
  }
  auto printing = printInvoice(*orderTypes.draftInvoiceId, true);
  const std::optional<QString> error = co_await std::move(printing);
  if (!error || error->isEmpty()) co_return PosCheckoutResult::ok(QStringLiteral("Draft bill sent to printer."));
  co_return PosCheckoutResult::failure(*error);
}

// --- Sale ---

// A sale as captured before its requests: every later step works on these, not on the emptied cart.
struct PosCheckoutService::SaleCapture {
  bool printReceipt = false;
  bool printKitchen = false;
  bool drawerSwitch = false;
  std::optional<PosEarlierSaleAttempt> earlierAttempt;
  QString kitchenKey;
  // Set only if the order continues a draft. It decides between update plus issue and a single
  // create, and which key the kitchen snapshot is read from.
  std::optional<QString> draftId;
  std::optional<PosTable> table;
  QList<CartLine> lines;
  // What the kitchen already has of this order (the draft's memory, else the cart's).
  KitchenQuantities kitchenSent;
  std::shared_ptr<InvoicesApi> invoices;
  bool smsChoice = false;
  std::optional<QString> customerPhone;
  QString country;
  bool kitchenWanted = false;
  bool tableOrder = false;
  // Empty without a table. An id that is not numeric arrives here as 0 and is not sent.
  std::optional<qint64> tagId;
  std::optional<QString> tableTicketLine;
  std::optional<QString> orderTypeName;

  bool continuesDraft() const { return draftId.has_value(); }
};

// The payment of a sale: as the cashier chose it, or as the earlier press of the same sale paid it.
struct PosCheckoutService::SalePayment {
  QString method;  // the key as the caller gave it
  QString status;
  std::optional<double> cashPaid;
  Json map = Json::object();  // what is sent: status, method in the back end's form, cash paid, split rows
  bool kickDrawer = false;
};

// What the sale's requests came to.
struct PosCheckoutService::SentSale {
  InvoiceRecord record;
  bool storedBefore = false;  // the invoice an earlier press of this sale stored
  // A continued table draft's kitchen job, started between its update and its issue.
  std::optional<SharedTask<KitchenPrintAnswer>> kitchenJob;
};

// Has no co_await, so the fields belong to one moment and cannot mix two orders. Afterwards the
// cashier may switch or empty the cart while requests are running without changing what is sold,
// printed or recorded.
PosCheckoutService::SaleCapture PosCheckoutService::captureSale(const CartState& cart) {
  SaleCapture sale;
  sale.printReceipt = cart.printInvoice;
  sale.printKitchen = cart.printKitchen;
  sale.drawerSwitch = cart.openCashDrawer;
  sale.earlierAttempt = cart.earlierAttempt;
  sale.kitchenKey = cart.kitchenKey;
  const PosOrderTypesState orderTypes = ref_.read(posOrderTypesProvider);
  sale.draftId = orderTypes.hasActiveDraft() ? orderTypes.draftInvoiceId : std::nullopt;
  sale.table = orderTypes.selectedTable;
  sale.lines = ref_.notifier(cartProvider).snapshotLines();
  sale.invoices = ref_.read(invoicesApiProvider);
  // Read now, as voiding the cart and ending the draft forget it.
  try {
    // If the snapshot cannot be read it stays empty, and finishSale then treats the order as not
    // yet sent and prints all of it. An extra ticket is preferred to a missing one.
    sale.kitchenSent =
        ref_.read(kitchenSnapshotStorageProvider)->readForDraft(sale.draftId ? *sale.draftId : sale.kitchenKey);
  } catch (...) {
  }
  sale.smsChoice = ref_.read(sendInvoiceSmsOnCheckoutProvider);
  const std::optional<MgmtCustomer> customer = ref_.read(selectedPosCustomerProvider);
  if (customer) sale.customerPhone = customer->phone;
  // The country is needed to bring a phone number into its sending form. "SA" stands in when there
  // is no customer, or one without a country.
  sale.country =
      customer && !customer->country.trimmed().isEmpty() ? customer->country.trimmed() : QStringLiteral("SA");
  sale.kitchenWanted = shouldPrintKitchen(cart.printKitchen);
  const std::optional<OrderType> orderType = orderTypes.selectedOrderType();
  sale.tableOrder = orderType && orderType->requiresTable;
  if (orderType && !orderType->name.trimmed().isEmpty()) sale.orderTypeName = orderType->name.trimmed();
  if (sale.table && !sale.table->id.isEmpty()) sale.tagId = sale.table->id.trimmed().toLongLong();
  if (sale.table && !sale.table->name.trimmed().isEmpty()) {
    sale.tableTicketLine = QStringLiteral("Table No : ") + sale.table->name.trimmed();
  }
  return sale;
}

// The method is kept in two forms: as the caller gave it, for the local record, and converted in
// the map that goes to the back end. Cash paid and the split rows are added to the map only if
// present. The drawer is decided here from the converted values, before any request is sent.
PosCheckoutService::SalePayment PosCheckoutService::salePayment(const QString& method,
                                                                const CompleteSaleOptions& options, bool drawerSwitch) {
  SalePayment payment;
  payment.method = method;
  payment.status = options.paymentStatus;
  payment.cashPaid = options.cashPaid;
  const QString apiMethod = toApiPaymentMethod(method);
  const QList<Json> apiRows = toApiSplitRows(options.payments.value_or(QList<Json>()));
  payment.map["payment_status"] = options.paymentStatus.toStdString();
  payment.map["payment_method"] = apiMethod.toStdString();
  if (options.cashPaid) payment.map["cash_paid"] = *options.cashPaid;
  if (!apiRows.isEmpty()) {
    Json rows = Json::array();
    for (const Json& row : apiRows) rows.push_back(row);
    payment.map["payments"] = std::move(rows);
  }
  payment.kickDrawer = shouldKickCashDrawerOnCheckout(drawerSwitch, apiMethod, options.paymentStatus, apiRows);
  return payment;
}

// Rebuilds the payment from the stored record instead of the present screen, because the earlier
// sale may have been paid differently. The split rows come from the body as it was sent, so they
// are not converted again. The map stays empty; only the drawer decision and the local values are
// needed.
PosCheckoutService::SalePayment PosCheckoutService::earlierPayment(const SaleInFlight& earlier, bool drawerSwitch) {
  SalePayment payment;
  payment.method = earlier.paymentMethod;
  payment.status = earlier.paymentStatus;
  payment.cashPaid = earlier.cashPaid;
  QList<Json> paidRows;
  for (const Json& row : earlier.body.value("payments", Json::array())) paidRows.append(row);
  payment.kickDrawer = shouldKickCashDrawerOnCheckout(drawerSwitch, toApiPaymentMethod(payment.method), payment.status,
                                                      paidRows);
  return payment;
}

// Uses the drawer switch saved with the sale, not the one of the cart that is open now.
bool PosCheckoutService::earlierSaleKicksDrawer(const SaleInFlight& earlier) {
  return earlierPayment(earlier, earlier.openCashDrawer).kickDrawer;
}

std::optional<SaleInFlight> PosCheckoutService::rememberSaleSent(const SaleCapture& sale, const SalePayment& payment,
                                                                 const Json& order, const Json& issue) {
  // The record has to hold whatever is needed to recognise, repeat or finish the sale without the
  // cart: both request bodies, the payment, the print switches and the kitchen quantities. The
  // issue body is kept only for a continued draft, as a new invoice is sent with the order body
  // alone.
  SaleInFlight remembered;
  remembered.draftId = sale.draftId;
  remembered.body = order;
  if (sale.continuesDraft()) remembered.issueBody = issue;
  remembered.paymentMethod = payment.method;
  remembered.paymentStatus = payment.status;
  remembered.cashPaid = payment.cashPaid;
  if (sale.table && !sale.table->name.trimmed().isEmpty()) remembered.tableName = sale.table->name.trimmed();
  if (const std::optional<PosWaiter> waiter = ref_.read(selectedPosWaiterProvider)) {
    remembered.waiterName = waiter->name;
  }
  remembered.orderTypeName = sale.orderTypeName;
  remembered.printReceipt = sale.printReceipt;
  remembered.printKitchen = sale.printKitchen;
  remembered.openCashDrawer = sale.drawerSwitch;
  remembered.kitchenWanted = sale.kitchenWanted;
  remembered.kitchenKey = sale.kitchenKey;
  remembered.kitchenSent = sale.kitchenSent;
  remembered.soldLines = buildKitchenQtyBySignature(sale.lines);
  return attempts_->begin(std::move(remembered));
}

// The attempt is returned through the pointer rather than in the result because a failing request
// throws: the caller can still see which attempt was opened. The pointer must stay valid until the
// task ends. With a continued draft it remains empty if the update fails, since no sale has been
// sent by then.
QCoro::Task<PosCheckoutService::SentSale> PosCheckoutService::sendSale(SaleCapture sale, SalePayment payment, Json order,
                                                                      Json issue, std::optional<SaleInFlight>* attempt) {
  SentSale sent;
  if (sale.continuesDraft()) {
    // The update stores no sale: only the issue goes under the attempt's key, which begins after it.
    auto updating = sale.invoices->updateDraft(*sale.draftId, order);
    const InvoiceRecord updated = co_await std::move(updating);
    // The draft holds the new lines once the update has succeeded, so the kitchen need not wait
    // for the payment. The run goes by the draft's snapshot: should the issue fail and the cashier
    // press again, what already printed is not printed twice.
    if (sale.kitchenWanted && sale.tableOrder) {
      const QString reference = kotOrderRefForInvoice(updated.id, updated.raw);
      sent.kitchenJob =
          startKitchenJob(maybePrintKitchenDeltas(*sale.draftId, sale.lines, reference, sale.tableTicketLine));
    }
  }
  *attempt = rememberSaleSent(sale, payment, order, issue);
  std::optional<SaleInFlight>& inFlight = *attempt;
  const std::shared_ptr<InvoicesApi> invoices = sale.invoices;
  const std::optional<QString> draftId = sale.draftId;
  // The lambda owns copies of what it sends and takes only the key as input, so the same request
  // can be made under whichever key the attempt uses. A continued draft is issued with the issue
  // body; anything else is created with the order body.
  const KeyedSend request = [invoices, draftId, order, issue](QString key) {
    return draftId ? invoices->issueInvoiceOnce(*draftId, issue, key) : invoices->createInvoiceOnce(order, key);
  };
  InvoicesApi::KeyedAnswer answer;
  if (inFlight) {
    auto sending = attempts_->send(*inFlight, order, request);
    answer = co_await std::move(sending);
  } else {
    // No till to keep a record under (signed out meanwhile): the request still carries a key of its own.
    auto sending = request(newSaleKey());
    answer = co_await std::move(sending);
  }
  // A replayed answer means the back end returned an invoice stored earlier under this key. The
  // sale counts as done, and finishSale words the message accordingly.
  sent.record = answer.record;
  sent.storedBefore = answer.replayed;
  co_return sent;
}

// Runs once the sale is stored. It does not wait for anything: printing, stock, bookkeeping and
// SMS are spawned, so the cashier gets the answer and an empty cart without delay. It uses the
// captured sale, since the live cart and selections are cleared near the top.
PosCheckoutResult PosCheckoutService::finishSale(const SaleCapture& sale, const SalePayment& payment, SentSale sent,
                                                 const Json& customerSent) {
  // 10. The payment merged into the returned record.
  InvoiceRecord record = sent.record;
  if (!record.id.isEmpty()) {
    record.raw = applyCheckoutPaymentToInvoiceRaw(record.raw, payment.cashPaid, payment.method, payment.status);
  }
  // 11.
  const QString invoiceId = record.id;

  // 12.–15. The cart, the table session, a continued draft's waiter and the sale's selections.
  ref_.notifier(cartProvider).voidOrder();
  ref_.notifier(posOrderTypesProvider).clearTableSession();
  if (sale.continuesDraft()) forgetDraftWaiter(*sale.draftId);
  clearCustomerAfterSale();

  // 16. Part of this order already went to the kitchen: only the rest goes now.
  std::optional<std::vector<KitchenDelta>> cartRemainder;
  // An absent remainder and an empty one are different. Absent means the kitchen has nothing yet
  // and the full cart is printed; empty means it already has everything and no slip is made. With
  // 2 pieces sent and 3 sold, the remainder is 1.
  if (!sale.kitchenSent.empty()) cartRemainder = kitchenRemainder(sale.lines, sale.kitchenSent);
  const QString tableName = sale.table ? sale.table->name.trimmed() : QString();
  // Kitchen tickets start in one of three places. Other order types start here, with the invoice's
  // own time. A continued table draft started its job in sendSale. A new table order has none yet
  // and gets it in runPostSaleWork.
  if (!sale.tableOrder && sale.kitchenWanted) {
    const QString reference = kotOrderRefForInvoice(invoiceId, record.raw, true);
    const std::optional<QDateTime> printedAt = wallClockDateTime(invoiceWallClock(record.raw));
    const std::optional<QString> timeLabel = invoiceTimeLabel(record.raw);
    if (cartRemainder) {
      sent.kitchenJob =
          startKitchenJob(printKitchenLines(*cartRemainder, reference, tableName, printedAt, timeLabel, false));
    } else {
      sent.kitchenJob = startKitchenJob(printKitchenFullCart(sale.lines, reference, tableName, printedAt, timeLabel));
    }
  }

  // 17. The drawer, the receipt and a new table order's kitchen tickets, in the background.
  const bool receiptJobOn =
      isPrintJobEnabled(ref_.read(appSettingsProvider).printJobs, QString::fromLatin1(PrintJobSetting::kReceipt));
  if (payment.kickDrawer || sale.printReceipt || sale.kitchenWanted) {
    PostSaleWork work;
    work.invoiceId = invoiceId;
    work.record = record;
    work.lines = sale.lines;
    work.tableName = tableName;
    work.kickDrawer = payment.kickDrawer;
    work.printReceipt = sale.printReceipt;
    // The receipt is reported as missing only if the settings allow receipts and there is an
    // invoice to print, so the cashier is not warned about something that was switched off.
    work.reportReceipt = sale.printReceipt && receiptJobOn && !invoiceId.isEmpty();
    work.kitchenWanted = sale.kitchenWanted;
    work.kitchenJob = sent.kitchenJob;
    work.cartRemainder = cartRemainder;
    // The lambda refers to local variables, so spawn has to call it before this function returns.
    // The coroutines take their arguments by value and own them from then on; a new job added here
    // must do the same.
    spawn(ref_, [&] { return keepingAlive(weak_from_this().lock(), runPostSaleWork(std::move(work), jobs_)); },
          "checkout print");
  }

  // 18. The last invoice, for reprinting.
  if (!invoiceId.isEmpty()) {
    ref_.read(lastInvoiceStorageProvider)->save(invoiceId);
  }
  // 19. Packaging stock and the local bookkeeping.
  spawn(ref_, [&] { return keepingAlive(weak_from_this().lock(), syncPackagingStockAfterSale(sale.lines, jobs_)); },
        "checkout packaging stock");
  spawn(ref_,
        [&] {
          return keepingAlive(weak_from_this().lock(), persistSaleLocally(record, sale.draftId, payment.method,
                                                                         payment.status, payment.cashPaid, jobs_));
        },
        "checkout local bookkeeping");

  // 20. The SMS. The body asked the back end to text the invoice when it carried the choice with the
  // customer: a second request would send the customer a second message.
  const bool smsWithInvoice = customerSent.is_object() && customerSent.value("send_sms", false) == true;
  // Example: the choice is on and the customer object carried send_sms, so no second request is
  // made. If the choice is on but the body had no customer, the message is requested separately;
  // without a phone number that ends in a log line.
  if (sale.smsChoice && !smsWithInvoice) {
    spawn(ref_,
          [&] {
            return sendCheckoutInvoiceSms(sale.invoices, sale.country, invoiceId,
                                          sale.customerPhone.value_or(QString()), jobs_);
          },
          "checkout sms");
  }

  // 21. The answer, naming the invoice as Transactions lists it.
  const QVariantMap named{{QStringLiteral("invoice"), invoiceNameText(invoiceId, record.raw)}};
  QString message = tr(sent.storedBefore ? QStringLiteral("pos.checkout.in_flight.completed_earlier")
                                         : QStringLiteral("pos.checkout.completed"),
                       named);
  if (sale.printReceipt || sale.kitchenWanted) message += QLatin1Char(' ') + tr(QStringLiteral("pos.checkout.printing"));
  PosCheckoutResult result = PosCheckoutResult::ok(message);
  result.invoiceId = invoiceId;
  result.customerPhone = sale.customerPhone;
  result.customerCountry = sale.country;
  return result;
}

// Sells the cart. The checks run from cheap local ones to those that ask the back end, and no
// request for this sale goes out until they have all passed. An earlier sale and a lost draft save
// are settled before the capture, because both can change the cart or attach a draft. Failures are
// returned as results with a text for the cashier; the guard frees the flag on each way out.
QCoro::Task<PosCheckoutResult> PosCheckoutService::completeSale(QString paymentMethod, CompleteSaleOptions options) {
  if (*busy_) co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.busy")));
  BusyGuard guard(busy_);

  // 1. The cart holds lines.
  const CartState cart = ref_.read(cartProvider);
  if (cart.lines.isEmpty()) co_return PosCheckoutResult::failure(kAddProductsFirst);
  // The session is read again first when the last read could not reach the back end (a start without it).
  auto rereading = ref_.notifier(posSessionProvider).refreshIfUnreached();
  co_await std::move(rereading);
  // Still not read (no answer in time, or a page in the back end's place): a sale sent now would land outside
  // the session that may be open, and its count would miss it.
  if (ref_.read(posSessionProvider).unreached) {
    co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.session.unread_before_sale")));
  }
  // 2. A cashier session is open where the settings ask for one.
  if (ref_.read(appSettingsProvider).requireCashierSessionForSale) {
    const PosSessionInfo info = ref_.read(posSessionProvider).info;
    // An open flag alone is not enough: the id must be at least 1, as sessionFields would
    // otherwise leave it out and the sale would belong to no session.
    if (!info.isOpen || !info.cashierSessionId || *info.cashierSessionId < 1) {
      co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.session.required_before_sale")));
    }
  }
  // 3. The order type allows the sale.
  if (const std::optional<QString> invalid = validateOrderTypeForSale()) co_return PosCheckoutResult::failure(*invalid);
  // A sale of this branch that never got its answer waits for the cashier's choice first.
  if (!waitingSales().isEmpty()) co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.waiting")));

  // An order whose earlier sale may already be stored (its table's order paid at another till): the cashier
  // is told once more, naming it, before these lines are charged as a new sale.
  if (cart.earlierAttempt && cart.earlierAttempt->askFirst) {
    // The question is asked once. The flag is cleared in the cart before refusing, so this press
    // only shows the text and the next one passes and sells. The rest of the mark stays with the
    // cart.
    PosEarlierSaleAttempt asked = *cart.earlierAttempt;
    asked.askFirst = false;
    ref_.notifier(cartProvider).setEarlierAttempt(asked);
    // The lines of a sale this till closed as stored (the order rung up again, say): named with that sale.
    if (!asked.key.isEmpty()) co_return PosCheckoutResult::failure(saleLinesHeldText(asked));
    co_return PosCheckoutResult::failure(
        tr(QStringLiteral("pos.checkout.in_flight.paid_elsewhere_ask"),
           {{QStringLiteral("invoices"), invoiceNumbersText(asked.mayBeStoredAs)}}));
  }

  // The user's earlier sale whose answer never came is settled before anything of this cart is sent.
  if (const std::optional<SaleInFlight> earlier = saleInFlight()) {
    auto settling = settleEarlierAttempt(*earlier, cart.kitchenKey);
    if (std::optional<PosCheckoutResult> instead = co_await std::move(settling)) co_return *instead;
  }
  // A draft an earlier save of this order may have stored: the sale issues that draft, never a second invoice.
  if (draftsMaybeSaved_.contains(cart.kitchenKey)) {
    auto settling = settleDraftMaybeSaved(cart.kitchenKey);
    if (std::optional<PosCheckoutResult> refused = co_await std::move(settling)) co_return *refused;
  }

  // 4. Captured once.
  const SaleCapture sale = captureSale(ref_.read(cartProvider));
  // 5. The branch's switches.
  auto settingsTask = ensureBranchSettingsLoaded();
  const BranchPosSettings settings = co_await std::move(settingsTask);
  // 6. The payment and the drawer.
  SalePayment payment = salePayment(paymentMethod, options, cart.openCashDrawer);
  // Both are declared outside the try block because the code after it needs them: the error for
  // its text, and the attempt to tell whether this very sale is still unanswered.
  std::exception_ptr failure;
  std::optional<SaleInFlight> inFlight;

  try {
    // 7. The order as it will be sent: the draft's update, else the new invoice, with the payment and the
    // session; and the customer object of a draft's issue.
    const Json session = sessionFields();
    // The session fields are merged into the payment map so that the issue body, which starts as a
    // copy of that map, carries them too. For a new invoice they repeat what baseInvoiceBody has
    // already set.
    for (const auto& [key, value] : session.items()) payment.map[key] = value;
    // A continued draft is updated with draft still true, so a failure between update and issue
    // leaves an open draft and not an unpaid invoice. Only the issue request turns it into a sale.
    Json order = baseInvoiceBody(sale.continuesDraft(), sale.lines, settings.productPackagingEnabled, sale.tagId);
    for (const auto& [key, value] : payment.map.items()) order[key] = value;
    // The order body of a draft was built without the SMS choice, so its customer object is made
    // anew with it. For a new invoice the object is taken from the body itself, which shows
    // exactly what was sent.
    const Json customerSent = sale.continuesDraft() ? customerPayload(sale.smsChoice) : order.value("customer", Json());
    Json issue = payment.map;
    if (!customerSent.is_null()) issue["customer"] = customerSent;

    // 8.–9. The draft updated and issued, or the new invoice created, as an attempt of its own.
    if (!sale.continuesDraft()) {
      // Where a lookup of a new invoice would stop.
      auto learning = attempts_->learnNewestInvoice();
      co_await std::move(learning);
    }
    // The two handlers below only store the id. Reading the invoice's name takes a co_await, which
    // is not permitted inside a handler.
    std::optional<QString> otherInvoice;
    std::optional<QString> answeredOther;
    try {
      auto sending = sendSale(sale, payment, order, issue, &inFlight);
      SentSale sent = co_await std::move(sending);
      // 10.–21.
      co_return finishSale(sale, payment, std::move(sent), customerSent);
    } catch (const SaleKeyHoldsOtherInvoice& other) {
      otherInvoice = other.invoiceId;
    } catch (const SaleAnswerNamesOtherInvoice& other) {
      answeredOther = other.invoiceId;
    } catch (const SaleKeyHoldsEarlierRequest&) {
      // A fresh key holds no earlier request of this attempt: the back end said something else than it
      // means. Nothing is known of this request.
      throw ApiException(tr(QStringLiteral("pos.checkout.in_flight.check_failed")));
    }
    if (answeredOther) {
      // The sale was sent and answered with something that is not it: it stays open, and the next press
      // checks first.
      logLine(QStringLiteral("[checkout] the answer names another invoice: ") + *answeredOther);
      auto naming = invoiceAsListed(sale.invoices, *answeredOther);
      const QString invoice = co_await std::move(naming);
      co_return PosCheckoutResult::failure(
          tr(QStringLiteral("pos.checkout.in_flight.answered_other"), {{QStringLiteral("invoices"), invoice}}));
    }
    logLine(QStringLiteral("[checkout] the key's answer is another invoice: ") + *otherInvoice);
    auto naming = invoiceAsListed(sale.invoices, *otherInvoice);
    const QString invoice = co_await std::move(naming);
    co_return PosCheckoutResult::failure(
        tr(QStringLiteral("pos.checkout.in_flight.not_this_sale"), {{QStringLiteral("invoices"), invoice}}));
  } catch (...) {
    failure = std::current_exception();
  }
  // 22. A continued draft refused because another till paid or closed it meanwhile says so.
  if (sale.continuesDraft()) {
    auto checking = draftClosedElsewhereText(sale.invoices, *sale.draftId, failure);
    if (std::optional<QString> closed = co_await std::move(checking)) {
      // These lines were paid at the other till. While the order continues that draft every press and save
      // is refused the same way; should it lose the draft, its first press names the paid invoice before
      // the lines are charged as a new sale. Choosing the table again shows what it holds now.
      PosEarlierSaleAttempt paid;
      // No key is set, and that makes completeSale pick the text about an order paid elsewhere
      // rather than the one that lists the lines of a sale from this till.
      paid.askFirst = true;
      paid.mayBeStoredAs = QStringList{*sale.draftId};
      ref_.notifier(cartProvider).setEarlierAttempt(paid);
      co_return PosCheckoutResult::failure(*closed);
    }
  }
  QString text = failureText(failure);
  // The attempt is still open: its answer never came, and it may be stored.
  const std::optional<SaleInFlight> open = saleInFlight();
  // The keys are compared because the open attempt might be a different one, or already closed by
  // a clear refusal. Only if this press's own attempt is still open is the cashier told that the
  // answer was lost; a further line is added if the record could not be saved either.
  if (inFlight && open && open->idempotencyKey == inFlight->idempotencyKey) {
    text += QLatin1Char('\n') + tr(QStringLiteral("pos.checkout.in_flight.answer_lost"));
    if (attempts_->lastWriteRefused()) text += QLatin1Char('\n') + tr(QStringLiteral("pos.checkout.in_flight.record_not_saved"));
  }
  co_return PosCheckoutResult::failure(text);
}

// Translates what settling found out into an answer for the present press. nullopt lets the press
// continue with the current cart; a result is shown in its place. Even a success can be returned
// here, when the earlier sale was this very order.
QCoro::Task<std::optional<PosCheckoutResult>> PosCheckoutService::settleEarlierAttempt(SaleInFlight earlier,
                                                                                      QString cartKey) {
  auto settling = settleSale(earlier, true);
  const SaleInFlightRecovery settled = co_await std::move(settling);
  switch (settled.outcome) {
    case SaleInFlightRecovery::Outcome::none:
      co_return std::nullopt;
    case SaleInFlightRecovery::Outcome::completed: {
      // Its order is closed: what is left in the cart was added since, and was not sent.
      const bool sameOrder = !earlier.kitchenKey.isEmpty() && earlier.kitchenKey == cartKey;
      const QString invoice = invoiceNameText(*settled.invoiceId, settled.invoice.raw);
      // The cart has nothing left, so the press has achieved what it was meant to do and is
      // reported as a success with the invoice's id. With lines left over, the same outcome is a
      // failure, because those lines have not been sold.
      if (sameOrder && ref_.read(cartProvider).lines.isEmpty()) {
        QString message = tr(settled.storedNow ? QStringLiteral("pos.checkout.in_flight.completed_now")
                                               : QStringLiteral("pos.checkout.in_flight.completed_earlier"),
                             {{QStringLiteral("invoice"), invoice}});
        if (earlier.printReceipt || earlier.kitchenWanted) message += QLatin1Char(' ') + tr(QStringLiteral("pos.checkout.printing"));
        PosCheckoutResult result = PosCheckoutResult::ok(message);
        result.invoiceId = settled.invoiceId;
        co_return result;
      }
      // Another cart (rung up again after a start that could not check, say) is never invited to be sold
      // again as such: the cashier reads what the stored sale held, here, so the next press asks no more.
      const std::optional<PosEarlierSaleAttempt> mark = ref_.read(cartProvider).earlierAttempt;
      // The mark is removed only if it belongs to the sale just settled. A mark about some other
      // earlier sale still has its question to ask.
      if (!sameOrder && mark && mark->key == earlier.idempotencyKey) ref_.notifier(cartProvider).clearEarlierAttempt();
      co_return PosCheckoutResult::failure(tr(sameOrder ? QStringLiteral("pos.checkout.in_flight.completed_other")
                                                        : QStringLiteral("pos.checkout.in_flight.completed_another_order"),
                                              {{QStringLiteral("invoice"), invoice},
                                               {QStringLiteral("lines"), saleLineTexts(earlier).join(QStringLiteral(", "))}}));
    }
    case SaleInFlightRecovery::Outcome::notCompleted:
      // Its order is this cart, or waits in a tab: the press goes on. Put back in a tab just now, it is the
      // live order: the cashier looks at it first.
      if (!settled.putBackNow && settled.orderRestored) co_return std::nullopt;
      co_return PosCheckoutResult::failure(tr(settled.orderRestored ? QStringLiteral("pos.checkout.in_flight.not_completed")
                                                                    : QStringLiteral("pos.checkout.in_flight.not_completed_no_tab")));
    case SaleInFlightRecovery::Outcome::unknown:
      co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.check_failed")));
    case SaleInFlightRecovery::Outcome::unclear: {
      // Three texts are possible: invoices that might be this sale, none found after a complete
      // look, or none found because the look was not complete. The last two also name the time
      // from which invoices were searched.
      PosCheckoutResult asked = PosCheckoutResult::failure(
          settled.candidates.isEmpty()
              ? tr(settled.looked ? QStringLiteral("pos.checkout.in_flight.unclear_none")
                                  : QStringLiteral("pos.checkout.in_flight.unclear_unseen"),
                   {{QStringLiteral("since"), saleLookedSinceText(settled.lookedSince)}})
              : tr(QStringLiteral("pos.checkout.in_flight.unclear"),
                   {{QStringLiteral("invoices"), saleCandidatesText(settled.candidates)}}));
      asked.asksAboutEarlierSale = true;
      // The findings are kept beyond this call, while the flag on the result tells the caller that
      // the cashier has to decide.
      unclearAtPress_ = settled;
      co_return asked;
    }
  }
  co_return std::nullopt;
}

// Customer, waiter, SMS choice and custom fields belong to one sale. Left in place, they would be
// sent with the next customer's order.
void PosCheckoutService::clearCustomerAfterSale() {
  ref_.notifier(selectedPosCustomerProvider).clear();
  ref_.notifier(selectedPosWaiterProvider).clear();
  ref_.notifier(sendInvoiceSmsOnCheckoutProvider).clear();
  ref_.notifier(posCustomFieldValuesProvider).clear();
}

// Works on the captured quantities instead of the stored snapshot, so it needs no key and writes
// nothing. With 3 sold and 1 sent the result is 2; with equal quantities, or fewer sold than sent,
// the line is skipped.
std::vector<KitchenDelta> PosCheckoutService::kitchenRemainder(const QList<CartLine>& lines, const KitchenQuantities& sent) {
  std::vector<KitchenDelta> deltas;
  for (const auto& [signature, quantity] : buildKitchenQtyBySignature(lines)) {
    double before = 0;
    for (const auto& [sentSignature, sentQuantity] : sent) {
      if (sentSignature == signature) {
        before = sentQuantity;
        break;
      }
    }
    const double difference = quantity - before;
    // Quantities are doubles and may come from sums. 0.1 + 0.2 sold against 0.3 sent differs by
    // about 5.6e-17, which must not print a ticket for nothing.
    if (difference <= 1e-9) continue;
    // The difference is for the signature as a whole, so it is attached to the first line that has
    // it. Adding it to each matching line would print it several times.
    for (const CartLine& line : lines) {
      if (kitchenLineSignature(line) == signature) {
        deltas.push_back({line, difference});
        break;
      }
    }
  }
  return deltas;
}

// Runs after the cashier has had the answer, in a fixed order: drawer, kitchen start, receipt,
// wait for the kitchen, report. Each step catches its own errors, so a stuck drawer costs at most
// its 4 s and the receipt still prints. The kitchen job runs alongside the receipt and is awaited
// only at the end.
QCoro::Task<> PosCheckoutService::runPostSaleWork(PostSaleWork work, std::shared_ptr<int> jobs) {
  BackgroundJob counted(std::move(jobs));
  PostSalePrintReport report;
  report.invoiceId = work.invoiceId;
  report.invoiceName = invoiceNameText(work.invoiceId, work.record.raw);
  try {
    if (work.kickDrawer) {
      try {
        const std::shared_ptr<PosPrintService> printing = ref_.read(posPrintServiceProvider);
        auto pulse = withTimeout(printing->kickCashDrawer(), kDrawerLimit, QStringLiteral("cash drawer"), systemClock());
        const PrintResult result = co_await std::move(pulse);
        if (!result.success) logLine(QStringLiteral("[checkout] cash drawer: ") + result.message.value_or(QString()));
      } catch (...) {
        logLine(QStringLiteral("[checkout] cash drawer: ") + errorText(std::current_exception()));
      }
    }
    if (work.printReceipt || work.kitchenWanted) {
      // A job that is already there was started by sendSale or finishSale; starting another would
      // print the tickets twice. As in finishSale, an existing remainder takes precedence over the
      // full cart.
      if (work.kitchenWanted && !work.kitchenJob) {
        // A new table order: its tickets carry the invoice's reference and are printed now.
        const QString reference = kotOrderRefForInvoice(work.invoiceId, work.record.raw);
        if (work.cartRemainder) {
          work.kitchenJob = startKitchenJob(
              printKitchenLines(*work.cartRemainder, reference, work.tableName, std::nullopt, std::nullopt, false));
        } else {
          work.kitchenJob =
              startKitchenJob(printKitchenFullCart(work.lines, reference, work.tableName, std::nullopt, std::nullopt));
        }
      }
      if (work.printReceipt && !work.invoiceId.isEmpty()) {
        try {
          auto printing = withTimeout(printInvoiceResult(work.invoiceId), kReceiptLimit,
                                      QStringLiteral("invoice print"), systemClock());
          const PrintResult result = co_await std::move(printing);
          const std::optional<QString> error = result.success ? std::nullopt : result.message;
          if (error && !error->isEmpty()) {
            logLine(QStringLiteral("[checkout] invoice print: ") + *error);
            report.receiptError = error;
            // Only a refusal by the template is passed on as a reason for the cashier. Other
            // errors, such as a timeout, stay in receiptError and the log.
            if (result.templateRefused) report.receiptReason = error;
          } else {
            report.receiptPrinted = true;
          }
        } catch (...) {
          report.receiptError = errorText(std::current_exception());
          logLine(QStringLiteral("[checkout] invoice print: ") + *report.receiptError);
        }
      }
    }
  } catch (...) {
    logLine(QStringLiteral("[checkout] print: ") + errorText(std::current_exception()));
  }

  // The cashier hears what did not print once the kitchen work has ended too.
  report.receiptWanted = work.reportReceipt;
  report.kitchenWanted = work.kitchenWanted;
  if (work.kitchenJob) {
    try {
      // The wait ends in any case, because boundKitchenJob limits the job to 20 s and answers with
      // an error text on timeout.
      const KitchenPrintAnswer answer = co_await *work.kitchenJob;
      report.kitchenPrinted = !answer.error.has_value();
      report.kitchenError = answer.error;
    } catch (...) {
      report.kitchenError = errorText(std::current_exception());
    }
  } else {
    // Without a job there was no ticket to wait for, so the report must not list one as missing.
    report.kitchenPrinted = true;
  }
  try {
    // The provider can be gone if the program is closing while the printers were still working;
    // the report then has no reader and is dropped.
    ref_.notifier(posCheckoutPrintReportProvider).publish(report);
  } catch (...) {
  }
}

QCoro::Task<> PosCheckoutService::syncPackagingStockAfterSale(QList<CartLine> lines, std::shared_ptr<int> jobs) {
  BackgroundJob counted(std::move(jobs));
  std::vector<std::pair<QString, std::vector<SoldPackaging>>> sold;
  for (const CartLine& line : lines) {
    const QString productId = line.product.id.trimmed();
    // Only lines sold in a packaging of a known product count; plain lines, ids below 1 and
    // quantities of zero or less have no packaging stock to deduct.
    if (productId.isEmpty() || !line.productPackagingId || *line.productPackagingId < 1 || line.quantity <= 0) continue;
    auto found = std::find_if(sold.begin(), sold.end(), [&](const auto& entry) { return entry.first == productId; });
    if (found == sold.end()) {
      sold.emplace_back(productId, std::vector<SoldPackaging>{});
      // emplace_back may move the vector's contents, which makes the old iterator invalid, so it
      // is set to the new last entry. Two packagings of one product end up in a single entry: 2 of
      // one and 1 of another give one product with two parts.
      found = std::prev(sold.end());
    }
    found->second.push_back({*line.productPackagingId, line.quantity});
  }
  if (sold.empty()) co_return;
  const std::optional<CatalogScope> scope = readyTenantScope();
  if (!scope) co_return;
  const std::shared_ptr<PosCatalogRepository> repository = ref_.read(posCatalogRepositoryProvider);
  // The local deduction shows the new stock at once; the refresh below then replaces it with the
  // back end's figures. They are tried separately, so a failed deduction does not prevent the
  // refresh. The catalogue lists are invalidated after a successful deduction and again only if
  // the refresh changed at least one product.
  try {
    auto deducting = repository->deductPackagingStockAfterSale(*scope, sold);
    co_await std::move(deducting);
    invalidatePosCatalogLists(ref_);
  } catch (...) {
    logLine(QStringLiteral("[checkout] local packaging stock: ") + errorText(std::current_exception()));
  }
  try {
    std::vector<QString> ids;
    for (const auto& entry : sold) ids.push_back(entry.first);
    auto refreshing = repository->refreshProductsByIds(*scope, ref_.read(productsApiProvider), ids);
    const int refreshed = co_await std::move(refreshing);
    if (refreshed > 0) invalidatePosCatalogLists(ref_);
  } catch (...) {
    logLine(QStringLiteral("[checkout] packaging stock api refresh: ") + errorText(std::current_exception()));
  }
}

QCoro::Task<> PosCheckoutService::persistSaleLocally(InvoiceRecord record, std::optional<QString> draftId,
                                                     QString paymentMethod, QString paymentStatus,
                                                     std::optional<double> cashPaid, std::shared_ptr<int> jobs) {
  BackgroundJob counted(std::move(jobs));
  // The draft is sold, so its kitchen snapshot is no longer needed. A failure to clear it is
  // logged and the invoice is still recorded below.
  if (draftId && !draftId->isEmpty()) {
    try {
      ref_.read(kitchenSnapshotStorageProvider)->clearDraft(*draftId);
    } catch (...) {
      logLine(QStringLiteral("[checkout] clear kitchen draft: ") + errorText(std::current_exception()));
    }
  }
  try {
    // The sale is already stored in the back end, so an error in the local list is only logged and
    // does not reach the cashier.
    auto upserting = ref_.notifier(posTransactionsProvider).upsertFromCheckout(record, paymentStatus, paymentMethod, cashPaid);
    co_await std::move(upserting);
  } catch (...) {
    logLine(QStringLiteral("[checkout] sqlite invoice cache: ") + errorText(std::current_exception()));
  }
}

QCoro::Task<std::optional<QString>> PosCheckoutService::sendInvoiceSmsNow(std::shared_ptr<InvoicesApi> invoices,
                                                                          QString country, QString invoiceId,
                                                                          QString phone) {
  // A blank number is not handed to the normaliser and fails the digit check below, so the cashier
  // gets the hint to enter one without a request being made. nullopt as the return value means the
  // request succeeded.
  const QString normalised = phone.trimmed().isEmpty() ? QString() : normalizePhoneForApi(phone, country);
  if (!hasPhoneDigits(normalised)) co_return QStringLiteral("Enter a phone number to send invoice SMS.");
  try {
    auto sending = invoices->sendInvoiceSms(country, invoiceId, normalised);
    co_await std::move(sending);
    co_return std::nullopt;
  } catch (...) {
    co_return failureText(std::current_exception(), QStringLiteral("Failed to send invoice SMS."));
  }
}

QCoro::Task<> PosCheckoutService::sendCheckoutInvoiceSms(std::shared_ptr<InvoicesApi> invoices, QString country,
                                                         QString invoiceId, QString phone, std::shared_ptr<int> jobs) {
  // The background form of sendInvoiceSmsNow: it adds the 12 s limit, and errors go to the log
  // alone, as the cashier has already been told that the sale is complete.
  BackgroundJob counted(std::move(jobs));
  try {
    auto sending = withTimeout(sendInvoiceSmsNow(std::move(invoices), country, invoiceId, phone), kSmsLimit,
                               QStringLiteral("invoice sms"), systemClock());
    const std::optional<QString> error = co_await std::move(sending);
    if (error && !error->isEmpty()) logLine(QStringLiteral("[checkout] sms: ") + *error);
  } catch (...) {
    logLine(QStringLiteral("[checkout] sms: ") + errorText(std::current_exception()));
  }
}

namespace providers {
// The service must be owned by a shared_ptr, because its background jobs obtain an owner through
// weak_from_this. For an object created any other way that gives null, and the jobs would no
// longer keep the service alive.
std::shared_ptr<PosCheckoutService> buildPosCheckoutService(Ref& ref) { return std::make_shared<PosCheckoutService>(ref); }
std::shared_ptr<KitchenSnapshotStorage> buildKitchenSnapshotStorage(Ref& ref) {
  return std::make_shared<KitchenSnapshotStorage>(ref.watch(sharedPreferencesProvider));
}
std::shared_ptr<SaleInFlightStore> buildSaleInFlightStore(Ref& ref) {
  return std::make_shared<SaleInFlightStore>(ref.watch(sharedPreferencesProvider));
}
}  // namespace providers

const NotifierProvider<PostSalePrintReportsNotifier> posCheckoutPrintReportProvider{
    {.name = QStringLiteral("posCheckoutPrintReportProvider")}};
const Provider<std::shared_ptr<PosCheckoutService>> posCheckoutProvider{
    providers::buildPosCheckoutService, {.name = QStringLiteral("posCheckoutProvider")}};
const Provider<std::shared_ptr<KitchenSnapshotStorage>> kitchenSnapshotStorageProvider{
    providers::buildKitchenSnapshotStorage, {.name = QStringLiteral("kitchenSnapshotStorageProvider")}};
const Provider<std::shared_ptr<SaleInFlightStore>> saleInFlightStoreProvider{
    providers::buildSaleInFlightStore, {.name = QStringLiteral("saleInFlightStoreProvider")}};

}  // namespace orvo
