// What the checkout does about a sale whose answer never came, as SaleAttempts decides it: the settling at
// the start of the selling screen and at the next press, the order of a stored sale closed, the order of a
// sale that was not stored kept or put back, the cashier's word, and the prints a stored sale owed.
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
#include <QScopeGuard>

#include "features/pos/checkout/invoice_listing.h"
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
constexpr auto kNamedInvoiceReadLimit = 6000ms;

// Event names and ids only.
void inFlightLog(const QString& text) { qCInfo(lcSaleInFlight).noquote() << text; }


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

bool bodyNamesTable(const SaleInFlight& sale) {
  return integerOf(sale.body, "tag_id").value_or(0) > 0;
}

}  // namespace

std::optional<SaleInFlight> PosCheckoutService::saleInFlight() { return attempts_->own(); }

QList<SaleInFlight> PosCheckoutService::waitingSales() { return attempts_->waiting(); }

QList<SaleInFlight> PosCheckoutService::unsavedSales() { return attempts_->unsaved(); }

QList<SaleInFlight> PosCheckoutService::settledSalesNotRecorded() { return attempts_->settledOnlyInMemory(); }

QCoro::Task<> PosCheckoutService::printWhatSaleOwed(SaleInFlight sale, InvoiceRecord invoice,
                                                    SharedTask<KitchenQuantities> memory, bool printReceipt,
                                                    std::shared_ptr<int> jobs) {
  // A background job from its start: the order's lines are read before anything prints.
  ++*jobs;
  const auto counted = qScopeGuard([jobs] { --*jobs; });
  KitchenQuantities sent = sale.kitchenSent;
  try {
    sent = co_await memory;
  } catch (...) {
  }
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

namespace {

// Every line the sale sold is among `lines`.
bool holdsEverySoldLine(const QList<CartLine>& lines, const KitchenQuantities& sold) {
  const KitchenQuantities held = buildKitchenQtyBySignature(lines);
  for (const auto& [signature, quantity] : sold) {
    double have = 0;
    for (const auto& [heldSignature, heldQuantity] : held) {
      if (heldSignature == signature) have += heldQuantity;
    }
    if (have + 1e-9 < quantity) return false;
  }
  return true;
}

}  // namespace

bool PosCheckoutService::orderIsHere(const SaleInFlight& sale) {
  const CartState cart = ref_.read(cartProvider);
  const PosOrderTabsState tabs = ref_.read(posOrderTabsProvider);
  if (!sale.kitchenKey.isEmpty()) {
    if (cart.kitchenKey == sale.kitchenKey) return true;
    for (const PosOrderTab& tab : tabs.tabs) {
      if (tab.snapshot.kitchenKey == sale.kitchenKey) return true;
    }
  }
  // A draft's issue: an order that continues the draft (opened again from Transactions) and holds every line
  // the sale sold is its order; a second copy would be paid twice or left behind.
  if (!sale.draftId || sale.soldLines.empty()) return false;
  const QString draftId = sale.draftId->trimmed();
  const std::optional<QString> liveDraft = ref_.read(posOrderTypesProvider).draftInvoiceId;
  if (liveDraft && liveDraft->trimmed() == draftId && holdsEverySoldLine(cart.lines, sale.soldLines)) return true;
  const std::optional<PosOrderTab> live = tabs.activeTab();
  for (const PosOrderTab& tab : tabs.tabs) {
    if (live && tab.id == live->id) continue;
    const std::optional<QString> draft = tab.snapshot.draftInvoiceId;
    if (draft && draft->trimmed() == draftId && holdsEverySoldLine(tab.snapshot.lines, sale.soldLines)) return true;
  }
  return false;
}

bool PosCheckoutService::takeSoldLinesOut(const SaleInFlight& sale) {
  if (sale.kitchenKey.isEmpty()) return false;
  const CartState cart = ref_.read(cartProvider);
  if (cart.kitchenKey == sale.kitchenKey) {
    const QList<CartLine> left = linesLeftAfterSale(cart.lines, sale.soldLines);
    if (left.isEmpty()) {
      ref_.notifier(cartProvider).voidOrder();
      ref_.notifier(posOrderTypesProvider).clearTableSession();
      clearCustomerAfterSale();
      return true;
    }
    if (left != cart.lines) ref_.notifier(cartProvider).replaceLines(left, cart.lineCounter);
    return false;
  }
  ref_.notifier(posOrderTabsProvider).changeParkedOrder(sale.kitchenKey, [&sale](PosOrderTabSnapshot& order) {
    order.lines = linesLeftAfterSale(order.lines, sale.soldLines);
    // An issued draft is continued no more: what is left goes on as a new order.
    if (sale.draftId && order.draftInvoiceId && order.draftInvoiceId->trimmed() == *sale.draftId) {
      order.draftInvoiceId.reset();
      if (order.table) order.table->draftInvoiceId.reset();
    }
    if (order.lines.isEmpty()) {
      PosOrderTabSnapshot ended = emptyOrderTabSnapshot();
      ended.printInvoice = order.printInvoice;
      ended.printKitchen = order.printKitchen;
      ended.openCashDrawer = order.openCashDrawer;
      ended.orderTypeId = order.orderTypeId;
      order = ended;
    } else {
      order.selectedLineId = order.lines.first().id;
      order.cartDiscountAmount.reset();
      order.cartDiscountPercent.reset();
    }
  });
  return false;
}

QCoro::Task<KitchenQuantities> PosCheckoutService::kitchenMemoryOfSale(std::vector<SharedTask<void>> before,
                                                                       SaleInFlight sale) {
  for (const SharedTask<void>& tail : before) {
    try {
      co_await tail;
    } catch (...) {
    }
  }
  KitchenQuantities sent = sale.kitchenSent;
  if (sale.draftId) {
    try {
      const KitchenQuantities drafted = ref_.read(kitchenSnapshotStorageProvider)->readForDraft(*sale.draftId);
      if (!drafted.empty()) sent = drafted;
    } catch (...) {
    }
  } else if (!sale.kitchenKey.isEmpty()) {
    try {
      const KitchenQuantities carted = ref_.read(kitchenSnapshotStorageProvider)->readForDraft(sale.kitchenKey);
      if (!carted.empty()) sent = carted;
    } catch (...) {
    }
  }
  co_return sent;
}

QCoro::Task<void> PosCheckoutService::moveKitchenMemoryOfSale(SharedTask<KitchenQuantities> memory, SaleInFlight sale) {
  if (sale.kitchenKey.isEmpty()) co_return;
  KitchenQuantities sent;
  try {
    sent = co_await memory;
  } catch (...) {
    co_return;
  }
  // The sold lines' share goes with the sale; what the kitchen had beyond them stays with what is left of
  // the order, so a line added since reaches the kitchen when it is paid.
  const KitchenQuantities memoryLeft = kitchenMemoryLeftAfterSale(sent, sale.soldLines);
  try {
    const std::shared_ptr<KitchenSnapshotStorage> storage = ref_.read(kitchenSnapshotStorageProvider);
    if (memoryLeft.empty()) {
      storage->clearDraft(sale.kitchenKey);
    } else {
      storage->writeForDraft(sale.kitchenKey, memoryLeft);
    }
  } catch (const std::exception& e) {
    inFlightLog(QStringLiteral("[checkout] kitchen memory of the order left: ") + QString::fromUtf8(e.what()));
  }
}

bool PosCheckoutService::markOrdersHoldingSale(const SaleInFlight& sale, const QString& invoiceId) {
  if (sale.soldLines.empty()) return false;
  PosEarlierSaleAttempt mark;
  mark.key = sale.idempotencyKey;
  mark.items = sale.items();
  mark.askFirst = true;
  if (!invoiceId.isEmpty()) mark.mayBeStoredAs = QStringList{invoiceId};
  const auto another = [&sale](const QString& kitchenKey, const QList<CartLine>& lines) {
    return !lines.isEmpty() && (sale.kitchenKey.isEmpty() || kitchenKey != sale.kitchenKey) &&
           holdsEverySoldLine(lines, sale.soldLines);
  };
  const CartState cart = ref_.read(cartProvider);
  const bool cartHolds = another(cart.kitchenKey, cart.lines);
  if (cartHolds) ref_.notifier(cartProvider).setEarlierAttempt(mark);
  const PosOrderTabsState tabs = ref_.read(posOrderTabsProvider);
  const std::optional<PosOrderTab> live = tabs.activeTab();
  for (const PosOrderTab& tab : tabs.tabs) {
    if ((live && tab.id == live->id) || !another(tab.snapshot.kitchenKey, tab.snapshot.lines)) continue;
    ref_.notifier(posOrderTabsProvider).changeParkedOrder(tab.snapshot.kitchenKey, [&mark](PosOrderTabSnapshot& order) {
      order.earlierAttempt = mark;
    });
  }
  return cartHolds;
}

PosCheckoutService::StoredSaleClosed PosCheckoutService::closeStoredSale(const SaleInFlight& sale,
                                                                         const InvoiceRecord& invoice,
                                                                         bool printReceipt, bool listed) {
  // What the kitchen has of the order is read once the tickets already on their way for it are done (the
  // press may have sent a draft's ticket before its answer was lost), before the sale's bookkeeping forgets
  // it; the order's memory moves with the fate after that bookkeeping, and tickets of the order started
  // later wait for the move.
  QStringList keys;
  if (sale.draftId) keys << *sale.draftId;
  if (!sale.kitchenKey.isEmpty() && !keys.contains(sale.kitchenKey)) keys << sale.kitchenKey;
  const SharedTask<KitchenQuantities> memory(kitchenMemoryOfSale(kitchenRunsUnderWay(keys), sale));
  // A record another till wrote (a data folder copied here), or one this till settled before, printed there or
  // then: nothing is printed again for it.
  if (attempts_->owesPrints(sale)) {
    spawn(ref_,
          [&] {
            return whileServiceLives(weak_from_this().lock(),
                                     printWhatSaleOwed(sale, invoice, memory, printReceipt, jobs_));
          },
          "checkout prints of an earlier sale");
  }
  InvoiceRecord record = invoice;
  if (!record.id.isEmpty()) {
    if (listed) {
      rememberInvoiceListing(record.id, record.raw);
      record.raw = applyCheckoutPaymentToInvoiceRaw(record.raw, sale.cashPaid, sale.paymentMethod, sale.paymentStatus);
    }
    attempts_->noteNewestInvoice(record.id);
    ref_.read(lastInvoiceStorageProvider)->save(record.id);
  }
  if (sale.draftId) {
    forgetDraftWaiter(*sale.draftId);
    // An issued draft is continued no more.
    const PosOrderTypesState order = ref_.read(posOrderTypesProvider);
    if (order.draftInvoiceId && order.draftInvoiceId->trimmed() == *sale.draftId) {
      ref_.notifier(posOrderTypesProvider).setDraftInvoiceId(std::nullopt);
    }
  }
  StoredSaleClosed closed;
  closed.cartDone = takeSoldLinesOut(sale);
  // The order rung up again elsewhere on the till (after a start that could not check, say) is called out
  // before it is sold a second time.
  closed.cartHoldsItsLines = !closed.cartDone && markOrdersHoldingSale(sale, record.id);
  const SharedTask<void> moved(moveKitchenMemoryOfSale(memory, sale));
  kitchenRunsWaitFor(keys, moved);
  if (!record.id.isEmpty() && listed) {
    spawn(ref_,
          [&] {
            return whileServiceLives(weak_from_this().lock(), persistSaleLocally(record, sale.draftId, sale.paymentMethod,
                                                                                 sale.paymentStatus, sale.cashPaid, jobs_));
          },
          "checkout local bookkeeping");
  }
  attempts_->close(sale, record.id.isEmpty() ? QStringLiteral("stored, by the cashier's word")
                                             : QStringLiteral("stored as ") + record.id);
  return closed;
}

QCoro::Task<> PosCheckoutService::showInTransactions(QStringList invoiceIds, std::shared_ptr<int> jobs) {
  ++*jobs;
  const auto counted = qScopeGuard([jobs] { --*jobs; });
  try {
    auto showing = ref_.notifier(posTransactionsProvider).showNamedInvoices(invoiceIds);
    co_await std::move(showing);
  } catch (...) {
    inFlightLog(QStringLiteral("[checkout] Transactions not read afresh: ") + saleFailureLogText(std::current_exception()));
  }
}

QCoro::Task<PosOrderTabSnapshot> PosCheckoutService::orderOfSaleInFlight(SaleInFlight sale) {
  PosOrderTabSnapshot order = emptyOrderTabSnapshot();
  auto reading = ref_.read(posOrderLoaderProvider)->linesFromInvoice(sale.body);
  order.lines = co_await std::move(reading);
  order.lineCounter = order.lines.size();
  if (!order.lines.isEmpty()) order.selectedLineId = order.lines.first().id;
  order.printInvoice = sale.printReceipt;
  order.printKitchen = sale.printKitchen;
  order.openCashDrawer = sale.openCashDrawer;
  const std::optional<QString> draftId = sale.draftId;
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

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::keepOrderOfUnstoredSale(SaleInFlight sale, QString why) {
  SaleInFlightRecovery recovered;
  recovered.outcome = SaleInFlightRecovery::Outcome::notCompleted;
  if (orderIsHere(sale)) {
    recovered.orderRestored = true;
  } else {
    auto restoring = orderOfSaleInFlight(sale);
    const PosOrderTabSnapshot order = co_await std::move(restoring);
    recovered.orderRestored = ref_.notifier(posOrderTabsProvider).openOrder(order);
    recovered.putBackNow = recovered.orderRestored;
  }
  // Kept while its order found no place: the next start offers it again.
  if (recovered.orderRestored) attempts_->close(sale, why);
  co_return recovered;
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::settleSale(SaleInFlight sale, bool atPress) {
  SaleInFlightRecovery recovered;
  auto settling = attempts_->settle(sale);
  const SaleFate fate = co_await std::move(settling);
  switch (fate.kind) {
    case SaleFate::Kind::stored:
      recovered.outcome = SaleInFlightRecovery::Outcome::completed;
      recovered.invoiceId = fate.invoice->id;
      recovered.invoice = *fate.invoice;
      recovered.storedNow = fate.storedNow;
      // The kitchen and the drawer get what the sale owed them now; the receipt prints at a press, else it
      // is offered.
      recovered.cartHoldsItsLines = closeStoredSale(sale, *fate.invoice, atPress).cartHoldsItsLines;
      co_return recovered;
    case SaleFate::Kind::notStored: {
      auto keeping = keepOrderOfUnstoredSale(sale, QStringLiteral("not stored, the back end showed it"));
      co_return co_await std::move(keeping);
    }
    case SaleFate::Kind::unknown:
      break;
  }
  if (fate.unreachable) {
    recovered.outcome = SaleInFlightRecovery::Outcome::unknown;
    recovered.error = fate.error;
    inFlightLog(QStringLiteral("[checkout] sale in flight could not be checked: ") + fate.errorDetail.value_or(QString()));
    co_return recovered;
  }
  recovered.outcome = SaleInFlightRecovery::Outcome::unclear;
  {
    // The cashier is sent to Transactions: it shows what the question names, read afresh.
    QStringList named;
    for (const SaleCandidate& candidate : fate.candidates) named << candidate.id;
    spawn(ref_, [&] { return whileServiceLives(weak_from_this().lock(), showInTransactions(named, jobs_)); },
          "checkout transactions named");
  }
  recovered.candidates = fate.candidates;
  recovered.looked = fate.looked;
  recovered.lookedSince = fate.lookedSince;
  recovered.sale = sale;
  co_return recovered;
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::recoverSaleInFlight() {
  SaleInFlightRecovery recovered;
  if (*busy_) co_return recovered;
  const std::optional<SaleInFlight> pending = saleInFlight();
  if (!pending) co_return recovered;
  RecoveryBusyGuard guard(busy_);
  auto settling = settleSale(*pending);
  co_return co_await std::move(settling);
}

QCoro::Task<SaleInFlightRecovery> PosCheckoutService::decideSale(SaleInFlight sale, SaleDecision decision,
                                                                 std::optional<QString> storedAs) {
  SaleInFlightRecovery recovered;
  if (*busy_) co_return recovered;
  RecoveryBusyGuard guard(busy_);
  QStringList lines;
  for (const Json& item : sale.items()) {
    if (item.is_object()) lines << jsonTextForm(item.value("quantity", Json(0))) + QLatin1Char('x') + readTrimmedText(item, "id");
  }
  const bool stored = decision == SaleDecision::stored;
  // Who sold it, when, what and under which key: enough to find it later.
  inFlightLog(QStringLiteral("[checkout] the cashier says the sale was ") +
              (stored ? QStringLiteral("stored") : QStringLiteral("not stored")) + QStringLiteral(": user ") +
              sale.userId + QStringLiteral(" at ") + sale.startedAt.toString(Qt::ISODate) + QStringLiteral(" lines ") +
              lines.join(QLatin1Char(',')) + QStringLiteral(" total ") +
              QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2) + QStringLiteral(" key ") +
              sale.idempotencyKey);
  const std::optional<SaleInFlight> own = saleInFlight();
  const bool ownSale = own && own->idempotencyKey == sale.idempotencyKey;
  if (stored) {
    if (!ownSale) {
      // Another cashier's sale settled here: its own user hears of it at their next sign-in.
      QString decidedBy;
      if (const std::optional<AuthState> auth = ref_.read(authProvider).valueOrNull().value_or(std::nullopt)) {
        decidedBy = auth->user.name.trimmed();
      }
      try {
        ref_.read(saleInFlightStoreProvider)
            ->noteDropped(sale, invoiceBodyLinesTotal(sale.items()), decidedBy, systemClock().now().toUTC());
      } catch (const std::exception& e) {
        inFlightLog(QStringLiteral("[checkout] dropped sale notice not kept: ") + QString::fromUtf8(e.what()));
      }
    }
    // Named by the cashier as one of the invoices the question named: read, so that it is listed and its
    // receipt can be printed. Read or not, it is the sale's invoice: the reprint points at it.
    InvoiceRecord named;
    named.raw = sale.body;
    bool listed = false;
    if (storedAs && !storedAs->trimmed().isEmpty()) {
      named.id = storedAs->trimmed();
      try {
        auto reading = withTimeout(ref_.read(invoicesApiProvider)->getInvoice(named.id), kNamedInvoiceReadLimit,
                                   QStringLiteral("invoice named by the cashier"), systemClock());
        const InvoiceRecord read = co_await std::move(reading);
        if (read.id.trimmed() == named.id) {
          named = read;
          listed = true;
        }
      } catch (...) {
        inFlightLog(QStringLiteral("[checkout] invoice named by the cashier not read: ") +
                    saleFailureLogText(std::current_exception()));
      }
      recovered.invoiceId = named.id;
      recovered.invoice = named;
    }
    // The user's last sale, stored as an invoice nobody named: "Last order" would reprint the customer
    // before's receipt.
    if (ownSale && named.id.isEmpty()) ref_.read(lastInvoiceStorageProvider)->forget();
    recovered.outcome = SaleInFlightRecovery::Outcome::completed;
    ref_.notifier(posTransactionsProvider).forgetNamedInvoices();
    recovered.cartHoldsItsLines = closeStoredSale(sale, named, false, listed).cartHoldsItsLines;
    co_return recovered;
  }
  ref_.notifier(posTransactionsProvider).forgetNamedInvoices();
  auto keeping = keepOrderOfUnstoredSale(sale, QStringLiteral("not stored, by the cashier's word"));
  co_return co_await std::move(keeping);
}

QList<DroppedSaleNotice> PosCheckoutService::takeDroppedSaleNotices() { return attempts_->takeDroppedNotices(); }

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
                                     {{QStringLiteral("invoice"), rememberedInvoiceNameText(*recovered.invoiceId)}}));
}

}  // namespace orvo
