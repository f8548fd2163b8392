#pragma once

// The back office's device-local stores, one repository each over localDataSourceProvider (watched).
// They live from their first read to the end of the run and belong to the device, not to a tenant; the
// floor plans' notifier is tenant-scoped but reads the same repository again after a reset.
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/models/floor_plan.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class MgmtAddonGroupRepository;
class MgmtPromotionRepository;
class VoidReasonRepository;
class FloorPlanRepository;
class SecurityPermissionsRepository;
class MgmtProductRepository;
class MgmtProductGroupRepository;

extern const Provider<std::shared_ptr<MgmtAddonGroupRepository>> mgmtAddonGroupRepositoryProvider;
extern const Provider<std::shared_ptr<MgmtPromotionRepository>> mgmtPromotionRepositoryProvider;
extern const Provider<std::shared_ptr<VoidReasonRepository>> voidReasonRepositoryProvider;
extern const Provider<std::shared_ptr<FloorPlanRepository>> floorPlanRepositoryProvider;
extern const Provider<std::shared_ptr<SecurityPermissionsRepository>> securityPermissionsRepositoryProvider;
// The group repository watches the product repository's provider and moves its products.
extern const Provider<std::shared_ptr<MgmtProductRepository>> mgmtProductRepositoryProvider;
extern const Provider<std::shared_ptr<MgmtProductGroupRepository>> mgmtProductGroupRepositoryProvider;

// The floor plans of the device, as an asynchronous list; no screen reads it yet.
class FloorPlansNotifier : public AsyncNotifier<QList<FloorPlan>> {
public:
  // FloorPlanRepository::getPlans of the repository read (not watched).
  QCoro::Task<QList<FloorPlan>> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<FloorPlansNotifier> floorPlansProvider;

}  // namespace orvo
