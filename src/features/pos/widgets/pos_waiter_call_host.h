#pragma once

// PosWaiterCallHost: shows its child; while it lives the realtime waiter calls and paid QR-menu orders of
// the selected branch are taken in (filed in the waiter-call inbox, paid orders handed on to be listed and
// printed). The alert that shows each request comes with the waiter dialogs.
#include "platform/ui/child_host.h"

namespace orvo {

class PosQrMenuIntake;
class ProviderContainer;

class PosWaiterCallHost : public ChildHost {
public:
  PosWaiterCallHost(ProviderContainer& container, QWidget* parent = nullptr);

  PosQrMenuIntake* intake() const { return intake_; }

private:
  PosQrMenuIntake* intake_;
};

}  // namespace orvo
