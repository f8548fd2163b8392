/*
 * Keeps the customer list of the session's company and branch as reactive state: a build answers
 * from the local cache when that holds anything and lets a sync with the back end catch up behind
 * it. Callers of syncAndPublish for one branch share the running task, in which runSync fetches,
 * checks the tenant, stores and publishes, while forgetWhenDone takes the finished task off the
 * books. Searches and form saves change the same list, so the counters and saved customers in
 * Bookkeeping tell a sync what happened while it waited. Each build makes a new Bookkeeping, and a
 * sync started earlier keeps the one it was given.
 */
#include "features/pos/providers/customers_providers.h"

#include <QLoggingCategory>

#include <vector>

#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/customer_api_providers.h"
#include "core/providers/customer_repository_provider.h"
#include "core/providers/global_providers.h"
#include "core/repositories/customer_repository.h"
#include "core/repositories/pos_customers_repository.h"
#include "core/services/customers_api.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/watch_distinct.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"

namespace orvo {

// A call whose arguments are built in place (braces, lambdas, converted or returned values) is named before
// it is awaited: GCC 12 destroys such temporaries of a co_await expression twice.

namespace {

Q_LOGGING_CATEGORY(lcCustomers, "orvo.customers")

using Customers = QList<MgmtCustomer>;

// Company "7" and branch "3" give "7:3", the key under which a running sync is found again.
QString keyOf(const CatalogScope& scope) { return scope.companyId + QLatin1Char(':') + scope.branchId; }

Customers toList(const std::vector<MgmtCustomer>& customers) { return Customers(customers.begin(), customers.end()); }
std::vector<MgmtCustomer> toVector(const Customers& customers) {
  return std::vector<MgmtCustomer>(customers.begin(), customers.end());
}

QString failureText(std::exception_ptr error) { return ApiJson::messageFor(error); }

// Gives nothing when nobody is logged in or when either id is missing or empty. Callers take that
// as "no tenant" and work on the device's own list instead of the branch cache.
std::optional<CatalogScope> sessionScope(const SessionStorage& session) {
  const QString companyId = session.companyId().value_or(QString());
  const QString branchId = session.branchId().value_or(QString());
  if (!session.isLoggedIn() || companyId.isEmpty() || branchId.isEmpty()) return std::nullopt;
  return CatalogScope{companyId, branchId};
}

// The back end answers for the branch selected in the session at each request: an answer that arrives
// after the selection changed belongs to another branch than the one it was asked for.
void requireSameTenant(const SessionStorage& session, const CatalogScope& scope) {
  // A session that has been logged out gives an empty optional, which is unequal to any scope, so
  // this throws then as well as after a change of branch.
  if (sessionScope(session) != std::optional<CatalogScope>(scope)) throw ApiException(resource::tenantRequiredMessage());
}

// `first` followed by the listed customers whose id is none of `droppedIds`.
Customers withFirst(const MgmtCustomer& first, const Customers& listed, const QStringList& droppedIds) {
  // The order of the others is kept: B saved over the list A, B, C with B's id dropped gives B, A,
  // C. The id of `first` is not dropped by itself, so a caller that leaves it out of droppedIds
  // can get the customer twice.
  Customers next{first};
  for (const MgmtCustomer& customer : listed) {
    if (!droppedIds.contains(customer.id)) next.append(customer);
  }
  return next;
}

}  // namespace

// The watched key itself is not used; watching it is what runs this build again, and so empties
// the choice, when the session key changes.
std::optional<MgmtCustomer> SelectedPosCustomerNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  return std::nullopt;
}

std::optional<CatalogScope> CustomersNotifier::currentTenant() { return sessionScope(*ref().read(sessionStorageProvider)); }

// The mounted check has to come first, because the tenant check reads a provider through the
// notifier's ref. A list for another tenant than the current one is dropped without a word; an
// empty scope matches only a session without a tenant.
void CustomersNotifier::publish(const Ref& ref, const std::optional<CatalogScope>& scope, Customers customers,
                                std::exception_ptr standingFor) {
  if (!ref.mounted()) return;
  if (currentTenant() != scope) return;
  // Written on each publish, so the default null clears an earlier failure. It is set before the
  // state, so that whoever reacts to the new list reads the failure that belongs to it.
  books_->loadFailure = standingFor;
  setState(AsyncValue<Customers>::data(std::move(customers)));
}

void CustomersNotifier::publishFormSave(const Ref& ref, const std::optional<CatalogScope>& scope, FormSave save) {
  if (!ref.mounted()) return;
  // While the list has no value yet, the saved customer alone becomes the list; a sync under way
  // later puts the others behind it.
  const Customers listed = state().valueOrNull().value_or(Customers());
  publish(ref, scope, withFirst(save.customer, listed, save.droppedIds));
  books_->formSaves.append(std::move(save));
}

// Only the entry goes: the task itself runs on and its waiters still get its answer. The next
// syncAndPublish finds nothing to join and starts a new sync.
void CustomersNotifier::forgetSync(const CatalogScope& scope) { books_->inFlight.remove(keyOf(scope)); }

QCoro::Task<Customers> CustomersNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // Counters, saves and running syncs start from nothing for the new build. A sync of the build
  // before holds its own pointer and cannot disturb these.
  books_ = std::make_shared<Bookkeeping>();
  const std::optional<CatalogScope> scope = sessionScope(*ref.read(sessionStorageProvider));
  if (!scope) co_return ref.read(customerRepositoryProvider)->getCustomers();

  const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
  const Customers cached = toList(co_await cache->getCustomers(*scope));
  if (!ref.mounted()) co_return cached;
  if (!cached.isEmpty()) {
    // The cached list is returned without waiting. The sync's list reaches the state through
    // publish in runSync, since the background task drops the result it waits for.
    spawn(ref, [&] { return syncInBackground(syncAndPublish(*scope)); }, "customers.backgroundSync");
    co_return cached;
  }
  std::exception_ptr failure;
  // Held locally because a rebuild during the wait replaces books_, and the counts compared below
  // must come from the same object.
  const std::shared_ptr<Bookkeeping> books = books_;
  const int searchesBefore = books->searchesShown;
  try {
    // By their own limits the steps of a sync may take 12 + 20 + 8 = 40 s, so this wait of 20 s
    // can end before the sync has failed or finished.
    auto waiting = withTimeout(syncAndPublish(*scope), kSyncWaitLimit, QStringLiteral("customers sync"));
    Customers synced = co_await std::move(waiting);
    // A search answered while the list was loading stays shown.
    if (books->searchesShown != searchesBefore) co_return books->lastSearchShown;
    co_return synced;
  } catch (...) {
    // C++ does not allow co_await in a catch block, so the exception is carried out of it and the
    // cache is read afterwards.
    failure = std::current_exception();
  }
  qCDebug(lcCustomers).noquote() << "[customers] initial sync failed: " + failureText(failure);
  if (!ref.mounted()) co_return {};
  // A sync that only outlasted the wait may still be registered; with its entry gone, a later
  // request starts afresh instead of joining it.
  forgetSync(*scope);
  // Set directly and not through publish, because here the returned list becomes the state.
  // customersListFailure uses it when the cache turns out empty.
  books->loadFailure = failure;
  co_return toList(co_await cache->getCustomers(*scope));
}

// Starts a sync for the scope or joins the one already registered, so that several callers cause
// one set of requests. All who hold the returned task get the same list or the same exception.
SharedTask<Customers> CustomersNotifier::syncAndPublish(CatalogScope scope) {
  const QString key = keyOf(scope);
  if (auto found = books_->inFlight.find(key); found != books_->inFlight.end()) return found->task;
  // The number tells this sync from a later one stored under the same key.
  const int id = ++books_->nextId;
  SharedTask<Customers> sync(startOwned(ref(), [&] { return forgetWhenDone(books_, key, id, runSync(scope, books_)); }));
  books_->inFlight.insert(key, Sync{id, sync});
  return sync;
}

// Static and given its Bookkeeping, so it tidies the books the sync was registered in even after a
// rebuild has replaced books_.
QCoro::Task<Customers> CustomersNotifier::forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                        QCoro::Task<Customers> sync) {
  std::exception_ptr failure;
  Customers customers;
  try {
    customers = co_await std::move(sync);
  } catch (...) {
    failure = std::current_exception();
  }
  // Sync 1 may have been forgotten and sync 2 registered under the same key before 1 ends. Then
  // the entry's id is 2, not 1, and it stays; without the comparison, sync 1 would remove the
  // running sync 2.
  if (auto found = books->inFlight.find(key); found != books->inFlight.end() && found->id == id) {
    books->inFlight.erase(found);
  }
  // Thrown again only after the books are in order, so the waiters still learn of the failure and
  // a retry finds no stale entry.
  if (failure) std::rethrow_exception(failure);
  co_return customers;
}

// Works in two passes: the first page is published early for something to show, then the full list
// is fetched, stored and published. A failure of the first page ends the sync before the full list
// is asked for.
QCoro::Task<Customers> CustomersNotifier::runSync(CatalogScope scope, std::shared_ptr<Bookkeeping> books) {
  Ref ref = this->ref();
  // The services are read before the first wait and held as shared pointers, so they need not be
  // looked up through a ref that may be unmounted by then.
  const std::shared_ptr<CustomersApi> api = ref.read(customersApiProvider);
  const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  // What the user did while the sync ran wins over its lists: customers saved from a form come first in
  // them (the lists may have been read before the save), and a search answer stays shown.
  const qsizetype savesBefore = books->formSaves.size();
  const int searchesBefore = books->searchesShown;
  // Looks at the saves anew at each call and applies them from oldest to newest, so the newest
  // ends up first. With savesBefore 1 and later saves A at index 1 and B at index 2, the list
  // becomes B, A, then the rest. A customer saved twice appears once, as the later save drops the
  // earlier entry.
  const auto withSavesSinceStart = [books, savesBefore](Customers listed) {
    for (qsizetype i = savesBefore; i < books->formSaves.size(); ++i) {
      const FormSave& save = books->formSaves.at(i);
      listed = withFirst(save.customer, listed, save.droppedIds);
    }
    return listed;
  };

  auto firstPageCall = withTimeout(api->fetchCustomers(), kFirstPageLimit, QStringLiteral("customers first page"));
  const Customers firstPage = co_await std::move(firstPageCall);
  requireSameTenant(*session, scope);
  // An empty first page is not shown: whether the branch has no customers is left to the full
  // list.
  if (!firstPage.isEmpty() && books->searchesShown == searchesBefore) publish(ref, scope, withSavesSinceStart(firstPage));

  auto allCall = withTimeout(api->fetchAllCustomers(), kFullListLimit, QStringLiteral("customers"));
  const Customers fetched = co_await std::move(allCall);
  requireSameTenant(*session, scope);
  if (!ref.mounted()) co_return fetched;  // nobody to keep them for
  try {
    // A cache write that fails or takes longer than 8 s is only logged; the fetched list is still
    // published and returned.
    auto write = withTimeout(cache->replaceLocal(scope, toVector(withSavesSinceStart(fetched))), kCacheWriteLimit,
                             QStringLiteral("customers cache"));
    co_await std::move(write);
  } catch (...) {
    qCDebug(lcCustomers).noquote() << "[customers] local persist deferred: " + failureText(std::current_exception());
  }
  // Merged a second time because a form save may have come in during the cache write. The copy
  // handed to the cache was made before it.
  const Customers all = withSavesSinceStart(fetched);
  // With a search answer on show the list is returned but not published, so a caller such as build
  // has to compare the count itself.
  if (books->searchesShown == searchesBefore) publish(ref, scope, all);
  co_return all;
}

// Nobody waits for this task, so a failure or timeout ends in the log and the cached list stays as
// it is.
QCoro::Task<> CustomersNotifier::syncInBackground(SharedTask<Customers> sync) {
  try {
    auto waiting = withTimeout(sync, kSyncWaitLimit, QStringLiteral("customers sync"));
    co_await std::move(waiting);
  } catch (...) {
    qCDebug(lcCustomers).noquote() << "[customers] background sync: " + failureText(std::current_exception());
  }
}

QCoro::Task<> CustomersNotifier::refresh() {
  (void)state();
  Ref ref = this->ref();
  // The loading state is left on each path below unless the provider was unmounted or the tenant
  // changed meanwhile; the list then belongs to another build.
  setState(AsyncValue<Customers>::loading());
  const std::optional<CatalogScope> scope = currentTenant();
  if (!scope) {
    try {
      setState(AsyncValue<Customers>::data(ref.read(customerRepositoryProvider)->reload()));
    } catch (...) {
      setState(AsyncValue<Customers>::error(std::current_exception()));
    }
    co_return;
  }
  // Without this, a refresh would join a sync already running, whose list may have been read
  // before the change the refresh is meant to show.
  forgetSync(*scope);
  try {
    auto waiting = withTimeout(syncAndPublish(*scope), kSyncWaitLimit, QStringLiteral("customers sync"));
    Customers customers = co_await std::move(waiting);
    publish(ref, scope, std::move(customers));
  } catch (...) {
    // An error of the earlier tenant's request must not replace the list of the one selected now.
    if (ref.mounted() && currentTenant() == scope) setState(AsyncValue<Customers>::error(std::current_exception()));
  }
}

QCoro::Task<> CustomersNotifier::ensureLoaded() {
  const AsyncValue<Customers> current = state();
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentTenant();
  if (!scope) co_return;
  // A loaded but empty list does not count as loaded, so a later call asks the cache and the back
  // end again.
  if (current.hasValue() && !current.value().isEmpty()) co_return;
  const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
  const Customers cached = toList(co_await cache->getCustomers(*scope));
  if (!ref.mounted()) co_return;
  if (!cached.isEmpty()) {
    publish(ref, scope, cached);
    co_return;
  }
  setState(AsyncValue<Customers>::loading());
  // A sync that an earlier caller gave up on could still be registered; this call starts its own.
  forgetSync(*scope);
  std::exception_ptr failure;
  try {
    auto waiting = withTimeout(syncAndPublish(*scope), kSyncWaitLimit, QStringLiteral("customers sync"));
    Customers customers = co_await std::move(waiting);
    publish(ref, scope, std::move(customers));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  qCDebug(lcCustomers).noquote() << "[customers] ensureLoaded failed: " + failureText(failure);
  if (!ref.mounted()) co_return;
  forgetSync(*scope);
  // Read a second time because the sync may have written the cache before the wait ended. If it is
  // still empty, publishing ends the loading state with an empty list, and the failure stored with
  // it tells that list from a branch without customers.
  Customers again = toList(co_await cache->getCustomers(*scope));
  // The cache stands in for the list the back end refused: the refusal stays the list's failure.
  publish(ref, scope, std::move(again), failure);
}

QCoro::Task<Customers> CustomersNotifier::search(QString query) {
  (void)state();
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = currentTenant();
  if (!scope) {
    // Without a tenant the device's list is filtered for the caller only; the published state
    // stays untouched.
    co_return toList(filterCustomers(toVector(ref.read(customerRepositoryProvider)->getCustomers()), query));
  }
  const QString text = query.trimmed();
  // Only the newest search publishes: an older one answering late keeps its answer to its caller.
  const int generation = ++books_->searchGeneration;
  const std::shared_ptr<Bookkeeping> books = books_;
  std::exception_ptr failure;
  try {
    Customers found;
    if (!text.isEmpty()) {
      const std::shared_ptr<CustomersApi> api = ref.read(customersApiProvider);
      const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
      auto asking = withTimeout(api->fetchCustomers(text), kSearchLimit, QStringLiteral("customer search"));
      found = co_await std::move(asking);
      requireSameTenant(*session, *scope);
    } else {
      const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
      found = toList(co_await cache->getCustomers(*scope));
      // A blank text means the whole list, so an empty cache is filled by a sync, shared with one
      // already running.
      if (found.isEmpty() && ref.mounted()) {
        auto waiting = withTimeout(syncAndPublish(*scope), kSyncWaitLimit, QStringLiteral("customers sync"));
        found = co_await std::move(waiting);
      }
    }
    // The generation alone is not enough: after a rebuild the old books no longer count new
    // searches, so an old search would still look like the newest.
    if (ref.mounted() && books == books_ && generation == books->searchGeneration) {
      // The conditions match those of publish, so a search is counted only when it is really
      // shown. A blank search is left out: it shows the whole list, which a running sync may
      // replace with a newer one.
      if (!text.isEmpty() && ref.mounted() && currentTenant() == scope) {
        ++books->searchesShown;
        books->lastSearchShown = found;
      }
      publish(ref, scope, found);
    }
    co_return found;
  } catch (...) {
    failure = std::current_exception();
  }
  qCDebug(lcCustomers).noquote() << "[customers] search error: " + failureText(failure);
  if (!ref.mounted()) co_return {};
  // The local matches go to the caller alone, so a network failure does not shrink the published
  // list.
  co_return co_await localFallback(scope, query);
}

// Reads the branch cache first and the device's list when that is empty or there is no tenant. It
// does not pass on a store's exception; the query then runs over an empty list.
QCoro::Task<Customers> CustomersNotifier::localFallback(std::optional<CatalogScope> scope, QString query) {
  Ref ref = this->ref();
  std::vector<MgmtCustomer> local;
  try {
    if (scope) {
      const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
      local = co_await cache->getCustomers(*scope);
    }
    if (local.empty() && ref.mounted()) local = toVector(ref.read(customerRepositoryProvider)->getCustomers());
  } catch (...) {
    qCDebug(lcCustomers).noquote() << "[customers] local search failed: " + failureText(std::current_exception());
  }
  co_return toList(filterCustomers(local, query));
}

QCoro::Task<MgmtCustomer> CustomersNotifier::createFromForm(CustomerFormValues values, QList<CustomerDiscount> discounts) {
  (void)state();
  Ref ref = this->ref();
  const std::shared_ptr<CustomersApi> api = ref.read(customersApiProvider);
  const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
  const std::shared_ptr<CustomerRepository> device = ref.read(customerRepositoryProvider);
  // Taken before the request, so that a change of branch during it does not file the customer
  // under the new branch.
  const std::optional<CatalogScope> scope = currentTenant();

  auto creating = api->createCustomer(PosCustomerMapper::toCreatePayload(values, discounts));
  const MgmtCustomer created = co_await std::move(creating);
  // A sync may have listed the new customer already, so its id is dropped to avoid a second entry.
  auto keeping = keepFormSave(ref, scope, FormSave{created, {created.id}}, cache, device);
  co_await std::move(keeping);
  co_return created;
}

QCoro::Task<MgmtCustomer> CustomersNotifier::updateFromForm(QString customerId, CustomerFormValues values,
                                                            QList<CustomerDiscount> discounts) {
  (void)state();
  Ref ref = this->ref();
  const std::shared_ptr<CustomersApi> api = ref.read(customersApiProvider);
  const std::shared_ptr<PosCustomersRepository> cache = ref.read(posCustomersRepositoryProvider);
  const std::shared_ptr<CustomerRepository> device = ref.read(customerRepositoryProvider);
  const std::optional<CatalogScope> scope = currentTenant();

  auto updating = api->updateCustomer(customerId, PosCustomerMapper::toCreatePayload(values, discounts, true));
  const MgmtCustomer updated = co_await std::move(updating);
  // If customer "12" was edited and the answer carries id "57", both entries leave the list and 57
  // stands first. The edited id is trimmed to match the listed ones.
  auto keeping = keepFormSave(ref, scope, FormSave{updated, {updated.id, customerId.trimmed()}}, cache, device);
  co_await std::move(keeping);
  co_return updated;
}

QCoro::Task<> CustomersNotifier::keepFormSave(Ref ref, std::optional<CatalogScope> scope, FormSave save,
                                              std::shared_ptr<PosCustomersRepository> cache,
                                              std::shared_ptr<CustomerRepository> device) {
  // Copied because `save` is moved into the books before the stores are written.
  const MgmtCustomer customer = save.customer;
  // Recorded before the cache write: a sync whose list was read before the save and whose write comes after
  // this one's keeps the saved customer.
  publishFormSave(ref, scope, std::move(save));
  // The customer exists on the back end now: a local store that fails is reported in the log only.
  try {
    if (scope && ref.mounted()) co_await cache->upsertCustomer(*scope, customer);
    // Written with or without a tenant, since localFallback turns to this list when the branch
    // cache is empty.
    if (ref.mounted()) device->addCustomer(customer);
  } catch (...) {
    qCDebug(lcCustomers).noquote() << "[customers] local store failed: " + failureText(std::current_exception());
  }
}

const NotifierProvider<SelectedPosCustomerNotifier> selectedPosCustomerProvider{
    {.name = QStringLiteral("selectedPosCustomerProvider"), .tag = tenantScope(TenantScoped::selectedPosCustomer)}};
const AsyncNotifierProvider<CustomersNotifier> customersProvider{
    {.name = QStringLiteral("customersProvider"), .tag = tenantScope(TenantScoped::customers)}};

// A list with entries gives no failure even when its state carries an error, because the pickers
// still have something to offer. For an empty one the state's own error comes first, then the
// failure kept beside a list that loaded as empty.
std::exception_ptr customersListFailure(ProviderContainer& container, const AsyncValue<QList<MgmtCustomer>>& customers) {
  if (customers.isLoading()) return nullptr;
  const bool nothingListed = !customers.hasValue() || customers.value().isEmpty();
  if (!nothingListed) return nullptr;
  if (customers.hasError()) return customers.error();
  return customers.hasValue() ? container.notifier(customersProvider).loadFailure() : nullptr;
}

}  // namespace orvo
