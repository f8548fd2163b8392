#pragma once

// PosWaiterCallHost: shows its child; while it lives the realtime waiter calls and paid QR-menu orders of
// the selected branch are taken in (filed in the waiter-call inbox, paid orders handed on to be listed and
// printed), and each is alerted over the host by the alerts the program puts in place.
#include <memory>

#include "platform/reactive/provider.h"
#include "platform/ui/child_host.h"

namespace orvo {

class PosQrMenuIntake;
class ProviderContainer;

// Shows an alert over `host` for each request `intake` takes in (for as long as both live).
class PosWaiterCallAlertsFactory {
public:
  virtual ~PosWaiterCallAlertsFactory() = default;
  virtual void attach(PosQrMenuIntake* intake, QWidget* host) = 0;
};

// None until the program puts the waiter-call alerts in place: the requests are then only filed.
extern const Provider<std::shared_ptr<PosWaiterCallAlertsFactory>> posWaiterCallAlertsProvider;

class PosWaiterCallHost : public ChildHost {
public:
  PosWaiterCallHost(ProviderContainer& container, QWidget* parent = nullptr);

  PosQrMenuIntake* intake() const { return intake_; }

private:
  PosQrMenuIntake* intake_;
};

}  // namespace orvo
