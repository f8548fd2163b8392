/*
 * Supplies the payment methods of the selected branch, from the local cache when it has them and
 * otherwise from the back end, and maps each method to an icon. build() goes through
 * loadLocalFirst(), while the refresh methods go through refreshScope(); both reach the network by
 * syncAndPublish(), which lets callers for the same branch share one fetch. A finished fetch is
 * noted in the shared Bookkeeping, published as the state and only then written to the cache in
 * the background. Publishing is tied to the scope: a list for a branch that is no longer current
 * is not shown.
 */
#include "features/pos/providers/pos_payment_methods_provider.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <vector>

#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_payment_methods_repository.h"
#include "core/services/api_client.h"
#include "core/services/payment_methods_api.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcPaymentMethods, "orvo.paymentMethods")

using Methods = QList<PosPaymentMethod>;

// Key of both bookkeeping maps, one entry per company and branch: company "c1" with branch "b2"
// gives "c1:b2".
QString keyOf(const CatalogScope& scope) { return scope.companyId + QLatin1Char(':') + scope.branchId; }

// Reads the scope straight from the session, which runFetch() compares with the scope it was asked
// for. Without both ids there is no scope.
std::optional<CatalogScope> paymentMethodsScope(const SessionStorage& session) {
  const QString companyId = session.companyId().value_or(QString());
  const QString branchId = session.branchId().value_or(QString());
  if (companyId.isEmpty() || branchId.isEmpty()) return std::nullopt;
  return CatalogScope{companyId, branchId};
}

// Drops inactive methods and those without a key. runFetch() applies it before publishing and
// storing, so both get the same filtered list; lists read from the cache are not filtered again.
Methods usable(const Methods& methods) {
  Methods kept;
  for (const PosPaymentMethod& method : methods) {
    if (method.isActive && !method.methodKey.isEmpty()) kept << method;
  }
  return kept;
}

// The parameters are taken by value because this coroutine goes on after runFetch() has returned
// and its locals are gone.
QCoro::Task<> persistInBackground(std::shared_ptr<PosPaymentMethodsRepository> repository, CatalogScope scope,
                                  Methods methods) {
  // No exception leaves this block: the list is already published by now, so a failed cache write
  // is only logged and the fetch still counts as a success.
  try {
    co_await withTimeout(repository->replaceLocal(scope, std::vector<PosPaymentMethod>(methods.begin(), methods.end())),
                         PosPaymentMethodsNotifier::kCacheWriteLimit, QStringLiteral("payment methods cache"),
                         systemClock());
  } catch (...) {
    qCDebug(lcPaymentMethods).noquote() << "[payment methods] local persist deferred: " +
                                               ApiJson::messageFor(std::current_exception());
  }
}

}  // namespace

namespace providers {

std::optional<QString> computePosPaymentMethodsSessionKey(Ref& ref) { return computePosSessionKey(ref); }

std::shared_ptr<PaymentMethodsApi> buildPaymentMethodsApi(Ref& ref) {
  return std::make_shared<PaymentMethodsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

// The database is read rather than watched, so a change of its provider does not rebuild the
// repository.
std::shared_ptr<PosPaymentMethodsRepository> buildPosPaymentMethodsRepository(Ref& ref) {
  return std::make_shared<PosPaymentMethodsRepository>(ref.read(posCatalogDatabaseProvider));
}

// Turns the asynchronous state into a plain list: empty without a session key, and empty while the
// state has no value. Without a key the methods provider is not watched, so this call does not
// bring it to life.
QList<PosPaymentMethod> currentPosPaymentMethods(Ref& ref) {
  if (!ref.watch(posPaymentMethodsSessionKeyProvider)) return {};
  return ref.watch(posPaymentMethodsProvider).valueOrNull().value_or(Methods());
}

}  // namespace providers

QCoro::Task<Methods> PosPaymentMethodsNotifier::build(Ref& ref) {
  // Each build starts with fresh books. Fetches begun under an earlier build hold their own
  // pointer to the old ones and tidy up there.
  books_ = std::make_shared<Bookkeeping>();
  ref.listen(posPaymentMethodsSessionKeyProvider,
             [books = books_, self = ref](const std::optional<std::optional<QString>>& previous,
                                          const std::optional<QString>& next) mutable {
               // The outer optional says whether there was an earlier value at all, the inner one
               // is the session key, which may itself be none. Going from no key to no key is
               // therefore no change.
               if (previous && *previous == next) return;
               // Emptied before the rebuild so that nobody joins a fetch that was started for the
               // previous session.
               books->inFlight.clear();
               if (self.mounted()) self.invalidateSelf();
             });
  // Read and not watched, because the listener above already rebuilds when the key changes.
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref.read(posPaymentMethodsSessionKeyProvider));
  if (!scope) co_return {};
  co_return co_await loadLocalFirst(*scope);
}

// Tries the cache, then a list fetched during this build, then the back end, and after a failed
// fetch the cache once more. When the cache has the branch, the back end is not asked at all.
QCoro::Task<Methods> PosPaymentMethodsNotifier::loadLocalFirst(CatalogScope scope) {
  Ref ref = this->ref();
  const std::shared_ptr<PosPaymentMethodsRepository> repository = ref.read(posPaymentMethodsRepositoryProvider);
  // Every await below may outlive this build (or the container): the cache is touched only while it is
  // current.
  const std::shared_ptr<Bookkeeping> books = books_;
  const bool cached = co_await repository->hasCache(scope);
  if (!ref.mounted()) co_return {};
  if (cached) {
    // Once hasCache() has said yes, the stored list is the answer even if it turns out empty.
    const std::vector<PosPaymentMethod> methods = co_await repository->getMethods(scope);
    co_return Methods(methods.begin(), methods.end());
  }
  // A fetch that ended while the cache was looked at (its cache write may still be under way) already
  // brought the list: it is not asked for again.
  if (const auto fetched = books->fetched.constFind(keyOf(scope)); fetched != books->fetched.constEnd()) {
    co_return *fetched;
  }
  std::exception_ptr failure;
  try {
    // Awaited inside the try block, so a failed fetch lands in the catch below instead of going
    // straight to the caller of build().
    co_return co_await syncAndPublish(scope);
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the failure is kept and the cache is
    // read after the block.
    failure = std::current_exception();
  }
  qCDebug(lcPaymentMethods).noquote() << "[payment methods] initial sync failed: " + ApiJson::messageFor(failure);
  if (!ref.mounted()) co_return {};
  // The failed fetch ends only in the log: the build completes with whatever the cache holds now,
  // which may be an empty list.
  const std::vector<PosPaymentMethod> methods = co_await repository->getMethods(scope);
  co_return Methods(methods.begin(), methods.end());
}

// Joins a fetch already under way for the same branch or starts one. Two callers asking for
// "c1:b2" at once wait for the same task and cause one request.
SharedTask<Methods> PosPaymentMethodsNotifier::syncAndPublish(CatalogScope scope) {
  const QString key = keyOf(scope);
  if (auto found = books_->inFlight.find(key); found != books_->inFlight.end()) return found->task;
  // The number tells this fetch from a later one stored under the same key; forgetWhenDone()
  // relies on it.
  const int id = ++books_->nextId;
  // The fetch is shared by every caller, so it belongs to the provider, not to whichever caller started it:
  // a caller that goes (a screen closed meanwhile) must not cut it off for the others.
  SharedTask<Methods> fetch(startOwned(ref(), [&] { return forgetWhenDone(books_, key, id, runFetch(scope)); }));
  books_->inFlight.insert(key, Fetch{id, fetch});
  return fetch;
}

QCoro::Task<Methods> PosPaymentMethodsNotifier::runFetch(CatalogScope scope) {
  Ref ref = this->ref();
  // Both services are looked up before the await, since ref may no longer be mounted when the
  // answer arrives.
  const std::shared_ptr<PaymentMethodsApi> api = ref.read(paymentMethodsApiProvider);
  const std::shared_ptr<PosPaymentMethodsRepository> repository = ref.read(posPaymentMethodsRepositoryProvider);
  // The client asks for the branch selected at the moment of the request: a fetch asked for another
  // branch would bring (and store) the wrong list.
  if (paymentMethodsScope(*ref.read(sessionStorageProvider)) != std::optional<CatalogScope>(scope)) {
    // Thrown inside the coroutine, so it reaches whoever awaits the shared task: loadLocalFirst()
    // then falls back to the cache, and so does refreshScope().
    throw ApiException(resource::tenantRequiredMessage());
  }
  const Methods methods =
      usable(co_await withTimeout(api->fetchPaymentMethods(), kFetchLimit, QStringLiteral("payment methods"), systemClock()));
  // When the provider has gone meanwhile, the callers still get the list, but nothing is published
  // or stored.
  if (ref.mounted()) {
    // Noted before the cache write starts, so that loadLocalFirst(), having found no cache, can
    // pick up this list while the write is still running. Publishing comes before the write too,
    // so a slow database does not hold up the list.
    books_->fetched.insert(keyOf(scope), methods);
    publishFor(scope, methods);
    spawn(ref, [&] { return persistInBackground(repository, scope, methods); }, "paymentMethods.persist");
  }
  co_return methods;
}

// Wraps a fetch so that its entry disappears when it ends, in success or failure; a failed task
// left in the map would be handed to later callers. The books come by value, so the entry is
// looked for where it was made even after a new build has replaced books_.
QCoro::Task<Methods> PosPaymentMethodsNotifier::forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                              QCoro::Task<Methods> fetch) {
  std::exception_ptr failure;
  Methods methods;
  try {
    methods = co_await std::move(fetch);
  } catch (...) {
    failure = std::current_exception();
  }
  // The key alone is not enough. If refreshScope() removed fetch 1 and fetch 2 now stands under
  // the same key, the end of fetch 1 finds id 2 and leaves that entry in place.
  if (auto found = books->inFlight.find(key); found != books->inFlight.end() && found->id == id) {
    books->inFlight.erase(found);
  }
  if (failure) std::rethrow_exception(failure);
  co_return methods;
}

// The session key decides when there is one; the session's own ids are consulted only without it.
bool PosPaymentMethodsNotifier::isCurrentScope(const CatalogScope& scope) {
  Ref ref = this->ref();
  if (!ref.mounted()) return false;
  const std::optional<QString> key = ref.read(posPaymentMethodsSessionKeyProvider);
  if (key) return catalogScopeFromSessionKey(key) == std::optional<CatalogScope>(scope);
  return paymentMethodsScope(*ref.read(sessionStorageProvider)) == std::optional<CatalogScope>(scope);
}

// A fetch may end after the user has changed branch. The check drops its list here, although
// runFetch() still stores it under its own scope.
void PosPaymentMethodsNotifier::publishFor(const CatalogScope& scope, Methods methods) {
  if (!isCurrentScope(scope)) return;
  setState(AsyncValue<Methods>::data(std::move(methods)));
}

// Does nothing without a selected company and branch. A failure is passed on only when the cache
// has no methods to fall back on, or the provider has gone.
QCoro::Task<> PosPaymentMethodsNotifier::refreshFromApi() {
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref().read(posPaymentMethodsSessionKeyProvider));
  if (!scope) co_return;
  co_await refreshFromApiFor(scope->companyId, scope->branchId);
}

// Unlike refreshFromApi(), this reports a failed fetch even when cached methods are shown in its
// place.
QCoro::Task<> PosPaymentMethodsNotifier::reloadFromApi() {
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref().read(posPaymentMethodsSessionKeyProvider));
  if (!scope) co_return;
  co_await refreshScope(scope->companyId, scope->branchId, true);
}

QCoro::Task<> PosPaymentMethodsNotifier::refreshFromApiFor(QString companyId, QString branchId) {
  return refreshScope(std::move(companyId), std::move(branchId), false);
}

// Common path of the refresh methods. If the fetch fails, the cached list is published, and
// failWhenKept decides whether the caller hears of the failure despite it.
QCoro::Task<> PosPaymentMethodsNotifier::refreshScope(QString companyId, QString branchId, bool failWhenKept) {
  if (companyId.isEmpty() || branchId.isEmpty()) co_return;
  const CatalogScope scope{companyId, branchId};
  Ref ref = this->ref();
  const std::shared_ptr<Bookkeeping> books = books_;
  // Forgetting the running fetch makes syncAndPublish() send a new request instead of joining an
  // older one. The forgotten fetch is not cancelled, and its callers still get their result.
  books->inFlight.remove(keyOf(scope));
  const std::shared_ptr<PosPaymentMethodsRepository> repository = ref.read(posPaymentMethodsRepositoryProvider);
  std::exception_ptr failure;
  try {
    Methods methods = co_await syncAndPublish(scope);
    // runFetch() has already published this list; it is set again here if the scope is still
    // current.
    if (ref.mounted()) publishFor(scope, std::move(methods));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  qCDebug(lcPaymentMethods).noquote() << "[payment methods] refresh failed: " + ApiJson::messageFor(failure);
  // Without a mounted provider there is nothing to publish to, so the failure goes out before the
  // cache is touched.
  if (!ref.mounted()) std::rethrow_exception(failure);
  const std::vector<PosPaymentMethod> cached = co_await repository->getMethods(scope);
  if (ref.mounted()) publishFor(scope, Methods(cached.begin(), cached.end()));
  // With three cached methods they are published, and the call ends normally for failWhenKept
  // false but throws for true. With an empty cache it throws either way.
  if (cached.empty() || failWhenKept) std::rethrow_exception(failure);
}

// --- icons ---

QString normalizePaymentIconName(const std::optional<QString>& iconName) {
  if (!iconName || iconName->trimmed().isEmpty()) return QString();
  // Runs of hyphens, underscores and blanks count as one separator. A name made only of hyphens or
  // underscores leaves no words and gives an empty result, as a missing name does.
  static const QRegularExpression separators(QStringLiteral("[-_\\s]+"));
  const QStringList words = iconName->trimmed().split(separators, Qt::SkipEmptyParts);
  QString out;
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& word = words[i];
    if (i == 0) {
      out += word.toLower();
    } else {
      // The first word is all lower case, later ones get a capital: "credit-card" becomes
      // "creditCard" and "circle_dollar_sign" becomes "circleDollarSign". A digit has no upper
      // case, so "building-2" becomes "building2".
      out += word.left(1).toUpper();
      if (word.size() > 1) out += word.mid(1).toLower();
    }
  }
  return out;
}

PaymentFilledIcon paymentMethodMaterialIcon(const PosPaymentMethod& method) {
  // Built once, on first use. The keys must have the form that normalizePaymentIconName()
  // produces, or the lookup below cannot find them. Several names may share one icon.
  static const QHash<QString, PaymentFilledIcon> byName = {
      {QStringLiteral("banknote"), PaymentFilledIcon::banknotes},
      {QStringLiteral("creditCard"), PaymentFilledIcon::creditCard},
      {QStringLiteral("wallet"), PaymentFilledIcon::wallet},
      {QStringLiteral("walletCards"), PaymentFilledIcon::wallet},
      {QStringLiteral("walletMinimal"), PaymentFilledIcon::wallet},
      {QStringLiteral("landmark"), PaymentFilledIcon::bankBuilding},
      {QStringLiteral("handshake"), PaymentFilledIcon::handshake},
      {QStringLiteral("qrCode"), PaymentFilledIcon::qrCode},
      {QStringLiteral("smartphone"), PaymentFilledIcon::smartphone},
      {QStringLiteral("smartphoneNfc"), PaymentFilledIcon::nfc},
      {QStringLiteral("coins"), PaymentFilledIcon::coinDollar},
      {QStringLiteral("circleDollarSign"), PaymentFilledIcon::dollarSign},
      {QStringLiteral("dollarSign"), PaymentFilledIcon::dollarSign},
      {QStringLiteral("receipt"), PaymentFilledIcon::longReceipt},
      {QStringLiteral("receiptText"), PaymentFilledIcon::longReceipt},
      {QStringLiteral("building2"), PaymentFilledIcon::bankBuilding},
      {QStringLiteral("building"), PaymentFilledIcon::bankBuilding},
      {QStringLiteral("nfc"), PaymentFilledIcon::nfc},
      {QStringLiteral("contact"), PaymentFilledIcon::contactPage},
  };
  // A known icon name wins over the method key. A missing or unknown name falls through to the
  // rules on the key.
  if (auto found = byName.find(normalizePaymentIconName(method.icon)); found != byName.end()) return *found;
  const QString key = method.methodKey.toLower();
  if (key == QLatin1String("cash")) return PaymentFilledIcon::banknotes;
  // Tested before the bank rule, so a key holding both words, such as "bankcard", gets the credit
  // card.
  if (key == QLatin1String("card") || key == QLatin1String("credit") || key == QLatin1String("debit") ||
      key == QLatin1String("mada") || key.contains(QLatin1String("card"))) {
    return PaymentFilledIcon::creditCard;
  }
  if (key.contains(QLatin1String("bank")) || key.contains(QLatin1String("transfer"))) {
    return PaymentFilledIcon::bankBuilding;
  }
  return PaymentFilledIcon::wallet;
}

// Looks at the icon name first and the key second, as paymentMethodMaterialIcon() does, but keeps
// some names apart that share an icon there: "wallet-cards" gives walletCards here and the plain
// wallet there.
PaymentLineIcon paymentMethodModernIcon(const PosPaymentMethod& method) {
  static const QHash<QString, PaymentLineIcon> byName = {
      {QStringLiteral("banknote"), PaymentLineIcon::banknote},
      {QStringLiteral("creditCard"), PaymentLineIcon::creditCard},
      {QStringLiteral("wallet"), PaymentLineIcon::wallet},
      {QStringLiteral("walletCards"), PaymentLineIcon::walletCards},
      {QStringLiteral("walletMinimal"), PaymentLineIcon::walletMinimal},
      {QStringLiteral("landmark"), PaymentLineIcon::landmark},
      {QStringLiteral("handshake"), PaymentLineIcon::handshake},
      {QStringLiteral("qrCode"), PaymentLineIcon::qrCode},
      {QStringLiteral("smartphone"), PaymentLineIcon::smartphone},
      {QStringLiteral("smartphoneNfc"), PaymentLineIcon::smartphoneNfc},
      {QStringLiteral("coins"), PaymentLineIcon::coins},
      {QStringLiteral("circleDollarSign"), PaymentLineIcon::circleDollarSign},
      {QStringLiteral("dollarSign"), PaymentLineIcon::dollarSign},
      {QStringLiteral("receipt"), PaymentLineIcon::receipt},
      {QStringLiteral("receiptText"), PaymentLineIcon::receiptText},
      {QStringLiteral("building2"), PaymentLineIcon::officeBuilding},
      {QStringLiteral("building"), PaymentLineIcon::building},
  };
  if (auto found = byName.find(normalizePaymentIconName(method.icon)); found != byName.end()) return *found;
  const QString key = method.methodKey.toLower();
  if (key == QLatin1String("cash")) return PaymentLineIcon::banknote;
  // The card words must be the whole key here. "giftcard" matches none of the rules and ends as
  // the wallet, whereas paymentMethodMaterialIcon() gives it the credit card.
  if (key == QLatin1String("card") || key == QLatin1String("credit") || key == QLatin1String("debit") ||
      key == QLatin1String("mada")) {
    return PaymentLineIcon::creditCard;
  }
  if (key.contains(QLatin1String("bank")) || key.contains(QLatin1String("transfer"))) return PaymentLineIcon::landmark;
  return PaymentLineIcon::wallet;
}

const Provider<std::optional<QString>> posPaymentMethodsSessionKeyProvider{
    providers::computePosPaymentMethodsSessionKey, {.name = QStringLiteral("posPaymentMethodsSessionKeyProvider")}};
const Provider<std::shared_ptr<PaymentMethodsApi>> paymentMethodsApiProvider{
    providers::buildPaymentMethodsApi, {.name = QStringLiteral("paymentMethodsApiProvider")}};
const Provider<std::shared_ptr<PosPaymentMethodsRepository>> posPaymentMethodsRepositoryProvider{
    providers::buildPosPaymentMethodsRepository, {.name = QStringLiteral("posPaymentMethodsRepositoryProvider")}};
const AsyncNotifierProvider<PosPaymentMethodsNotifier> posPaymentMethodsProvider{
    {.name = QStringLiteral("posPaymentMethodsProvider"), .tag = tenantScope(TenantScoped::posPaymentMethods)}};
const Provider<QList<PosPaymentMethod>> posPaymentMethodsListProvider{
    providers::currentPosPaymentMethods, {.name = QStringLiteral("posPaymentMethodsListProvider")}};

LineIcon paymentMethodLineIcon(const PosPaymentMethod& method) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point to an
  // icon added to PaymentLineIcon but not mapped here.
  switch (paymentMethodModernIcon(method)) {
    case PaymentLineIcon::banknote:
      return LineIcon::banknote;
    case PaymentLineIcon::creditCard:
      return LineIcon::creditCard;
    case PaymentLineIcon::wallet:
      return LineIcon::wallet;
    case PaymentLineIcon::walletCards:
      return LineIcon::walletCards;
    case PaymentLineIcon::walletMinimal:
      return LineIcon::walletMinimal;
    case PaymentLineIcon::landmark:
      return LineIcon::landmark;
    case PaymentLineIcon::handshake:
      return LineIcon::handshake;
    case PaymentLineIcon::qrCode:
      return LineIcon::qrCode;
    case PaymentLineIcon::smartphone:
      return LineIcon::smartphone;
    case PaymentLineIcon::smartphoneNfc:
      return LineIcon::smartphoneNfc;
    case PaymentLineIcon::coins:
      return LineIcon::coins;
    case PaymentLineIcon::circleDollarSign:
      return LineIcon::coinDollar;  // a dollar sign in a circle
    case PaymentLineIcon::dollarSign:
      return LineIcon::dollarSign;
    case PaymentLineIcon::receipt:
      return LineIcon::receipt;
    case PaymentLineIcon::receiptText:
      return LineIcon::longReceipt;  // the receipt with a further line of text
    case PaymentLineIcon::officeBuilding:
      return LineIcon::officeBuilding;
    case PaymentLineIcon::building:
      return LineIcon::building;
  }
  // Reached only by a value outside the cases above; it gives the same wallet as the fallback of
  // paymentMethodModernIcon().
  return LineIcon::wallet;
}

}  // namespace orvo
