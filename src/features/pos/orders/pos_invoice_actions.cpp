#include "features/pos/orders/pos_invoice_actions.h"

#include <QLoggingCategory>

#include <cmath>

#include "core/models/api_exception.h"
#include "core/providers/invoices_api_provider.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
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
  const Json body = buildInvoiceReturnBody(line.lineId, answer->quantity, answer->inventoryTreatment, invoice.raw,
                                           session.cashierSessionId, session.terminalId,
                                           systemClock().now().toLocalTime().date());
  const std::shared_ptr<InvoicesApi> invoices = container.read(invoicesApiProvider);
  std::optional<QString> failure;
  try {
    auto returning = invoices->returnInvoice(invoice.id, body);
    co_await std::move(returning);
  } catch (const ApiException& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    failure = ApiJson::messageFor(e, tr(QStringLiteral("pos.transactions.return_line_failed")));
  }
  if (failure) {
    if (!gone(view)) notify(callback, *failure, true);
    co_return;
  }
  // The return is made. Reading the invoice again only brings the list up to date: a failed read is tried
  // once more, then left to the list's next load, and never turns the made return into a reported failure
  // (which would invite the cashier to return the line again).
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<InvoiceRecord> fetched;
    try {
      auto fetching = invoices->getInvoice(invoice.id);
      fetched = co_await std::move(fetching);
    } catch (const std::exception&) {
      continue;
    }
    if (gone(view)) co_return;
    try {
      auto replacing = container.notifier(posTransactionsProvider).replaceInvoice(*fetched);
      co_await std::move(replacing);
    } catch (const std::exception&) {
      // The list shows the fetched invoice; only its local copy missed it.
    }
    break;
  }
  if (gone(view)) co_return;
  notify(callback, tr(QStringLiteral("pos.transactions.return_line_success")));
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
  auto asking = confirmAction(view, container, "pos.transactions.cancel_title", "pos.transactions.cancel_confirm",
                              "pos.transactions.cancel_action");
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || gone(view)) co_return;
  if (isInvoiceIssued(invoice.raw)) {
    auto verifying = verifyPosPasscodeForAction(view, container, PosPasscodeAction::returnRefundInvoice, false);
    const bool allowed = co_await std::move(verifying);
    if (!allowed || gone(view)) co_return;
  }
  Json body = Json::object();
  if (const auto sessionId = positive(container.read(posSessionProvider).info.cashierSessionId)) {
    body["cashier_session_id"] = *sessionId;
  }
  std::optional<QString> failure;
  try {
    auto cancelling = container.read(invoicesApiProvider)->cancelInvoice(invoice.id, body);
    co_await std::move(cancelling);
    if (gone(view)) co_return;
    notify(callback, tr(QStringLiteral("pos.transactions.cancel_success")));
    auto marking = container.notifier(posTransactionsProvider).markInvoiceCancelled(invoice.id);
    co_await std::move(marking);
    container.notifier(posDraftInvoicesProvider).removeInvoice(invoice.id);
  } catch (const ApiException& e) {
    failure = e.message();
  }
  if (failure && !gone(view)) notify(callback, *failure, true);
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
