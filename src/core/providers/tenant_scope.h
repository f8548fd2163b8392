#pragma once

// The providers that hold one tenant's data (one signed-in user in one company and branch). Each is
// declared with tenantScope(...) as its tag; the tenant reset (features/auth/providers/
// tenant_scope_invalidation.h) invalidates every tagged provider built in the container, in the order
// below, and goes on past one that fails:
//
//   inline const NotifierProvider<CartNotifier> cartProvider{
//       {.name = QStringLiteral("cartProvider"), .tag = tenantScope(TenantScoped::cart)}};
//
// Not tenant-scoped: the sign-in state, the tenant choice, the settings record, the printers, the session
// store and the API client.
#include "platform/reactive/provider_base.h"

namespace orvo {

inline constexpr auto kTenantScopeTag = "tenant";

// The reset order (the reset empties the products client's category list before all of them).
enum class TenantScoped : int {
  cart = 1,
  selectedPosCustomer,
  selectedPosWaiter,
  posWaiters,
  posCustomFields,
  posCustomFieldValues,
  customers,
  posOrderTypes,
  posSession,
  selectedPosCategoryId,  // 10
  posSearchQuery,
  posPaymentMethods,
  posCatalogSync,
  posCategories,
  posUncategorizedProducts,
  posAllProducts,
  posProducts,
  gasStationProducts,
  posTransactions,
  posTableStatus,  // 20
  posWorkspaceBootstrap,
  mgmtProducts,
  mgmtProductGroups,
  mgmtAddonGroups,
  mgmtTaxRates,
  mgmtShifts,
  mgmtOrderTypes,
  mgmtCustomFields,
  mgmtWaiters,
  mgmtTerminals,  // 30
  mgmtCashierSessions,
  mgmtPromotions,
  dashboardReport,
  cashMovements,
  floorPlans,
  voidReasons,
  mgmtBranchUsers,
  mgmtBranchRoles,
  branchPermissionsCatalog,
  userAccess,  // 40
  securityPermissions,
};

inline ProviderTag tenantScope(TenantScoped which) {
  return ProviderTag{QString::fromLatin1(kTenantScopeTag), static_cast<int>(which)};
}

}  // namespace orvo
