/*
 * Provides the back office's device-local repositories, each built over the shared local data
 * source, and an asynchronous list of floor plans on top of one of them. Replacing the data source
 * rebuilds the repositories, while the floor plan list stays as it is until its own provider is
 * built again.
 */
#include "core/providers/mgmt_store_providers.h"

#include "core/providers/app_providers.h"
#include "core/repositories/mgmt_local_stores.h"
#include "core/repositories/mgmt_product_stores.h"

namespace orvo {

const Provider<std::shared_ptr<MgmtAddonGroupRepository>> mgmtAddonGroupRepositoryProvider{
    [](Ref& ref) { return std::make_shared<MgmtAddonGroupRepository>(ref.watch(localDataSourceProvider)); },
    {.name = QStringLiteral("mgmtAddonGroupRepositoryProvider")}};

const Provider<std::shared_ptr<MgmtPromotionRepository>> mgmtPromotionRepositoryProvider{
    [](Ref& ref) { return std::make_shared<MgmtPromotionRepository>(ref.watch(localDataSourceProvider)); },
    {.name = QStringLiteral("mgmtPromotionRepositoryProvider")}};

const Provider<std::shared_ptr<VoidReasonRepository>> voidReasonRepositoryProvider{
    [](Ref& ref) { return std::make_shared<VoidReasonRepository>(ref.watch(localDataSourceProvider)); },
    {.name = QStringLiteral("voidReasonRepositoryProvider")}};

const Provider<std::shared_ptr<FloorPlanRepository>> floorPlanRepositoryProvider{
    [](Ref& ref) { return std::make_shared<FloorPlanRepository>(ref.watch(localDataSourceProvider)); },
    {.name = QStringLiteral("floorPlanRepositoryProvider")}};

const Provider<std::shared_ptr<SecurityPermissionsRepository>> securityPermissionsRepositoryProvider{
    [](Ref& ref) { return std::make_shared<SecurityPermissionsRepository>(ref.watch(localDataSourceProvider)); },
    {.name = QStringLiteral("securityPermissionsRepositoryProvider")}};

const Provider<std::shared_ptr<MgmtProductRepository>> mgmtProductRepositoryProvider{
    [](Ref& ref) { return std::make_shared<MgmtProductRepository>(ref.watch(localDataSourceProvider)); },
    {.name = QStringLiteral("mgmtProductRepositoryProvider")}};

const Provider<std::shared_ptr<MgmtProductGroupRepository>> mgmtProductGroupRepositoryProvider{
    [](Ref& ref) {
      // The product repository comes from its provider rather than being made here, so the groups
      // work on the same instance as its other readers. It watches the data source as well, so a
      // new data source renews both.
      return std::make_shared<MgmtProductGroupRepository>(ref.watch(localDataSourceProvider),
                                                          ref.watch(mgmtProductRepositoryProvider));
    },
    {.name = QStringLiteral("mgmtProductGroupRepositoryProvider")}};

// Being a coroutine, it hands an exception from getPlans to whoever awaits the task instead of
// throwing it at the call.
QCoro::Task<QList<FloorPlan>> FloorPlansNotifier::build(Ref& ref) {
  co_return ref.read(floorPlanRepositoryProvider)->getPlans();
}

// The tag places this provider in the tenant scope, unlike the repository it reads, which carries
// none.
const AsyncNotifierProvider<FloorPlansNotifier> floorPlansProvider{
    {.name = QStringLiteral("floorPlansProvider"), .tag = tenantScope(TenantScoped::floorPlans)}};

}  // namespace orvo
