#pragma once

// The realtime client against the local back end's realtime service, with the demo cashier's token and
// short reconnect waits. Every request the service emits and every status it passes through is kept.
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "core/config/deployment_config.h"
#include "core/models/waiter_call_request.h"
#include "features/pos/realtime/pos_qr_menu_pusher_service.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/qt_print.h"

namespace orvo::test {

class RealtimeFixture : public LocalBackendFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  // The deployment the service reads: the back end as API origin and realtime service.
  virtual DeploymentConfig deployment();
  static PosQrMenuPusherService::Options fastOptions();
  // A new service with those options (the previous one is disposed).
  PosQrMenuPusherService& makeService(PosQrMenuPusherService::Options options = fastOptions());

  // Syncs for the demo branch with the cashier's token and waits until subscribed.
  void connectAndSubscribe();
  QString channel() const { return QStringLiteral("private-branches.1.qr-menu"); }
  // Publishes a waiter call with that request id and waits until it has been taken: everything published
  // before it has been handled by then.
  void sendMarker(const QString& id);
  int callsWithId(const QString& id) const;
  std::vector<backend::HttpRequest> authRequests() const;

  QString token_;
  std::unique_ptr<PosQrMenuPusherService> service_;
  std::vector<WaiterCallRequest> calls_;
  std::vector<PosPusherStatus> statuses_;

private:
  std::optional<ScopedDeployment> deployment_;
};

}  // namespace orvo::test
