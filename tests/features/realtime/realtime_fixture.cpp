/*
 * Runs the realtime client against a local back end and records what it emits. Set-up points the
 * deployment at the running back end, issues a token and builds the service, whose signals fill
 * the lists that the helpers read. A test subscribes first and then publishes, since a marker is
 * expected to come back as a recorded call.
 */
#include "realtime_fixture.h"

#include "backend/realtime/qr_menu_events.h"
#include "support/program_setup.h"
#include "support/wait_until.h"

namespace orvo::test {

void RealtimeFixture::SetUp() {
  LocalBackendFixture::SetUp();
  deployment_.emplace([this](DeploymentConfig& config) { config = deployment(); });
  token_ = backend().issueToken(QStringLiteral("1"));
  makeService();
}

void RealtimeFixture::TearDown() {
  // Take-down reverses set-up: the service goes before the deployment and the back end it was
  // built against.
  service_.reset();
  deployment_.reset();
  LocalBackendFixture::TearDown();
}

DeploymentConfig RealtimeFixture::deployment() {
  DeploymentConfig config = withRealtimeOf(backend());
  config.wwwHost = backend().origin();
  config.primaryServiceDomain.clear();
  config.alternateServiceDomain.clear();
  return config;
}

PosQrMenuPusherService::Options RealtimeFixture::fastOptions() {
  PosQrMenuPusherService::Options options;
  options.reconnectDelay = std::chrono::milliseconds(50);
  options.maxReconnectDelay = std::chrono::milliseconds(200);
  options.authRequestTimeout = std::chrono::seconds(5);
  return options;
}

PosQrMenuPusherService& RealtimeFixture::makeService(PosQrMenuPusherService::Options options) {
  // The old service is destroyed before the lists are cleared, so nothing it emits while closing
  // can land among the new one's records.
  service_.reset();
  calls_.clear();
  statuses_.clear();
  service_ = std::make_unique<PosQrMenuPusherService>(options);
  QObject::connect(service_.get(), &PosQrMenuPusherService::calls, service_.get(),
                   [this](const WaiterCallRequest& request) { calls_.push_back(request); });
  QObject::connect(service_.get(), &PosQrMenuPusherService::statusChanges, service_.get(),
                   [this](PosPusherStatus status) { statuses_.push_back(status); });
  return *service_;
}

void RealtimeFixture::connectAndSubscribe() {
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  // The client's own status is not enough: the back end must count the subscriber too before a
  // test publishes.
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::subscribed);
  ORVO_WAIT_EQ(backend().realtime().subscriberCount(channel()), 1);
}

void RealtimeFixture::sendMarker(const QString& id) {
  ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), id, 1, QStringLiteral("Table 1")), 1);
  ORVO_WAIT_EQ(callsWithId(id), 1);
}

int RealtimeFixture::callsWithId(const QString& id) const {
  int count = 0;
  for (const WaiterCallRequest& call : calls_) count += call.id == id ? 1 : 0;
  return count;
}

std::vector<backend::HttpRequest> RealtimeFixture::authRequests() const {
  std::vector<backend::HttpRequest> found;
  for (const backend::HttpRequest& request : const_cast<RealtimeFixture*>(this)->backend().requests()) {
    if (request.path == QLatin1String("/broadcasting/auth")) found.push_back(request);
  }
  return found;
}

}  // namespace orvo::test
