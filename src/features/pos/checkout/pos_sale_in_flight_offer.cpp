/*
 * Puts sales whose answer never came before the cashier: the checkout service settles an attempt,
 * and the coroutines here turn the outcome it returns into a notification, a question or an offer
 * to print. offerSaleInFlightOutcome shows the notices of dropped sales, then the user's own sale,
 * then the branch's waiting ones. Both of those paths hand an unclear outcome to
 * askAboutUnclearSale, which passes the cashier's word back through decideSale. A dialog or
 * request can outlast the screen, so view->isMounted() is checked after an await before the view
 * is used again. Nothing is kept here between calls; sales, cart and settings are read through the
 * container.
 */
#include "features/pos/checkout/pos_sale_in_flight_offer.h"

#include "core/settings/models/pos_screen_layout.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/checkout/invoice_listing.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

PosConfirmRequest waitingRequest(ProviderContainer* container, QString title, QString message, QString confirm,
                                 QColor color) {
  PosConfirmRequest request;
  request.title = std::move(title);
  request.message = std::move(message);
  request.confirmLabel = std::move(confirm);
  request.confirmColor = color;
  // The layout is read when the request is built, so two questions asked one after the other each
  // follow the setting of their moment.
  request.modern = container->read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
  return request;
}

// A name of nothing but spaces counts as missing: with user id 17 the text is then "#17".
QString saleUserText(const SaleInFlight& sale) {
  return sale.userName.trimmed().isEmpty() ? QLatin1Char('#') + sale.userId : sale.userName.trimmed();
}

// The time is shown in the till's own time zone: 12:30 UTC reads 14:30 on a till two hours ahead.
QString saleTimeText(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

}  // namespace

QString waitingSaleText(const SaleInFlight& sale, const QList<SaleCandidate>& mayBeStoredAs) {
  QStringList lines = saleLineTexts(sale);
  // The candidates become one more entry after the product lines and share their placeholder, so
  // without candidates the message has no gap or empty heading.
  if (!mayBeStoredAs.isEmpty()) {
    lines << tr(QStringLiteral("pos.checkout.in_flight.waiting_candidates"),
                {{QStringLiteral("invoices"), saleCandidatesText(mayBeStoredAs)}});
  }
  // The total is worked out from the lines that were sent, as no invoice is known to be the sale
  // yet. Two at 5.00 less 10 percent make 9.00, and with 15 percent VAT the text says 10.35.
  return tr(QStringLiteral("pos.checkout.in_flight.waiting_message"),
            {{QStringLiteral("user"), saleUserText(sale)},
             {QStringLiteral("time"), saleTimeText(sale.startedAt)},
             {QStringLiteral("lines"), lines.join(QLatin1Char('\n'))},
             {QStringLiteral("total"), QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2)}});
}

// An empty result means decideSale was not called, so the sale stays as it was. Once it has been
// called, every way out returns the decision, even when the screen has closed meanwhile. The
// shared view lives as long as the coroutine holds it; the container is a plain pointer and must
// outlive the awaits.
QCoro::Task<std::optional<SaleDecision>> askAboutUnclearSale(std::shared_ptr<PosViewContext> view,
                                                              ProviderContainer* container,
                                                              SaleInFlightRecovery unclear, bool ownSale) {
  // The sale is dereferenced further down without another check, which relies on this return.
  if (!unclear.sale) co_return std::nullopt;
  const std::shared_ptr<PosCheckoutService> checkout = container->read(posCheckoutProvider);
  const std::shared_ptr<PosCheckoutDialogs> dialogs = container->read(posCheckoutDialogsProvider);
  const QString invoices = saleCandidatesText(unclear.candidates);
  QString message;
  // Another user's sale is described in full, since the cashier asked may not have rung it up. For
  // their own sale the candidates are enough; with none, looked chooses between two texts, both
  // naming the start of the time looked through.
  if (!ownSale) {
    message = waitingSaleText(*unclear.sale, unclear.candidates);
  } else if (unclear.candidates.isEmpty()) {
    message = tr(unclear.looked ? QStringLiteral("pos.checkout.in_flight.unclear_none_message")
                                : QStringLiteral("pos.checkout.in_flight.unclear_unseen_message"),
                 {{QStringLiteral("since"), saleLookedSinceText(unclear.lookedSince)}});
  } else {
    message = tr(QStringLiteral("pos.checkout.in_flight.unclear_message"), {{QStringLiteral("invoices"), invoices}});
  }
  const QString title = tr(ownSale ? QStringLiteral("pos.checkout.in_flight.unclear_title")
                                   : QStringLiteral("pos.checkout.in_flight.waiting_title"));
  // The answer that never takes the money twice comes first and is the green one: it is in Transactions, so
  // it is closed here and nothing is sent or put back (another user's sale is dropped, told to its user).
  auto askingStored = dialogs->confirm(
      view, waitingRequest(container, title, message, tr(QStringLiteral("pos.checkout.in_flight.unclear_stored")),
                           kPosConfirmGreen));
  const bool stored = co_await std::move(askingStored);
  // A "stored" answer given as the screen closed is discarded here, and the sale remains
  // undecided.
  if (!view->isMounted()) co_return std::nullopt;
  std::optional<SaleDecision> decision;
  std::optional<QString> storedAs;
  if (stored) {
    decision = SaleDecision::stored;
    // Which of the invoices named it is, so that its receipt can be offered and "Last order" reprints it.
    if (unclear.candidates.size() == 1) {
      // The question already named this single invoice, so the yes to it settles which one it is.
      storedAs = unclear.candidates.first().id;
    } else {
      // Several candidates are asked about one by one until one is picked: with 9004 and 9005, a
      // no and then a yes gives 9005. With no candidates, or a no to each, storedAs stays empty
      // and the sale is still closed as stored, only without a named invoice.
      for (const SaleCandidate& candidate : unclear.candidates) {
        auto picking = dialogs->confirm(
            view, waitingRequest(container, title,
                                 tr(QStringLiteral("pos.checkout.in_flight.unclear_pick_message"),
                                    {{QStringLiteral("invoice"), saleCandidatesText({candidate})}}),
                                 tr(QStringLiteral("pos.checkout.in_flight.unclear_pick")), kPosConfirmGreen));
        const bool picked = co_await std::move(picking);
        // Closing the screen halfway through the picking drops the earlier "stored" answer too, as
        // nothing has been passed on yet.
        if (!view->isMounted()) co_return std::nullopt;
        if (picked) {
          storedAs = candidate.id;
          break;
        }
      }
    }
  } else {
    // Not in Transactions: its order is sold again, asked apart and in red, as it takes the money twice
    // should the sale be stored after all.
    auto askingPutBack = dialogs->confirm(
        view, waitingRequest(container, title, tr(QStringLiteral("pos.checkout.in_flight.unclear_put_back_message")),
                             tr(QStringLiteral("pos.checkout.in_flight.unclear_restore")), kPosConfirmRed));
    const bool notStored = co_await std::move(askingPutBack);
    if (!view->isMounted()) co_return std::nullopt;
    // Selling the order again takes two answers: no to "stored", then yes here. A no to both
    // leaves decision empty.
    if (notStored) decision = SaleDecision::notStored;
  }
  // Left undecided, it is asked about again before the next sale.
  if (!decision) co_return std::nullopt;
  // The service returns its own outcome, which the code below checks beside the decision before it
  // tells the cashier anything.
  auto deciding = checkout->decideSale(*unclear.sale, *decision, storedAs);
  const SaleInFlightRecovery decided = co_await std::move(deciding);
  if (!view->isMounted()) co_return decision;
  if (*decision == SaleDecision::notStored && decided.outcome == SaleInFlightRecovery::Outcome::notCompleted) {
    // Three cases: no order tab could take the order, which is a warning; it was put back just
    // now, which is said; or it was restored without being put back now, which passes in silence.
    if (!decided.orderRestored) {
      view->showNotification(tr(QStringLiteral("pos.checkout.in_flight.no_tab")), PosNotificationKind::warning);
    } else if (decided.putBackNow) {
      view->showNotification(tr(QStringLiteral("pos.checkout.in_flight.put_back")), PosNotificationKind::warning);
    }
  }
  // Only a sale both decided and confirmed as stored goes on to the cart warning and the receipt.
  if (*decision != SaleDecision::stored || decided.outcome != SaleInFlightRecovery::Outcome::completed) {
    co_return decision;
  }
  if (decided.cartHoldsItsLines) {
    // The order rung up again: said now, and again at its next press.
    if (const std::optional<PosEarlierSaleAttempt> mark = container->read(cartProvider).earlierAttempt) {
      view->showNotification(saleLinesHeldText(*mark), PosNotificationKind::warning);
    }
  }
  // No id comes back when, for instance, no candidate was picked. Another user's sale then ends
  // without a word, and there is no receipt to offer.
  if (!decided.invoiceId) {
    // Own sale: the till cannot print what it cannot name.
    if (ownSale) {
      view->showNotification(tr(QStringLiteral("pos.checkout.in_flight.unclear_no_invoice")), PosNotificationKind::warning);
    }
    co_return decision;
  }
  // The customer is owed the receipt of the sale just closed.
  auto askingPrint = dialogs->confirm(
      view, waitingRequest(container, tr(QStringLiteral("pos.checkout.in_flight.completed_title")),
                           tr(QStringLiteral("pos.checkout.in_flight.unclear_receipt_message"),
                              {{QStringLiteral("invoice"), rememberedInvoiceNameText(*decided.invoiceId)}}),
                           tr(QStringLiteral("pos.checkout.in_flight.print_receipt")), kPosConfirmGreen));
  const bool print = co_await std::move(askingPrint);
  // Declining the receipt changes nothing about the sale, which is already decided.
  if (!print || !view->isMounted()) co_return decision;
  auto printing = checkout->printRecoveredSale(decided);
  const PosCheckoutResult printed = co_await std::move(printing);
  if (!view->isMounted()) co_return decision;
  view->showNotification(printed.message.value_or(QString()),
                         printed.success ? PosNotificationKind::success : PosNotificationKind::error);
  co_return decision;
}

// False also when the screen closes or the back end cannot be asked, so a caller must not read it
// as "the cashier declined".
QCoro::Task<bool> offerWaitingSales(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  const std::shared_ptr<PosCheckoutService> checkout = container->read(posCheckoutProvider);
  const std::shared_ptr<PosCheckoutDialogs> dialogs = container->read(posCheckoutDialogsProvider);
  // One sale is finished before the next is begun. Its user and start time are read again after
  // the awaits, so the list being walked has to stay intact until the loop ends.
  for (const SaleInFlight& sale : checkout->waitingSales()) {
    auto settling = checkout->settleSale(sale);
    const SaleInFlightRecovery settled = co_await std::move(settling);
    if (!view->isMounted()) co_return false;
    switch (settled.outcome) {
      case SaleInFlightRecovery::Outcome::none:
        continue;
      case SaleInFlightRecovery::Outcome::unknown:
        // Asked again before the next sale.
        view->showNotification(tr(QStringLiteral("pos.checkout.in_flight.unknown")), PosNotificationKind::warning);
        // This ends the whole round, not just this sale: with three waiting and the second
        // unknown, the third is not tried.
        co_return false;
      case SaleInFlightRecovery::Outcome::notCompleted:
        view->showNotification(tr(settled.orderRestored ? QStringLiteral("pos.checkout.in_flight.waiting_not_stored")
                                                        : QStringLiteral("pos.checkout.in_flight.not_completed_no_tab"),
                                  {{QStringLiteral("user"), saleUserText(sale)},
                                   {QStringLiteral("time"), saleTimeText(sale.startedAt)}}),
                               PosNotificationKind::warning);
        continue;
      case SaleInFlightRecovery::Outcome::unclear: {
        // The false selects the waiting wording. The decision returned is not needed here, because
        // the last line asks the service what still waits.
        auto asking = askAboutUnclearSale(view, container, settled, false);
        co_await std::move(asking);
        if (!view->isMounted()) co_return false;
        continue;
      }
      // The break leaves only the switch; the other outcomes have gone on to the next sale or
      // returned. The total shown below is the stored invoice's own, not one worked out from the
      // sale's lines.
      case SaleInFlightRecovery::Outcome::completed:
        break;
    }
    // Stored: settled, nothing put back; its receipt is offered.
    auto askingPrint = dialogs->confirm(
        view, waitingRequest(container, tr(QStringLiteral("pos.checkout.in_flight.completed_title")),
                             tr(QStringLiteral("pos.checkout.in_flight.waiting_stored"),
                                {{QStringLiteral("user"), saleUserText(sale)},
                                 {QStringLiteral("time"), saleTimeText(sale.startedAt)},
                                 {QStringLiteral("invoice"), rememberedInvoiceNameText(settled.invoiceId.value_or(QString()))},
                                 {QStringLiteral("total"),
                                  QString::number(resolveInvoiceTotalInclVat(settled.invoice.raw), 'f', 2)}}),
                             tr(QStringLiteral("pos.checkout.in_flight.print_receipt")), kPosConfirmGreen));
    const bool print = co_await std::move(askingPrint);
    if (!view->isMounted()) co_return false;
    if (!print) continue;
    auto printing = checkout->printRecoveredSale(settled);
    const PosCheckoutResult printed = co_await std::move(printing);
    if (!view->isMounted()) co_return false;
    view->showNotification(printed.message.value_or(QString()),
                           printed.success ? PosNotificationKind::success : PosNotificationKind::error);
  }
  // The service is asked afresh instead of counting answers, so one sale left undecided is enough
  // to give false.
  co_return checkout->waitingSales().isEmpty();
}

QCoro::Task<> offerSaleInFlightOutcome(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  // A sale of this user's another cashier settled here since their last sign-in.
  for (const DroppedSaleNotice& notice : container->read(posCheckoutProvider)->takeDroppedSaleNotices()) {
    view->showNotification(tr(QStringLiteral("pos.checkout.in_flight.dropped_notice"),
                              {{QStringLiteral("time"), saleTimeText(notice.startedAt)},
                               {QStringLiteral("total"), QString::number(notice.total, 'f', 2)},
                               {QStringLiteral("user"), notice.droppedBy}}),
                           PosNotificationKind::warning);
  }
  // The own sale is awaited to its end before the waiting ones start, so their dialogs do not
  // overlap.
  auto own = offerOwnSaleInFlight(view, container);
  co_await std::move(own);
  if (!view->isMounted()) co_return;
  auto waiting = offerWaitingSales(view, container);
  co_await std::move(waiting);
}

QCoro::Task<> offerOwnSaleInFlight(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  const std::shared_ptr<PosCheckoutService> checkout = container->read(posCheckoutProvider);
  auto recovering = checkout->recoverSaleInFlight();
  const SaleInFlightRecovery recovered = co_await std::move(recovering);
  if (!view->isMounted()) co_return;
  switch (recovered.outcome) {
    case SaleInFlightRecovery::Outcome::none:
      co_return;
    case SaleInFlightRecovery::Outcome::notCompleted:
      // Said only on the back end's proof; an order still on the screen needs no word.
      if (!recovered.putBackNow && recovered.orderRestored) co_return;
      // Reached when the order was put back just now or found no tab; orderRestored picks which of
      // the two is said.
      view->showNotification(tr(recovered.orderRestored ? QStringLiteral("pos.checkout.in_flight.not_completed")
                                                        : QStringLiteral("pos.checkout.in_flight.not_completed_no_tab")),
                             PosNotificationKind::warning);
      co_return;
    case SaleInFlightRecovery::Outcome::unknown:
      view->showNotification(tr(QStringLiteral("pos.checkout.in_flight.unknown")), PosNotificationKind::warning);
      co_return;
    case SaleInFlightRecovery::Outcome::unclear: {
      // Nothing follows this call, as askAboutUnclearSale itself shows the result and offers the
      // receipt.
      auto asking = askAboutUnclearSale(view, container, recovered, true);
      co_await std::move(asking);
      co_return;
    }
    case SaleInFlightRecovery::Outcome::completed:
      break;
  }
  // A completed recovery may lack an id, so an empty string stands in rather than reading an empty
  // optional.
  const QVariantMap args{{QStringLiteral("invoice"), rememberedInvoiceNameText(recovered.invoiceId.value_or(QString()))}};
  PosConfirmRequest request;
  request.title = tr(QStringLiteral("pos.checkout.in_flight.completed_title"));
  // Stored only now: the cashier may have sold the order again meanwhile, and should know it is new.
  request.message = tr(recovered.storedNow ? QStringLiteral("pos.checkout.in_flight.completed_now_message")
                                           : QStringLiteral("pos.checkout.in_flight.completed_message"),
                       args);
  request.confirmLabel = tr(QStringLiteral("pos.checkout.in_flight.print_receipt"));
  request.confirmColor = kPosConfirmGreen;
  // This request is filled in by hand with the same fields as waitingRequest, so a change to how
  // these dialogs look has to be made in both places.
  request.modern = container->read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
  auto asking = container->read(posCheckoutDialogsProvider)->confirm(view, request);
  const bool print = co_await std::move(asking);
  if (!print || !view->isMounted()) co_return;
  auto printing = checkout->printRecoveredSale(recovered);
  const PosCheckoutResult printed = co_await std::move(printing);
  if (!view->isMounted()) co_return;
  view->showNotification(printed.message.value_or(QString()),
                         printed.success ? PosNotificationKind::success : PosNotificationKind::error);
}

}  // namespace orvo
