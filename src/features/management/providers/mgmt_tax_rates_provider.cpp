/*
 * Loads the tax rates of a company and branch and publishes them, with the local cache as first
 * source. build and ensureCachedFor go through loadLocalFirst, which turns to syncAndPublish only
 * for a cache that was never filled; syncWithCloud goes there directly. syncAndPublish keeps a
 * shared task per branch in books_, runSync fetches and sets the state, and forgetWhenDone takes
 * the entry out again. The cache write runs apart from the fetch, so slow storage does not hold up
 * the list.
 */
#include "features/management/providers/mgmt_tax_rates_provider.h"

#include <QLoggingCategory>

#include <vector>

#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_tax_codes_repository.h"
#include "core/services/session_storage.h"
#include "core/services/tax_codes_api.h"
#include "core/utils/api_json.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcTaxRates, "orvo.taxRates")

using Rates = QList<MgmtTaxRate>;

// The separator keeps pairs apart that would otherwise run together: "1" with "23" gives "1:23",
// and "12" with "3" gives "12:3".
QString keyOf(const CatalogScope& scope) { return scope.companyId + QLatin1Char(':') + scope.branchId; }

std::optional<CatalogScope> signedInScope(const SessionStorage& session) {
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!session.isLoggedIn() || !companyId || !branchId) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

Rates toList(const std::vector<MgmtTaxRate>& rates) { return Rates(rates.begin(), rates.end()); }

// This can run on after runSync has ended, so it takes its arguments by value and its own frame
// keeps them alive.
QCoro::Task<> persistInBackground(std::shared_ptr<PosTaxCodesRepository> repository, CatalogScope scope,
                                  std::vector<TaxCode> codes) {
  try {
    // A late or failed write ends in the log only: the fetched list is already in the state, and
    // the fetch itself did succeed.
    co_await withTimeout(repository->replaceLocal(scope, std::move(codes)), MgmtTaxRatesNotifier::kCacheWriteLimit,
                         QStringLiteral("tax codes cache"), systemClock());
  } catch (...) {
    qCDebug(lcTaxRates).noquote() << "[tax rates] local persist deferred: " +
                                         ApiJson::messageFor(std::current_exception());
  }
}

}  // namespace

namespace providers {

std::shared_ptr<PosTaxCodesRepository> buildPosTaxCodesRepository(Ref& ref) {
  return std::make_shared<PosTaxCodesRepository>(ref.read(posCatalogDatabaseProvider));
}

}  // namespace providers

QCoro::Task<Rates> MgmtTaxRatesNotifier::build(Ref& ref) {
  (void)ref.watch(posCatalogSessionKeyProvider);
  const std::optional<CatalogScope> scope = signedInScope(*ref.watch(sessionStorageProvider));
  // Fresh books keep this build from joining a fetch begun under the former session. That fetch
  // holds the old books through its own shared pointer and does its clearing there.
  books_ = std::make_shared<Bookkeeping>();
  if (!scope) co_return {};
  co_return co_await loadLocalFirst(*scope);
}

QCoro::Task<Rates> MgmtTaxRatesNotifier::loadLocalFirst(CatalogScope scope) {
  Ref ref = this->ref();
  const std::shared_ptr<PosTaxCodesRepository> repository = ref.read(posTaxCodesRepositoryProvider);
  // The cache is touched only while this build is current (an await may outlive it, or the container).
  const bool cached = co_await repository->hasCache(scope);
  if (!ref.mounted()) co_return {};
  if (cached) co_return toList(co_await repository->getTaxRates(scope));
  std::exception_ptr failure;
  try {
    co_return co_await syncAndPublish(scope);
  } catch (...) {
    failure = std::current_exception();
  }
  qCDebug(lcTaxRates).noquote() << "[tax rates] initial sync failed: " + ApiJson::messageFor(failure);
  if (!ref.mounted()) co_return {};
  co_return toList(co_await repository->getTaxRates(scope));
}

SharedTask<Rates> MgmtTaxRatesNotifier::syncAndPublish(CatalogScope scope) {
  const QString key = keyOf(scope);
  // A caller that finds an entry gets the same task and so shares its list or its failure.
  if (auto found = books_->inFlight.find(key); found != books_->inFlight.end()) return found->task;
  const int id = ++books_->nextId;
  // Shared by every caller, so it belongs to the provider: a caller that goes must not cut it off.
  SharedTask<Rates> sync(startOwned(ref(), [&] { return forgetWhenDone(books_, key, id, runSync(scope)); }));
  books_->inFlight.insert(key, Sync{id, sync});
  return sync;
}

QCoro::Task<Rates> MgmtTaxRatesNotifier::runSync(CatalogScope scope) {
  Ref ref = this->ref();
  const std::shared_ptr<TaxCodesApi> api = ref.read(taxCodesApiProvider);
  const std::shared_ptr<PosTaxCodesRepository> repository = ref.read(posTaxCodesRepositoryProvider);
  // The client asks for the branch selected at the moment of the request: another branch's codes are
  // never stored under this one.
  if (signedInScope(*ref.read(sessionStorageProvider)) != std::optional<CatalogScope>(scope)) {
    // ensureCachedFor can name a branch other than the selected one. This error then sends
    // loadLocalFirst back to the cache without any request being made.
    throw ApiException(TaxCodesApi::tenantRequiredMessage());
  }
  std::vector<TaxCode> codes =
      co_await withTimeout(api->fetchTaxCodes(), kFetchLimit, QStringLiteral("tax codes"), systemClock());
  Rates rates;
  // The rates are made first because codes is moved into the background write below.
  for (const TaxCode& code : codes) rates << MgmtTaxRate::fromTaxCode(code);
  // With the container gone the caller still gets the rates, but state and cache are left alone.
  if (ref.mounted()) {
    setState(AsyncValue<Rates>::data(rates));
    spawn(ref, [&] { return persistInBackground(repository, scope, std::move(codes)); }, "taxRates.persist");
  }
  co_return rates;
}

QCoro::Task<Rates> MgmtTaxRatesNotifier::forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                       QCoro::Task<Rates> sync) {
  std::exception_ptr failure;
  Rates rates;
  try {
    rates = co_await std::move(sync);
  } catch (...) {
    failure = std::current_exception();
  }
  // The entry is looked up after the await, since the table may have changed meanwhile. Example:
  // sync 1 is running when syncWithCloud removes its entry and sync 2 takes the key; when sync 1
  // ends, it finds id 2 and leaves that entry in place.
  if (auto found = books->inFlight.find(key); found != books->inFlight.end() && found->id == id) {
    books->inFlight.erase(found);
  }
  // The failure is held back until here so that the entry is cleared after a failed sync as well.
  if (failure) std::rethrow_exception(failure);
  co_return rates;
}

QCoro::Task<> MgmtTaxRatesNotifier::ensureCachedFor(QString companyId, QString branchId) {
  if (companyId.isEmpty() || branchId.isEmpty()) co_return;
  Ref ref = this->ref();
  const CatalogScope scope{companyId, branchId};
  Rates rates = co_await loadLocalFirst(scope);
  // A list fetched by runSync is in the state already; this line is needed for one that came from
  // the cache.
  if (ref.mounted()) setState(AsyncValue<Rates>::data(std::move(rates)));
}

QCoro::Task<> MgmtTaxRatesNotifier::syncWithCloud() {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = signedInScope(*ref.read(sessionStorageProvider));
  if (!scope) {
    setState(AsyncValue<Rates>::data({}));
    co_return;
  }
  setState(AsyncValue<Rates>::loading());
  // Without this step syncAndPublish could hand back a fetch that began before this call, and its
  // answer might miss the latest changes.
  books_->inFlight.remove(keyOf(*scope));
  std::exception_ptr failure;
  Rates rates;
  try {
    rates = co_await syncAndPublish(*scope);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;
  // runSync sets the state only on success, so a failure has to replace the loading state here.
  if (failure) {
    setState(AsyncValue<Rates>::error(failure));
  } else {
    setState(AsyncValue<Rates>::data(std::move(rates)));
  }
}

const Provider<std::shared_ptr<PosTaxCodesRepository>> posTaxCodesRepositoryProvider{
    providers::buildPosTaxCodesRepository, {.name = QStringLiteral("posTaxCodesRepositoryProvider")}};
const AsyncNotifierProvider<MgmtTaxRatesNotifier> mgmtTaxRatesProvider{
    {.name = QStringLiteral("mgmtTaxRatesProvider"), .tag = tenantScope(TenantScoped::mgmtTaxRates)}};

}  // namespace orvo
