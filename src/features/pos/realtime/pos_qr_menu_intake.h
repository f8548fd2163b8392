#pragma once

// Where the realtime channel's requests are taken in while the selling workspace is open: it keeps the
// realtime connection following the signed-in user and branch, files every request in the waiter-call
// inbox, hands each paid QR-menu order to the QR-menu order handling (which lists and prints it) and
// signals every new request so that a host can alert the cashier. The waiter-call host owns one.
#include <QObject>

#include "core/models/waiter_call_request.h"
#include "platform/reactive/provider_subscription.h"

namespace orvo {

class ProviderContainer;

class PosQrMenuIntake : public QObject {
  Q_OBJECT

public:
  explicit PosQrMenuIntake(ProviderContainer& container, QObject* parent = nullptr);
  ~PosQrMenuIntake() override;

Q_SIGNALS:
  // A request that was filed (after the inbox took it).
  void requestArrived(const orvo::WaiterCallRequest& request);

private:
  void take(const WaiterCallRequest& request);

  ProviderContainer& container_;
  ProviderSubscription sync_;
};

}  // namespace orvo
