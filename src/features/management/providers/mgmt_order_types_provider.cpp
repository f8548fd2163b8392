/*
 * Holds the back office's order types, fetched from the back end and merged with this device's own
 * preferences. Builds and reloads take rising numbers when they start, and takeTurn lets a result
 * land only if no later one has landed before it. Each change goes to the back end first, then the
 * list is reloaded, and last the selling side's order types are synced.
 */
#include "features/management/providers/mgmt_order_types_provider.h"

#include <algorithm>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/providers/global_providers.h"
#include "core/providers/sale_api_providers.h"
#include "core/repositories/pos_order_types_repository.h"
#include "core/services/order_types_api.h"
#include "core/services/session_storage.h"
#include "features/pos/providers/pos_order_types_provider.h"

namespace orvo {

namespace {

using OrderTypes = QList<OrderType>;

// Both ids must be present and non-empty; otherwise there is no scope.
std::optional<CatalogScope> orderTypesScope(const SessionStorage& session) {
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!companyId || !branchId || companyId->isEmpty() || branchId->isEmpty()) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

}  // namespace

// If loads 1 and 2 run together and 2 lands first, loadLanded_ is 2 and load 1 is turned away. If
// 1 lands first, both are accepted in order.
bool MgmtOrderTypesNotifier::takeTurn(int load) {
  if (load < loadLanded_) return false;
  loadLanded_ = load;
  return true;
}

QCoro::Task<OrderTypes> MgmtOrderTypesNotifier::build(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  // Without a login or a scope the list is empty and no request is made.
  if (!session->isLoggedIn() || !orderTypesScope(*session)) co_return {};
  Ref current = ref;
  const int turn = ++loadsStarted_;
  OrderTypes loaded = co_await load(current);
  // A reload that started after this build and has landed already holds the newer list.
  if (current.mounted() && !takeTurn(turn)) {
    // The overtaken build returns the list already shown, because its own result would replace it.
    // If the state holds no list, it falls back to what it loaded.
    if (std::optional<OrderTypes> newer = state().valueOrNull()) co_return std::move(*newer);
  }
  co_return loaded;
}

QCoro::Task<OrderTypes> MgmtOrderTypesNotifier::load(Ref ref) {
  const std::shared_ptr<OrderTypesApi> api = ref.read(orderTypesApiProvider);
  OrderTypes fetched = co_await api->fetchOrderTypes();
  // The scope is read after the fetch, so the preferences merged in are those of the company and
  // branch set at that moment. Without a scope the fetched types are returned unmerged.
  const std::optional<CatalogScope> scope = orderTypesScope(*ref.read(sessionStorageProvider));
  if (!scope || !ref.mounted()) co_return fetched;
  // The device's own switches of each type (table optional, unpaid bill shown).
  const std::shared_ptr<PosOrderTypesRepository> repository = ref.read(posOrderTypesRepositoryProvider);
  const std::vector<OrderType> merged =
      co_await repository->mergeLocalPrefs(*scope, std::vector<OrderType>(fetched.begin(), fetched.end()));
  co_return OrderTypes(merged.begin(), merged.end());
}

// Publishes no loading state, so the old list stays visible until the answer lands. A failure
// becomes the error state and takes its turn like a list does, and it isn't thrown to the caller.
QCoro::Task<> MgmtOrderTypesNotifier::refresh() {
  Ref current = ref();
  const int turn = ++loadsStarted_;
  AsyncValue<OrderTypes> next = AsyncValue<OrderTypes>::loading();
  try {
    next = AsyncValue<OrderTypes>::data(co_await load(current));
  } catch (...) {
    next = AsyncValue<OrderTypes>::error(std::current_exception());
  }
  if (!current.mounted() || !takeTurn(turn)) co_return;
  setState(std::move(next));
}

// Adds a type that the reloaded list doesn't contain yet. A type already listed is left as it is,
// and a blank id or "0" is ignored because it identifies no stored type.
void MgmtOrderTypesNotifier::ensurePresent(const OrderType& orderType) {
  const QString id = orderType.id.trimmed();
  if (id.isEmpty() || id == u"0") return;
  OrderTypes list = state().valueOrNull().value_or(OrderTypes{});
  for (const OrderType& type : std::as_const(list)) {
    if (type.id == orderType.id) return;
  }
  list.append(orderType);
  // Sorted by sortOrder, then by name: (2, "Pickup"), (1, "Table"), (2, "Delivery") becomes Table,
  // Delivery, Pickup.
  std::stable_sort(list.begin(), list.end(), [](const OrderType& a, const OrderType& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.name < b.name;
  });
  setState(AsyncValue<OrderTypes>::data(std::move(list)));
}

// Checks the provider itself, so callers may come here straight from a reload that it didn't
// survive.
QCoro::Task<> MgmtOrderTypesNotifier::syncPos(Ref ref) {
  if (!ref.mounted()) co_return;
  co_await ref.notifier(posOrderTypesProvider).syncFromApi(true);
}

// A refused create is thrown to the caller before any list is touched.
QCoro::Task<OrderType> MgmtOrderTypesNotifier::create(OrderTypePayload payload) {
  Ref current = ref();
  const std::shared_ptr<OrderTypesApi> api = current.read(orderTypesApiProvider);
  OrderType created = co_await api->createOrderType(std::move(payload));
  if (!current.mounted()) co_return created;
  co_await refresh();
  if (!current.mounted()) co_return created;
  // Must follow the reload, which replaces the whole list and would drop a type added earlier.
  ensurePresent(created);
  co_await syncPos(current);
  co_return created;
}

// Follows the same order as create. The updated type is added only if the reload didn't bring it;
// an entry already listed keeps the reloaded values.
QCoro::Task<OrderType> MgmtOrderTypesNotifier::edit(QString id, OrderTypePayload payload) {
  Ref current = ref();
  const std::shared_ptr<OrderTypesApi> api = current.read(orderTypesApiProvider);
  OrderType updated = co_await api->updateOrderType(std::move(id), std::move(payload));
  if (!current.mounted()) co_return updated;
  co_await refresh();
  if (!current.mounted()) co_return updated;
  ensurePresent(updated);
  co_await syncPos(current);
  co_return updated;
}

QCoro::Task<> MgmtOrderTypesNotifier::enable(QString id) {
  Ref current = ref();
  co_await current.read(orderTypesApiProvider)->enableOrderType(std::move(id));
  if (!current.mounted()) co_return;
  // A failed reload ends in the state, so the sync below still runs after it.
  co_await refresh();
  co_await syncPos(current);
}

// Sends only the id and changes nothing in the list itself; the new status shows once the reload
// brings it.
QCoro::Task<> MgmtOrderTypesNotifier::disable(QString id) {
  Ref current = ref();
  co_await current.read(orderTypesApiProvider)->disableOrderType(std::move(id));
  if (!current.mounted()) co_return;
  co_await refresh();
  co_await syncPos(current);
}

const AsyncNotifierProvider<MgmtOrderTypesNotifier> mgmtOrderTypesProvider{
    {.name = QStringLiteral("mgmtOrderTypesProvider"), .tag = tenantScope(TenantScoped::mgmtOrderTypes)}};

}  // namespace orvo
