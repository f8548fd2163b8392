/*
 * Turns a reported invoice id into at most one round of listing and printing. A report runs as a
 * spawned coroutine that marks the order as handled, fetches the record, checks it, then starts
 * the listing and the wanted print jobs. The handled orders live in a set for lookup and a deque
 * for age, which must change together, and each change made by a report is written to the
 * preference store. The order of steps matters: old bare ids get their branch before the lookup,
 * and the mark is set before the first wait. Failures along the way end in the log.
 */
#include "features/pos/orders/pos_qr_menu_orders.h"

#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

#include "core/models/qr_menu_paid_order.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoices_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/json_readers.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "platform/prefs/preference_store.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/clock.h"
#include "platform/async/shared_task.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcQrMenu, "orvo.qrmenu")

bool isPlainNumber(const QString& text) {
  // The loop below would let an empty text through as a number. Digits are compared by hand, so
  // only 0 to 9 pass: "007" does, "-7" and digits of other scripts do not.
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Why the back end's record is not a QR-menu order this till may print now; nothing when it is one.
std::optional<QString> notPrintableHere(const Json& invoice, const QString& branchId) {
  const QString source = readTrimmedText(invoice, {"source", "order_source", "channel"}).toLower();
  if (!source.contains(QLatin1String("qr"))) return QStringLiteral("not a QR-menu order");
  QString branch = readTrimmedText(invoice, "branch_id");
  // The branch may stand as a plain field or inside a branch object. When neither gives an id the
  // order passes this check, so only a record that names a different branch is refused here.
  if (branch.isEmpty()) branch = readTrimmedText(firstPresentObjectValue(invoice, "branch"), "id");
  if (!branch.isEmpty() && branch != branchId) return QStringLiteral("of another branch");
  // Old is judged by age, not by calendar day: an order paid just before midnight arrives after it.
  const std::optional<SaudiWallClock> dated = invoiceWallClock(invoice);
  // Without a date the age cannot be judged, so the order is refused rather than taken as fresh.
  if (!dated) return QStringLiteral("without a date");
  const std::chrono::milliseconds age{systemClock().nowMs() - dated->instant().toMSecsSinceEpoch()};
  // With 4 hours of freshness and 2 of skew the limit is 6 hours: an order dated 5 h 59 min ago
  // passes, one of 6 h 01 min does not. A date ahead of this till gives a negative age, so 1 h
  // ahead (-1 h) passes and 3 h ahead (-3 h) fails the next check. Both bounds are themselves
  // accepted.
  if (age > PosQrMenuOrders::kFreshFor + PosQrMenuOrders::kBackEndClockSkew) return QStringLiteral("too old");
  if (age < -PosQrMenuOrders::kBackEndClockSkew) return QStringLiteral("dated ahead of this till's clock");
  return std::nullopt;
}

QCoro::Task<> listInvoice(Ref ref, InvoiceRecord invoice) {
  try {
    auto listing = ref.notifier(posTransactionsProvider).upsertFromCheckout(std::move(invoice));
    co_await std::move(listing);
  } catch (const std::exception& e) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] cache invoice: " + ApiJson::messageFor(e);
  }
}

// The coroutine holds its own shared pointer to the service, because the print it waits for is a
// member coroutine that goes on using the service's fields. Exceptions stop here, so a failed
// kitchen ticket does not keep the caller from waiting for the receipt.
QCoro::Task<> printKitchenJob(std::shared_ptr<PosQrMenuOrders> self, InvoiceRecord invoice,
                              std::optional<QString> tableName, std::chrono::milliseconds limit) {
  try {
    auto printing = withTimeout(self->printKitchenFromIssuedInvoice(std::move(invoice), std::move(tableName)), limit,
                                QStringLiteral("QR-menu kitchen ticket"));
    co_await std::move(printing);
  } catch (const std::exception& e) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] kitchen print: " + QString::fromUtf8(e.what());
  }
}

QCoro::Task<> printReceiptJob(Ref ref, QString invoiceId, std::chrono::milliseconds limit) {
  try {
    auto printing = withTimeout(ref.read(posCheckoutProvider)->printInvoice(invoiceId), limit,
                                QStringLiteral("QR-menu receipt"));
    // Trouble can come back in two ways: as a text in the answer, logged here, or as an exception,
    // caught below.
    const std::optional<QString> failure = co_await std::move(printing);
    if (failure && !failure->isEmpty()) qCInfo(lcQrMenu).noquote() << "[qr-menu] invoice print: " + *failure;
  } catch (const std::exception& e) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] invoice print: " + QString::fromUtf8(e.what());
  }
}

// An entry of the stored list in the form handledKey() writes: three parts, the last a plain number.
bool isHandledKey(const QString& entry) {
  // A colon inside a part is stored as "%3A", so splitting on the colon gives exactly three parts.
  // "12:3:7" and ":3:7" (no company id) are accepted; "12::7" is not, as a key needs its branch.
  const QStringList parts = entry.split(u':');
  return parts.size() == 3 && !parts[1].isEmpty() && isPlainNumber(parts[2]);
}

}  // namespace

PosQrMenuOrders::PosQrMenuOrders(Ref ref, Options options) : ref_(std::move(ref)), options_(options) {
  // The orders handled before the program was restarted stay handled: an event sent again prints nothing.
  if (const std::shared_ptr<PreferenceStore> store = ref_.read(sharedPreferencesProvider)) {
    // Entries are taken in stored order, oldest first, so the age order survives a restart. They
    // go through keep() and not remember(), which would write the list back once per entry while
    // it is being read. Entries of neither form are dropped.
    for (const QString& entry : store->getStringList(QString::fromLatin1(kHandledInvoicesKey)).value_or(QStringList())) {
      if (isPlainNumber(entry)) {
        if (!unscoped_.contains(entry)) unscoped_ << entry;
      } else if (isHandledKey(entry)) {
        (void)keep(entry);
      }
    }
  }
  const std::shared_ptr<SessionStorage> session = ref_.read(sessionStorageProvider);
  // With no branch signed in yet this does nothing, and the bare ids wait for the first report
  // that finds one.
  adoptUnscoped(session->companyId().value_or(QString()).trimmed(), session->branchId().value_or(QString()).trimmed());
}

// Company "12", branch "3" and invoice "7" give "12:3:7". Stored lists hold this form, so a change
// here must go with isHandledKey(), or orders handled before a restart would no longer be
// recognised.
QString PosQrMenuOrders::handledKey(const QString& companyId, const QString& branchId, const QString& invoiceId) {
  return QString::fromLatin1(QUrl::toPercentEncoding(companyId) + ':' + QUrl::toPercentEncoding(branchId) + ':' +
                             QUrl::toPercentEncoding(invoiceId));
}

// Changes the memory only, without storing it. A key already held keeps its place in the age order
// and gives false, which is how a repeated report is noticed.
bool PosQrMenuOrders::keep(const QString& key) {
  if (handled_.contains(key)) return false;
  handled_.insert(key);
  handledOrder_.push_back(key);
  // The oldest key goes first: adding a 201st drops the one at the front, and a later report of
  // that order would count as new.
  while (int(handledOrder_.size()) > kRememberedInvoices) {
    handled_.remove(handledOrder_.front());
    handledOrder_.pop_front();
  }
  return true;
}

bool PosQrMenuOrders::remember(const QString& key) {
  if (!keep(key)) return false;
  storeHandled();
  return true;
}

// The key must leave the deque as well as the set. A leftover there would take up a place, and
// after the order was remembered again its eviction would remove the newer mark too.
void PosQrMenuOrders::forget(const QString& key) {
  if (!handled_.remove(key)) return;
  handledOrder_.erase(std::remove(handledOrder_.begin(), handledOrder_.end(), key), handledOrder_.end());
  storeHandled();
}

void PosQrMenuOrders::adoptUnscoped(const QString& companyId, const QString& branchId) {
  if (unscoped_.isEmpty() || branchId.isEmpty()) return;
  // The adopted ids go in front, so they are the first to be dropped when the list is too long: 3
  // bare ids and 199 keys make 202, and keep() lets the first 2 bare ids go. An order present in
  // both forms is held once, at the older place.
  std::deque<QString> order;
  for (const QString& id : std::as_const(unscoped_)) order.push_back(handledKey(companyId, branchId, id));
  order.insert(order.end(), handledOrder_.begin(), handledOrder_.end());
  unscoped_.clear();
  handled_.clear();
  handledOrder_.clear();
  for (const QString& key : order) (void)keep(key);
  storeHandled();
}

void PosQrMenuOrders::storeHandled() {
  const std::shared_ptr<PreferenceStore> store = ref_.read(sharedPreferencesProvider);
  // Without a store the memory still works, but only for as long as this object lives.
  if (!store) return;
  // Bare ids not yet given a branch are kept as they were, before the others.
  QStringList entries = unscoped_;
  entries.append(QStringList(handledOrder_.begin(), handledOrder_.end()));
  if (!store->setStringList(QString::fromLatin1(kHandledInvoicesKey), entries)) {
    qCWarning(lcQrMenu).noquote() << "[qr-menu] the handled orders could not be stored";
  }
}

void PosQrMenuOrders::handleQrMenuPaidOrder(std::optional<Json> eventInvoice, QString invoiceId,
                                            std::optional<QString> tableName) {
  // The lambda captures the parameters by reference and moves them into the coroutine, so it has
  // to be called before this function returns.
  spawn(
      ref_,
      [&] { return handleQrMenuPaidOrderAsync(std::move(eventInvoice), std::move(invoiceId), std::move(tableName)); },
      "qr-menu paid order");
}

QCoro::Task<> PosQrMenuOrders::handleQrMenuPaidOrderAsync(std::optional<Json>, QString invoiceId,
                                                          std::optional<QString> tableName) {
  Ref ref = ref_;
  const QString id = invoiceId.trimmed();
  if (id.isEmpty()) co_return;
  if (!isPlainNumber(id)) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] paid order ignored: the invoice id is not a number";
    co_return;
  }
  // The order is the invoice of the branch signed in now; its number says nothing about other branches.
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  const QString companyId = session->companyId().value_or(QString()).trimmed();
  const QString branchId = session->branchId().value_or(QString()).trimmed();
  // This must come before the lookup: an id still held bare would not match its full key, and an
  // order handled earlier would print again.
  adoptUnscoped(companyId, branchId);
  const QString key = handledKey(companyId, branchId, id);
  // The mark is set before the first wait, so a second report that arrives while the invoice is
  // being fetched stops here. The paths below that allow another try take it back with forget().
  if (!remember(key)) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] paid order already handled: " + id;
    co_return;
  }

  std::optional<InvoiceRecord> invoice;
  try {
    auto fetching = ref.read(invoicesApiProvider)->getInvoice(id);
    invoice = co_await std::move(fetching);
  } catch (const std::exception& e) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] load invoice " + id + ": " + ApiJson::messageFor(e);
  }
  if (!invoice || !ref.mounted()) {
    // Alerted only: the event's own copy of the invoice is never listed or printed. It may be tried again.
    forget(key);
    co_return;
  }
  // The event only says an order was paid; the back end's record says whether it stands. A draft is not
  // issued yet (a later event may bring it again); a cancelled invoice is never listed nor printed.
  if (!isInvoiceIssued(invoice->raw)) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] paid order not printed: invoice " + id + " is not issued";
    forget(key);
    co_return;
  }
  if (isInvoiceCancelled(invoice->raw)) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] paid order not printed: invoice " + id + " is cancelled";
    // The key stays remembered here and in the refusal below, so further reports of this order end
    // at the lookup without another fetch.
    co_return;
  }
  // A paid-order event may name any invoice: only a fresh QR-menu order of this branch is taken.
  if (const std::optional<QString> refused = notPrintableHere(invoice->raw, branchId)) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] paid order not printed: invoice " + id + " is " + *refused;
    co_return;
  }

  // Listing is not waited for, so a slow or failed list update does not hold up the prints. It
  // gets its own copy of the invoice.
  spawn(ref_, [&] { return listInvoice(ref, *invoice); }, "qr-menu list invoice");

  const AppSettings settings = ref.read(appSettingsProvider);
  const bool receiptWanted = isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt));
  const bool kitchenWanted = settings.screenLayout() != PosScreenLayout::gasStation &&
                             isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kKitchenTicket));
  if (!receiptWanted && !kitchenWanted) co_return;

  // Both jobs start at once and run side by side, each a SharedTask: the receipt's still belongs to this
  // work's owners when the kitchen's await throws.
  std::optional<SharedTask<>> kitchen;
  std::optional<SharedTask<>> receipt;
  if (kitchenWanted) {
    kitchen = SharedTask<>(
        printKitchenJob(ref.read(posQrMenuOrdersProvider), *invoice, tableName, options_.kitchenLimit));
  }
  if (receiptWanted) receipt = SharedTask<>(printReceiptJob(ref, invoice->id, options_.receiptLimit));
  // Since both jobs are already running, their limits overlap: with the defaults of 20 and 25
  // seconds the two waits take about 25 seconds together, not 45.
  if (kitchen) co_await *kitchen;
  if (receipt) co_await *receipt;
}

QCoro::Task<> PosQrMenuOrders::printKitchenFromIssuedInvoice(InvoiceRecord invoice, std::optional<QString> tableName) {
  Ref ref = ref_;
  const std::shared_ptr<PrinterFacade> printers = ref.read(printerFacadeProvider);
  auto loading = printers->ensureLoaded();
  co_await std::move(loading);
  // Asked only once loading has finished; before that, an empty answer could not be told from a
  // till with no kitchen printer.
  if (printers->resolveKitchenTargets().isEmpty()) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] kitchen print skipped: no kitchen printer";
    co_return;
  }
  const std::vector<Json> rows = InvoicesApi::extractLineItems(invoice.raw);
  if (rows.empty()) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] kitchen print skipped: no invoice lines";
    co_return;
  }
  // The table name from the report wins. A missing or blank one falls back to the record's, and if
  // that has none the ticket is built with an empty table name.
  QString table = tableName.value_or(QString()).trimmed();
  if (table.isEmpty()) table = QrMenuPaidOrder::extractTableName(invoice.raw).value_or(QString());
  const QString text =
      buildKitchenTableFullSlipV2(invoice.raw, resolveKotOrderRef(invoice), QList<Json>(rows.begin(), rows.end()),
                                  table, QrMenuPaidOrder::extractOrderTypeLabel(invoice.raw));
  if (text.isEmpty()) co_return;
  auto printing = ref.read(posPrintServiceProvider)->printKitchenSlipText(text);
  const PrintResult result = co_await std::move(printing);
  // A failed print is only logged. The order stays marked as handled, so a repeated report does
  // not print the ticket again.
  if (!result.success) {
    qCInfo(lcQrMenu).noquote() << "[qr-menu] kitchen print: " + result.message.value_or(QString());
  }
}

QString PosQrMenuOrders::resolveKotOrderRef(const InvoiceRecord& invoice) {
  const QString ref = invoiceOrderRefForDisplay(invoice.raw).trimmed();
  if (!ref.isEmpty()) return ref;
  // The fallback gets the invoice id as well as the record, because it is reached when the
  // record's own reference is blank.
  return kotOrderRefForInvoice(invoice.id, invoice.raw);
}

namespace providers {

std::shared_ptr<PosQrMenuOrders> buildPosQrMenuOrders(Ref& ref) { return std::make_shared<PosQrMenuOrders>(ref); }

}  // namespace providers

// Reports should go through the object this provider gives. A second object would have its own
// memory, and as each store writes the whole list, the two would overwrite each other's entries.
const Provider<std::shared_ptr<PosQrMenuOrders>> posQrMenuOrdersProvider{
    providers::buildPosQrMenuOrders, {.name = QStringLiteral("posQrMenuOrdersProvider")}};

}  // namespace orvo
