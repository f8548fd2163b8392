/*
 * Supplies the realtime service and keeps its connection in step with the sign-in and tenant
 * state. The sync provider watches both and, on each rebuild, either hands the service a branch,
 * company and token or disconnects it. The status stream forwards the signal of that same service.
 */
#include "features/pos/realtime/pos_qr_menu_pusher_providers.h"

#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"

namespace orvo::providers {

std::shared_ptr<PosQrMenuPusherService> buildPosQrMenuPusherService(Ref& ref) {
  auto service = std::make_shared<PosQrMenuPusherService>();
  // The captured pointer keeps the service alive until dispose() has run.
  ref.onDispose([service] { service->dispose(); });
  return service;
}

bool syncPosQrMenuPusher(Ref& ref) {
  const std::shared_ptr<PosQrMenuPusherService> service = ref.watch(posQrMenuPusherServiceProvider);
  const AsyncValue<std::optional<AuthState>> auth = ref.watch(authProvider);
  const AsyncValue<TenantState> tenant = ref.watch(tenantProvider);
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);

  const std::optional<TenantState> tenantState = tenant.valueOrNull();
  QString branchId;
  std::optional<QString> companyId;
  if (tenantState && tenantState->selectedBranch) branchId = tenantState->selectedBranch->id;
  // The tenant's choice wins and the stored session only fills a gap: with "7" selected and "3"
  // stored the result is "7", with nothing selected it is "3".
  if (branchId.isEmpty()) branchId = session->branchId().value_or(QString());
  if (tenantState && tenantState->selectedCompany) companyId = tenantState->selectedCompany->id;
  if (!companyId || companyId->isEmpty()) companyId = session->companyId();
  const QString token = session->token().value_or(QString());

  const std::optional<std::optional<AuthState>> signedIn = auth.valueOrNull();
  // Two levels to unwrap: the outer optional says the sign-in state has a value, the inner one
  // that it holds a user. Branch and token must not be blank; the company may be missing and is
  // passed on as it is.
  if (signedIn && *signedIn && !token.trimmed().isEmpty() && !branchId.trimmed().isEmpty()) {
    service->sync(branchId, companyId, token);
    return true;
  }
  service->disconnect();
  return false;
}

void startPosPusherStatusStream(Ref& ref, StreamEmitter<PosPusherStatus> emitter) {
  const std::shared_ptr<PosQrMenuPusherService> service = ref.watch(posQrMenuPusherServiceProvider);
  const QMetaObject::Connection connection =
      QObject::connect(service.get(), &PosQrMenuPusherService::statusChanges, service.get(),
                       [emitter](PosPusherStatus status) {
                         if (emitter.active()) emitter.add(status);
                       });
  // The service can outlive this stream, so without the disconnect each restart would leave
  // another connection behind.
  ref.onDispose([connection] { QObject::disconnect(connection); });
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<PosQrMenuPusherService>> posQrMenuPusherServiceProvider{
    providers::buildPosQrMenuPusherService, {.name = QStringLiteral("posQrMenuPusherServiceProvider")}};
const Provider<bool> posQrMenuPusherSyncProvider{providers::syncPosQrMenuPusher,
                                                 {.name = QStringLiteral("posQrMenuPusherSyncProvider")}};
const StreamProvider<PosPusherStatus> posPusherStatusProvider{
    providers::startPosPusherStatusStream, {.name = QStringLiteral("posPusherStatusProvider")}};

}  // namespace orvo
