// The checkout's memory of a sale whose answer never came: the record kept while a sale is out, the
// recovery at the start of the selling screen and the prints offered for a sale that went through.
#include <QLoggingCategory>
#include <QStringList>

#include <chrono>

#include "core/device/device_store_providers.h"
#include "core/device/draft_waiter_store.h"
#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSaleInFlight, "orvo.checkout.in_flight")

using namespace std::chrono_literals;

constexpr auto kRecoveredReceiptLimit = 25000ms;
constexpr auto kRecoveredKitchenLimit = 20000ms;

// Event names and ids only.
void inFlightLog(const QString& text) { qCInfo(lcSaleInFlight).noquote() << text; }

QString inFlightFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.displayMessage();
  } catch (...) {
    return ApiJson::messageFor(std::current_exception(), ApiJson::defaultFailureMessage());
  }
}

struct SaleScope {
  QString userId;
  QString companyId;
  QString branchId;
};

// The signed-in user, company and branch of the selling session; none while it is not ready.
std::optional<SaleScope> saleScopeOf(const std::optional<QString>& sessionKey) {
  const std::optional<CatalogScope> tenant = catalogScopeFromSessionKey(sessionKey);
  if (!tenant) return std::nullopt;
  const QString userId = sessionKey->section(QLatin1Char(':'), 0, 0);
  if (userId.isEmpty()) return std::nullopt;
  return SaleScope{userId, tenant->companyId, tenant->branchId};
}

// Holds the one-checkout-at-a-time flag while the recovery asks the back end and restores.
class RecoveryBusyGuard {
public:
  explicit RecoveryBusyGuard(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
  ~RecoveryBusyGuard() { *flag_ = false; }
  RecoveryBusyGuard(const RecoveryBusyGuard&) = delete;
  RecoveryBusyGuard& operator=(const RecoveryBusyGuard&) = delete;

private:
  std::shared_ptr<bool> flag_;
};

// Keeps the service alive until the work has ended (the container may go first).
QCoro::Task<> whileServiceLives(std::shared_ptr<const void> owner, QCoro::Task<> work) { co_await std::move(work); }

// The cart or one of the order tabs holds lines.
bool sellingStateHoldsAnOrder(Ref& ref) {
  if (!ref.read(cartProvider).lines.isEmpty()) return true;
  for (const PosOrderTab& tab : ref.read(posOrderTabsProvider).tabs) {
    if (!tab.snapshot.lines.isEmpty()) return true;
  }
  return false;
}

bool bodyNamesTable(const SaleInFlight& sale) {
  return integerOf(sale.body, "tag_id").value_or(0) > 0;
}

}  // namespace

std::optional<SaleInFlight> PosCheckoutService::saleInFlight() {
  const std::optional<SaleScope> scope = saleScopeOf(ref_.read(posCatalogSessionKeyProvider));
  if (!scope) return std::nullopt;
  return ref_.read(saleInFlightStoreProvider)->read(scope->companyId, scope->branchId, scope->userId);
}

std::optional<SaleInFlight> PosCheckoutService::rememberSaleInFlight(SaleInFlight sale) {
  const std::optional<SaleScope> scope = saleScopeOf(ref_.read(posCatalogSessionKeyProvider));
  if (!scope) return std::nullopt;
  sale.companyId = scope->companyId;
  sale.branchId = scope->branchId;
  sale.userId = scope->userId;
  sale.startedAt = systemClock().now().toUTC();
  if (sale.idempotencyKey.isEmpty()) sale.idempotencyKey = newSaleKey();
  const PosTransactionsState listed = ref_.read(posTransactionsProvider);
  if (!listed.invoices.isEmpty() && !listed.invoices.first().id.trimmed().isEmpty()) {
    sale.newestKnownInvoiceId = listed.invoices.first().id.trimmed();
  }
  try {
    sale.previousInvoiceId = ref_.read(lastInvoiceStorageProvider)->read();
    sale.keysHeard = ref_.read(saleInFlightStoreProvider)->keysHeard(sale.companyId, sale.branchId);
    ref_.read(saleInFlightStoreProvider)->write(sale);
    keysRememberedThisRun_.insert(sale.idempotencyKey);
    return sale;
  } catch (const std::exception& e) {
    // Without the record the sale goes on as it always did.
    inFlightLog(QStringLiteral("[checkout] sale in flight not remembered: ") + QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

void PosCheckoutService::forgetSaleInFlight(const SaleInFlight& sale) {
  try {
    ref_.read(saleInFlightStoreProvider)->clear(sale.companyId, sale.branchId, sale.userId);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] sale in flight not forgotten: ") + QString::fromUtf8(e.what()));
  }
}

void PosCheckoutService::noteKeysHeard(bool heard) {
  const std::optional<SaleScope> scope = saleScopeOf(ref_.read(posCatalogSessionKeyProvider));
  if (!scope) return;
  try {
    ref_.read(saleInFlightStoreProvider)->rememberKeysHeard(scope->companyId, scope->branchId, heard);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] idempotency keys not remembered: ") + QString::fromUtf8(e.what()));
  }
}

void PosCheckoutService::closeEarlierSale(const SaleInFlight& sale, const InvoiceRecord& invoice) {
  InvoiceRecord record = invoice;
  record.raw = applyCheckoutPaymentToInvoiceRaw(record.raw, sale.cashPaid, sale.paymentMethod, sale.paymentStatus);
  inFlightLog(QStringLiteral("[checkout] sale in flight went through: ") + record.id);
  try {
    ref_.read(lastInvoiceStorageProvider)->save(record.id);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] last invoice: ") + QString::fromUtf8(e.what()));
  }
  if (sale.draftId) {
    forgetDraftWaiter(*sale.draftId);
    // An issued draft is continued no more: the order on the screen goes on as a new one.
    const PosOrderTypesState order = ref_.read(posOrderTypesProvider);
    if (order.draftInvoiceId && order.draftInvoiceId->trimmed() == *sale.draftId) {
      ref_.notifier(posOrderTypesProvider).setDraftInvoiceId(std::nullopt);
    }
  }
  spawn(ref_, [&] { return whileServiceLives(weak_from_this().lock(), persistSaleLocally(record, sale.draftId, sale.paymentMethod,
                                                                       sale.paymentStatus, sale.cashPaid, jobs_)); },
        "checkout local bookkeeping");
  forgetSaleInFlight(sale);
}

QCoro::Task<PosOrderTabSnapshot> PosCheckoutService::orderOfSaleInFlight(SaleInFlight sale, bool draftGone) {
  PosOrderTabSnapshot order = emptyOrderTabSnapshot();
  auto reading = ref_.read(posOrderLoaderProvider)->linesFromInvoice(sale.body);
  order.lines = co_await std::move(reading);
  order.lineCounter = order.lines.size();
  if (!order.lines.isEmpty()) order.selectedLineId = order.lines.first().id;
  order.printInvoice = sale.printReceipt;
  order.printKitchen = sale.printKitchen;
  order.openCashDrawer = sale.openCashDrawer;
  const std::optional<QString> draftId = draftGone ? std::nullopt : sale.draftId;
  // The cart's kitchen memory goes on under its own key; a draft's under the draft's id.
  if (!draftId && !sale.kitchenKey.isEmpty()) order.kitchenKey = sale.kitchenKey;
  order.draftInvoiceId = draftId;
  const QString orderTypeId = readTrimmedText(sale.body, "order_type_id");
  if (!orderTypeId.isEmpty()) order.orderTypeId = orderTypeId;
  if (const std::optional<qint64> tagId = integerOf(sale.body, "tag_id"); tagId && *tagId > 0) {
    PosTable table;
    table.id = QString::number(*tagId);
    table.name = sale.tableName.value_or(QStringLiteral("Table"));
    table.draftInvoiceId = draftId;
    if (draftId) table.status = PosTableStatus::occupied;
    order.table = table;
  }
  if (const Json* customer = firstPresentObject(sale.body, "customer")) {
    order.customer = PosCustomerMapper::fromInvoiceCustomer(*customer);
  }
  if (const std::optional<qint64> waiterId = integerOf(sale.body, "waiter_id"); waiterId && *waiterId > 0) {
    PosWaiter waiter;
    waiter.id = QString::number(*waiterId);
    waiter.name = sale.waiterName.value_or(QStringLiteral("Waiter #") + waiter.id);
    order.waiter = waiter;
  }
  const Json fields = sale.body.value("custom_fields", Json::array());
  if (fields.is_array()) {
    for (const Json& field : fields) {
      const std::optional<qint64> id = integerOf(field, "id");
      const QString value = readText(field, "value");
      if (id && *id > 0 && !value.trimmed().isEmpty()) order.customFieldValues.insert(*id, value);
    }
  }
  co_return order;
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::recoverSaleInFlight() {
  SaleInFlightRecovery recovered;
  if (*busy_) co_return recovered;
  const std::optional<SaleInFlight> pending = saleInFlight();
  if (!pending) co_return recovered;
  // The selling screen was built again in this run (the language changed, say) while its order is still in
  // the cart or a tab: restoring it would put it there twice, and closing a sale that went through would
  // leave it to be paid again. The next press asks the back end before it sends.
  if (keysRememberedThisRun_.contains(pending->idempotencyKey) && sellingStateHoldsAnOrder(ref_)) {
    co_return recovered;
  }
  RecoveryBusyGuard guard(busy_);

  SaleInFlightLookup lookup;
  try {
    auto asking = lookUpSaleInFlight(ref_.read(invoicesApiProvider), *pending);
    lookup = co_await std::move(asking);
  } catch (...) {
    recovered.outcome = SaleInFlightRecovery::Outcome::unknown;
    recovered.error = inFlightFailureText(std::current_exception());
    inFlightLog(QStringLiteral("[checkout] sale in flight could not be looked up"));
    co_return recovered;
  }

  if (lookup.fate == SaleInFlightFate::unclear) {
    // Kept until the cashier says (settleUnclearSale).
    recovered.outcome = SaleInFlightRecovery::Outcome::unclear;
    recovered.candidates = lookup.candidates;
    inFlightLog(QStringLiteral("[checkout] sale in flight unclear: ") + lookup.candidates.join(QLatin1Char(',')));
    co_return recovered;
  }

  if (lookup.fate == SaleInFlightFate::completed && lookup.invoice) {
    const InvoiceRecord& invoice = *lookup.invoice;
    recovered.outcome = SaleInFlightRecovery::Outcome::completed;
    recovered.invoiceId = invoice.id;
    recovered.invoice = invoice;
    if (pending->kitchenWanted) {
      // What the kitchen has of the order now (a draft's ticket may have gone out before the answer was
      // lost), read before the sale's bookkeeping forgets it.
      KitchenQuantities sent = pending->kitchenSent;
      if (pending->draftId) {
        const KitchenQuantities drafted = ref_.read(kitchenSnapshotStorageProvider)->readForDraft(*pending->draftId);
        if (!drafted.empty()) sent = drafted;
      }
      auto reading = ref_.read(posOrderLoaderProvider)->linesFromInvoice(invoice.raw);
      const QList<CartLine> lines = co_await std::move(reading);
      recovered.kitchenLines = kitchenRemainder(lines, sent);
      const bool tableOrder = bodyNamesTable(*pending);
      KitchenSlipHeader header;
      header.reference = kotOrderRefForInvoice(invoice.id, invoice.raw, !tableOrder);
      header.orderTypeLabel =
          pending->orderTypeName.value_or(tableOrder ? QStringLiteral("Dine In") : QStringLiteral("Take Away"));
      if (pending->tableName) header.tableLine = QStringLiteral("Table No : ") + *pending->tableName;
      header.statusTitle = QStringLiteral("New Order");
      const SaudiWallClock printed = invoiceWallClock(invoice.raw).value_or(saudiNow(systemClock()));
      header.printedAt = QDateTime(printed.date, printed.time);
      header.timeLabel = invoiceTimeLabel(invoice.raw);
      if (const Json* customer = firstPresentObject(pending->body, "customer")) {
        if (const std::optional<QString> name = readNonBlankText(*customer, "name")) header.customer = name->trimmed();
      }
      recovered.kitchenHeader = header;
    }
    closeEarlierSale(*pending, invoice);
    co_return recovered;
  }

  auto restoring = restoreSaleInFlight(*pending, lookup.draftGone);
  co_return co_await std::move(restoring);
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::restoreSaleInFlight(SaleInFlight sale, bool draftGone) {
  auto restoring = orderOfSaleInFlight(sale, draftGone);
  const PosOrderTabSnapshot order = co_await std::move(restoring);
  SaleInFlightRecovery recovered;
  recovered.outcome = SaleInFlightRecovery::Outcome::notCompleted;
  recovered.orderRestored = ref_.notifier(posOrderTabsProvider).openOrder(order);
  inFlightLog(QStringLiteral("[checkout] sale in flight never reached the back end"));
  // Kept while its order found no tab: the next start offers it again.
  if (recovered.orderRestored) forgetSaleInFlight(sale);
  co_return recovered;
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::restoreUnclearSale() {
  SaleInFlightRecovery recovered;
  if (*busy_) co_return recovered;
  const std::optional<SaleInFlight> pending = saleInFlight();
  if (!pending) co_return recovered;
  RecoveryBusyGuard guard(busy_);
  auto restoring = restoreSaleInFlight(*pending, false);
  co_return co_await std::move(restoring);
}

QCoro::Task<PosCheckoutResult> PosCheckoutService::printRecoveredSale(SaleInFlightRecovery recovered) {
  if (recovered.outcome != SaleInFlightRecovery::Outcome::completed || !recovered.invoiceId) {
    co_return PosCheckoutResult::failure(ApiJson::defaultFailureMessage());
  }
  QStringList failures;
  try {
    auto printing = withTimeout(printInvoice(*recovered.invoiceId), kRecoveredReceiptLimit,
                                QStringLiteral("invoice print"), systemClock());
    if (const std::optional<QString> error = co_await std::move(printing); error && !error->isEmpty()) failures << *error;
  } catch (...) {
    failures << inFlightFailureText(std::current_exception());
  }
  if (recovered.kitchenOffered()) {
    try {
      auto printing = withTimeout(printKitchenDeltaGroups(recovered.kitchenLines, recovered.kitchenHeader),
                                  kRecoveredKitchenLimit, QStringLiteral("kitchen print"), systemClock());
      const KitchenPrintAnswer answer = co_await std::move(printing);
      if (answer.error) failures << *answer.error;
    } catch (...) {
      failures << inFlightFailureText(std::current_exception());
    }
  }
  if (!failures.isEmpty()) co_return PosCheckoutResult::failure(failures.join(QLatin1Char('\n')));
  co_return PosCheckoutResult::ok(tr(QStringLiteral("pos.checkout.in_flight.printed"),
                                     {{QStringLiteral("invoice"), *recovered.invoiceId}}));
}

}  // namespace orvo
