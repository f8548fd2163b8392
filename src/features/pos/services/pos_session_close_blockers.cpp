/*
 * Deals with what can hold up closing a cashier session. Unsettled sales are first offered for
 * settling, then the cart, the draft and any sale still unsettled are gathered into one blocking
 * message. Open invoices are released or paid one row at a time, and the session is reloaded after
 * each so its state follows the change. The two row actions report failure by throwing, so their
 * caller has to catch and show it.
 */
#include "features/pos/services/pos_session_close_blockers.h"

#include <QStringList>

#include <vector>

#include "core/models/api_exception.h"
#include "core/providers/invoices_api_provider.h"
#include "core/services/invoice_draft_release.h"
#include "core/services/invoices_api.h"
#include "core/utils/money.h"
#include "core/utils/session_totals.h"
#include "core/utils/split_payment.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

// The first amount above 0 the invoice record names.
double invoiceAmount(const Json& raw) {
  // The order of the keys is the order of preference, and a key whose value parses to 0 or less is
  // passed over: with total_incl_vat at 0 and total_amount at 57.5 the answer is 57.5. 0 means no
  // usable amount.
  for (const char* key : {"total_amount_incl_vat", "total_incl_vat", "total_amount", "amount", "net_amount"}) {
    if (!raw.is_object() || !raw.contains(key)) continue;
    const double amount = parseMoney(raw[key]);
    if (amount > 0) return amount;
  }
  return 0;
}

// A sale of this branch's whose answer never came is still open on this till: the user's own, another
// user's or an older one.
bool saleUnsettled(ProviderContainer& container) {
  const std::shared_ptr<PosCheckoutService> checkout = container.read(posCheckoutProvider);
  return checkout->saleInFlight().has_value() || !checkout->waitingSales().isEmpty();
}

}  // namespace

QCoro::Task<> settleSalesBeforeSessionClose(std::shared_ptr<PosViewContext> view, ProviderContainer& container) {
  if (!saleUnsettled(container)) co_return;
  // The container goes along as a pointer and is used across the wait, so it must outlive this
  // task.
  auto settling = offerSaleInFlightOutcome(std::move(view), &container);
  co_await std::move(settling);
}

// Each reason is tested on its own, so a filled cart and an open draft are both told, joined by a
// space. No value means nothing on this till blocks the close.
std::optional<QString> buildSessionCloseClientBlockerMessage(ProviderContainer& container) {
  QStringList reasons;
  if (!container.read(cartProvider).lines.isEmpty()) reasons << tr(QStringLiteral("pos.session.close_blocked_cart"));
  const std::optional<QString> draftId = container.read(posOrderTypesProvider).draftInvoiceId;
  // A blank draft id counts as no draft.
  if (draftId && !draftId->trimmed().isEmpty()) reasons << tr(QStringLiteral("pos.session.close_blocked_draft"));
  // The same test that starts the settling offer, so a sale left unsettled there still blocks
  // here.
  if (saleUnsettled(container)) reasons << tr(QStringLiteral("pos.session.close_blocked_sale"));
  if (reasons.isEmpty()) return std::nullopt;
  return reasons.join(QLatin1Char(' '));
}

QCoro::Task<> releaseOpenInvoiceBlockerRow(ProviderContainer& container, OpenInvoiceBlocker blocker) {
  const std::optional<qint64> id = resolveOpenInvoiceBlockerId(blocker);
  // Ids start at 1; a missing or lower one is refused before any request goes out.
  if (!id || *id < 1) {
    throw ApiException(QStringLiteral("Could not find this draft. Try Tables → Release, or close session anyway."));
  }
  const std::shared_ptr<InvoicesApi> invoices = container.read(invoicesApiProvider);
  // The release comes first because both reloads should see its result. If it throws, neither
  // reload runs and the error reaches the caller.
  co_await InvoiceDraftRelease::releaseDraft(*invoices, QString::number(*id));
  co_await container.notifier(posTableStatusProvider).refreshNow();
  co_await container.notifier(posSessionProvider).refresh();
}

QCoro::Task<> payOpenInvoiceBlockerRow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                       OpenInvoiceBlocker blocker) {
  // A missing session id becomes 0, so one test covers both a missing and an invalid id.
  const qint64 sessionId = container.read(posSessionProvider).info.cashierSessionId.value_or(0);
  if (sessionId < 1) throw ApiException(QStringLiteral("Open a cashier session first."));
  const std::optional<qint64> id = resolveOpenInvoiceBlockerId(blocker);
  if (!id || *id < 1) {
    throw ApiException(QStringLiteral("Could not resolve this invoice. Pay from Transactions or close session anyway."));
  }
  const QString invoiceId = QString::number(*id);
  const std::shared_ptr<InvoicesApi> invoices = container.read(invoicesApiProvider);

  double amount = blocker.amount.value_or(0);
  // Written as a negation so that NaN is caught too, which a test for amount <= 0 would let
  // through. The invoice is fetched only when the blocker row brought no usable amount.
  if (!(amount > 0)) {
    try {
      const InvoiceRecord invoice = co_await invoices->getInvoice(invoiceId);
      amount = invoiceAmount(invoice.raw);
    } catch (...) {
      // The amount stays unknown.
    }
  }
  // Also the end of a failed lookup above: the amount is then still not above 0, and no payment is
  // sent.
  if (!(amount > 0)) throw ApiException(QStringLiteral("Invalid invoice amount."));

  const QList<PosPaymentMethod> listed = container.read(posPaymentMethodsListProvider);
  const std::vector<PosPaymentMethod> methods(listed.begin(), listed.end());
  Json body = Json::object();
  body["payment_status"] = "close";
  if (const std::optional<SplitPaymentPair> pair = resolveSplitPaymentPair(methods)) {
    // The split dialog needs a live view. Ending here sends no payment and throws nothing.
    if (!view->isMounted()) co_return;
    const std::shared_ptr<PosSessionDialogs> dialogs = container.read(posSessionDialogsProvider);
    const std::optional<SplitPaymentResult> split = co_await dialogs->splitPayment(view, *pair, amount);
    // A dismissed dialog reaches the caller as an exception, before any payment is sent.
    if (!split) throw ApiException(QStringLiteral("Payment cancelled."));
    body["payment_method"] = split->paymentMethod.toStdString();
    body["cashier_session_id"] = sessionId;
    // The rows are attached only when there are some; otherwise the payment method alone describes
    // the payment.
    if (split->splitRows && split->splitRows->is_array() && !split->splitRows->empty()) {
      body["payments"] = *split->splitRows;
    }
  } else {
    // One method (or none): the branch's own method settles it, cash only when the branch lists none.
    const QString method = pickDefaultOpenPaymentMethod(methods).value_or(QStringLiteral("cash"));
    body["payment_method"] = toApiPaymentMethod(method).toStdString();
    body["cashier_session_id"] = sessionId;
  }
  // The reload runs only after the payment went through; a refused payment throws past it.
  co_await invoices->payOpenInvoice(invoiceId, body);
  co_await container.notifier(posSessionProvider).refresh();
}

}  // namespace orvo
