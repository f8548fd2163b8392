#include "features/management/providers/mgmt_order_types_provider.h"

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

std::optional<CatalogScope> orderTypesScope(const SessionStorage& session) {
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!companyId || !branchId || companyId->isEmpty() || branchId->isEmpty()) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

}  // namespace

QCoro::Task<OrderTypes> MgmtOrderTypesNotifier::build(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  if (!session->isLoggedIn() || !orderTypesScope(*session)) co_return {};
  co_return co_await load(ref);
}

QCoro::Task<OrderTypes> MgmtOrderTypesNotifier::load(Ref ref) {
  const std::shared_ptr<OrderTypesApi> api = ref.read(orderTypesApiProvider);
  OrderTypes fetched = co_await api->fetchOrderTypes();
  const std::optional<CatalogScope> scope = orderTypesScope(*ref.read(sessionStorageProvider));
  if (!scope || !ref.mounted()) co_return fetched;
  // The device's own switches of each type (table optional, unpaid bill shown).
  const std::shared_ptr<PosOrderTypesRepository> repository = ref.read(posOrderTypesRepositoryProvider);
  const std::vector<OrderType> merged =
      co_await repository->mergeLocalPrefs(*scope, std::vector<OrderType>(fetched.begin(), fetched.end()));
  co_return OrderTypes(merged.begin(), merged.end());
}

QCoro::Task<> MgmtOrderTypesNotifier::refresh() {
  Ref current = ref();
  AsyncValue<OrderTypes> next = AsyncValue<OrderTypes>::loading();
  try {
    next = AsyncValue<OrderTypes>::data(co_await load(current));
  } catch (...) {
    next = AsyncValue<OrderTypes>::error(std::current_exception());
  }
  if (!current.mounted()) co_return;
  setState(std::move(next));
}

const AsyncNotifierProvider<MgmtOrderTypesNotifier> mgmtOrderTypesProvider{
    {.name = QStringLiteral("mgmtOrderTypesProvider"), .tag = tenantScope(TenantScoped::mgmtOrderTypes)}};

}  // namespace orvo
