/*
 * Records cash paid into or out of the open cashier session's drawer and loads that session's list
 * of movements. Before a new movement is sent, a request still kept for the session is settled
 * first, and that always ends the press with an exception carrying the text for the cashier. With
 * nothing kept, the movement is begun in PosMoneyRequests and sent through it, and the outcome's
 * fate decides whether the call returns or throws. The list itself follows the session state and
 * is reloaded by invalidating its provider.
 */
#include "features/pos/providers/cash_movements_provider.h"

#include "core/models/api_exception.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"
#include "features/pos/providers/pos_money_requests.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

// The function holds its own share of the API and a copy of the session id, so it does not depend
// on the container reference when it runs; body and key arrive with each call.
MoneySend movementSend(ProviderContainer& container, QString sessionId) {
  const std::shared_ptr<CashierSessionsApi> api = container.read(cashierSessionsApiProvider);
  return [api, sessionId](Json body, QString key) {
    return api->createCashMovementOnce(sessionId, std::move(body), std::move(key));
  };
}

// Only "pay_out" reads as a pay-out; any other type, an empty one included, reads as a pay-in.
QString sideText(const QString& type) {
  return tr(type == QLatin1String("pay_out") ? QStringLiteral("pos.money.pay_out") : QStringLiteral("pos.money.pay_in"));
}

// "pay-in 50.00 (Float), pay-out 20.00": the session's movements as the cashier reads them.
QString movementsText(const QList<CashMovement>& movements) {
  if (movements.isEmpty()) return tr(QStringLiteral("pos.money.no_movements"));
  QStringList parts;
  for (const CashMovement& movement : movements) {
    // The word already gives the direction, so the sign is dropped: a pay-out of -20 reads as 20.
    QString part = sideText(movement.type) + QLatin1Char(' ') + formatMoney(std::abs(movement.amount));
    if (movement.createdAt) part += QLatin1Char(' ') + movement.createdAt->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    if (movement.note && !movement.note->trimmed().isEmpty()) part += QStringLiteral(" (") + movement.note->trimmed() + u')';
    parts << part;
  }
  return parts.join(QStringLiteral(", "));
}

// The selling screens show what the back end holds now.
QCoro::Task<> catchUp(ProviderContainer& container) {
  // A failed refresh is swallowed so that the caller can still tell the cashier what became of the
  // movement.
  try {
    auto refreshing = container.notifier(posSessionProvider).refresh();
    co_await std::move(refreshing);
  } catch (const std::exception&) {
    // The list's next load shows it.
  }
  container.invalidate(cashMovementsProvider);
}

// What a movement sent under its key came to, as the cashier is told; nothing when this one was recorded now.
QCoro::Task<> throwUnlessMade(ProviderContainer& container, MoneyOutcome outcome, QString madeKey) {
  // Nothing was recorded, so this throws before the catch-up.
  if (outcome.fate == MoneyFate::notMade) {
    throw ApiException(tr(QStringLiteral("pos.money.not_made"), {{QStringLiteral("reason"), moneyFailureText(outcome.failure)}}));
  }
  // An unknown outcome may have been recorded too, so the screens catch up before either message
  // is thrown.
  auto following = catchUp(container);
  co_await std::move(following);
  if (outcome.fate == MoneyFate::unknown) throw ApiException(tr(QStringLiteral("pos.money.unknown_cash_movement")));
  if (!madeKey.isEmpty()) throw ApiException(tr(madeKey));
}

// A kept movement of the session, settled: never returns normally (the press ends there, telling what became
// of it).
QCoro::Task<> settleKept(std::shared_ptr<PosViewContext> view, ProviderContainer& container, MoneyRequest kept) {
  const std::shared_ptr<PosMoneyRequests> money = container.read(posMoneyRequestsProvider);
  // A kept session close is neither resent nor dropped here; it only stops the new movement.
  if (kept.kind == MoneyRequestKind::sessionClose) throw ApiException(tr(QStringLiteral("pos.money.unknown_close")));
  // When the request may not simply be resent, the cashier decides, with the session's recorded
  // movements read afresh to compare against.
  if (!money->mayResend(kept)) {
    std::optional<QList<CashMovement>> movements;
    try {
      auto reading = container.read(cashierSessionsApiProvider)->fetchCashMovements(kept.sessionId);
      movements = co_await std::move(reading);
    } catch (const std::exception&) {
      // Without the list there is nothing to judge by, so the request stays kept and the next
      // press meets it again.
      throw ApiException(tr(QStringLiteral("pos.money.check_failed")));
    }
    PosConfirmRequest question;
    question.title = tr(QStringLiteral("pos.money.ask_title"));
    question.message = tr(QStringLiteral("pos.money.ask_cash_movement"),
                          {{QStringLiteral("movement"), sideText(readTrimmedText(kept.body, "type")) + QLatin1Char(' ') +
                                                            formatMoney(kept.body.value("amount", 0.0))},
                           {QStringLiteral("movements"), movementsText(*movements)}});
    question.confirmLabel = tr(QStringLiteral("pos.money.send_again"));
    question.confirmColor = kPosConfirmRed;
    auto asking = container.read(posCheckoutDialogsProvider)->confirm(view, std::move(question));
    if (!co_await std::move(asking)) {
      // The cashier's word, having seen the session's movements.
      auto dropping = money->drop(kept, QStringLiteral("the cashier: not sent again"));
      co_await std::move(dropping);
      auto following = catchUp(container);
      co_await std::move(following);
      throw ApiException(tr(QStringLiteral("pos.money.not_sent_again")));
    }
  }
  MoneySend sending = movementSend(container, kept.sessionId);
  auto sent = money->send(kept, std::move(sending));
  MoneyOutcome outcome = co_await std::move(sent);
  // The non-empty key makes even a recorded movement throw, so the press never goes on to add the
  // new one on top of it.
  auto telling = throwUnlessMade(container, std::move(outcome), QStringLiteral("pos.money.made_cash_movement"));
  co_await std::move(telling);
}

}  // namespace

QCoro::Task<void> addCashMovement(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                  QString sessionId, std::optional<QString> note, QString type, double amount) {
  const std::shared_ptr<PosMoneyRequests> money = container.read(posMoneyRequestsProvider);
  // Since settling always throws, one press handles at most the first kept request, and the code
  // below runs only when none is kept.
  for (const MoneyRequest& kept : money->kept(MoneyRequest::sessionSubject(sessionId))) {
    auto settling = settleKept(view, container, kept);
    co_await std::move(settling);
  }
  MoneyRequest request;
  request.kind = MoneyRequestKind::cashMovement;
  request.sessionId = sessionId;
  request.body = CashierSessionsApi::cashMovementBody(std::move(note), type, amount);
  // An empty result ends the press before anything is sent.
  std::optional<MoneyRequest> started = money->begin(std::move(request));
  if (!started) throw ApiException(tr(QStringLiteral("pos.money.no_till")));
  MoneySend sending = movementSend(container, sessionId);
  auto sent = money->send(*started, std::move(sending));
  MoneyOutcome outcome = co_await std::move(sent);
  // The back end's own refusal is told in its words.
  if (outcome.fate == MoneyFate::notMade) std::rethrow_exception(outcome.failure);
  // The empty key is never used, as an unknown fate throws before it is looked at.
  if (outcome.fate == MoneyFate::unknown) {
    auto telling = throwUnlessMade(container, std::move(outcome), QString());
    co_await std::move(telling);
  }
}

// Watching the session state makes the list rebuild when that state changes. A closed session, or
// a missing id (taken as 0), gives an empty list without a request.
QCoro::Task<QList<CashMovement>> CashMovementsNotifier::build(Ref& ref) {
  const PosSessionState session = ref.watch(posSessionProvider);
  const qint64 sessionId = session.info.cashierSessionId.value_or(0);
  if (!session.info.isOpen || sessionId <= 0) co_return {};
  if (session.session) {
    // An embedded list is used even when it is empty; only its absence leads to a fetch, whose
    // failure passes to the provider.
    if (std::optional<QList<CashMovement>> embedded = session.session->embeddedCashMovements()) co_return *embedded;
  }
  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  co_return co_await api->fetchCashMovements(QString::number(sessionId));
}

const AsyncNotifierProvider<CashMovementsNotifier> cashMovementsProvider{
    {.name = QStringLiteral("cashMovementsProvider"), .tag = tenantScope(TenantScoped::cashMovements)}};

}  // namespace orvo
