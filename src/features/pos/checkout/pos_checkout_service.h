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
// Every sale is an attempt owned by SaleAttempts (sale_attempts.h): its record on the device, its own
// idempotency key, each request and the answers heard. What became of an attempt whose answer never came is
// decided there alone, on proof: at the next press and at the next start of the selling screen this service
// asks it and carries out its answer. Stored as #N: the order is closed (its lines leave the cart or tab that
// holds it, and only what was added since stays to be paid), and it prints what it owed once. Not stored:
// the order is sold again (or put back in an order tab). Unknown: nothing is sent; the back end could not be
// asked (the cashier is told), or the cashier is asked, shown the invoices that may be it.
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
#include <utility>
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
#include "features/pos/checkout/sale_attempts.h"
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
  QString invoiceName;  // as Transactions lists it, held left to right; "#" and the id when unknown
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
  // invoice as Transactions lists it, and the receipt template's reason when there is one; none when everything wanted printed.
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

// What the checkout did about a sale whose answer never came.
struct SaleInFlightRecovery {
  enum class Outcome {
    none,          // no sale was in flight (or another checkout runs)
    completed,     // it was stored: its order is closed
    notCompleted,  // the back end showed it was not stored: its order is back in an order tab (or still here)
    unknown,       // the back end could not be asked: the next sale asks first
    unclear,       // only the cashier can tell: `candidates` may be it (decideSale)
  };
  Outcome outcome = Outcome::none;
  std::optional<QString> invoiceId;  // completed
  InvoiceRecord invoice;             // completed
  bool storedNow = false;            // completed: it had never arrived and was stored when sent again now
  bool orderRestored = false;        // notCompleted: its order is in the cart or an order tab
  bool putBackNow = false;           // notCompleted: its order was put back into an order tab just now
  std::optional<QString> error;      // unknown: the failure text
  QList<SaleCandidate> candidates;   // unclear: the invoices that may be the sale
  bool looked = false;               // unclear: every invoice since `lookedSince` was read
  QDateTime lookedSince;             // unclear: where the look through the branch's invoices began (UTC)
  std::optional<SaleInFlight> sale;  // unclear: the attempt the cashier decides about
  // completed: the cart on the screen is another order that holds every line the sale sold (rung up again,
  // say); it is called out before it is sold.
  bool cartHoldsItsLines = false;
};

// What the next press of an order marked as holding the lines of a sale closed as stored tells the cashier:
// that sale's lines and invoice (as Transactions lists it), and to void the order if it is the same one.
QString saleLinesHeldText(const PosEarlierSaleAttempt& mark);

// The cashier's word about a sale whose fate only they can tell, after checking Transactions.
enum class SaleDecision {
  stored,     // it is there: its order is closed, nothing is sent
  notStored,  // it is not there: its order stays (or is put back) to be sold again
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
  // Each sale is an attempt of its own (SaleAttempts), with its own key. With the user's earlier attempt
  // still open, nothing of this cart is sent before that one is settled: stored, its order is closed (the
  // press answers "pos.checkout.in_flight.completed_earlier" when nothing else was in the cart, else
  // "pos.checkout.in_flight.completed_other", what was added since left in the cart); not stored, the press
  // goes on; the back end cannot be asked, "pos.checkout.in_flight.check_failed"; only the cashier can tell,
  // the result asks them (`earlierSaleQuestion`). A sale of this branch waiting for a decision (waitingSales)
  // refuses the sale ("pos.checkout.in_flight.waiting") until it is settled.
  QCoro::Task<PosCheckoutResult> completeSale(QString paymentMethod, CompleteSaleOptions options = {});
  // "Select a table for this order type." when the selected order type requires a table, the device does
  // not make it optional and no table is selected; none otherwise.
  std::optional<QString> validateOrderTypeForSale();

  // --- Drafts and unpaid bills ---

  // Saves the cart as a draft (creates it, or updates the draft the cart continues), empties the cart and
  // prints the new kitchen items of a table order in the background. "Draft saved." / "Draft updated.".
  // With the user's earlier sale still open, it is settled first as a press settles it (and printUnpaidBill
  // likewise): its order never becomes a draft to be sold a second time.
  QCoro::Task<PosCheckoutResult> saveDraft();
  // Saves the cart as a draft without emptying it (when it has lines; the cart then continues that draft)
  // and prints the draft as an unpaid bill. "Draft bill sent to printer.".
  QCoro::Task<PosCheckoutResult> printUnpaidBill();
  // A draft opened from the list that a save of an order of this till stored without its answer ever coming:
  // the draft takes that order's kitchen memory (what never went to the kitchen still goes). False when it is
  // not such a draft.
  bool claimDraftMaybeSaved(const QString& draftId, const Json& draft);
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
  // At the start of the selling screen: settles the user's own sale in flight (settleSale); none when there
  // is none or another checkout runs.
  QCoro::Task<SaleInFlightRecovery> recoverSaleInFlight();
  // Asks SaleAttempts what became of the sale and carries out a proven answer: stored, its order is closed
  // and what it owed is done (the receipt is offered: printRecoveredSale); not stored, its order is put back
  // in an order tab unless the cart or a tab holds it (the record stays while no tab is free). Unknown is
  // left to the cashier (decideSale) or to the next press.
  // At a press (`atPress`) a stored sale's receipt prints at once.
  QCoro::Task<SaleInFlightRecovery> settleSale(SaleInFlight sale, bool atPress = false);
  // The cashier's word about a sale only they can tell. Stored: its order is closed, its kitchen and drawer
  // get what they were owed, its record goes; named as the invoice `storedAs` (one the question named), that
  // invoice is read, listed and becomes the last invoice, and the answer carries it so that its receipt is
  // offered; unnamed, the reprint of the last invoice is forgotten (it would print another customer's
  // receipt). Not stored: its order stays or goes back into an order tab, to
  // be sold under a key of its own, and its record goes (it stays when every order tab is in use). Logged
  // with user, time, lines, total and key; another user's sale dropped here is told to its own user.
  QCoro::Task<SaleInFlightRecovery> decideSale(SaleInFlight sale, SaleDecision decision,
                                               std::optional<QString> storedAs = std::nullopt);
  // The records of this till's branch other than the signed-in user's own one younger than a working day:
  // another user's, an older one, or one of the older form (its back end unknown). Each is shown to whoever
  // signs in and settled before the next sale; none is ever sent silently. Oldest first.
  QList<SaleInFlight> waitingSales();
  // What the last press found only the cashier can tell (its result asked about the earlier sale), taken
  // once: the screen asks with it instead of settling the sale a second time.
  std::optional<SaleInFlightRecovery> takeUnclearAtPress() { return std::exchange(unclearAtPress_, std::nullopt); }
  // The records the disk refused this run, held in memory only: closing the program loses them.
  QList<SaleInFlight> unsavedSales();
  // Settled sales whose record the disk still keeps, unmarked: closing the program brings them back at the
  // next start as sales whose answer never came.
  QList<SaleInFlight> settledSalesNotRecorded();
  // The orders a save whose answer never came may have stored as drafts, held in memory only because the disk
  // refused them (tried again now): once the program closes, such a draft opened from the list is taken as one
  // whose lines the kitchen already had.
  bool draftMarksOnlyInMemory();
  // The signed-in user's sales another cashier dropped on this till since, taken once.
  QList<DroppedSaleNotice> takeDroppedSaleNotices();
  // Prints a recovered sale's receipt: "pos.checkout.in_flight.printed", else the failure texts.
  QCoro::Task<PosCheckoutResult> printRecoveredSale(SaleInFlightRecovery recovered);
  SaleAttempts& attempts() { return *attempts_; }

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

  // A draft save of an order whose answer never came (or named something that is not the draft sent) may have
  // stored the draft all the same: kept by the order's kitchen key until the branch's drafts were looked
  // through, so that the order never goes out again beside a draft of it.
  struct DraftMaybeSaved {
    Json body;
    QString userId;
  };
  // What a look among the drafts found: the draft the save stored, or none (`looked` false: it could not look).
  struct DraftLookup {
    bool looked = false;
    std::optional<InvoiceRecord> draft;
  };
  QCoro::Task<DraftLookup> findDraftMaybeSaved(DraftMaybeSaved saved, QString cartKey);
  // Before the order is saved or sold: a draft its earlier save may have stored is looked for; found, the order
  // continues it. None when it goes on, else the refusal (the drafts could not be looked through).
  QCoro::Task<std::optional<PosCheckoutResult>> settleDraftMaybeSaved(QString cartKey);
  // The order now continues the draft its lost save stored (its kitchen memory with it).
  void continueFoundDraft(const InvoiceRecord& draft, const QString& cartKey);
  // The marks are kept on the device too, so that a draft a lost save stored is still known after a restart.
  void loadDraftMarks();
  void keepDraftMark(const QString& cartKey, const DraftMaybeSaved& mark);
  void dropDraftMark(const QString& cartKey);
  void writeDraftMarks();
  bool draftMarksLoaded_ = false;

  // The steps of completeSale: the sale captured before its requests; the payment as the cashier chose it,
  // or as the earlier press of the same sale paid it; the requests (updating and issuing the draft, or
  // creating the invoice) under the record of the sale in flight; and everything after the invoice exists.
  SaleCapture captureSale(const CartState& cart);
  static SalePayment salePayment(const QString& method, const CompleteSaleOptions& options, bool drawerSwitch);
  static SalePayment earlierPayment(const SaleInFlight& earlier, bool drawerSwitch);
  // The earlier sale asked for the drawer (its switch on, paid in cash now).
  static bool earlierSaleKicksDrawer(const SaleInFlight& earlier);
  std::optional<SaleInFlight> rememberSaleSent(const SaleCapture& sale, const SalePayment& payment, const Json& order,
                                               const Json& issue);
  // Sends the sale: a draft's update first, then the attempt (written to `attempt`) and its keyed request.
  QCoro::Task<SentSale> sendSale(SaleCapture sale, SalePayment payment, Json order, Json issue,
                                 std::optional<SaleInFlight>* attempt);
  PosCheckoutResult finishSale(const SaleCapture& sale, const SalePayment& payment, SentSale sent,
                               const Json& customerSent);

  // The user's earlier attempt settled before this press sends anything: none when the press goes on,
  // else what it answers instead.
  QCoro::Task<std::optional<PosCheckoutResult>> settleEarlierAttempt(SaleInFlight earlier, QString cartKey);
  // The same before the cart is saved as a draft or printed as an unpaid bill.
  QCoro::Task<std::optional<PosCheckoutResult>> settleBeforeDraft();
  // A sale known stored as `invoice`: its order is closed wherever it is (its sold lines leave it), it becomes
  // the last invoice and joins the local list (`listed`: its record was read from the back end), a continued
  // draft is continued no more, it prints what it owed (the receipt when `printReceipt`, else it is offered),
  // and its record goes. Another order on the till that holds every line it sold is marked to be called out
  // at its next press.
  struct StoredSaleClosed {
    bool cartDone = false;           // the live cart was that order and nothing is left in it
    bool cartHoldsItsLines = false;  // the live cart is another order holding every line it sold
  };
  StoredSaleClosed closeStoredSale(const SaleInFlight& sale, const InvoiceRecord& invoice, bool printReceipt,
                                   bool listed = true);
  // Marks each order on the till other than the sale's own that holds every line the sale sold: its next press
  // names the stored sale first. True when the live cart is one of them.
  bool markOrdersHoldingSale(const SaleInFlight& sale, const QString& invoiceId);
  // The Transactions list read afresh, with the invoices a question names in it (until a decision).
  QCoro::Task<> showInTransactions(QStringList invoiceIds, std::shared_ptr<int> jobs);
  // The sold lines leave the order (by its kitchen key) in the cart or a parked tab; an order left empty is
  // ended. True when the live cart was that order and nothing is left in it.
  bool takeSoldLinesOut(const SaleInFlight& sale);
  // The order of the sale is in the cart or an order tab.
  bool orderIsHere(const SaleInFlight& sale);
  // What a sale the till sent and then learnt was stored owed: the drawer as the sale asked, the kitchen
  // what it had not had of the order (`memory`), and the receipt when `printReceipt` (else it is offered).
  QCoro::Task<> printWhatSaleOwed(SaleInFlight sale, InvoiceRecord invoice, SharedTask<KitchenQuantities> memory,
                                  bool printReceipt, std::shared_ptr<int> jobs);
  // What the kitchen had of a stored sale's order, once the tickets on their way for it (`before`) are done.
  QCoro::Task<KitchenQuantities> kitchenMemoryOfSale(std::vector<SharedTask<void>> before, SaleInFlight sale);
  // The sold lines' share of that memory leaves the order's memory with the sale.
  QCoro::Task<void> moveKitchenMemoryOfSale(SharedTask<KitchenQuantities> memory, SaleInFlight sale);
  // The order of a sale, as an order tab.
  QCoro::Task<PosOrderTabSnapshot> orderOfSaleInFlight(SaleInFlight sale);
  // Puts that order into an order tab unless the cart or a tab holds it; the record goes once it has a place.
  QCoro::Task<SaleInFlightRecovery> keepOrderOfUnstoredSale(SaleInFlight sale, QString why);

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
  // The kitchen runs of these order keys not finished yet.
  std::vector<SharedTask<void>> kitchenRunsUnderWay(const QStringList& keys) const;
  // The next kitchen run of each of these keys waits for `work` first.
  void kitchenRunsWaitFor(const QStringList& keys, const SharedTask<void>& work);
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
  std::shared_ptr<SaleAttempts> attempts_;
  std::optional<SaleInFlightRecovery> unclearAtPress_;
  QMap<QString, DraftMaybeSaved> draftsMaybeSaved_;
  bool draftMarksUnsaved_ = false;
  std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
  std::shared_ptr<int> jobs_ = std::make_shared<int>(0);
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
