#pragma once

// PosWaiterCallHost: shows its child; while it lives it is where the realtime waiter calls and paid
// QR-menu orders of the selected branch are taken in. That intake comes with the waiter dialogs; this
// first form only carries the child.
#include "platform/ui/child_host.h"

namespace orvo {

class ProviderContainer;

class PosWaiterCallHost : public ChildHost {
public:
  PosWaiterCallHost(ProviderContainer&, QWidget* parent = nullptr) : ChildHost(parent) {
    setObjectName(QStringLiteral("posWaiterCallHost"));
  }
};

}  // namespace orvo
