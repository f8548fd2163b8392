/*
 * Takes a money request from creation to settlement. begin() stamps it with the till, a fresh key
 * and a start time; send() stores the record, posts the body and sorts the result into made, not
 * made or unknown. The first two end in drop(), while unknown leaves the record for kept() to
 * find, and mayResend() then decides whether the same key can go out again. Whether the back end
 * names keys is noted by scope in the sale in-flight store.
 */
#include "features/pos/providers/pos_money_requests.h"

#include <QLoggingCategory>
#include <QUuid>

#include <chrono>

#include "core/config/api_config.h"
#include "core/models/api_exception.h"
#include "core/providers/global_providers.h"
#include "core/utils/api_json.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/sale_attempts.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcMoney, "orvo.money")

// Event names, kinds and ids only.
void moneyLog(const QString& text, const MoneyRequest& request) {
  qCInfo(lcMoney).noquote() << text << request.subject() << request.key;
}

}  // namespace

PosMoneyRequests::PosMoneyRequests(Ref ref) : ref_(std::move(ref)) {}

std::optional<PosMoneyRequests::Till> PosMoneyRequests::till() {
  const std::optional<QString> sessionKey = ref_.read(posCatalogSessionKeyProvider);
  const std::optional<CatalogScope> tenant = catalogScopeFromSessionKey(sessionKey);
  // The session key is dereferenced below, so this relies on an absent key giving no tenant.
  if (!tenant) return std::nullopt;
  const QString userId = sessionKey->section(QLatin1Char(':'), 0, 0).trimmed();
  if (userId.isEmpty()) return std::nullopt;
  return Till{userId, SaleScope{ApiConfig::baseUrl(), tenant->companyId, tenant->branchId}};
}

std::optional<MoneyRequest> PosMoneyRequests::begin(MoneyRequest request) {
  const std::optional<Till> here = till();
  if (!here) return std::nullopt;
  request.scope = here->scope;
  request.userId = here->userId;
  // The key identifies this one request: a resend hands the kept request to send() again, because
  // another begin() would make a new key and so a second request.
  request.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  request.startedAt = systemClock().now().toUTC();
  return request;
}

QList<MoneyRequest> PosMoneyRequests::kept(const QString& subject) {
  const std::optional<Till> here = till();
  if (!here) return {};
  return ref_.read(moneyRequestStoreProvider)->kept(here->scope, subject);
}

bool PosMoneyRequests::mayResend(const MoneyRequest& request) {
  const std::optional<Till> here = till();
  if (!here || request.userId != here->userId || request.scope.text() != here->scope.text()) return false;
  const qint64 age = request.startedAt.secsTo(systemClock().now().toUTC());
  // An age equal to the lifetime is already too old: a key the back end has forgotten no longer
  // stops the money from moving twice.
  if (age >= std::chrono::duration_cast<std::chrono::seconds>(kSaleKeyLifetime).count()) return false;
  return ref_.read(saleInFlightStoreProvider)->keysHeard(request.scope);
}

void PosMoneyRequests::noteKeysHeard(const SaleScope& scope, bool heard) {
  // A failed write is only logged, because an exception here would escape send() after the back
  // end has already answered.
  try {
    ref_.read(saleInFlightStoreProvider)->rememberKeysHeard(scope, heard);
  } catch (const std::exception& e) {
    qCInfo(lcMoney).noquote() << "[money] idempotency keys not remembered:" << QString::fromUtf8(e.what());
  }
}

QCoro::Task<MoneyOutcome> PosMoneyRequests::send(MoneyRequest request, MoneySend sending) {
  const std::shared_ptr<MoneyRequestStore> store = ref_.read(moneyRequestStoreProvider);
  try {
    auto keeping = store->keepOffThread(request);
    co_await std::move(keeping);
  } catch (const std::exception&) {
    // Held in memory for the run: the request still goes, and its record with it.
    moneyLog(QStringLiteral("[money] record held in memory:"), request);
  }
  MoneyOutcome outcome;
  try {
    auto answering = sending(request.body, request.key);
    outcome.reply = co_await std::move(answering);
    outcome.fate = MoneyFate::made;
  } catch (...) {
    outcome.failure = std::current_exception();
    // Only what moneyRequestRefused accepts counts as not made. Every other failure stays unknown,
    // since the request may have been carried out without its answer arriving.
    outcome.fate = moneyRequestRefused(outcome.failure) ? MoneyFate::notMade : MoneyFate::unknown;
  }
  // An answer that neither names the key nor is marked as a replay reports false; a failed send
  // reports nothing.
  if (outcome.fate == MoneyFate::made) noteKeysHeard(request.scope, outcome.reply.keyHeard || outcome.reply.replayed);
  // Returning before drop() is what leaves the record in the store.
  if (outcome.fate == MoneyFate::unknown) {
    moneyLog(QStringLiteral("[money] answer never came, kept:"), request);
    co_return outcome;
  }
  auto dropping = drop(request, outcome.fate == MoneyFate::made ? QStringLiteral("made") : QStringLiteral("refused"));
  co_await std::move(dropping);
  co_return outcome;
}

// Both parameters are taken by value, so the coroutine owns them across the co_await even when the
// caller's objects are gone.
QCoro::Task<> PosMoneyRequests::drop(MoneyRequest request, QString why) {
  moneyLog(QStringLiteral("[money] settled (") + why + QStringLiteral("):"), request);
  const std::shared_ptr<MoneyRequestStore> store = ref_.read(moneyRequestStoreProvider);
  try {
    auto dropping = store->dropOffThread(request);
    co_await std::move(dropping);
  } catch (const std::exception&) {
    // Reads see it gone for the run; a removal the disk refused may bring it back at the next start, where
    // it is settled again.
    moneyLog(QStringLiteral("[money] removal held in memory:"), request);
  }
}

// Rethrows to tell the failure types apart. The pointer must not be null, so the outcome of a made
// request, whose failure is never set, must not be passed in.
QString moneyFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.displayMessage();
  } catch (const std::exception& e) {
    return ApiJson::messageFor(e, ApiJson::defaultFailureMessage());
  } catch (...) {
    return ApiJson::defaultFailureMessage();
  }
}

const Provider<std::shared_ptr<MoneyRequestStore>> moneyRequestStoreProvider{
    [](Ref& ref) { return std::make_shared<MoneyRequestStore>(ref.watch(sharedPreferencesProvider)); },
    {.name = QStringLiteral("moneyRequestStoreProvider")}};

const Provider<std::shared_ptr<PosMoneyRequests>> posMoneyRequestsProvider{
    [](Ref& ref) { return std::make_shared<PosMoneyRequests>(ref); },
    {.name = QStringLiteral("posMoneyRequestsProvider")}};

}  // namespace orvo
