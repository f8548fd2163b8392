// The checkout's memory of a sale whose answer never came: the record kept while a sale is out, the
// recovery at the start of the selling screen and the prints offered for a sale that went through.
#include <QLoggingCategory>
#include <QStringList>

#include <chrono>

#include "core/config/api_config.h"
#include "core/device/device_store_providers.h"
#include "core/device/draft_waiter_store.h"
#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "features/auth/providers/auth_provider.h"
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
constexpr auto kNewestInvoiceLimit = 3000ms;
// A record of the signed-in user younger than this is settled by its key at the start; an older one is
// shown and settled by the cashier's choice.
constexpr auto kWorkingDay = std::chrono::hours(12);

// Event names and ids only.
void inFlightLog(const QString& text) { qCInfo(lcSaleInFlight).noquote() << text; }


// The signed-in user and where the sale belongs.
struct SaleTill {
  QString userId;
  SaleScope scope;
};

// The signed-in user, back end, company and branch of the selling session; none while it is not ready.
std::optional<SaleTill> saleTillOf(const std::optional<QString>& sessionKey) {
  const std::optional<CatalogScope> tenant = catalogScopeFromSessionKey(sessionKey);
  if (!tenant) return std::nullopt;
  const QString userId = sessionKey->section(QLatin1Char(':'), 0, 0);
  if (userId.isEmpty()) return std::nullopt;
  return SaleTill{userId, SaleScope{ApiConfig::baseUrl(), tenant->companyId, tenant->branchId}};
}

// The record is the signed-in user's own and young enough to be settled by its key without asking.
bool isOwnYoungRecord(const SaleInFlight& sale, const SaleTill& till) {
  return !sale.environment.isEmpty() && sale.userId == till.userId.trimmed() &&
         sale.startedAt.secsTo(systemClock().now().toUTC()) < std::chrono::duration_cast<std::chrono::seconds>(kWorkingDay).count();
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
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till) return std::nullopt;
  std::optional<SaleInFlight> sale = ref_.read(saleInFlightStoreProvider)->read(till->scope, till->userId);
  // An older one waits for the cashier's choice (waitingSales).
  if (sale && !isOwnYoungRecord(*sale, *till)) return std::nullopt;
  return sale;
}

QList<SaleInFlight> PosCheckoutService::waitingSales() {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till) return {};
  QList<SaleInFlight> waiting;
  for (const SaleInFlight& sale : ref_.read(saleInFlightStoreProvider)->readBranch(till->scope)) {
    if (!isOwnYoungRecord(sale, *till)) waiting.append(sale);
  }
  return waiting;
}

std::optional<SaleInFlight> PosCheckoutService::rememberSaleInFlight(SaleInFlight sale) {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till) return std::nullopt;
  sale.environment = till->scope.environment;
  sale.companyId = till->scope.companyId;
  sale.branchId = till->scope.branchId;
  sale.userId = till->userId;
  if (const std::optional<AuthState> auth = ref_.read(authProvider).valueOrNull().value_or(std::nullopt)) {
    sale.userName = auth->user.name.trimmed();
  }
  sale.startedAt = systemClock().now().toUTC();
  if (sale.idempotencyKey.isEmpty()) sale.idempotencyKey = newSaleKey();
  try {
    sale.newestKnownInvoiceId = newestKnownInvoice(till->scope);
    sale.previousInvoiceId = ref_.read(lastInvoiceStorageProvider)->read();
    sale.keysHeard = ref_.read(saleInFlightStoreProvider)->keysHeard(till->scope);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] sale in flight context not read: ") + QString::fromUtf8(e.what()));
  }
  keysRememberedThisRun_.insert(sale.idempotencyKey);
  writeSaleInFlight(sale);
  return sale;
}

std::optional<QString> PosCheckoutService::newestKnownInvoice(const SaleScope& scope) {
  if (std::optional<QString> kept = ref_.read(saleInFlightStoreProvider)->newestInvoice(scope)) return kept;
  const PosTransactionsState listed = ref_.read(posTransactionsProvider);
  if (!listed.invoices.isEmpty() && !listed.invoices.first().id.trimmed().isEmpty()) {
    return listed.invoices.first().id.trimmed();
  }
  return std::nullopt;
}

QCoro::Task<> PosCheckoutService::learnNewestInvoice() {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till) co_return;
  try {
    if (newestKnownInvoice(till->scope)) co_return;
    // Nothing of the branch seen yet: its newest invoice is where a lookup of this sale would stop.
    auto reading = withTimeout(ref_.read(invoicesApiProvider)->listInvoices(1, 1), kNewestInvoiceLimit,
                               QStringLiteral("newest invoice"), systemClock());
    const QList<InvoiceRecord> newest = co_await std::move(reading);
    if (!newest.isEmpty()) noteNewestInvoice(newest.first().id);
  } catch (...) {
    // The sale goes on: a later lookup without it asks the cashier rather than guess.
    inFlightLog(QStringLiteral("[checkout] newest invoice not read: ") + saleFailureLogText(std::current_exception()));
  }
}

void PosCheckoutService::noteNewestInvoice(const QString& invoiceId) {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till || invoiceId.trimmed().isEmpty()) return;
  try {
    ref_.read(saleInFlightStoreProvider)->rememberNewestInvoice(till->scope, invoiceId);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] newest invoice not remembered: ") + QString::fromUtf8(e.what()));
  }
}

void PosCheckoutService::forgetSaleInFlight(const SaleInFlight& sale) {
  try {
    ref_.read(saleInFlightStoreProvider)->clear(sale);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] sale in flight not forgotten: ") + QString::fromUtf8(e.what()));
  }
}

void PosCheckoutService::writeSaleInFlight(const SaleInFlight& sale) {
  try {
    ref_.read(saleInFlightStoreProvider)->write(sale);
  } catch (const std::exception& e) {
    // The store holds it for this run; the cashier is told should the sale's answer not come.
    recordNotSaved_ = true;
    inFlightLog(QStringLiteral("[checkout] sale in flight not written: ") + QString::fromUtf8(e.what()));
  }
}

void PosCheckoutService::noteKeysHeard(bool heard) {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till) return;
  try {
    ref_.read(saleInFlightStoreProvider)->rememberKeysHeard(till->scope, heard);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] idempotency keys not remembered: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> PosCheckoutService::printWhatSaleOwed(SaleInFlight sale, InvoiceRecord invoice, KitchenQuantities sent,
                                                    bool printReceipt, std::shared_ptr<int> jobs) {
  PostSaleWork work;
  work.invoiceId = invoice.id;
  work.record = invoice;
  work.kickDrawer = earlierSaleKicksDrawer(sale);
  work.printReceipt = printReceipt && sale.printReceipt;
  work.reportReceipt = work.printReceipt;
  if (sale.kitchenWanted) {
    // Only what the kitchen has not had of the order: a draft's ticket may have gone out before the
    // answer was lost.
    auto reading = ref_.read(posOrderLoaderProvider)->linesFromInvoice(invoice.raw);
    const QList<CartLine> lines = co_await std::move(reading);
    const std::vector<KitchenDelta> owed = kitchenRemainder(lines, sent);
    if (!owed.empty()) {
      const bool tableOrder = bodyNamesTable(sale);
      KitchenSlipHeader header;
      header.reference = kotOrderRefForInvoice(invoice.id, invoice.raw, !tableOrder);
      header.orderTypeLabel =
          sale.orderTypeName.value_or(tableOrder ? QStringLiteral("Dine In") : QStringLiteral("Take Away"));
      if (sale.tableName) header.tableLine = QStringLiteral("Table No : ") + *sale.tableName;
      header.statusTitle = QStringLiteral("New Order");
      const SaudiWallClock printed = invoiceWallClock(invoice.raw).value_or(saudiNow(systemClock()));
      header.printedAt = QDateTime(printed.date, printed.time);
      header.timeLabel = invoiceTimeLabel(invoice.raw);
      if (const Json* customer = firstPresentObject(sale.body, "customer")) {
        if (const std::optional<QString> name = readNonBlankText(*customer, "name")) header.customer = name->trimmed();
      }
      work.kitchenWanted = true;
      work.kitchenJob = startKitchenJob(printKitchenDeltaGroups(owed, header));
    }
  }
  if (!work.kickDrawer && !work.printReceipt && !work.kitchenJob) co_return;
  auto running = runPostSaleWork(std::move(work), std::move(jobs));
  co_await std::move(running);
}

void PosCheckoutService::closeEarlierSale(const SaleInFlight& sale, const InvoiceRecord& invoice, bool printReceipt) {
  // What the kitchen has of the order now, read before the sale's bookkeeping forgets it.
  KitchenQuantities sent = sale.kitchenSent;
  if (sale.draftId) {
    try {
      const KitchenQuantities drafted = ref_.read(kitchenSnapshotStorageProvider)->readForDraft(*sale.draftId);
      if (!drafted.empty()) sent = drafted;
    } catch (...) {
    }
  }
  spawn(ref_,
        [&] {
          return whileServiceLives(weak_from_this().lock(),
                                   printWhatSaleOwed(sale, invoice, std::move(sent), printReceipt, jobs_));
        },
        "checkout prints of an earlier sale");
  InvoiceRecord record = invoice;
  record.raw = applyCheckoutPaymentToInvoiceRaw(record.raw, sale.cashPaid, sale.paymentMethod, sale.paymentStatus);
  inFlightLog(QStringLiteral("[checkout] sale in flight went through: ") + record.id);
  noteNewestInvoice(record.id);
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

QCoro::Task<PosOrderTabSnapshot> PosCheckoutService::orderOfSaleInFlight(SaleInFlight sale, bool draftGone,
                                                                        std::optional<QStringList> mayBeStoredAs) {
  PosOrderTabSnapshot order = emptyOrderTabSnapshot();
  auto reading = ref_.read(posOrderLoaderProvider)->linesFromInvoice(sale.body);
  order.lines = co_await std::move(reading);
  order.lineCounter = order.lines.size();
  if (!order.lines.isEmpty()) order.selectedLineId = order.lines.first().id;
  order.printInvoice = sale.printReceipt;
  order.printKitchen = sale.printKitchen;
  order.openCashDrawer = sale.openCashDrawer;
  // Sold again, whatever it holds by then, it goes under the same key.
  if (!sale.idempotencyKey.trimmed().isEmpty() || mayBeStoredAs) {
    order.earlierAttempt = PosEarlierSaleAttempt{sale.idempotencyKey.trimmed(), sale.items(), sale.bodiesSent};
    // Not known to be unstored: its first pay press asks again.
    if (mayBeStoredAs) {
      order.earlierAttempt->askFirst = true;
      order.earlierAttempt->mayBeStoredAs = *mayBeStoredAs;
    }
  }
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

  // Sent again under its key where the back end keeps keys; else looked for.
  const bool keysHeard = ref_.read(saleInFlightStoreProvider)->keysHeard(pending->scope());
  auto weighing = earlierPressAtStart(ref_.read(invoicesApiProvider), *pending, keysHeard);
  const EarlierPress found = co_await std::move(weighing);
  if (found.keysHeard) noteKeysHeard(*found.keysHeard);

  if (found.answer == EarlierPress::Answer::askCashier) {
    if (found.doubt == EarlierPress::Doubt::unreachable) {
      recovered.outcome = SaleInFlightRecovery::Outcome::unknown;
      recovered.error = found.error;
      inFlightLog(QStringLiteral("[checkout] sale in flight could not be looked up: ") +
                  found.errorDetail.value_or(QString()));
      co_return recovered;
    }
    // Kept until the cashier says (restoreUnclearSale). A key that holds none of the sale's requests is
    // spent: its order, put back, goes under a key of its own after the cashier is asked once more.
    if (keysHeard && found.keysHeard && !pending->draftId) {
      SaleInFlight spent = *pending;
      spent.idempotencyKey.clear();
      writeSaleInFlight(spent);
    }
    recovered.outcome = SaleInFlightRecovery::Outcome::unclear;
    recovered.candidates = found.candidates;
    recovered.noneFound = found.noneFound;
    inFlightLog(QStringLiteral("[checkout] sale in flight unclear: ") + found.candidates.join(QLatin1Char(',')));
    co_return recovered;
  }

  if (found.answer == EarlierPress::Answer::stored && found.invoice) {
    const InvoiceRecord& invoice = *found.invoice;
    recovered.outcome = SaleInFlightRecovery::Outcome::completed;
    recovered.invoiceId = invoice.id;
    recovered.invoice = invoice;
    recovered.storedNow = found.storedNow;
    // The kitchen and the drawer get what the sale owed them now; the receipt is offered.
    closeEarlierSale(*pending, invoice, false);
    co_return recovered;
  }

  // It never arrived: its order goes back into an order tab, to be sent anew under its key.
  auto restoring = restoreSaleInFlight(*pending, found.draftGone);
  co_return co_await std::move(restoring);
}

QCoro::Task<EarlierPress> PosCheckoutService::answerEarlierPress(PressedOrder order) {
  const std::optional<SaleInFlight> pending = saleInFlight();
  if (pending) order.keysHeard = ref_.read(saleInFlightStoreProvider)->keysHeard(pending->scope());
  auto weighing = earlierPressAtPress(ref_.read(invoicesApiProvider), pending, order);
  const EarlierPress press = co_await std::move(weighing);
  if (!pending) co_return press;
  switch (press.answer) {
    case EarlierPress::Answer::sendUnderKey:
      // The same attempt goes on: its record stays until an answer settles it.
      break;
    case EarlierPress::Answer::sendAnew:
      forgetSaleInFlight(*pending);
      break;
    case EarlierPress::Answer::stored:
      if (press.sameOrder) {
        noteNewestInvoice(press.invoice->id);
        forgetSaleInFlight(*pending);
      } else {
        // The order on the screen changed since: it is left for the cashier to look at.
        closeEarlierSale(*pending, *press.invoice, true);
      }
      break;
    case EarlierPress::Answer::askCashier:
      if (press.doubt == EarlierPress::Doubt::unreachable) {
        // Kept: the next press asks again before it sends.
        inFlightLog(QStringLiteral("[checkout] sale in flight lookup failed: ") + press.errorDetail.value_or(QString()));
        break;
      }
      // Only the cashier can tell: the next press of this order sends it, under the earlier key, so that a
      // back end that kept the key answers what it stored.
      forgetSaleInFlight(*pending);
      if (!press.key.isEmpty()) {
        ref_.notifier(cartProvider).setEarlierAttempt(PosEarlierSaleAttempt{press.key, order.items, pending->bodiesSent});
      }
      break;
  }
  co_return press;
}

std::optional<QString> PosCheckoutService::earlierPressRefusal(const EarlierPress& press) {
  if (press.answer == EarlierPress::Answer::stored && !press.sameOrder && press.invoice) {
    return tr(QStringLiteral("pos.checkout.in_flight.completed_other"),
              {{QStringLiteral("invoice"), press.invoice->id}});
  }
  if (press.answer != EarlierPress::Answer::askCashier) return std::nullopt;
  if (press.doubt == EarlierPress::Doubt::unreachable) return tr(QStringLiteral("pos.checkout.in_flight.check_failed"));
  if (press.candidates.isEmpty()) {
    return tr(press.noneFound ? QStringLiteral("pos.checkout.in_flight.unclear_none")
                              : QStringLiteral("pos.checkout.in_flight.unclear_unseen"));
  }
  return tr(QStringLiteral("pos.checkout.in_flight.unclear"),
            {{QStringLiteral("invoices"), invoiceNumbersText(press.candidates)}});
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::restoreSaleInFlight(SaleInFlight sale, bool draftGone,
                                                                         std::optional<QStringList> mayBeStoredAs) {
  auto restoring = orderOfSaleInFlight(sale, draftGone, mayBeStoredAs);
  const PosOrderTabSnapshot order = co_await std::move(restoring);
  SaleInFlightRecovery recovered;
  recovered.outcome = SaleInFlightRecovery::Outcome::notCompleted;
  recovered.orderRestored = ref_.notifier(posOrderTabsProvider).openOrder(order);
  inFlightLog(mayBeStoredAs ? QStringLiteral("[checkout] sale in flight put back by the cashier, unconfirmed")
                            : QStringLiteral("[checkout] sale in flight never reached the back end"));
  // Kept while its order found no tab: the next start offers it again.
  if (recovered.orderRestored) forgetSaleInFlight(sale);
  co_return recovered;
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::restoreUnclearSale(QStringList candidates) {
  SaleInFlightRecovery recovered;
  if (*busy_) co_return recovered;
  const std::optional<SaleInFlight> pending = saleInFlight();
  if (!pending) co_return recovered;
  RecoveryBusyGuard guard(busy_);
  // Where the back end keeps keys the order's own key settles it at its next press; otherwise that press
  // asks the cashier once more first.
  const bool keySettles = !pending->idempotencyKey.trimmed().isEmpty() &&
                          ref_.read(saleInFlightStoreProvider)->keysHeard(pending->scope());
  auto restoring = restoreSaleInFlight(*pending, false,
                                       keySettles ? std::nullopt : std::optional<QStringList>(candidates));
  co_return co_await std::move(restoring);
}

bool PosCheckoutService::keySettlesWaitingSale(const SaleInFlight& sale) {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  // Another user's key is theirs (a key is its user's at the back end), and one of the older form names no
  // back end: only the user's own, where keys are kept, can be settled by sending under it.
  return till && !sale.environment.isEmpty() && sale.userId == till->userId.trimmed() &&
         sale.scope().text() == till->scope.text() && !sale.idempotencyKey.trimmed().isEmpty() &&
         ref_.read(saleInFlightStoreProvider)->keysHeard(sale.scope());
}

QCoro::Task<WaitingSaleCheck> PosCheckoutService::checkWaitingSale(SaleInFlight sale) {
  WaitingSaleCheck check;
  if (keySettlesWaitingSale(sale)) {
    check.keySettles = true;
    co_return check;
  }
  try {
    // Among the branch's invoices made by its user since it was sent.
    auto asking = lookUpSaleInFlight(ref_.read(invoicesApiProvider), sale);
    const SaleInFlightLookup lookup = co_await std::move(asking);
    check.looked = true;
    if (lookup.fate == SaleInFlightFate::completed && lookup.invoice) {
      check.stored = lookup.invoice;
    } else {
      check.candidates = lookup.candidates;
      check.notStored = lookup.fate == SaleInFlightFate::notCompleted;
    }
  } catch (...) {
    inFlightLog(QStringLiteral("[checkout] waiting sale could not be looked up: ") +
                saleFailureLogText(std::current_exception()));
  }
  co_return check;
}

SaleInFlightRecovery PosCheckoutService::closeWaitingSale(const SaleInFlight& sale, const InvoiceRecord& invoice) {
  SaleInFlightRecovery recovered;
  recovered.outcome = SaleInFlightRecovery::Outcome::completed;
  recovered.invoiceId = invoice.id;
  recovered.invoice = invoice;
  inFlightLog(QStringLiteral("[checkout] waiting sale found stored: ") + invoice.id);
  closeEarlierSale(sale, invoice, false);
  return recovered;
}

QList<DroppedSaleNotice> PosCheckoutService::takeDroppedSaleNotices() {
  const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
  if (!till) return {};
  try {
    return ref_.read(saleInFlightStoreProvider)->takeDropped(till->scope, till->userId);
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] dropped sale notices not taken: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::settleWaitingSale(SaleInFlight sale, bool putBack,
                                                                         WaitingSaleCheck check) {
  SaleInFlightRecovery recovered;
  if (*busy_) co_return recovered;
  RecoveryBusyGuard guard(busy_);
  if (!putBack) {
    QStringList lines;
    for (const Json& item : sale.items()) {
      if (item.is_object()) lines << jsonTextForm(item.value("quantity", Json(0))) + QLatin1Char('x') + readTrimmedText(item, "id");
    }
    // Who sold it, when, what and under which key: enough to find it later.
    inFlightLog(QStringLiteral("[checkout] waiting sale dropped by the cashier: user ") + sale.userId +
                QStringLiteral(" at ") + sale.startedAt.toString(Qt::ISODate) + QStringLiteral(" lines ") +
                lines.join(QLatin1Char(',')) + QStringLiteral(" total ") +
                QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2) + QStringLiteral(" key ") +
                sale.idempotencyKey);
    const std::optional<SaleTill> till = saleTillOf(ref_.read(posCatalogSessionKeyProvider));
    if (sale.userId != (till ? till->userId.trimmed() : QString())) {
      QString droppedBy;
      if (const std::optional<AuthState> auth = ref_.read(authProvider).valueOrNull().value_or(std::nullopt)) {
        droppedBy = auth->user.name.trimmed();
      }
      try {
        ref_.read(saleInFlightStoreProvider)
            ->noteDropped(sale, invoiceBodyLinesTotal(sale.items()), droppedBy, systemClock().now().toUTC());
      } catch (const std::exception& e) {
        inFlightLog(QStringLiteral("[checkout] dropped sale notice not kept: ") + QString::fromUtf8(e.what()));
      }
    }
    forgetSaleInFlight(sale);
    co_return recovered;
  }
  if (!check.keySettles) sale.idempotencyKey.clear();
  // Unless its key settles it or the back end showed it was not stored, the order's first pay press asks
  // the cashier once more, naming what may be it.
  const bool doubt = !check.keySettles && !check.notStored;
  auto restoring = orderOfSaleInFlight(sale, false, doubt ? std::optional<QStringList>(check.candidates) : std::nullopt);
  const PosOrderTabSnapshot order = co_await std::move(restoring);
  recovered.outcome = SaleInFlightRecovery::Outcome::notCompleted;
  recovered.orderRestored = ref_.notifier(posOrderTabsProvider).openOrder(order);
  inFlightLog(QStringLiteral("[checkout] waiting sale put back by the cashier"));
  if (recovered.orderRestored) forgetSaleInFlight(sale);
  co_return recovered;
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
    failures << saleFailureText(std::current_exception());
  }
  if (!failures.isEmpty()) co_return PosCheckoutResult::failure(failures.join(QLatin1Char('\n')));
  co_return PosCheckoutResult::ok(tr(QStringLiteral("pos.checkout.in_flight.printed"),
                                     {{QStringLiteral("invoice"), *recovered.invoiceId}}));
}

}  // namespace orvo
