#include "features/pos/widgets/pos_waiter_call_host.h"

#include "features/pos/realtime/pos_qr_menu_intake.h"

namespace orvo {

PosWaiterCallHost::PosWaiterCallHost(ProviderContainer& container, QWidget* parent)
    : ChildHost(parent), intake_(new PosQrMenuIntake(container, this)) {
  setObjectName(QStringLiteral("posWaiterCallHost"));
}

}  // namespace orvo
