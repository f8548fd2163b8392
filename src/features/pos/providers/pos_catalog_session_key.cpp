/*
 * Builds the key from the watched auth and tenant states and takes it apart again into a catalogue
 * scope. Every missing piece ends the computation early with no key, so a key that exists has
 * three non-empty ids. Both functions depend on the same part order and on the colon as separator.
 */
#include "features/pos/providers/pos_catalog_session_key.h"

#include <QStringList>

#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"

namespace orvo {

namespace providers {

std::optional<QString> computePosSessionKey(Ref& ref) {
  const AsyncValue<std::optional<AuthState>> auth = ref.watch(authProvider);
  const std::optional<std::optional<AuthState>> signedIn = auth.valueOrNull();
  // The outer optional is empty while auth has no value, the inner one when nobody is signed in.
  if (!signedIn || !*signedIn) return std::nullopt;
  const QString userId = (*signedIn)->user.id;
  if (userId.isEmpty()) return std::nullopt;
  const AsyncValue<TenantState> tenant = ref.watch(tenantProvider);
  const std::optional<TenantState> state = tenant.valueOrNull();
  if (!state || state->phase != TenantPhase::ready || !state->selectedCompany || !state->selectedBranch) {
    return std::nullopt;
  }
  const QString companyId = state->selectedCompany->id;
  const QString branchId = state->selectedBranch->id;
  if (companyId.isEmpty() || branchId.isEmpty()) return std::nullopt;
  return userId + QLatin1Char(':') + companyId + QLatin1Char(':') + branchId;
}

}  // namespace providers

std::optional<CatalogScope> catalogScopeFromSessionKey(const std::optional<QString>& key) {
  if (!key) return std::nullopt;
  // The split goes by position, so "u1:c2:b3" gives company c2 and branch b3; the user part is not
  // checked.
  const QStringList parts = key->split(QLatin1Char(':'));
  if (parts.size() < 3 || parts[1].isEmpty() || parts[2].isEmpty()) return std::nullopt;
  return CatalogScope{parts[1], parts[2]};
}

const Provider<std::optional<QString>> posCatalogSessionKeyProvider{
    providers::computePosSessionKey, {.name = QStringLiteral("posCatalogSessionKeyProvider")}};

}  // namespace orvo
