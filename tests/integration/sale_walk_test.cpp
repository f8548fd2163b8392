// The random walk of sales and faults (sale_walk.h) against the local back end, with the checkout's real
// stores on a data folder. Fixed start numbers run in CI in both key modes; scripts/sale_walk_campaign runs
// fresh ones in many processes (SaleWalk.Campaign) and a failing sequence, shortened, replays with
// ORVO_WALK_REPLAY (SaleWalk.Replay).
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "backend/routes/invoice_answer_faults.h"
#include "checkout_fixture.h"
#include "confirm_only_dialogs.h"
#include "kitchen_gate.h"
#include "core/config/api_config.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/services/invoices_api.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/json_readers.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "platform/async/delay.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_unreadable_sale_records.h"
#include "platform/l10n/translation_loader.h"
#include "sale_walk.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

const QString kTea = QStringLiteral("101");  // the marker line: its quantity names the order

// What the cashier is shown, as it is shown.
class WalkView final : public PosViewContext {
public:
  bool isMounted() const override { return true; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString& message, PosNotificationKind) override { shown.append(message); }
  QStringList shown;
};

// The cashier at the dialogs: each question is answered by `answer`, which may first look at what the till
// shows (Transactions once its list is read).
class WalkDialogs final : public ConfirmOnlyDialogs {
public:
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest request) override {
    asked.append(request.message);
    if (!answer) co_return false;
    auto answering = answer(std::move(request));
    co_return co_await std::move(answering);
  }

  std::function<QCoro::Task<bool>(PosConfirmRequest)> answer;
  QStringList asked;
};

// The way to the back end: keys dropped (a back end that ignores them), or the port closed for a number of
// requests.
class WalkRoute final : public net::RequestInterceptor {
public:
  void onRequest(net::HttpRequest& request) override {
    if (dropKeys) request.headers.remove(QStringLiteral("Idempotency-Key"));
    if (closedFor > 0) {
      --closedFor;
      request.url.setPort(closedPort);
    }
  }
  bool dropKeys = false;
  int closedFor = 0;
  quint16 closedPort = 1;
};

quint16 portWhereNothingListens() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

using Quantities = std::map<QString, double>;
// Quantities by the note every line of the walk carries ("o3": order 3; "o3.r1": its lines rung again after
// the first restart), then by product.
using NotedQuantities = std::map<QString, Quantities>;

const QString kNotePrefix = QStringLiteral("Note: ");

QString noteOfItem(const backend::Json& item) {
  const auto found = item.find("narration");
  if (found == item.end() || !found->is_string()) return QString();
  QString text = QString::fromStdString(found->get<std::string>()).trimmed();
  if (text.startsWith(kNotePrefix)) text = text.mid(kNotePrefix.size()).trimmed();
  return text;
}

QString productOf(const backend::Json& item) {
  for (const char* key : {"product_id", "id"}) {
    const auto found = item.find(key);
    if (found == item.end() || found->is_null()) continue;
    if (found->is_string()) return QString::fromStdString(found->get<std::string>());
    if (found->is_number()) return QString::number(found->get<double>(), 'f', 0);
  }
  return QString();
}

double quantityOf(const backend::Json& item) {
  const auto found = item.find("quantity");
  if (found == item.end()) return 0;
  if (found->is_number()) return found->get<double>();
  if (found->is_string()) return QString::fromStdString(found->get<std::string>()).toDouble();
  return 0;
}

Quantities quantitiesOfItems(const backend::Json& items) {
  Quantities quantities;
  if (!items.is_array()) return quantities;
  for (const backend::Json& item : items) quantities[productOf(item)] += quantityOf(item);
  return quantities;
}

void addNotedItems(NotedQuantities& into, const backend::Json& items) {
  if (!items.is_array()) return;
  for (const backend::Json& item : items) into[noteOfItem(item)][productOf(item)] += quantityOf(item);
}

// The item lines of a ticket by their note: "3 x Tea" then "+ NOTE: o3".
NotedQuantities kitchenQuantities(const QStringList& tickets) {
  static const QRegularExpression itemLine(QStringLiteral("^\\s*(-?[0-9.]+)\\s*x\\s*(.+)$"));
  static const QMap<QString, QString> products{{QStringLiteral("tea"), QStringLiteral("101")},
                                               {QStringLiteral("cake"), QStringLiteral("102")},
                                               {QStringLiteral("water"), QStringLiteral("103")}};
  NotedQuantities kitchen;
  for (const QString& ticket : tickets) {
    const std::optional<ParsedKitchenSlipV2> parsed = parseKitchenSlipV2(ticket);
    if (!parsed) continue;
    QString product;
    double quantity = 0;
    const auto flush = [&](const QString& note) {
      if (!product.isEmpty()) kitchen[note][product] += quantity;
      product.clear();
    };
    for (const QString& raw : parsed->itemLines) {
      const QString line = raw.trimmed();
      if (line.startsWith(QLatin1Char('+'))) {
        const QString body = line.mid(1).trimmed();
        if (body.startsWith(QStringLiteral("NOTE:"))) flush(body.mid(5).trimmed());
        continue;
      }
      flush(QString());
      const QRegularExpressionMatch match = itemLine.match(line);
      if (!match.hasMatch()) continue;
      product = products.value(match.captured(2).trimmed().toLower(), match.captured(2).trimmed());
      quantity = match.captured(1).toDouble();
    }
    flush(QString());
  }
  return kitchen;
}

Quantities quantitiesOfLines(const QList<CartLine>& lines) {
  Quantities quantities;
  for (const CartLine& line : lines) quantities[line.product.id] += line.quantity;
  return quantities;
}

int markerOf(const Quantities& quantities) {
  const auto tea = quantities.find(kTea);
  return tea == quantities.end() ? 0 : int(tea->second + 0.5);
}

bool sameQuantities(const Quantities& a, const Quantities& b) {
  const auto within = [](const Quantities& one, const Quantities& other) {
    for (const auto& [product, quantity] : one) {
      const auto found = other.find(product);
      if (std::abs(quantity - (found == other.end() ? 0.0 : found->second)) > 1e-6) return false;
    }
    return true;
  };
  return within(a, b) && within(b, a);
}

class SaleWalk : public CheckoutFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    preferencesFile_ = folder_.filePath(QStringLiteral("preferences.json"));
    invoiceAnswerLimit_ = 8000ms;
    invoiceInterceptors_.push_back(route_);
    extraOverrides_.push_back(posCheckoutDialogsProvider.overrideWithValue(std::shared_ptr<PosCheckoutDialogs>(dialogs_)));
    extraOverrides_.push_back(posPrintServiceProvider.overrideWith([tickets = tickets_, gate = gate_](Ref& ref) {
      return std::shared_ptr<PosPrintService>(std::make_shared<GatedKitchenTickets>(ref, gate, tickets));
    }));
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    runTask(container().read(posCatalogRepositoryProvider)->upsertProducts(kScopeA, {tea(), cake(), water()}));
    route_->closedPort = portWhereNothingListens();
    dialogs_->answer = [this](PosConfirmRequest request) { return cashierAnswers(std::move(request)); };
  }

  void TearDown() override {
    gate_->open();
    backend().setClockOffset(std::chrono::seconds(0));
    CheckoutFixture::TearDown();
  }
  // The cashier who waits for the till's work waits for the kitchen's tickets too; a program closed or started
  // again finds the printer through with them.
  void waitForBackgroundWork() {
    gate_->open();
    CheckoutFixture::waitForBackgroundWork();
  }
  void restartProgram() {
    gate_->open();
    CheckoutFixture::restartProgram();
  }

  // --- The world as it is ---

  static SaleScope scope() { return SaleScope{ApiConfig::baseUrl(), QStringLiteral("1"), QStringLiteral("1")}; }
  std::shared_ptr<SaleInFlightStore> store() { return container().read(saleInFlightStoreProvider); }
  QList<SaleInFlight> records() { return store()->readBranch(scope()); }

  // The issued invoices this till's requests stored in this walk (another till's left out).
  std::vector<const backend::Json*> tillInvoices() {
    std::vector<const backend::Json*> stored;
    for (const backend::Json& row : invoices()) {
      const QString id = QString::number(row.value("id", qint64(0)));
      if (before_.contains(id) || foreign_.contains(id)) continue;
      if (row.value("draft", false) == true || row.value("status", std::string()) == "cancelled") continue;
      stored.push_back(&row);
    }
    return stored;
  }
  int storedCount(int marker) {
    int count = 0;
    for (const backend::Json* row : tillInvoices()) count += markerOf(quantitiesOfItems((*row)["items"])) == marker ? 1 : 0;
    return count;
  }
  bool held(int marker) { return marker > 0 && storedCount(marker) > 0; }
  static int markerOfRecord(const SaleInFlight& sale) { return markerOf(quantitiesOfItems(sale.items())); }

  // The orders on the till: the live cart and every parked tab.
  std::vector<QList<CartLine>> orders() {
    std::vector<QList<CartLine>> all{container().read(cartProvider).lines};
    const PosOrderTabsState tabs = container().read(posOrderTabsProvider);
    const std::optional<PosOrderTab> live = tabs.activeTab();
    for (const PosOrderTab& tab : tabs.tabs) {
      if (live && tab.id == live->id) continue;
      all.push_back(tab.snapshot.lines);
    }
    return all;
  }
  bool orderOnTill(int marker) {
    for (const QList<CartLine>& lines : orders()) {
      if (markerOf(quantitiesOfLines(lines)) == marker) return true;
    }
    return false;
  }

  // The cashier answers each question from what the till shows, never from what the back end holds: asked
  // about a sale, they open Transactions (once the till has read it) and look for their order there, at this
  // till. Where the list could not be read they cannot tell, and leave the question for later.
  QCoro::Task<bool> cashierAnswers(PosConfirmRequest request) {
    const QString putBack = tr(QStringLiteral("pos.checkout.in_flight.unclear_restore"));
    const QString itIsThere = tr(QStringLiteral("pos.checkout.in_flight.unclear_stored"));
    const QString itIsThisOne = tr(QStringLiteral("pos.checkout.in_flight.unclear_pick"));
    const QString drop = tr(QStringLiteral("pos.checkout.in_flight.waiting_drop"));
    // Told that a record could not be read, the cashier checks Transactions before selling its order again.
    if (request.confirmLabel == tr(QStringLiteral("pos.checkout.in_flight.unreadable_checked"))) {
      unreadableTold_ = true;
      co_return true;
    }
    const QString label = request.confirmLabel;
    if (label != putBack && label != itIsThere && label != itIsThisOne && label != drop) {
      co_return false;  // receipts are not reprinted
    }
    // The one asked about: the user's own record first, then the oldest waiting one.
    const std::optional<SaleInFlight> own = checkout().saleInFlight();
    const QList<SaleInFlight> waiting = checkout().waitingSales();
    const std::optional<SaleInFlight> about = own ? own : (waiting.isEmpty() ? std::nullopt : std::optional(waiting.first()));
    if (!about) co_return false;
    auto looking = lookInTransactions(quantitiesOfItems(about->items()));
    const std::optional<std::optional<QString>> seen = co_await std::move(looking);
    if (!seen) co_return false;  // Transactions could not be read: the cashier cannot tell
    if (label == putBack) co_return !seen->has_value();
    if (label == itIsThisOne) co_return seen->has_value() && request.message.contains(listedName(**seen));
    co_return seen->has_value();
  }

  // Transactions as the till lists it, once its reading is done: the id of the invoice of that order (its
  // lines, as the cashier rang them) at this till when it is listed; nothing inside when it is not; none at all
  // when the list could not be read.
  QCoro::Task<std::optional<std::optional<QString>>> lookInTransactions(Quantities order) {
    for (int waited = 0; waited < 3000 && container().read(posTransactionsProvider).isRefreshing; ++waited) {
      co_await delay(20ms);
    }
    const PosTransactionsState listed = container().read(posTransactionsProvider);
    if (listed.isRefreshing) co_return std::nullopt;
    for (const InvoiceRecord& row : listed.invoices) {
      if (order.empty() || readTrimmedText(row.raw, "pos_terminal_id") != QStringLiteral("1")) continue;
      if (isInvoiceDraft(row.raw) || isInvoiceCancelled(row.raw)) continue;
      backend::Json items = backend::Json::array();
      for (const orvo::Json& line : InvoicesApi::extractLineItems(row.raw)) items.push_back(backend::Json::parse(line.dump()));
      if (sameQuantities(quantitiesOfItems(items), order)) co_return std::optional<QString>(row.id.trimmed());
    }
    if (listed.error) co_return std::nullopt;
    co_return std::optional<QString>();
  }

  // --- Steps ---

  // The live order's marker, made when it has none yet. Every line the walk rings carries its order's note, so
  // that every kitchen line names its order.
  int markLiveOrder() {
    const CartState cart = container().read(cartProvider);
    for (const CartLine& line : cart.lines) {
      if (line.product.id == kTea) return int(line.quantity + 0.5);
    }
    const int marker = ++markers_;
    cart_().setPrintKitchen(true);
    ringLine(tea(), marker, noteOf(marker));
    expected_[kTea] += marker;
    created_.insert(marker);
    return marker;
  }
  CartNotifier& cart_() { return cart(); }
  static QString noteOf(int marker) { return QStringLiteral("o") + QString::number(marker); }
  static double vatOf(const Product& product) { return product.id == water().id ? 0 : 15; }

  // `quantity` more of the product with the note: onto its line, or as a line of its own.
  void ringLine(const Product& product, double quantity, const QString& note) {
    for (const CartLine& line : container().read(cartProvider).lines) {
      if (line.product.id == product.id && line.foodOptions && line.foodOptions->note == note) {
        cart_().updateLineQuantity(line.id, line.quantity + quantity);
        return;
      }
    }
    CartLineFoodOptions options;
    options.note = note;
    cart_().addProductWithOptions(product, std::nullopt, std::nullopt, options, std::nullopt, quantity, vatOf(product),
                                  std::nullopt);
  }

  // The note of the live order's lines: its marker's, or the one its lines were rung again under.
  QString liveNote(int marker) {
    for (const CartLine& line : container().read(cartProvider).lines) {
      if (line.product.id == kTea && line.foodOptions && line.foodOptions->note) return *line.foodOptions->note;
    }
    return noteOf(marker);
  }

  void add(const Product& product) {
    const int marker = markLiveOrder();
    ringLine(product, 1, liveNote(marker));
    expected_[product.id] += 1;
  }

  // The cashier answers the till's question about their earlier sale.
  void answerAboutEarlierSale() {
    auto view = std::make_shared<WalkView>();
    runTask(offerOwnSaleInFlight(view, &container()));
    heard(*view);
  }
  // What the cashier was shown and asked.
  void heard(const WalkView& view) {
    shown_ << view.shown << dialogs_->asked;
    dialogs_->asked.clear();
  }

  // The step's fault on the sale's requests (creating or issuing an invoice, a draft's save); with `reads`, on
  // the reads of invoices too (the list, one invoice), as the start's settling meets them.
  void armFault(const WalkStep& step, bool reads = false) {
    const bool issuing = container().read(posOrderTypesProvider).hasActiveDraft() ||
                         (checkout().saleInFlight() && checkout().saleInFlight()->draftId);
    const QString invoicesPath = branchResourcePath(QStringLiteral("invoices"));
    const QString onePath = branchResourcePath(QStringLiteral("invoices/{id}"));
    const QString issuePath = branchResourcePath(QStringLiteral("invoices/{id}/issue"));
    const int times = std::max(1, step.count);
    const auto refuse = [&](backend::HttpResponse response) {
      if (step.kind != WalkStep::Kind::readFault) {
        backend().failNext("POST", invoicesPath, response);
        backend().failNext("POST", onePath, response);
        backend().failNext("POST", issuePath, response);
      }
      if (reads || step.kind == WalkStep::Kind::readFault) {
        backend().failNext("GET", invoicesPath, response, times);
        backend().failNext("GET", onePath, response, times);
        // The cashier session is read at a start and before the next sale: it meets the fault too.
        backend().failNext("GET", branchResourcePath(QStringLiteral("cashier-sessions/current")), response, times);
        backend().failNext("GET", branchResourcePath(QStringLiteral("cashier-sessions")), response, times);
      }
    };
    switch (step.fault) {
      case WalkStep::Fault::none:
        break;
      case WalkStep::Fault::lostAnswer:
        if (step.kind == WalkStep::Kind::park || step.kind == WalkStep::Kind::saveDraft) {
          backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("draft"),
                                         backend::LostInvoiceAnswer::drop);
          break;
        }
        backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"),
                                       issuing ? QStringLiteral("issue") : QStringLiteral("create"),
                                       backend::LostInvoiceAnswer::drop);
        break;
      case WalkStep::Fault::refused422:
        // The back end's own refusal, the key named back.
        if (step.kind != WalkStep::Kind::readFault) {
          for (const QString& path : {invoicesPath, onePath, issuePath}) {
            backend().refuseNext("POST", path, 422, backend::Json{{"message", "The given data was invalid."}});
          }
        }
        if (reads || step.kind == WalkStep::Kind::readFault) {
          refuse(backend::HttpResponse::json(422, backend::Json{{"message", "The given data was invalid."}}));
        }
        break;
      case WalkStep::Fault::refused500:
        refuse(backend::HttpResponse::json(500, backend::Json{{"message", "Server Error"}}));
        break;
      case WalkStep::Fault::proxy502:
        refuse(backend::HttpResponse::text(502, QStringLiteral("<html><body>Bad Gateway</body></html>")));
        break;
      case WalkStep::Fault::proxy404:
        refuse(backend::HttpResponse::text(404, QStringLiteral("<html><body>Not Found</body></html>")));
        break;
      case WalkStep::Fault::proxy403:
        refuse(backend::HttpResponse::text(403, QStringLiteral("<html><body>Forbidden</body></html>")));
        break;
      case WalkStep::Fault::noConnection:
        route_->closedFor = times;
        break;
      case WalkStep::Fault::stored500:
        afterStoring(backend::HttpResponse::json(500, backend::Json{{"message", "Server Error"}}));
        break;
      case WalkStep::Fault::storedProxy502:
        afterStoring(backend::HttpResponse::text(502, QStringLiteral("<html><body>Bad Gateway</body></html>")));
        break;
      case WalkStep::Fault::storedProxy422:
        afterStoring(backend::HttpResponse::json(422, backend::Json{{"message", "Unprocessable"}}));
        break;
      case WalkStep::Fault::otherInvoice: {
        // A fresh answer naming an invoice of another till (the newest look-alike, else one made for it).
        const backend::HttpResponse answer = backend::createdAnswerNaming(someOtherInvoice());
        backend().failNext("POST", invoicesPath, answer);
        backend().failNext("POST", issuePath, answer);
        break;
      }
      case WalkStep::Fault::page200:
        // A portal's page where the back end's answer should be; where a list is read, an object with none. At
        // a start it meets the reads only, so that what the start sends again reaches the back end.
        if (step.kind != WalkStep::Kind::readFault && !reads) {
          const backend::HttpResponse portal = backend::HttpResponse::text(200, QStringLiteral("<html><body>Portal</body></html>"));
          backend().failNext("POST", invoicesPath, portal);
          backend().failNext("POST", issuePath, portal);
        }
        if (reads || step.kind == WalkStep::Kind::readFault) {
          backend().failNext("GET", invoicesPath, backend::HttpResponse::json(200, backend::Json::object()), times);
          backend().failNext("GET", onePath, backend::HttpResponse::text(200, QStringLiteral("<html>Portal</html>")), times);
          backend().failNext("GET", branchResourcePath(QStringLiteral("cashier-sessions/current")),
                             backend::HttpResponse::text(200, QStringLiteral("<html>Portal</html>")), times);
          backend().failNext("GET", branchResourcePath(QStringLiteral("cashier-sessions")),
                             backend::HttpResponse::json(200, backend::Json::object()), times);
        }
        break;
      case WalkStep::Fault::keyStripped:
        for (const char* action : {"create", "issue"}) {
          backend::dropNextSaleKeyHeader(backend(), QStringLiteral("1"), QStringLiteral("1"), QLatin1String(action));
        }
        break;
    }
  }

  void afterStoring(const backend::HttpResponse& answer) {
    for (const char* action : {"create", "issue"}) {
      backend::answerNextSaleAfterStoring(backend(), QStringLiteral("1"), QStringLiteral("1"), QLatin1String(action), answer);
    }
  }

  // An issued invoice of the demo's, older than the walk: nothing like any order of it (an answer naming an
  // invoice that is the very order's look-alike could not be told from the sale's own by anyone).
  backend::Json someOtherInvoice() {
    for (const backend::Json& row : invoices()) {
      if (before_.contains(QString::number(row.value("id", qint64(0)))) && row.value("draft", false) != true) return row;
    }
    return invoices().empty() ? backend::Json::object() : invoices().front();
  }

  void clearFaults() {
    backend().clearFaults();
    backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("lost_invoice_answers")).clear();
    backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("sale_proxy_faults")).clear();
    route_->closedFor = 0;
  }

  void pay(const WalkStep& step) {
    if (container().read(cartProvider).lines.isEmpty()) return;
    markLiveOrder();
    // A dine-in order type left from a table's order, with no table now: the cashier picks takeaway.
    if (checkout().validateOrderTypeForSale()) selectOrderType(QStringLiteral("2"));
    armFault(step);
    CompleteSaleOptions options;
    QString method = QStringLiteral("cash");
    if (step.method == 1) method = QStringLiteral("card");
    if (step.method == 2) {
      const double total = container().read(cartProvider).total();
      const double cash = std::round(total * 50.0) / 100.0;
      options.payments = QList<orvo::Json>{
          orvo::Json{{"payment_method", "cash"}, {"amount", cash}},
          orvo::Json{{"payment_method", "card"}, {"amount", std::round((total - cash) * 100.0) / 100.0}}};
    }
    // The orders this press may name as sold: the one pressed, and the earlier sales it settles first.
    const int pressed = markerOf(quantitiesOfLines(container().read(cartProvider).lines));
    std::set<int> mayName{pressed};
    for (const SaleInFlight& sale : records()) mayName.insert(markerOfRecord(sale));
    const PosCheckoutResult result = runTask(checkout().completeSale(method, options));
    clearFaults();
    if (result.message) shown_ << *result.message;
    noteMayBeSaved(result, pressed);
    if (result.success && result.invoiceId) {
      named_ << *result.invoiceId;
      namedFor_.push_back({*result.invoiceId, mayName});
    }
    if (result.asksAboutEarlierSale) {
      // As the screen does: asked with what the press found.
      const std::optional<SaleInFlightRecovery> unclear = checkout().takeUnclearAtPress();
      if (!unclear) return;
      auto view = std::make_shared<WalkView>();
      runTask(askAboutUnclearSale(view, &container(), *unclear, true));
      heard(*view);
    }
  }

  // The orders on the till go with the run. What a record on the device keeps the till brings back itself, and
  // an open draft of the order is opened again from Transactions; the cashier rings up again every other order
  // (and what was added to a recorded or saved order since), under a note of its own: what the kitchen had of
  // the lines lost is the cashier's to answer for, not the till's.
  std::vector<NotedQuantities> ordersToRingAgain() {
    const QList<SaleInFlight> kept = records();
    const std::vector<const backend::Json*> drafts = tillDrafts();
    std::vector<NotedQuantities> again;
    for (const QList<CartLine>& lines : orders()) {
      NotedQuantities noted;
      for (const CartLine& line : lines) {
        noted[line.foodOptions && line.foodOptions->note ? *line.foodOptions->note : QString()][line.product.id] +=
            line.quantity;
      }
      const int marker = markerOf(quantitiesOfLines(lines));
      NotedQuantities elsewhere;
      const auto keepMost = [&elsewhere](const backend::Json& items) {
        NotedQuantities these;
        addNotedItems(these, items);
        for (const auto& [note, quantities] : these) {
          for (const auto& [product, quantity] : quantities) {
            elsewhere[note][product] = std::max(elsewhere[note][product], quantity);
          }
        }
      };
      for (const SaleInFlight& sale : kept) {
        if (marker != 0 && markerOfRecord(sale) == marker) keepMost(sale.items());
      }
      for (const backend::Json* draft : drafts) {
        if (marker != 0 && markerOf(quantitiesOfItems((*draft)["items"])) == marker) keepMost((*draft)["items"]);
      }
      bool any = false;
      for (auto& [note, quantities] : noted) {
        for (auto& [product, quantity] : quantities) {
          quantity -= elsewhere[note][product];
          any = any || quantity > 1e-9;
        }
      }
      if (any) again.push_back(noted);
    }
    return again;
  }

  void ringAgain(const std::vector<NotedQuantities>& again) {
    if (again.empty()) return;
    ++restarts_;
    for (const NotedQuantities& order : again) {
      if (!container().read(cartProvider).lines.isEmpty()) container().notifier(posOrderTabsProvider).addTab();
      cart_().setPrintKitchen(true);
      for (const auto& [note, quantities] : order) {
        const QString base = note.section(QLatin1Char('.'), 0, 0);
        const QString fresh = base + QStringLiteral(".r") + QString::number(restarts_);
        for (const auto& [product, quantity] : quantities) {
          if (quantity <= 1e-9) continue;
          lost_[note][product] += quantity;
          const Product which = product == kTea ? tea() : product == cake().id ? cake() : water();
          ringLine(which, product == kTea ? quantity : std::round(quantity), fresh);
        }
      }
    }
  }

  bool inOpenDraft(int marker) {
    for (const backend::Json* draft : tillDrafts()) {
      if (marker > 0 && markerOf(quantitiesOfItems((*draft)["items"])) == marker) return true;
    }
    return false;
  }

  // This till's drafts still open at the back end (saved orders not yet paid).
  std::vector<const backend::Json*> tillDrafts() {
    std::vector<const backend::Json*> open;
    for (const backend::Json& row : invoices()) {
      const QString id = QString::number(row.value("id", qint64(0)));
      if (before_.contains(id) || foreign_.contains(id)) continue;
      if (row.value("draft", false) != true || row.value("status", std::string()) == "cancelled") continue;
      open.push_back(&row);
    }
    return open;
  }

  // What the till holds only in memory because the disk refused it (closing asks first, and the cashier keeps
  // the program open): a record, a settled record's mark, the kitchen's memory of an order, or the orders a lost
  // save may have stored as drafts.
  // The cashier closes the program once what it was doing is done (the prints of the last step among it).
  bool holdsOnlyInMemory() {
    waitForBackgroundWork();
    return !checkout().unsavedSales().isEmpty() || !checkout().attempts().settledOnlyInMemory().isEmpty() ||
           !container().read(kitchenSnapshotStorageProvider)->saveHeld() || checkout().draftMarksOnlyInMemory();
  }

  bool restart(const WalkStep& step) {
    if (holdsOnlyInMemory()) return false;
    startAgain(ordersToRingAgain(), step);
    return true;
  }

  // The program starts again: the start's questions answered, the orders it lost rung up again.
  void startAgain(const std::vector<NotedQuantities>& again, const WalkStep& step) {
    restartProgram();
    // The start reads the session, its settling the invoices: both meet the step's fault.
    armFault(step, true);
    if (step.fault == WalkStep::Fault::none) {
      pickUpSession();
    } else {
      runTask(container().notifier(posSessionProvider).refresh());
    }
    selectOrderType(QStringLiteral("2"));
    auto view = std::make_shared<WalkView>();
    runTask(startSellingSaleChecks(view, &container()));
    heard(*view);
    clearFaults();
    ringAgain(again);
  }

  // The record of the user's open sale is found cut short at the next start. Told so, the cashier checks
  // Transactions and rings its order again only when it is not there; not told, the cashier rings again what
  // the till lost, as after any restart.
  void damageRecord(const WalkStep& step) {
    const std::optional<SaleInFlight> own = checkout().saleInFlight();
    if (!own || own->draftId || diskRefuses_ || holdsOnlyInMemory()) return;
    const std::vector<NotedQuantities> again = ordersToRingAgain();
    NotedQuantities itsOrder;
    addNotedItems(itsOrder, own->items());
    const int marker = markerOfRecord(*own);
    const std::shared_ptr<PreferenceStore> preferences = container().read(sharedPreferencesProvider);
    for (const QString& key : preferences->keys()) {
      if (!key.startsWith(QString::fromLatin1(SaleInFlightStore::kPreferencePrefix))) continue;
      const QString text = preferences->getString(key).value_or(QString());
      if (text.contains(own->idempotencyKey)) {
        ASSERT_TRUE(preferences->setString(key, text.left(text.size() / 2)));
      }
    }
    unreadableTold_ = false;
    startAgain(again, step);
    if (!unreadableTold_ || !held(marker)) {
      ringAgain({itsOrder});
      return;
    }
    // Found in Transactions: the cashier makes sure the kitchen has it (no ticket of it may have printed).
    // What the kitchen lacks of a line is measured over every sale of it: a line of one note may have been
    // sold in parts, the other part's ticket printed.
    waitForBackgroundWork();
    const NotedQuantities kitchen = kitchenQuantities(*tickets_);
    NotedQuantities soldAll;
    for (const backend::Json* row : tillInvoices()) addNotedItems(soldAll, (*row)["items"]);
    const auto at = [](const NotedQuantities& of, const QString& note, const QString& product) {
      const auto n = of.find(note);
      return n == of.end() || !n->second.count(product) ? 0.0 : n->second.at(product);
    };
    for (const backend::Json* row : tillInvoices()) {
      if (markerOf(quantitiesOfItems((*row)["items"])) != marker) continue;
      NotedQuantities sold;
      addNotedItems(sold, (*row)["items"]);
      for (const auto& [note, quantities] : sold) {
        for (const auto& [product, quantity] : quantities) {
          const double lacking = at(soldAll, note, product) - at(kitchen, note, product) - at(toldToKitchen_, note, product);
          if (lacking > 1e-9) toldToKitchen_[note][product] += std::min(quantity, lacking);
        }
      }
    }
  }

  void handover(const WalkStep& step) {
    const std::optional<SaleInFlight> own = checkout().saleInFlight();
    if (!own || diskRefuses_ || holdsOnlyInMemory()) return;
    const std::vector<NotedQuantities> again = ordersToRingAgain();
    SaleInFlight other = *own;
    store()->clear(*own);
    other.userId = QStringLiteral("99");
    other.userName = QStringLiteral("Dana");
    store()->write(other);
    startAgain(again, step);
  }

  // An unpaid bill: the live order is saved as a draft and stays on the till, continuing it.
  void park(const WalkStep& step) {
    if (container().read(cartProvider).lines.isEmpty() || container().read(posOrderTypesProvider).hasActiveDraft()) return;
    const int marker = markLiveOrder();
    armFault(step);
    const PosCheckoutResult result = runTask(checkout().printUnpaidBill());
    clearFaults();
    if (result.message) shown_ << *result.message;
    noteMayBeSaved(result, marker);
  }

  // The live order is saved as a draft and leaves the till (or updates the draft it continues).
  void saveDraft(const WalkStep& step) {
    if (container().read(cartProvider).lines.isEmpty()) return;
    const int marker = markLiveOrder();
    armFault(step);
    const PosCheckoutResult result = runTask(checkout().saveDraft());
    clearFaults();
    if (result.message) shown_ << *result.message;
    noteMayBeSaved(result, marker);
  }

  void noteMayBeSaved(const PosCheckoutResult& result, int marker) {
    if (result.message && *result.message == tr(QStringLiteral("pos.checkout.draft_may_be_saved"))) {
      mayBeSavedAsDraft_.insert(marker);
    }
  }

  // Transactions -> Draft invoices: an open draft of this till opened into an order tab of its own, unless a tab
  // already continues it (the cashier goes to that tab instead).
  void openDraft(int position) {
    const std::vector<const backend::Json*> drafts = tillDrafts();
    if (drafts.empty()) return;
    const QString id = QString::number(drafts[size_t(position) % drafts.size()]->value("id", qint64(0)));
    const PosOrderTabsState tabs = container().read(posOrderTabsProvider);
    const std::optional<PosOrderTab> live = tabs.activeTab();
    if (container().read(posOrderTypesProvider).draftInvoiceId == id) return;
    for (const PosOrderTab& tab : tabs.tabs) {
      if (live && tab.id == live->id) continue;
      if (tab.snapshot.draftInvoiceId == id) {
        container().notifier(posOrderTabsProvider).selectTab(tab.id);
        return;
      }
    }
    if (!container().read(cartProvider).lines.isEmpty()) {
      if (tabs.tabs.size() >= PosOrderTabsNotifier::kMaxTabs) return;
      container().notifier(posOrderTabsProvider).addTab();
    }
    const PosCheckoutResult result = runTask(container().read(posOrderLoaderProvider)->loadDraftInvoice(id));
    if (result.message) shown_ << *result.message;
    cart_().setPrintKitchen(true);
    // Told that the draft of an order may have been saved, the cashier who finds it here voids the copy of that
    // order the till still holds: the draft is the order now.
    const int marker = markerOf(quantitiesOfLines(container().read(cartProvider).lines));
    if (!mayBeSavedAsDraft_.count(marker)) return;
    mayBeSavedAsDraft_.erase(marker);
    const QString opened = container().read(posOrderTabsProvider).activeTab() ? container().read(posOrderTabsProvider).activeTab()->id : QString();
    for (const PosOrderTab& tab : container().read(posOrderTabsProvider).tabs) {
      if (tab.id == opened || tab.snapshot.draftInvoiceId) continue;
      if (markerOf(quantitiesOfLines(tab.snapshot.lines)) != marker) continue;
      // What was rung up on the copy since the save moves to the draft's order before the copy goes.
      std::vector<std::tuple<Product, double, QString>> since;
      NotedQuantities onDraft;
      for (const CartLine& line : container().read(cartProvider).lines) {
        onDraft[line.foodOptions && line.foodOptions->note ? *line.foodOptions->note : QString()][line.product.id] += line.quantity;
      }
      for (const CartLine& line : tab.snapshot.lines) {
        const QString note = line.foodOptions && line.foodOptions->note ? *line.foodOptions->note : QString();
        double& have = onDraft[note][line.product.id];
        const double more = line.quantity - have;
        have = std::max(0.0, have - line.quantity);
        if (more > 1e-9) since.emplace_back(line.product, more, note);
      }
      for (const auto& [product, quantity, note] : since) ringLine(product, quantity, note);
      container().notifier(posOrderTabsProvider).selectTab(tab.id);
      cart_().voidOrder();
      container().notifier(posOrderTabsProvider).selectTab(opened);
      break;
    }
  }

  // The live order, while empty, becomes a dine-in order at a table no other order of the till holds.
  void atTable() {
    if (!container().read(cartProvider).lines.isEmpty()) return;
    QSet<QString> taken;
    for (const PosOrderTab& tab : container().read(posOrderTabsProvider).tabs) {
      if (tab.snapshot.table) taken.insert(tab.snapshot.table->id);
    }
    for (const backend::Json* draft : tillDrafts()) {
      const auto table = draft->find("table_id");
      if (table != draft->end() && !table->is_null()) {
        taken.insert(table->is_string() ? QString::fromStdString(table->get<std::string>())
                                        : QString::number(table->get<qint64>()));
      }
    }
    for (int id = 1; id <= 8; ++id) {
      if (taken.contains(QString::number(id))) continue;
      selectOrderType(QStringLiteral("1"));
      container().notifier(posOrderTypesProvider).selectTable(table(QString::number(id)));
      return;
    }
  }

  void kitchenButton() {
    if (container().read(cartProvider).lines.isEmpty()) return;
    gate_->open();  // the button waits for the kitchen's answer
    const PosCheckoutResult result = runTask(checkout().printCartKot());
    if (result.message) shown_ << *result.message;
  }

  void lookAlike() {
    // Another till sells the very lines of the open sale, its till not named.
    const std::optional<SaleInFlight> own = checkout().saleInFlight();
    if (!own || own->draftId) return;
    orvo::Json body = own->body;
    body.erase("pos_terminal_id");
    body.erase("cashier_session_id");
    try {
      const InvoiceRecord made = runTask(container().read(invoicesApiProvider)->createInvoice(body));
      foreign_.insert(made.id);
    } catch (...) {
    }
  }

  void setDisk(bool refuses) {
    const QString lock = preferencesFile_ + QStringLiteral(".lock");
    if (refuses) {
      QDir().mkpath(lock);
    } else {
      QDir(lock).removeRecursively();
    }
    diskRefuses_ = refuses;
  }

  // The till's terminal, with a session open on it for the whole campaign: every sale belongs to it.
  void openSession() {
    container().read(posOperationalStorageProvider)
        ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                      TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
    if (sessionId_.isEmpty()) sessionId_ = runTask(container().read(cashierSessionsApiProvider)->open(std::nullopt, 1, 100)).id;
    pickUpSession();
  }
  // The start reads the terminal's open session, as the selling screen does before the first sale.
  void pickUpSession() {
    runTask(container().notifier(posSessionProvider).refresh());
    ASSERT_TRUE(container().read(posSessionProvider).session.has_value()) << "the open session was not picked up";
  }

  // --- Checks ---

  std::optional<QString> checkStep(const QList<SaleInFlight>& before) {
    const QList<SaleInFlight> after = records();
    // Every sale lands in the session that was open.
    for (const backend::Json* row : tillInvoices()) {
      const auto session = row->find("cashier_session_id");
      const QString in = session == row->end() || session->is_null() ? QString()
                         : session->is_number() ? QString::number(session->get<qint64>())
                         : session->is_string() ? QString::fromStdString(session->get<std::string>())
                                                : QString();
      if (!sessionId_.isEmpty() && in != sessionId_) {
        return QStringLiteral("#%1 was stored outside the open session").arg(row->value("id", qint64(0)));
      }
    }
    // Nothing stored twice.
    for (const int marker : created_) {
      if (storedCount(marker) > 1) return QStringLiteral("order %1 stored %2 times").arg(marker).arg(storedCount(marker));
    }
    // A sale named as stored is one this till's requests stored.
    // Named as Transactions lists it ("1019 / R1019"), or by its id ("#1019").
    static const QRegularExpression number(QStringLiteral("#(\\d+)|(\\d+) / "));
    for (const QString& text : shown_) {
      if (!text.contains(QStringLiteral("gone through")) && !text.contains(QStringLiteral("went through")) &&
          !text.contains(QStringLiteral("Sale completed")) && !text.contains(QStringLiteral("stored as #"))) {
        continue;
      }
      if (text.contains(QStringLiteral("may"))) continue;  // candidates, not a claim
      for (const QRegularExpressionMatch& match : number.globalMatch(text)) {
        if (!match.captured(1).isEmpty()) {
          named_ << match.captured(1);
          continue;
        }
        // The listed name leads with the invoice's number (its IRN): the invoice that carries it.
        QString id = QStringLiteral("IRN ") + match.captured(2);
        for (const backend::Json& row : invoices()) {
          const auto irn = row.find("irn");
          if (irn != row.end() && irn->is_string() && QString::fromStdString(irn->get<std::string>()) == match.captured(2)) {
            id = QString::number(row.value("id", qint64(0)));
          }
        }
        named_ << id;
      }
    }
    for (const QString& id : named_) {
      bool ours = false;
      for (const backend::Json* row : tillInvoices()) ours = ours || QString::number(row->value("id", qint64(0))) == id;
      if (!ours) return QStringLiteral("#%1 named as the sale, but it is not one this till stored").arg(id);
    }
    // The invoice a press names as its sale holds an order that press sold.
    for (const auto& [id, mayName] : namedFor_) {
      for (const backend::Json* row : tillInvoices()) {
        if (QString::number(row->value("id", qint64(0))) != id) continue;
        const int marker = markerOf(quantitiesOfItems((*row)["items"]));
        if (!mayName.count(marker)) return QStringLiteral("#%1 named as the sale holds order %2, not one pressed").arg(id).arg(marker);
      }
    }
    namedFor_.clear();
    // "Press pay again to sell it" is said of a cart the back end does not hold.
    for (const QString& text : shown_) {
      if (!text.contains(QStringLiteral("to sell it")) && !text.contains(QStringLiteral("to send it"))) continue;
      const int live = markerOf(quantitiesOfLines(container().read(cartProvider).lines));
      if (held(live)) return QStringLiteral("told to pay again for order %1, which the back end holds").arg(live);
    }
    // "Not completed" only where the back end holds nothing of the order.
    const QStringList notStoredTexts{tr(QStringLiteral("pos.checkout.in_flight.not_completed")),
                                     tr(QStringLiteral("pos.checkout.in_flight.not_completed_no_tab"))};
    for (const SaleInFlight& sale : before) {
      bool gone = true;
      for (const SaleInFlight& still : after) gone = gone && still.idempotencyKey != sale.idempotencyKey;
      if (!gone) continue;
      const int marker = markerOfRecord(sale);
      for (const QString& text : shown_) {
        if (notStoredTexts.contains(text) && held(marker)) {
          return QStringLiteral("order %1 said not completed while the back end holds it").arg(marker);
        }
      }
      // A record leaves on proof: stored, or its order is still on the till (or in a draft of it) to be sold.
      if (!held(marker) && !orderOnTill(marker) && !inOpenDraft(marker)) {
        return QStringLiteral("the record of order %1 went without proof: not stored, and its order is gone").arg(marker);
      }
    }
    return std::nullopt;
  }

  // The end: the back end reachable, the disk writable, every question answered and every order paid.
  // The end's first round of settling meets `fault` (on the sale's requests and the reads); the rounds after
  // it find the back end as it should be.
  std::optional<QString> finish(WalkStep::Fault fault) {
    clearFaults();
    gate_->open();
    setDisk(false);
    checkout().unsavedSales();  // the disk takes what it holds
    // What each move of the end tells is held to the back end as it is when it is told: an order said not
    // completed may be paid by the next press.
    std::optional<QString> broken;
    const auto checked = [&](const std::function<void()>& move) {
      if (broken) return;
      const QList<SaleInFlight> before = records();
      move();
      broken = checkStep(before);
      shown_.clear();
      named_.clear();
    };
    const auto payLiveOrder = [&] {
      for (int press = 0; press < 4 && !broken && !container().read(cartProvider).lines.isEmpty(); ++press) {
        checked([&] { pay(WalkStep{WalkStep::Kind::pay}); });
      }
    };
    for (int round = 0; round < 7 && !broken; ++round) {
      if (round == 0) armFault(WalkStep{WalkStep::Kind::restart, 0, fault, 1}, true);
      if (round == 1) clearFaults();
      checked([&] {
        answerAboutEarlierSale();
        auto view = std::make_shared<WalkView>();
        runTask(offerWaitingSales(view, &container()));
        heard(*view);
      });
      const PosOrderTabsState tabs = container().read(posOrderTabsProvider);
      for (const PosOrderTab& tab : tabs.tabs) {
        container().notifier(posOrderTabsProvider).selectTab(tab.id);
        payLiveOrder();
      }
      // The drafts still open are orders not yet paid: opened from Transactions and paid.
      const std::vector<const backend::Json*> drafts = tillDrafts();
      for (size_t i = 0; i < drafts.size() && !broken && container().read(cartProvider).lines.isEmpty(); ++i) {
        checked([&] { openDraft(0); });
        payLiveOrder();
      }
      const std::vector<QList<CartLine>> left = orders();
      if (records().isEmpty() && tillDrafts().empty() &&
          std::all_of(left.begin(), left.end(), [](const auto& l) { return l.isEmpty(); })) {
        break;
      }
    }
    if (broken) return broken;
    waitForBackgroundWork();
    if (!records().isEmpty()) return QStringLiteral("%1 record(s) left at the end").arg(records().size());
    for (const QList<CartLine>& lines : orders()) {
      if (!lines.isEmpty()) return QStringLiteral("an order is left unpaid at the end");
    }
    if (!tillDrafts().empty()) return QStringLiteral("a draft is left open at the end: an order not paid");
    for (const int marker : created_) {
      const int stored = storedCount(marker);
      if (stored != 1) return QStringLiteral("order %1 stored %2 times").arg(marker).arg(stored);
    }
    Quantities stored;
    for (const backend::Json* row : tillInvoices()) {
      for (const auto& [product, quantity] : quantitiesOfItems((*row)["items"])) stored[product] += quantity;
    }
    for (const auto& [product, quantity] : expected_) {
      if (std::abs(stored[product] - quantity) > 1e-6) {
        return QStringLiteral("product %1: %2 stored, %3 paid").arg(product).arg(stored[product]).arg(quantity);
      }
    }
    return kitchenBroken();
  }

  // Every line sold reached the kitchen once: no line of a stored order missing from the tickets, none sent
  // twice. Lines rung again after a restart go under a note of their own; what the kitchen had of the lines
  // lost with the restart may have come twice, by the cashier's hand. What the cashier told the kitchen by
  // hand (a sale found in Transactions after its record could not be read) counts as reaching it.
  std::optional<QString> kitchenBroken() {
    NotedQuantities kitchen = kitchenQuantities(*tickets_);
    for (const auto& [note, quantities] : toldToKitchen_) {
      for (const auto& [product, quantity] : quantities) kitchen[note][product] += quantity;
    }
    NotedQuantities sold;
    for (const backend::Json* row : tillInvoices()) addNotedItems(sold, (*row)["items"]);
    std::set<std::pair<QString, QString>> lines;
    for (const NotedQuantities* side : std::initializer_list<const NotedQuantities*>{&kitchen, &sold}) {
      for (const auto& [note, quantities] : *side) {
        for (const auto& [product, quantity] : quantities) lines.insert({note, product});
      }
    }
    const auto at = [](const NotedQuantities& of, const QString& note, const QString& product) {
      const auto n = of.find(note);
      if (n == of.end()) return 0.0;
      const auto p = n->second.find(product);
      return p == n->second.end() ? 0.0 : p->second;
    };
    for (const auto& [note, product] : lines) {
      const double k = at(kitchen, note, product);
      const double s = at(sold, note, product);
      const double l = at(lost_, note, product);
      if (k + 1e-6 < s) {
        return QStringLiteral("kitchen: %1 of product %2 (%3) sold, %4 reached the kitchen").arg(s).arg(product, note).arg(k);
      }
      if (k > s + l + 1e-6) {
        return QStringLiteral("kitchen: product %1 (%2) reached the kitchen %3 times its %4 sold")
            .arg(product, note)
            .arg(k)
            .arg(s);
      }
    }
    return std::nullopt;
  }

  // With ORVO_WALK_VERBOSE (a replay): each step, what the cashier was shown, the invoices and tickets since.
  void tell(const QString& what) {
    std::cout << "-- " << what.toStdString() << "\n";
    for (const QString& text : shown_) std::cout << "   shown: " << text.toStdString() << "\n";
    for (const backend::Json& row : invoices()) {
      const QString id = QString::number(row.value("id", qint64(0)));
      if (before_.contains(id) || told_.contains(id)) continue;
      told_.insert(id);
      std::cout << "   invoice " << id.toStdString() << (row.value("draft", false) == true ? " draft" : "")
                << (foreign_.contains(id) ? " foreign" : "") << " order " << markerOf(quantitiesOfItems(row["items"]))
                << "\n";
    }
    for (; toldTickets_ < tickets_->size(); ++toldTickets_) {
      std::cout << "   ticket: " << tickets_->at(toldTickets_).section(QStringLiteral("---"), 1, 1).simplified().toStdString()
                << "\n";
    }
    std::cout << std::flush;
  }

  // Runs one walk from a fresh world; the first broken rule, with the step it broke at.
  std::optional<QString> walk(const std::vector<WalkStep>& steps, bool keysKept) {
    resetWorld(keysKept);
    for (size_t i = 0; i < steps.size(); ++i) {
      const WalkStep& step = steps[i];
      const QList<SaleInFlight> before = records();
      shown_.clear();
      named_.clear();
      // A read fault meets the step after it, and no later one.
      const bool readsFaulted = std::exchange(readFaultArmed_, false);
      switch (step.kind) {
        case WalkStep::Kind::addCake:
          add(cake());
          break;
        case WalkStep::Kind::addWater:
          add(water());
          break;
        case WalkStep::Kind::pay:
          pay(step);
          break;
        case WalkStep::Kind::restart:
          restart(step);
          break;
        case WalkStep::Kind::handover:
          handover(step);
          break;
        case WalkStep::Kind::diskRefuses:
          setDisk(true);
          break;
        case WalkStep::Kind::diskBack:
          setDisk(false);
          break;
        case WalkStep::Kind::park:
          park(step);
          break;
        case WalkStep::Kind::saveDraft:
          saveDraft(step);
          break;
        case WalkStep::Kind::openDraft:
          openDraft(step.count);
          break;
        case WalkStep::Kind::table:
          atTable();
          break;
        case WalkStep::Kind::kitchen:
          kitchenButton();
          break;
        case WalkStep::Kind::forgetKeys:
          backend::forgetIdempotencyKeys(backend(), QStringLiteral("1"), QStringLiteral("1"));
          break;
        case WalkStep::Kind::stripKeys:
          route_->dropKeys = true;
          break;
        case WalkStep::Kind::keepKeys:
          route_->dropKeys = !keysKept;
          break;
        case WalkStep::Kind::readFault:
          armFault(step);
          readFaultArmed_ = true;
          break;
        case WalkStep::Kind::damageRecord:
          damageRecord(step);
          break;
        case WalkStep::Kind::newTab:
          container().notifier(posOrderTabsProvider).addTab();
          break;
        case WalkStep::Kind::switchTab: {
          const PosOrderTabsState tabs = container().read(posOrderTabsProvider);
          container().notifier(posOrderTabsProvider).selectTab(tabs.tabs[step.count % tabs.tabs.size()].id);
          break;
        }
        case WalkStep::Kind::lookAlike:
          lookAlike();
          break;
        case WalkStep::Kind::skewClock:
          backend().setClockOffset(-std::chrono::minutes(20));
          break;
        case WalkStep::Kind::slowKitchen:
          gate_->shut = true;
          slowStepsLeft_ = 3;  // this step and the next two
          break;
      }
      if (gate_->shut && --slowStepsLeft_ <= 0) gate_->open();
      if (readsFaulted && step.kind != WalkStep::Kind::readFault) clearFaults();
      if (verbose_) tell(step.text());
      if (std::optional<QString> broken = checkStep(before)) {
        return QStringLiteral("step %1 (%2): %3").arg(i + 1).arg(step.text(), *broken);
      }
    }
    shown_.clear();
    named_.clear();
    const QList<SaleInFlight> before = records();
    const auto endFault = static_cast<WalkStep::Fault>(steps.size() % 13);
    if (verbose_) tell(QStringLiteral("the end's settling"));
    if (std::optional<QString> broken = finish(endFault)) return QStringLiteral("at the end: ") + *broken;
    if (std::optional<QString> broken = checkStep(before)) return QStringLiteral("at the end: ") + *broken;
    walkedOrders_ += int(created_.size());
    walkedInvoices_ += int(tillInvoices().size());
    return std::nullopt;
  }

  void resetWorld(bool keysKept) {
    clearFaults();
    backend().setClockOffset(std::chrono::seconds(0));
    setDisk(false);
    // A till that has not heard this back end yet; no records, no kitchen memory of earlier walks.
    for (const QString& key : prefs_->keys()) {
      if (key.startsWith(QStringLiteral("pos_sale_")) || key.startsWith(QStringLiteral("pos_draft_maybe_saved"))) {
        prefs_->remove(key);
      }
    }
    restartProgram();
    route_->dropKeys = !keysKept;
    openSession();
    selectOrderType(QStringLiteral("2"));
    // The back end forgets earlier walks' sales and keys, so that a long campaign stays as quick as its first
    // walk; the ids go on counting up.
    if (!demoInvoices_) {
      demoInvoices_ = QSet<QString>{};
      for (const backend::Json& row : invoices()) demoInvoices_->insert(QString::number(row.value("id", qint64(0))));
    }
    backend::Json kept = backend::Json::array();
    for (const backend::Json& row : invoices()) {
      if (demoInvoices_->contains(QString::number(row.value("id", qint64(0))))) kept.push_back(row);
    }
    const qint64 lastId = invoices().empty() ? 0 : invoices().back().value("id", qint64(0));
    if (!invoices().empty() && kept.size() < invoices().size()) {
      // The newest stays, so that the next id follows it.
      backend::Json newest = invoices().back();
      newest["id"] = lastId;
      newest["status"] = "cancelled";
      kept.push_back(newest);
    }
    invoices() = kept;
    backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("idempotency_keys")).clear();
    backend().clearRequests();
    before_.clear();
    for (const backend::Json& row : invoices()) before_.insert(QString::number(row.value("id", qint64(0))));
    foreign_.clear();
    created_.clear();
    expected_.clear();
    markers_ = 0;
    diskRefuses_ = false;
    waitForBackgroundWork();
    tickets_->clear();
    lost_.clear();
    toldToKitchen_.clear();
    restarts_ = 0;
    namedFor_.clear();
    readFaultArmed_ = false;
    told_.clear();
    toldTickets_ = 0;
    mayBeSavedAsDraft_.clear();
  }

  // Removes steps while the walk still breaks the same way: a shorter sequence that replays the fault.
  std::vector<WalkStep> shorten(std::vector<WalkStep> steps, bool keysKept) {
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1; chunk /= 2) {
      for (size_t start = 0; start + chunk <= steps.size();) {
        std::vector<WalkStep> fewer = steps;
        fewer.erase(fewer.begin() + long(start), fewer.begin() + long(start + chunk));
        if (walk(fewer, keysKept)) {
          steps = fewer;
        } else {
          start += chunk;
        }
      }
      if (chunk == 1) break;
    }
    return steps;
  }

  // Runs the walks numbered from `first`; on the first failure prints it, shortened, and answers false.
  bool runSeeds(std::uint32_t first, int count, bool keysKept, int length) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t number = first + std::uint32_t(i);
      std::mt19937 rng(number);
      const int steps = length > 0 ? length : std::uniform_int_distribution<int>(20, 40)(rng);
      const std::vector<WalkStep> sequence = generateWalk(rng, steps);
      if (verbose_) std::cout << "walk " << number << ": " << walkText(sequence).toStdString() << std::endl;
      const std::optional<QString> broken = walk(sequence, keysKept);
      if (!broken) continue;
      const std::vector<WalkStep> shortest = shorten(sequence, keysKept);
      const std::optional<QString> again = walk(shortest, keysKept);
      ADD_FAILURE() << "walk " << number << (keysKept ? " (keys kept)" : " (keys ignored)") << ": "
                    << broken->toStdString() << "\n  shortened: " << (again ? again->toStdString() : std::string("?"))
                    << "\n  replay: ORVO_WALK_KEYS=" << (keysKept ? "kept" : "ignored") << " ORVO_WALK_REPLAY='"
                    << walkText(shortest).toStdString() << "'\n  whole: ORVO_WALK_REPLAY='" << walkText(sequence).toStdString()
                    << "'";
      return false;
    }
    return true;
  }

  QTemporaryDir folder_;
  std::shared_ptr<WalkDialogs> dialogs_ = std::make_shared<WalkDialogs>();
  std::shared_ptr<WalkRoute> route_ = std::make_shared<WalkRoute>();
  QSet<QString> before_;
  std::optional<QSet<QString>> demoInvoices_;
  QSet<QString> foreign_;
  std::set<int> created_;
  Quantities expected_;
  int markers_ = 0;
  bool diskRefuses_ = false;
  QStringList shown_;
  QStringList named_;
  std::vector<std::pair<QString, std::set<int>>> namedFor_;
  std::shared_ptr<QStringList> tickets_ = std::make_shared<QStringList>();
  std::shared_ptr<KitchenGate> gate_ = std::make_shared<KitchenGate>();  // the kitchen's slow printer
  int slowStepsLeft_ = 0;  // the steps of the walk the kitchen stays slow through
  QString sessionId_;
  std::set<int> mayBeSavedAsDraft_;
  bool verbose_ = false;
  QSet<QString> told_;
  qsizetype toldTickets_ = 0;
  NotedQuantities lost_;
  int restarts_ = 0;
  bool readFaultArmed_ = false;
  bool unreadableTold_ = false;
  NotedQuantities toldToKitchen_;
  int walkedOrders_ = 0;
  int walkedInvoices_ = 0;
};

// The walk catches a fault planted on purpose: a till that sends an open sale again under a key of its own
// (here: its record dropped after a lost answer, as a till that forgets it would) stores it twice.
TEST_F(SaleWalk, CatchesASaleSentAgainUnderANewKey) {
  const std::optional<std::vector<WalkStep>> steps = parseWalk(QStringLiteral("addCake pay:0:lostAnswer:0"));
  ASSERT_TRUE(steps.has_value());
  resetWorld(false);
  ASSERT_FALSE(walk(*steps, false).has_value());
  // Planted: the record goes without proof, and the cashier presses again.
  resetWorld(false);
  add(cake());
  pay(WalkStep{WalkStep::Kind::pay, 0, WalkStep::Fault::lostAnswer, 0});
  for (const SaleInFlight& sale : records()) store()->clear(sale);
  pay(WalkStep{WalkStep::Kind::pay});
  bool caught = false;
  for (const int marker : created_) caught = caught || storedCount(marker) > 1;
  EXPECT_TRUE(caught) << "the walk's truth did not see the sale stored twice";
}

struct Seeds {
  std::uint32_t first;
  int count;
  bool keysKept;
};

class SaleWalkSeeds : public SaleWalk, public ::testing::WithParamInterface<Seeds> {};

TEST_P(SaleWalkSeeds, HoldsEverySaleOnceAndSaysOnlyWhatItKnows) {
  const Seeds seeds = GetParam();
  EXPECT_TRUE(runSeeds(seeds.first, seeds.count, seeds.keysKept, 0));
}

INSTANTIATE_TEST_SUITE_P(Fixed, SaleWalkSeeds,
                         ::testing::Values(Seeds{1, 6, true}, Seeds{1, 6, false}, Seeds{101, 6, true},
                                           Seeds{101, 6, false}),
                         [](const ::testing::TestParamInfo<Seeds>& info) {
                           return std::string(info.param.keysKept ? "KeysKept" : "KeysIgnored") + "From" +
                                  std::to_string(info.param.first);
                         });

// The places a sale goes that a random walk reaches only now and then, each walked in both key modes: a
// fault planted in any of them makes its walk fail.
struct WalkPath {
  const char* name;
  const char* steps;
};

class SaleWalkPaths : public SaleWalk, public ::testing::WithParamInterface<std::tuple<WalkPath, bool>> {};

TEST_P(SaleWalkPaths, HoldsEverySaleOnceAndSaysOnlyWhatItKnows) {
  const auto& [path, keysKept] = GetParam();
  const std::optional<std::vector<WalkStep>> steps = parseWalk(QString::fromUtf8(path.steps));
  ASSERT_TRUE(steps.has_value()) << path.steps;
  const std::optional<QString> broken = walk(*steps, keysKept);
  EXPECT_FALSE(broken.has_value()) << path.steps << ": " << broken->toStdString();
}

const WalkPath kWalkPaths[] = {
    {"DraftSavedAfterALostAnswer", "table addCake pay:0:lostAnswer:0 saveDraft openDraft:0 pay:0:none:0 pay:0:none:0"},
    {"UnpaidBillAfterALostAnswer", "addCake pay:0:lostAnswer:0 park pay:0:none:0 openDraft:0 pay:0:none:0"},
    {"KitchenLineAddedAfterALostAnswer", "table addCake kitchen pay:0:lostAnswer:0 addCake pay:0:none:0 pay:0:none:0"},
    {"BackEndForgetsItsKeys", "addWater pay:0:none:0 addCake pay:0:lostAnswer:0 forgetKeys pay:0:none:0 pay:0:none:0"},
    {"ProxyDropsTheKeyHeader", "addWater pay:0:none:0 addCake pay:0:lostAnswer:0 stripKeys pay:0:none:0 pay:0:none:0"},
    {"FreshAnswerNamesAnotherInvoice", "addCake pay:0:otherInvoice:0 pay:0:none:0 pay:0:none:0"},
    {"ProxyRefusesAStoredSale", "addWater pay:0:none:0 addCake pay:0:storedProxy422:0 pay:0:none:0 pay:0:none:0"},
    {"DiskRefusesAcrossARestart",
     "addWater pay:0:none:0 addCake pay:0:lostAnswer:0 diskRefuses pay:0:none:0 restart diskBack restart"},
    {"StartWithoutTheBackEnd", "addCake pay:0:lostAnswer:0 restart:noConnection:3 addWater pay:0:none:0 pay:0:none:0"},
    {"DraftReadMeetsAProxyPage",
     "table addCake park pay:0:lostAnswer:0 readFault:proxy404:1 pay:0:none:0 pay:0:none:0"},
    {"DraftSaveAnswerLost", "addCake saveDraft:lostAnswer:0 addCake pay:0:none:0 openDraft:0 pay:0:none:0"},
    {"AnotherUsersWaitingSale", "addCake pay:0:lostAnswer:0 handover pay:0:none:0 pay:0:none:0"},
    {"DamagedRecordOfAStoredSale", "addCake pay:0:lostAnswer:0 damageRecord addWater pay:0:none:0"},
    {"DamagedRecordOfASaleNotStored", "addCake pay:0:refused500:0 damageRecord pay:0:none:0"},
    {"DraftIssueNotStoredOpenedAgain", "addCake saveDraft openDraft:2 pay:1:otherInvoice:0 restart:proxy502:0"},
    {"KitchenMemoryTheDiskRefused", "table addWater saveDraft diskRefuses restart:refused500:0"},
    {"DraftSaveLostWhileTheDiskRefuses", "addWater diskRefuses readFault:refused422:3 park:stored500:0 restart"},
    {"DamagedRecordOfALineSoldInParts",
     "addWater pay:1:storedProxy502:0 addWater pay:1:lostAnswer:0 pay:1:storedProxy502:0 damageRecord:proxy404:0"},
    {"DraftTicketOnItsWayWhenItsSaleIsLearntStored", "table addWater park slowKitchen pay:0:stored500:0 pay:0:none:0"},
    {"TillClockAheadOfTheBackEnd", "skewClock addWater pay:0:none:0 addCake pay:0:lostAnswer:0 forgetKeys pay:0:none:0"},
    {"APageInPlaceOfTheInvoiceList", "addWater pay:0:none:0 addCake pay:0:lostAnswer:0 forgetKeys restart:page200:4"},
    {"ASaleStoredByItsResendWhileTheDiskRefuses",
     "addCake pay:0:none:0 addCake pay:0:otherInvoice:0 diskRefuses pay:1:keyStripped:0"},
    {"ADraftListThatIsAPageAfterASaveWhoseAnswerWasLost",
     "addCake pay:1:otherInvoice:0 pay:1:otherInvoice:0 readFault:page200:2 saveDraft:storedProxy502:0"},
    {"SessionUnreadAtAStartAndAtThePress",
     "addWater pay:0:none:0 restart:page200:0 readFault:page200:3 addCake pay:0:none:0 pay:0:none:0"},
};

INSTANTIATE_TEST_SUITE_P(Named, SaleWalkPaths, ::testing::Combine(::testing::ValuesIn(kWalkPaths), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<WalkPath, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "KeysKept" : "KeysIgnored");
                         });

// A campaign: ORVO_WALK_SEEDS walks numbered on from ORVO_WALK_FIRST_SEED, keys kept or ignored as
// ORVO_WALK_KEYS says (scripts/sale_walk_campaign runs many of these side by side).
TEST_F(SaleWalk, Campaign) {
  const int count = qEnvironmentVariableIntValue("ORVO_WALK_SEEDS");
  if (count <= 0) GTEST_SKIP() << "set ORVO_WALK_SEEDS to run a campaign";
  const std::uint32_t first = std::uint32_t(qEnvironmentVariableIntValue("ORVO_WALK_FIRST_SEED"));
  const bool keysKept = qEnvironmentVariable("ORVO_WALK_KEYS") != QLatin1String("ignored");
  verbose_ = qEnvironmentVariableIsSet("ORVO_WALK_VERBOSE");
  EXPECT_TRUE(runSeeds(first, count, keysKept, 0));
  std::cout << "walked " << count << " sequences from number " << first << ": " << walkedOrders_ << " orders, "
            << walkedInvoices_ << " invoices stored" << std::endl;
}

// Replays a printed sequence: ORVO_WALK_REPLAY='addCake pay:0:lostAnswer:0 …'.
TEST_F(SaleWalk, Replay) {
  const QString text = qEnvironmentVariable("ORVO_WALK_REPLAY");
  if (text.isEmpty()) GTEST_SKIP() << "set ORVO_WALK_REPLAY to replay a sequence";
  const std::optional<std::vector<WalkStep>> steps = parseWalk(text);
  ASSERT_TRUE(steps.has_value()) << "not a walk: " << text.toStdString();
  const bool keysKept = qEnvironmentVariable("ORVO_WALK_KEYS") != QLatin1String("ignored");
  verbose_ = qEnvironmentVariableIsSet("ORVO_WALK_VERBOSE");
  const std::optional<QString> broken = walk(*steps, keysKept);
  if (verbose_) tell(QStringLiteral("end"));
  EXPECT_FALSE(broken.has_value()) << broken->toStdString();
}

}  // namespace
}  // namespace orvo::test
