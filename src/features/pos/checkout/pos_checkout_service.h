#pragma once

// The end of every sale and the cart's other ways to the back end: completing a sale (a new invoice, or
// the draft the cart continues updated and issued), saving the cart as a draft, printing a draft as an
// unpaid bill, and the kitchen tickets of an order (the whole order, or only what was added since its
// last ticket, split by the kitchen printer each product's category names).
//
// Every operation answers a PosCheckoutResult and never throws. A sale changes nothing before the back end
// has answered: a failed request leaves the cart, customer, waiter, table and draft as they were and
// nothing is queued. After the invoice exists the cart is emptied at once and the drawer pulse, kitchen
// tickets, receipt, reprint memory, packaging stock, list and cache updates and the SMS run in the
// background, each under its own time limit.
//
// A sale is remembered on the device (SaleInFlight) from just before its first request until its answer
// has been handled, with a key of its own that goes with the request as "Idempotency-Key". A failure that
// says for certain that nothing was stored (no connection, or the back end's refusal) forgets it at once.
// What became of a sale whose answer never came is decided once (EarlierPress, pos_sale_in_flight.h), at
// the next press and at the next start of the selling screen (recoverSaleInFlight) alike: where the back
// end keeps keys, every next press goes under the attempt's key until an answer settles it (the back end
// answers the invoice it stored, stores it now, or says it keeps another request under the key, which
// names the earlier sale); otherwise it is looked for among the invoices stored since. A sale that went
// through is finished (named, printed, the cart emptied), never stored twice; when the till cannot tell,
// the cashier is asked. An order that goes back into the cart or an order tab keeps the key of that
// attempt, and every press of it goes under that key.
//
// One checkout runs at a time: while a sale, a draft save or an unpaid bill is in flight, a second one
// answers "pos.checkout.busy" at once and sends nothing. Kitchen runs of one order key run one after the
// other, so two overlapping runs never send the same lines twice.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/branch_pos_settings.h"
#include "core/models/cart_line.h"
#include "core/models/invoice_record.h"
#include "core/models/pos_order_tab_snapshot.h"
#include "core/models/pos_category.h"
#include "core/models/pos_table.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/print_result.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/utils/json.h"
#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"
#include "platform/reactive/ref.h"

namespace orvo {

class InvoicesApi;
struct CartState;

// The named arguments of completeSale.
struct CompleteSaleOptions {
  std::optional<double> cashPaid{};       // the amount handed over, sent unrounded as "cash_paid"
  QString paymentStatus = QStringLiteral("close");  // "close" (paid now) or "open" (to be paid later)
  std::optional<QList<Json>> payments{};  // split rows {"payment_method", "amount"}, as the split dialog gives
};

// What a kitchen run did: the last failure (none when every group printed) and the number of kitchen
// lines sent.
struct KitchenPrintAnswer {
  std::optional<QString> error;
  int count = 0;

  bool operator==(const KitchenPrintAnswer&) const = default;
};

// What a sale's background printing came to, published on posCheckoutPrintReportProvider once that work
// has ended (or reached its time limits). A sale answers before anything prints, so this is how the
// cashier learns that the receipt or the kitchen never got the order.
struct PostSalePrintReport {
  QString invoiceId;
  bool receiptWanted = false;
  bool receiptPrinted = false;
  bool kitchenWanted = false;
  bool kitchenPrinted = false;  // every kitchen line reached a printer
  std::optional<QString> receiptError;
  std::optional<QString> kitchenError;
  // Why the receipt's template could not be printed, in the cashier's words (too large or too slow to lay
  // out); none for other failures, which the message only sums up.
  std::optional<QString> receiptReason;

  // Nothing that was wanted failed.
  bool allPrinted() const { return (!receiptWanted || receiptPrinted) && (!kitchenWanted || kitchenPrinted); }
  // The translated text naming what did not print (the receipt, the kitchen ticket or both) with the
  // invoice id, and the receipt template's reason when there is one; none when everything wanted printed.
  std::optional<QString> notPrintedMessage() const;

  bool operator==(const PostSalePrintReport&) const = default;
};

// The latest report; `sequence` counts the reports so that two equal ones are still told apart.
struct PostSalePrintReports {
  int sequence = 0;
  std::optional<PostSalePrintReport> latest;

  bool operator==(const PostSalePrintReports&) const = default;
};

class PostSalePrintReportsNotifier : public Notifier<PostSalePrintReports> {
public:
  PostSalePrintReports build(Ref&) override { return {}; }
  void publish(PostSalePrintReport report);
};

// Not tenant-scoped: a report of the last sale still reaches the screen after a change of branch.
extern const NotifierProvider<PostSalePrintReportsNotifier> posCheckoutPrintReportProvider;

// What the start of the selling screen found of a sale whose answer never came.
struct SaleInFlightRecovery {
  enum class Outcome {
    none,          // no sale was in flight (or another checkout runs)
    completed,     // it went through: the invoice exists
    notCompleted,  // it never reached the back end: its order is back in an order tab
    unknown,       // the back end could not be asked: the next sale asks first
    // Several stored invoices may be the sale, or it could not be placed among those stored since: the
    // cashier decides (restoreUnclearSale).
    unclear,
  };
  Outcome outcome = Outcome::none;
  std::optional<QString> invoiceId;  // completed
  InvoiceRecord invoice;             // completed
  bool storedNow = false;            // completed: it had never arrived and was stored when sent again now
  bool orderRestored = false;        // notCompleted: false when every order tab was in use
  std::optional<QString> error;      // unknown: the failure text
  QStringList candidates;            // unclear: the ids of the invoices that may be the sale (none: not placed)
  bool noneFound = false;            // unclear: every invoice since was seen and none is the sale
};

// What the back end shows of a sale waiting for a cashier's decision.
struct WaitingSaleCheck {
  bool keySettles = false;              // the user's own, under a key the back end keeps: its press settles it
  bool looked = false;                  // the back end was asked
  std::optional<InvoiceRecord> stored;  // it went through as this invoice
  QStringList candidates;               // otherwise: the invoices that may be it
  bool notStored = false;               // a draft sale whose draft is still a draft
};

class PosCheckoutService : public std::enable_shared_from_this<PosCheckoutService> {
public:
  // A ref of a provider that lives as long as the container (posCheckoutProvider's own).
  explicit PosCheckoutService(Ref ref);

  // --- Sale ---

  // Completes the sale of the cart with the payment method key ("cash", "card", "mada", ...; sent in the
  // back end's form: trimmed, lower case, "card" as "debit"). Success: "Sale completed (#<id>)." with
  // " Printing…" when a receipt or kitchen ticket will print, and the invoice id, customer phone and
  // country. Failures: "Add products first.", the session-required text, "Select a table for this order
  // type.", "pos.checkout.busy" while another checkout runs, or the back end's message.
  //
  // Each sale goes with its own idempotency key. A failure that says for certain that nothing was stored
  // under it (no connection made, the back end's own refusal of the only request sent under it) leaves
  // nothing in flight.
  //
  // With an earlier sale of this user whose answer never came, where the back end keeps keys: this press
  // goes under the earlier key, as the earlier request when it is the same order, else as this order. The
  // back end answers the invoice it stored ("pos.checkout.in_flight.completed_earlier"), stores this one
  // (the one invoice of the sale), or says the key holds another request: the earlier sale was stored, is
  // fetched by sending its own body under its key and named ("pos.checkout.in_flight.completed_other", the
  // cart left as it is for the cashier to charge only what is new). Without keys the back end is asked
  // first: that sale went through with this very order, so it is finished instead
  // ("pos.checkout.in_flight.completed_earlier"); it went through while the order changed since
  // ("pos.checkout.in_flight.completed_other"); no single invoice is it ("pos.checkout.in_flight.unclear"
  // with the candidates, or "pos.checkout.in_flight.unclear_unseen"): nothing is sent, and the next press
  // sends the cart under the earlier key; or the back end cannot be asked
  // ("pos.checkout.in_flight.check_failed", nothing sent). An order that came back from an order tab with
  // an earlier attempt's key goes under that key whatever it holds now. A sale of this branch waiting for
  // a decision (waitingSales) refuses the sale ("pos.checkout.in_flight.waiting") until it is settled.
  QCoro::Task<PosCheckoutResult> completeSale(QString paymentMethod, CompleteSaleOptions options = {});
  // "Select a table for this order type." when the selected order type requires a table, the device does
  // not make it optional and no table is selected; none otherwise.
  std::optional<QString> validateOrderTypeForSale();

  // --- Drafts and unpaid bills ---

  // Saves the cart as a draft (creates it, or updates the draft the cart continues), empties the cart and
  // prints the new kitchen items of a table order in the background. "Draft saved." / "Draft updated.".
  QCoro::Task<PosCheckoutResult> saveDraft();
  // Saves the cart as a draft without emptying it (when it has lines; the cart then continues that draft)
  // and prints the draft as an unpaid bill. "Draft bill sent to printer.".
  QCoro::Task<PosCheckoutResult> printUnpaidBill();
  // Prints the kitchen items added since the last ticket of this order; `kitchenItemsSent` carries the
  // count ("No new items to send to kitchen." when there is nothing new).
  QCoro::Task<PosCheckoutResult> printCartKot();

  // --- Kitchen tickets ---

  // The whole order: one kitchen line per line with a quantity above 0, routed by category printers.
  QCoro::Task<KitchenPrintAnswer> printKitchenFullCart(QList<CartLine> lines, QString reference, QString tableName,
                                                       std::optional<QDateTime> printedAt = std::nullopt,
                                                       std::optional<QString> timeLabel = std::nullopt);
  // What was added since the order key's stored snapshot; the snapshot advances only when nothing was new
  // or at least one printer group printed, and then only for what reached a printer. Runs of one key are
  // serialised.
  QCoro::Task<KitchenPrintAnswer> maybePrintKitchenDeltas(QString snapshotKey, QList<CartLine> lines, QString reference,
                                                          std::optional<QString> tableLabel,
                                                          QString orderStatusTitle = QStringLiteral("New Order"));
  // The deltas grouped by their category's printers, printed group after group.
  QCoro::Task<KitchenPrintAnswer> printKitchenDeltaGroups(std::vector<KitchenDelta> deltas, KitchenSlipHeader header);
  // The order's kitchen snapshot key: its draft id when it continues a draft, else the cart's kitchen key.
  QString kitchenSnapshotKey();

  // --- Bodies (also used by the draft and QR-menu paths) ---

  // "order_type_id", "cashier_session_id", "pos_terminal_id", "waiter_id", each only when known and above 0.
  Json sessionFields();
  // The invoice create body of the current order for these lines.
  Json baseInvoiceBody(bool draft, const QList<CartLine>& lines, bool packagingEnabled, std::optional<qint64> tagId);
  // The branch's selling switches within 2 seconds, else the last known ones, else the defaults.
  QCoro::Task<BranchPosSettings> ensureBranchSettingsLoaded();

  // Prints the invoice's receipt (or its unpaid draft bill): none when printed, else the failure text.
  QCoro::Task<std::optional<QString>> printInvoice(QString invoiceId, bool unpaidDraft = false);
  // The same, with the print's whole answer (the failure text in its message).
  QCoro::Task<PrintResult> printInvoiceResult(QString invoiceId, bool unpaidDraft = false);
  // The settings' receipt template, else the branch's default active one, its first active one or its
  // first; none when there is none or it cannot be found within 6 seconds.
  QCoro::Task<std::optional<QString>> resolveReceiptTemplateId();

  // --- A sale whose answer never came ---

  // The signed-in user's sale in flight in this branch, as remembered on the device; none without one.
  std::optional<SaleInFlight> saleInFlight();
  // At the start of the selling screen: finds out what became of the sale in flight (none when there is
  // none or another checkout runs) as earlierPressAtStart does: where the back end keeps keys the saved
  // request is sent again under its key, else the back end is asked. Went through (stored before, or now):
  // it becomes the last invoice and joins the local invoice list; its receipt and kitchen ticket are left
  // to printRecoveredSale. Never reached the back end (for a resent request: refused in the back end's own
  // words): its order goes back into an order tab (the live one when that holds no order) with the
  // attempt's key. Several stored invoices may be it, or it could not be placed: unclear, left to the
  // cashier. The record goes once the answer is known, and stays when the back end cannot be asked, the
  // cashier has not said, or no order tab is free. A record of this run while the cart or a tab still
  // holds an order (the screen was only built again) is left to the next press, which finds out what
  // became of it.
  QCoro::Task<SaleInFlightRecovery> recoverSaleInFlight();
  // The cashier says an unclear sale in flight did not go through: its order goes back into an order tab as
  // for a sale that never reached the back end.
  // Its order carries the invoices that may be it (`candidates`): the first pay press of the order asks the
  // cashier once more, naming them.
  QCoro::Task<SaleInFlightRecovery> restoreUnclearSale(QStringList candidates = {});
  // The records of this till's branch other than the signed-in user's own one younger than a working day:
  // another user's, an older one, or one of the older form (its back end unknown). Each is shown to whoever
  // signs in and settled by their choice before the next sale; none is ever sent silently. Oldest first.
  QList<SaleInFlight> waitingSales();
  // The cashier's choice about a waiting sale: its order back in an order tab (under its key when it is
  // the user's own: sold again it is stored once at most), or dropped. Its record goes either way (it stays
  // when every order tab is in use).
  QCoro::Task<SaleInFlightRecovery> settleWaitingSale(SaleInFlight sale, bool putBack, WaitingSaleCheck check = {});
  // What the back end shows of a waiting sale before the cashier is asked: a sale its key cannot settle
  // (another user's, one of the older form, or where keys are not kept) is looked for among the branch's
  // invoices made by its user since it was sent.
  QCoro::Task<WaitingSaleCheck> checkWaitingSale(SaleInFlight sale);
  // A waiting sale found stored: it is settled (the kitchen and the drawer get what it owed; its receipt
  // is offered with printRecoveredSale) and nothing is put back.
  SaleInFlightRecovery closeWaitingSale(const SaleInFlight& sale, const InvoiceRecord& invoice);
  // The signed-in user's sales another cashier dropped on this till since, taken once.
  QList<DroppedSaleNotice> takeDroppedSaleNotices();
  // Prints a recovered sale's receipt and, when offered, its kitchen ticket: "pos.checkout.in_flight.printed",
  // else the failure texts.
  QCoro::Task<PosCheckoutResult> printRecoveredSale(SaleInFlightRecovery recovered);

  // A checkout (sale, draft save or unpaid bill) is in flight.
  bool isBusy() const { return *busy_; }
  // Background jobs a sale or draft save started and that have not ended yet (printing, stock, cache,
  // SMS).
  int backgroundJobCount() const;

private:
  struct Impl;
  struct SaleCapture;
  struct SalePayment;
  struct SentSale;
  // A kitchen run's answer with the kitchen line signatures whose printer group did not print.
  struct KitchenRun {
    KitchenPrintAnswer answer;
    QSet<QString> failedSignatures;
  };
  // What a sale hands its background print job.
  struct PostSaleWork {
    QString invoiceId;
    InvoiceRecord record;
    QList<CartLine> lines;
    QString tableName;
    bool kickDrawer = false;
    bool printReceipt = false;
    bool reportReceipt = false;
    bool kitchenWanted = false;
    std::optional<SharedTask<KitchenPrintAnswer>> kitchenJob;
    std::optional<std::vector<KitchenDelta>> cartRemainder;
  };

  std::optional<CatalogScope> branchScope();
  std::optional<CatalogScope> readyTenantScope();
  bool isGasStationLayout();
  bool isKitchenJobEnabled();
  bool shouldPrintKitchen(bool kitchenSwitch);
  Json customerPayload(bool sendSms);
  void clearCustomerAfterSale();
  void rememberDraftWaiter(const QString& draftId);
  void forgetDraftWaiter(const QString& draftId);
  void carryKitchenMemory(const QString& cartKey, const QString& draftId);
  // The draft the order continues was refused in the back end's words and is no longer a draft (paid or
  // closed at another till, or deleted): the text that says so and what to do; none otherwise.
  QCoro::Task<std::optional<QString>> draftClosedElsewhereText(std::shared_ptr<InvoicesApi> invoices, QString draftId,
                                                               std::exception_ptr failure);
  QCoro::Task<PosCheckoutResult> upsertDraftFromCart(bool emptyAfter, bool printKitchen);

  // The steps of completeSale: the sale captured before its requests; the payment as the cashier chose it,
  // or as the earlier press of the same sale paid it; the requests (updating and issuing the draft, or
  // creating the invoice) under the record of the sale in flight; and everything after the invoice exists.
  SaleCapture captureSale(const CartState& cart);
  static SalePayment salePayment(const QString& method, const CompleteSaleOptions& options, bool drawerSwitch);
  static SalePayment earlierPayment(const SaleInFlight& earlier, bool drawerSwitch);
  // The earlier sale asked for the drawer (its switch on, paid in cash now).
  static bool earlierSaleKicksDrawer(const SaleInFlight& earlier);
  std::optional<SaleInFlight> rememberSaleSent(const SaleCapture& sale, const SalePayment& payment, const Json& order,
                                               const QString& key);
  QCoro::Task<SentSale> sendSale(SaleCapture sale, Json order, Json issue, std::optional<SaleInFlight> inFlight);
  // After "the key was used for another request": the invoice the key's earlier attempt stored (a draft's,
  // read back; a new invoice's, fetched by its own body under its key); none when it cannot be told.
  QCoro::Task<std::optional<InvoiceRecord>> earlierSaleUnderKey(SaleCapture sale, SaleInFlight inFlight, Json sent);
  PosCheckoutResult finishSale(const SaleCapture& sale, const SalePayment& payment, SentSale sent,
                               const Json& customerSent);

  // What became of the user's earlier press whose answer never came, weighed against this press's order
  // (earlierPressAtPress), with its record settled: forgotten once the answer is known (a sale stored while
  // the order changed becomes the last invoice first); kept when it is sent again as it was or the back end
  // cannot be asked. When only the cashier can tell, the order, if it is the earlier press's, keeps that
  // press's key in the cart.
  QCoro::Task<EarlierPress> answerEarlierPress(PressedOrder order);
  // The failure a press answers instead of sending: the cashier is asked, or an earlier sale of another
  // order was found stored; none when the press goes on.
  static std::optional<QString> earlierPressRefusal(const EarlierPress& press);

  // The record of a sale about to be sent, written before its first request; none when it could not be
  // written (the sale goes on without it).
  std::optional<SaleInFlight> rememberSaleInFlight(SaleInFlight sale);
  // The branch's newest invoice the terminal has seen: the boundary the next sale's lookup reads down to.
  void noteNewestInvoice(const QString& invoiceId);
  // The one kept for the scope, else the first of the invoice list; none when neither is known.
  std::optional<QString> newestKnownInvoice(const SaleScope& scope);
  bool keySettlesWaitingSale(const SaleInFlight& sale);
  // With none known yet, reads the branch's newest invoice (within 3 seconds; a failure is only logged).
  QCoro::Task<> learnNewestInvoice();
  void forgetSaleInFlight(const SaleInFlight& sale);
  // Writes the record again (its bodies changed); a failure is only logged.
  void writeSaleInFlight(const SaleInFlight& sale);
  // Keeps what the branch's back end showed of keys on a keyed answer, for the next sale's record.
  void noteKeysHeard(bool heard);
  // A sale that went through while the order on the screen changed: it becomes the last invoice and joins
  // the local list; an order that continued its (now issued) draft no longer does.
  void closeEarlierSale(const SaleInFlight& sale, const InvoiceRecord& invoice, bool printReceipt);
  // What a sale the till sent and then learnt was stored owed: the drawer as the sale asked, the kitchen
  // what it had not had of the order (`sent`), and the receipt when `printReceipt` (else it is offered).
  QCoro::Task<> printWhatSaleOwed(SaleInFlight sale, InvoiceRecord invoice, KitchenQuantities sent, bool printReceipt,
                                  std::shared_ptr<int> jobs);
  // The order of a sale that never reached the back end, as an order tab.
  // `mayBeStoredAs`: the sale may be stored (as those invoices): the order's first pay press asks first.
  QCoro::Task<PosOrderTabSnapshot> orderOfSaleInFlight(SaleInFlight sale, bool draftGone,
                                                       std::optional<QStringList> mayBeStoredAs = std::nullopt);
  // Puts that order into an order tab; the record goes once it found one.
  QCoro::Task<SaleInFlightRecovery> restoreSaleInFlight(SaleInFlight sale, bool draftGone,
                                                       std::optional<QStringList> mayBeStoredAs = std::nullopt);

  QCoro::Task<QMap<QString, PosCategory>> loadCategoriesById();
  QCoro::Task<bool> hasKitchenTargets();
  QCoro::Task<KitchenRun> printGroups(std::vector<KitchenDelta> deltas, KitchenSlipHeader header);
  KitchenSlipHeader kitchenHeader(const QString& reference, const QString& defaultOrderType,
                                  std::optional<QString> tableLine, const QString& title,
                                  std::optional<QDateTime> printedAt, std::optional<QString> timeLabel);
  QCoro::Task<KitchenPrintAnswer> printKitchenLines(std::vector<KitchenDelta> deltas, QString reference,
                                                    QString tableName, std::optional<QDateTime> printedAt,
                                                    std::optional<QString> timeLabel, bool noLines);
  QCoro::Task<KitchenPrintAnswer> deltasAfter(SharedTask<void> previous, QString snapshotKey, QList<CartLine> lines,
                                              QString reference, std::optional<QString> tableLabel,
                                              QString orderStatusTitle);
  QCoro::Task<KitchenPrintAnswer> deltasNow(QString snapshotKey, QList<CartLine> lines, QString reference,
                                            std::optional<QString> tableLabel, QString orderStatusTitle);
  // Starts a kitchen run under its time limit; the run's answer is logged and can be awaited.
  SharedTask<KitchenPrintAnswer> startKitchenJob(QCoro::Task<KitchenPrintAnswer> work);
  static QCoro::Task<KitchenPrintAnswer> boundKitchenJob(QCoro::Task<KitchenPrintAnswer> work, std::shared_ptr<int> jobs);
  static QCoro::Task<void> settle(SharedTask<KitchenPrintAnswer> run);
  // The lines' kitchen items beyond what was already sent.
  static std::vector<KitchenDelta> kitchenRemainder(const QList<CartLine>& lines, const KitchenQuantities& sent);

  QCoro::Task<> runPostSaleWork(PostSaleWork work, std::shared_ptr<int> jobs);
  QCoro::Task<> syncPackagingStockAfterSale(QList<CartLine> lines, std::shared_ptr<int> jobs);
  QCoro::Task<> persistSaleLocally(InvoiceRecord record, std::optional<QString> draftId, QString paymentMethod,
                                   QString paymentStatus, std::optional<double> cashPaid, std::shared_ptr<int> jobs);
  static QCoro::Task<std::optional<QString>> sendInvoiceSmsNow(std::shared_ptr<InvoicesApi> invoices, QString country,
                                                               QString invoiceId, QString phone);
  static QCoro::Task<> sendCheckoutInvoiceSms(std::shared_ptr<InvoicesApi> invoices, QString country,
                                              QString invoiceId, QString phone, std::shared_ptr<int> jobs);

  Ref ref_;
  // This press's record of the sale could not be saved on the device (held in memory only).
  bool recordNotSaved_ = false;
  std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
  std::shared_ptr<int> jobs_ = std::make_shared<int>(0);
  // The keys of the sales in flight this service remembered: their orders are still in the selling state
  // unless it was reset since.
  QSet<QString> keysRememberedThisRun_;
  std::shared_ptr<Impl> impl_;
};

namespace providers {
std::shared_ptr<PosCheckoutService> buildPosCheckoutService(Ref& ref);
std::shared_ptr<KitchenSnapshotStorage> buildKitchenSnapshotStorage(Ref& ref);
std::shared_ptr<SaleInFlightStore> buildSaleInFlightStore(Ref& ref);
}  // namespace providers

// One service for the container's life.
extern const Provider<std::shared_ptr<PosCheckoutService>> posCheckoutProvider;
// Watches sharedPreferencesProvider.
extern const Provider<std::shared_ptr<KitchenSnapshotStorage>> kitchenSnapshotStorageProvider;

// Watches sharedPreferencesProvider.
extern const Provider<std::shared_ptr<SaleInFlightStore>> saleInFlightStoreProvider;

}  // namespace orvo
