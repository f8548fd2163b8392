/*
 * Creates one intake as a child of the host, so Qt deletes it with the host, and reads the alerts
 * factory once, during construction.
 */
#include "features/pos/widgets/pos_waiter_call_host.h"

#include "features/pos/realtime/pos_qr_menu_intake.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

PosWaiterCallHost::PosWaiterCallHost(ProviderContainer& container, QWidget* parent)
    : ChildHost(parent), intake_(new PosQrMenuIntake(container, this)) {
  setObjectName(QStringLiteral("posWaiterCallHost"));
  if (const std::shared_ptr<PosWaiterCallAlertsFactory> alerts = container.read(posWaiterCallAlertsProvider)) {
    alerts->attach(intake_, this);
  }
}

// With this null default the constructor skips attach and the intake runs without alerts.
const Provider<std::shared_ptr<PosWaiterCallAlertsFactory>> posWaiterCallAlertsProvider{
    [](Ref&) -> std::shared_ptr<PosWaiterCallAlertsFactory> { return nullptr; },
    {.name = QStringLiteral("posWaiterCallAlertsProvider")}};

}  // namespace orvo
