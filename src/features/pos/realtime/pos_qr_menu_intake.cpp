/*
 * Connects the realtime service to the rest of the program. The constructor subscribes to the sync
 * provider and to the service's calls signal, and each call then runs through take(), which files
 * it, passes it on by kind and emits requestArrived last.
 */
#include "features/pos/realtime/pos_qr_menu_intake.h"

#include "features/pos/orders/pos_qr_menu_orders.h"
#include "features/pos/realtime/pos_local_notifications.h"
#include "features/pos/realtime/pos_qr_menu_pusher_providers.h"
#include "features/pos/realtime/waiter_notifications_provider.h"
#include "platform/async/spawn.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

QCoro::Task<> prepareNotifications() {
  auto initializing = PosLocalNotifications::ensureInitialized();
  co_await std::move(initializing);
  auto asking = PosLocalNotifications::requestPermissionIfNeeded();
  co_await std::move(asking);
}

}  // namespace

PosQrMenuIntake::PosQrMenuIntake(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {
  spawn(this, [&] { return prepareNotifications(); }, "local notifications");
  // Listening keeps the sync provider built: the connection follows the user and branch while this lives.
  sync_ = container_.listen(posQrMenuPusherSyncProvider, [](const std::optional<bool>&, const bool&) {});
  const std::shared_ptr<PosQrMenuPusherService> service = container_.read(posQrMenuPusherServiceProvider);
  // With this object as the context, Qt drops the connection when it is destroyed, so the lambda
  // cannot run on a dead object.
  connect(service.get(), &PosQrMenuPusherService::calls, this,
          [this](const WaiterCallRequest& request) { take(request); });
}

PosQrMenuIntake::~PosQrMenuIntake() = default;

void PosQrMenuIntake::take(const WaiterCallRequest& request) {
  container_.notifier(waiterNotificationsProvider).add(request);
  if (request.isPaidOrder) {
    // A paid order without an invoice id is still filed and signalled, but not handed over.
    if (request.invoiceId && !request.invoiceId->isEmpty()) {
      std::optional<QString> tableName = request.tableName;
      // A blank name or the general label counts as no table: " qr MENU " is dropped, while "Table
      // 4" is passed on unchanged.
      if (tableName->trimmed().isEmpty() || tableName->trimmed().compare(QLatin1String("QR menu"), Qt::CaseInsensitive) == 0) {
        tableName.reset();
      }
      container_.read(posQrMenuOrdersProvider)->handleQrMenuPaidOrder(request.invoice, *request.invoiceId, tableName);
    }
  } else {
    spawn(this, [&] { return PosLocalNotifications::showWaiterCall(); }, "waiter call notification");
  }
  Q_EMIT requestArrived(request);
}

}  // namespace orvo
