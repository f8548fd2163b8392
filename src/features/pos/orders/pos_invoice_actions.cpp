#include "features/pos/orders/pos_invoice_actions.h"

#include <QLoggingCategory>

#include <cmath>

#include "core/models/api_exception.h"
#include "core/providers/invoices_api_provider.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/money.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_money_requests.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_passcode_guard.h"
#include "platform/async/clock.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcInvoiceActions, "orvo.invoices")

void notify(const PosInvoiceActionCallback& callback, const QString& message, bool isError = false) {
  if (callback) callback(message, isError);
}

bool gone(const std::shared_ptr<PosViewContext>& view) { return !view || !view->isMounted(); }

std::optional<qint64> positive(std::optional<qint64> value) {
  if (value && *value > 0) return value;
  return std::nullopt;
}

QCoro::Task<bool> confirmAction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                const char* titleKey, const char* messageKey, const char* actionKey) {
  PosConfirmRequest request;
  request.title = tr(QLatin1String(titleKey));
  request.message = tr(QLatin1String(messageKey));
  request.confirmLabel = tr(QLatin1String(actionKey));
  request.confirmColor = kPosConfirmRed;
  request.modern = false;
  const std::shared_ptr<PosCheckoutDialogs> dialogs = container.read(posCheckoutDialogsProvider);
  auto asking = dialogs->confirm(view, std::move(request));
  co_return co_await std::move(asking);
}


// The request of a kept return or cancel, sent again as it is.
MoneySend moneySendFor(ProviderContainer& container, const MoneyRequest& request) {
  const std::shared_ptr<InvoicesApi> invoices = container.read(invoicesApiProvider);
  const QString invoiceId = request.invoiceId;
  if (request.kind == MoneyRequestKind::invoiceCancel) {
    return [invoices, invoiceId](Json body, QString key) {
      return invoices->cancelInvoiceOnce(invoiceId, std::move(body), std::move(key));
    };
  }
  return [invoices, invoiceId](Json body, QString key) {
    return invoices->returnInvoiceOnce(invoiceId, std::move(body), std::move(key));
  };
}

// Reads the invoice again into the lists; a failed read is tried once more, then left to the list's next load.
// The invoice as read; none when it could not be read.
QCoro::Task<std::optional<InvoiceRecord>> readInvoiceAgain(ProviderContainer& container, QString invoiceId) {
  const std::shared_ptr<InvoicesApi> invoices = container.read(invoicesApiProvider);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<InvoiceRecord> fetched;
    try {
      auto fetching = invoices->getInvoice(invoiceId);
      fetched = co_await std::move(fetching);
    } catch (const std::exception&) {
      continue;
    }
    try {
      auto replacing = container.notifier(posTransactionsProvider).replaceInvoice(*fetched);
      co_await std::move(replacing);
    } catch (const std::exception&) {
      // The list shows the fetched invoice; only its local copy missed it.
    }
    co_return fetched;
  }
  co_return std::nullopt;
}

// A cancel is made: the lists follow.
QCoro::Task<> followCancel(ProviderContainer& container, QString invoiceId) {
  try {
    auto marking = container.notifier(posTransactionsProvider).markInvoiceCancelled(invoiceId);
    co_await std::move(marking);
  } catch (const std::exception&) {
    qCInfo(lcInvoiceActions) << "invoices.cancel_not_listed" << invoiceId;
  }
  container.notifier(posDraftInvoicesProvider).removeInvoice(invoiceId);
}

QString quantityText(double quantity) { return QString::number(quantity, 'g', 10); }

QString unknownKey(MoneyRequestKind kind) {
  return kind == MoneyRequestKind::invoiceCancel ? QStringLiteral("pos.money.unknown_cancel")
                                                 : QStringLiteral("pos.money.unknown_return");
}

// What became of a request sent under its key, told to the cashier, and the lists brought up to date. True
// when it is settled.
QCoro::Task<bool> tellOutcome(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                              MoneyRequest request, MoneyOutcome outcome, PosInvoiceActionCallback callback,
                              QString madeKey) {
  // Once the view that started it is gone, the action reports nothing more.
  if (gone(view)) co_return outcome.fate != MoneyFate::unknown;
  if (outcome.fate == MoneyFate::made && request.kind == MoneyRequestKind::invoiceCancel) {
    auto following = followCancel(container, request.invoiceId);
    co_await std::move(following);
  } else {
    // A return made, or anything not made or not known: the row shows what the back end holds now, when it
    // can be read.
    auto reading = readInvoiceAgain(container, request.invoiceId);
    co_await std::move(reading);
  }
  if (gone(view)) co_return outcome.fate != MoneyFate::unknown;
  switch (outcome.fate) {
    case MoneyFate::made: {
      // A return just made tells the refund it made, as the back end's credit note gives it.
      const Json& note = outcome.reply.body.contains("data") ? outcome.reply.body["data"] : outcome.reply.body;
      const auto refund = note.is_object() ? note.find("amount") : note.end();
      if (madeKey == QLatin1String("pos.transactions.return_line_success") && note.is_object() && refund != note.end() &&
          refund->is_number()) {
        notify(callback, tr(QStringLiteral("pos.transactions.return_line_refunded"),
                            {{QStringLiteral("amount"), QString::number(refund->get<double>(), 'f', 2)}}));
      } else {
        notify(callback, tr(madeKey));
      }
      break;
    }
    case MoneyFate::notMade:
      notify(callback, tr(QStringLiteral("pos.money.not_made"), {{QStringLiteral("reason"), moneyFailureText(outcome.failure)}}),
             true);
      break;
    case MoneyFate::unknown:
      notify(callback, tr(unknownKey(request.kind)), true);
      break;
  }
  co_return outcome.fate != MoneyFate::unknown;
}

// Sends a new return or cancel under its own key, its record kept until its fate is known.
QCoro::Task<MoneyOutcome> sendNew(ProviderContainer& container, MoneyRequest request) {
  const std::shared_ptr<PosMoneyRequests> money = container.read(posMoneyRequestsProvider);
  std::optional<MoneyRequest> started = money->begin(std::move(request));
  if (!started) throw ApiException(tr(QStringLiteral("pos.money.no_till")));
  MoneySend sending = moneySendFor(container, *started);
  auto sent = money->send(*started, std::move(sending));
  co_return co_await std::move(sent);
}

// A kept request the till may not send again by itself: the invoice is read afresh and the cashier is told
// what it shows. A cancel is settled by the read (an invoice cancelled or not); a return, which a read cannot
// prove, is sent again only when the cashier says so. False when the invoice could not be read or a request
// sent again is still not known.
QCoro::Task<bool> settleByReading(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                  MoneyRequest kept, PosInvoiceActionCallback callback) {
  const std::shared_ptr<PosMoneyRequests> money = container.read(posMoneyRequestsProvider);
  auto reading = readInvoiceAgain(container, kept.invoiceId);
  const std::optional<InvoiceRecord> fresh = co_await std::move(reading);
  if (!fresh) {
    if (!gone(view)) notify(callback, tr(QStringLiteral("pos.money.check_failed")), true);
    co_return false;
  }
  if (kept.kind == MoneyRequestKind::invoiceCancel) {
    const bool cancelled = isInvoiceCancelled(fresh->raw);
    auto dropping = money->drop(kept, cancelled ? QStringLiteral("read: cancelled") : QStringLiteral("read: not cancelled"));
    co_await std::move(dropping);
    if (cancelled) {
      auto following = followCancel(container, kept.invoiceId);
      co_await std::move(following);
    }
    if (!gone(view)) {
      notify(callback, tr(cancelled ? QStringLiteral("pos.money.read_cancel_made")
                                    : QStringLiteral("pos.money.read_cancel_not_made")),
             !cancelled);
    }
    co_return true;
  }
  std::optional<InvoiceReturnLine> line;
  for (const InvoiceReturnLine& one : parseInvoiceReturnLines(fresh->raw)) {
    if (QString::number(one.lineId) == kept.lineId) line = one;
  }
  double quantity = 0;
  if (const Json items = kept.body.value("items", Json::array()); items.is_array() && !items.empty()) {
    quantity = items[0].value("quantity", Json(0)).is_number() ? items[0]["quantity"].get<double>() : 0;
  }
  PosConfirmRequest question;
  question.title = tr(QStringLiteral("pos.money.ask_title"));
  question.message = tr(QStringLiteral("pos.money.ask_return"),
                        {{QStringLiteral("quantity"), quantityText(quantity)},
                         {QStringLiteral("product"), line ? line->displayName() : QLatin1Char('#') + kept.lineId},
                         {QStringLiteral("returned"), quantityText(line ? line->returnedQuantity : 0)},
                         {QStringLiteral("returnable"), quantityText(line ? line->returnableQuantity : 0)}});
  question.confirmLabel = tr(QStringLiteral("pos.money.send_again"));
  question.confirmColor = kPosConfirmRed;
  const std::shared_ptr<PosCheckoutDialogs> dialogs = container.read(posCheckoutDialogsProvider);
  auto asking = dialogs->confirm(view, std::move(question));
  const bool again = co_await std::move(asking);
  if (!again) {
    // The cashier's word, having seen what the back end holds.
    auto dropping = money->drop(kept, QStringLiteral("the cashier: not sent again"));
    co_await std::move(dropping);
    if (!gone(view)) notify(callback, tr(QStringLiteral("pos.money.not_sent_again")));
    co_return true;
  }
  MoneySend sending = moneySendFor(container, kept);
  auto sent = money->send(kept, std::move(sending));
  MoneyOutcome outcome = co_await std::move(sent);
  auto telling = tellOutcome(view, container, kept, std::move(outcome), callback, QStringLiteral("pos.transactions.return_line_success"));
  co_return co_await std::move(telling);
}

// Settles every request kept on the invoice before anything new goes out on it. True when none was kept, so
// the action goes on; otherwise the cashier was told what became of them and the press ends there.
QCoro::Task<bool> nothingKeptOn(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                QString invoiceId, PosInvoiceActionCallback callback) {
  const std::shared_ptr<PosMoneyRequests> money = container.read(posMoneyRequestsProvider);
  const QList<MoneyRequest> kept = money->kept(MoneyRequest::invoiceSubject(invoiceId));
  if (kept.isEmpty()) co_return true;
  for (const MoneyRequest& request : kept) {
    bool settled = false;
    if (money->mayResend(request)) {
      // The back end keeps keys: the same body under the same key is acted on once, whatever came before.
      MoneySend sending = moneySendFor(container, request);
      auto sent = money->send(request, std::move(sending));
      MoneyOutcome outcome = co_await std::move(sent);
      auto telling = tellOutcome(view, container, request, std::move(outcome), callback,
                                 request.kind == MoneyRequestKind::invoiceCancel
                                     ? QStringLiteral("pos.money.made_cancel")
                                     : QStringLiteral("pos.money.made_return"));
      settled = co_await std::move(telling);
    } else {
      auto settling = settleByReading(view, container, request, callback);
      settled = co_await std::move(settling);
    }
    if (!settled) break;
  }
  co_return false;
}

}  // namespace

QString normalizeReturnPaymentMethod(const std::optional<QString>& paymentMethod) {
  const QString method = paymentMethod.value_or(QStringLiteral("cash")).trimmed().toLower();
  for (const char* card : {"card", "mada", "visa"}) {
    if (method.contains(QLatin1String(card))) return QStringLiteral("card");
  }
  if (method.contains(QLatin1String("bank")) || method.contains(QLatin1String("transfer"))) {
    return QStringLiteral("bank_transfer");
  }
  return QStringLiteral("cash");
}

Json buildInvoiceReturnBody(qint64 lineId, double quantity, const QString& inventoryTreatment,
                            const Json& rawInvoice, std::optional<qint64> cashierSessionId,
                            std::optional<qint64> terminalId, const QDate& paymentDate) {
  Json item = Json::object();
  item["line_id"] = lineId;
  const bool whole = std::isfinite(quantity) && std::floor(quantity) == quantity && std::abs(quantity) < 9e15;
  item["quantity"] = whole ? Json(static_cast<qint64>(quantity)) : Json(quantity);
  const QString treatment = inventoryTreatment.trimmed().toLower();
  const bool known = treatment == QLatin1String("restock") || treatment == QLatin1String("damaged") ||
                     treatment == QLatin1String("none");
  item["inventory_treatment"] = (known ? treatment : QStringLiteral("restock")).toStdString();

  Json body = Json::object();
  body["items"] = Json::array({item});
  body["payment_method"] = normalizeReturnPaymentMethod(resolveInvoicePaymentMethod(rawInvoice)).toStdString();
  body["payment_date"] = paymentDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  if (positive(cashierSessionId)) body["cashier_session_id"] = *cashierSessionId;
  if (positive(terminalId)) body["pos_terminal_id"] = *terminalId;
  return body;
}

QCoro::Task<> returnInvoiceLineTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                           InvoiceRecord invoice, InvoiceReturnLine line,
                                           PosInvoiceActionCallback callback, bool useModern) {
  // A return or a cancel of this invoice whose answer never came is settled first, also when the row (read
  // before it was made) offers nothing more to return.
  auto settling = nothingKeptOn(view, container, invoice.id, callback);
  if (!co_await std::move(settling) || gone(view)) co_return;
  if (line.lineId <= 0 || !(line.returnableQuantity > 0) || !isInvoiceIssued(invoice.raw) ||
      isInvoiceCancelled(invoice.raw)) {
    co_return;
  }
  const std::shared_ptr<PosInvoiceActionDialogs> dialogs = container.read(posInvoiceActionDialogsProvider);
  auto asking = dialogs->showReturnLineQtyDialog(view, line, useModern);
  const std::optional<ReturnLineQtyResult> answer = co_await std::move(asking);
  if (!answer || gone(view)) co_return;
  // The quantity dialog offers a returnable quantity within a millionth of a whole number as that whole
  // number (3.9999996 as 4): that answer is the quantity the cashier was offered, not too much.
  constexpr double kReturnableTolerance = 0.000001;
  if (!(answer->quantity > 0) || answer->quantity > line.returnableQuantity + kReturnableTolerance) co_return;

  auto verifying = verifyPosPasscodeForAction(view, container, PosPasscodeAction::returnRefundInvoice, useModern);
  const bool allowed = co_await std::move(verifying);
  if (!allowed || gone(view)) co_return;

  const PosSessionInfo session = container.read(posSessionProvider).info;
  MoneyRequest request;
  request.kind = MoneyRequestKind::invoiceReturn;
  request.invoiceId = invoice.id;
  request.lineId = QString::number(line.lineId);
  request.body = buildInvoiceReturnBody(line.lineId, answer->quantity, answer->inventoryTreatment, invoice.raw,
                                        session.cashierSessionId, session.terminalId,
                                        systemClock().now().toLocalTime().date());
  std::optional<MoneyOutcome> outcome;
  std::optional<QString> failure;
  try {
    auto sending = sendNew(container, request);
    outcome = co_await std::move(sending);
  } catch (const ApiException& e) {
    failure = e.message();
  }
  if (failure) {
    if (!gone(view)) notify(callback, *failure, true);
    co_return;
  }
  // Reading the invoice again only brings the list up to date: a failed read never turns the made return
  // into a reported failure (which would invite the cashier to return the line again). A return whose answer
  // never came is told as one that may have been made.
  auto telling = tellOutcome(view, container, request, std::move(*outcome), callback,
                             QStringLiteral("pos.transactions.return_line_success"));
  co_await std::move(telling);
}

QCoro::Task<> payInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                    InvoiceRecord invoice, PosInvoiceActionCallback callback) {
  const std::optional<qint64> sessionId = container.read(posSessionProvider).info.cashierSessionId;
  if (!sessionId || *sessionId < 1) {
    notify(callback, tr(QStringLiteral("pos.session.open_first")), true);
    co_return;
  }
  Json body = Json::object();
  body["payment_status"] = "close";
  body["payment_method"] = "cash";
  body["cashier_session_id"] = *sessionId;
  std::optional<QString> failure;
  try {
    auto paying = container.read(invoicesApiProvider)->payOpenInvoice(invoice.id, body);
    const InvoiceRecord paid = co_await std::move(paying);
    if (gone(view)) co_return;
    notify(callback, tr(QStringLiteral("pos.transactions.pay_success")));
    auto listing = container.notifier(posTransactionsProvider)
                       .upsertFromCheckout(paid, QStringLiteral("close"), QStringLiteral("cash"));
    co_await std::move(listing);
  } catch (const ApiException& e) {
    failure = e.message();
  }
  if (failure && !gone(view)) notify(callback, *failure, true);
}

QCoro::Task<> cancelInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                       InvoiceRecord invoice, PosInvoiceActionCallback callback) {
  // A return or a cancel of this invoice whose answer never came is settled first.
  auto settling = nothingKeptOn(view, container, invoice.id, callback);
  if (!co_await std::move(settling) || gone(view)) co_return;
  auto asking = confirmAction(view, container, "pos.transactions.cancel_title", "pos.transactions.cancel_confirm",
                              "pos.transactions.cancel_action");
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || gone(view)) co_return;
  if (isInvoiceIssued(invoice.raw)) {
    auto verifying = verifyPosPasscodeForAction(view, container, PosPasscodeAction::returnRefundInvoice, false);
    const bool allowed = co_await std::move(verifying);
    if (!allowed || gone(view)) co_return;
  }
  MoneyRequest request;
  request.kind = MoneyRequestKind::invoiceCancel;
  request.invoiceId = invoice.id;
  if (const auto sessionId = positive(container.read(posSessionProvider).info.cashierSessionId)) {
    request.body["cashier_session_id"] = *sessionId;
  }
  std::optional<MoneyOutcome> outcome;
  std::optional<QString> failure;
  try {
    auto sending = sendNew(container, request);
    outcome = co_await std::move(sending);
  } catch (const ApiException& e) {
    failure = e.message();
  }
  if (failure) {
    if (!gone(view)) notify(callback, *failure, true);
    co_return;
  }
  auto telling = tellOutcome(view, container, request, std::move(*outcome), callback,
                             QStringLiteral("pos.transactions.cancel_success"));
  co_await std::move(telling);
}

QCoro::Task<> deleteDraftInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                            InvoiceRecord invoice, PosInvoiceActionCallback callback) {
  auto asking = confirmAction(view, container, "pos.transactions.delete_draft_title",
                              "pos.transactions.delete_draft_confirm", "pos.transactions.delete_action");
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || gone(view)) co_return;
  std::optional<QString> failure;
  try {
    auto deleting = container.read(invoicesApiProvider)->deleteDraftInvoice(invoice.id);
    co_await std::move(deleting);
  } catch (const ApiException& e) {
    failure = e.message();
  }
  if (failure) {
    if (!gone(view)) notify(callback, *failure, true);
    co_return;
  }
  // The draft is gone on the back end: the lists and the live order follow even when the view closed
  // meanwhile, or the live order would go on continuing a draft that no longer exists.
  if (!gone(view)) notify(callback, tr(QStringLiteral("pos.transactions.delete_draft_success")));
  container.notifier(posDraftInvoicesProvider).removeInvoice(invoice.id);
  resetPosAfterDeletedDraft(container, invoice.id);
}

void resetPosAfterDeletedDraft(ProviderContainer& container, const QString& draftId) {
  const QString id = draftId.trimmed();
  if (id.isEmpty()) return;
  const PosOrderTypesState order = container.read(posOrderTypesProvider);
  const bool continues =
      (order.draftInvoiceId && order.draftInvoiceId->trimmed() == id) ||
      (order.selectedTable && order.selectedTable->draftInvoiceId && order.selectedTable->draftInvoiceId->trimmed() == id);
  // The active tab's order is the live one; the copy the tab keeps dates from the last switch and may
  // still hold a draft the live order has left since.
  PosOrderTabsNotifier& tabs = container.notifier(posOrderTabsProvider);
  tabs.captureActiveTab();
  const bool activeEmptied = tabs.discardDeletedDraft(id);
  if (continues || activeEmptied) {
    if (continues && !activeEmptied) container.notifier(cartProvider).voidOrder();
    container.notifier(posOrderTypesProvider).clearTableSession();
    container.notifier(sendInvoiceSmsOnCheckoutProvider).clear();
  }
  try {
    container.read(kitchenSnapshotStorageProvider)->clearDraft(id);
  } catch (const std::exception&) {
    qCInfo(lcInvoiceActions) << "invoices.kitchen_snapshot_not_cleared" << id;
  }
}

QCoro::Task<> printInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                      QString invoiceId, PosInvoiceActionCallback callback) {
  auto printing = container.read(posCheckoutProvider)->printInvoice(invoiceId);
  const std::optional<QString> failure = co_await std::move(printing);
  if (gone(view)) co_return;
  if (!failure) {
    notify(callback, tr(QStringLiteral("pos.transactions.print_sent")));
  } else {
    notify(callback, *failure, true);
  }
}

QCoro::Task<bool> openDraftInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                              InvoiceRecord invoice, PosInvoiceActionCallback callback) {
  std::optional<QString> failure;
  try {
    auto loading = container.read(posOrderLoaderProvider)->loadDraftInvoice(invoice.id);
    const PosCheckoutResult result = co_await std::move(loading);
    if (gone(view)) co_return false;
    QString message = result.message.value_or(QString());
    if (message.isEmpty()) {
      message = tr(result.success ? QStringLiteral("pos.transactions.open_draft_success")
                                  : QStringLiteral("pos.transactions.open_draft_failed"));
    }
    notify(callback, message, !result.success);
    co_return result.success;
  } catch (const ApiException& e) {
    failure = e.message();
  }
  if (failure && !gone(view)) notify(callback, *failure, true);
  co_return false;
}

namespace {

enum class SendChannel { sms, whatsapp };

QCoro::Task<> sendInvoice(std::shared_ptr<PosViewContext> view, ProviderContainer& container, InvoiceRecord invoice,
                          PosInvoiceActionCallback callback, bool useModern, SendChannel channel) {
  if (isInvoiceCancelled(invoice.raw)) co_return;
  const QString country = resolveInvoiceCustomerCountry(invoice.raw);
  const QString phone = resolveInvoiceCustomerPhone(invoice.raw).value_or(QString());
  const std::shared_ptr<PosInvoiceActionDialogs> dialogs = container.read(posInvoiceActionDialogsProvider);
  bool sent = false;
  if (channel == SendChannel::sms) {
    auto sending = dialogs->showSendInvoiceSmsDialog(view, country, phone, invoice.id, useModern);
    sent = co_await std::move(sending);
  } else {
    auto sending = dialogs->showSendInvoiceWhatsappDialog(view, country, phone, invoice.id, useModern);
    sent = co_await std::move(sending);
  }
  if (!sent || gone(view)) co_return;
  notify(callback, tr(channel == SendChannel::sms ? QStringLiteral("pos.sms.send_success")
                                                  : QStringLiteral("pos.whatsapp.send_success")));
}

}  // namespace

QCoro::Task<> sendInvoiceSmsTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                        InvoiceRecord invoice, PosInvoiceActionCallback callback, bool useModern) {
  auto sending = sendInvoice(std::move(view), container, std::move(invoice), std::move(callback), useModern,
                             SendChannel::sms);
  co_await std::move(sending);
}

QCoro::Task<> sendInvoiceWhatsappTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                             InvoiceRecord invoice, PosInvoiceActionCallback callback,
                                             bool useModern) {
  auto sending = sendInvoice(std::move(view), container, std::move(invoice), std::move(callback), useModern,
                             SendChannel::whatsapp);
  co_await std::move(sending);
}

}  // namespace orvo
