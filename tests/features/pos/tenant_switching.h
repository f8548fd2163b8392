#pragma once

// Choosing and switching the company and branch of the signed-in owner, as the choice screen does.
#include <gtest/gtest.h>

#include <QString>

#include "features/auth/providers/tenant_provider.h"
#include "platform/reactive/provider_container.h"
#include "support/qcoro_test.h"

namespace orvo::test {

inline TenantState settledTenant(ProviderContainer& container) { return runTask(container.future(tenantProvider)); }

// The owner (companies 21 and 22) is signed in; picks company 21 and one of its branches ("21" or "22").
inline void chooseOwnerBranch(ProviderContainer& container, const char* branchId) {
  TenantState state = settledTenant(container);
  if (state.phase == TenantPhase::ready) {
    runTask(container.notifier(tenantProvider).requestSelection());
    state = settledTenant(container);
  }
  if (!state.selectedCompany || state.selectedCompany->id != QLatin1String("21")) {
    for (const Company& company : state.companies) {
      if (company.id == QLatin1String("21")) runTask(container.notifier(tenantProvider).loadBranchesForCompany(company));
    }
    state = settledTenant(container);
  }
  ASSERT_TRUE(state.selectedCompany);
  for (const Branch& branch : state.branches) {
    if (branch.id == QLatin1String(branchId)) {
      runTask(container.notifier(tenantProvider).confirmSelection(*state.selectedCompany, branch));
      ASSERT_EQ(settledTenant(container).phase, TenantPhase::ready);
      return;
    }
  }
  FAIL() << "no branch " << branchId;
}

}  // namespace orvo::test
