#include "features/pos/providers/cash_movements_provider.h"

#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "features/pos/providers/pos_session_provider.h"

namespace orvo {

QCoro::Task<QList<CashMovement>> CashMovementsNotifier::build(Ref& ref) {
  const PosSessionState session = ref.watch(posSessionProvider);
  const qint64 sessionId = session.info.cashierSessionId.value_or(0);
  if (!session.info.isOpen || sessionId <= 0) co_return {};
  if (session.session) {
    if (std::optional<QList<CashMovement>> embedded = session.session->embeddedCashMovements()) co_return *embedded;
  }
  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  co_return co_await api->fetchCashMovements(QString::number(sessionId));
}

const AsyncNotifierProvider<CashMovementsNotifier> cashMovementsProvider{
    {.name = QStringLiteral("cashMovementsProvider"), .tag = tenantScope(TenantScoped::cashMovements)}};

}  // namespace orvo
