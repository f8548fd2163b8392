/*
 * Tells from the platform's current connection kinds whether the device is online, and relays its
 * change signal.
 */
#include "core/services/connectivity_service.h"

namespace orvo {

namespace {

// Holds its own reference, so the task can outlive the service.
QCoro::Task<bool> askOnce(std::shared_ptr<Connectivity> connectivity) {
  co_return Connectivity::isConnected(connectivity->kinds());
}

}  // namespace

ConnectivityService::ConnectivityService(std::shared_ptr<Connectivity> connectivity, QObject* parent)
    : QObject(parent), connectivity_(std::move(connectivity)) {
  connect(connectivity_.get(), &Connectivity::kindsChanged, this, &ConnectivityService::connectivityChanged);
}

QCoro::Task<bool> ConnectivityService::hasInternet() const { return askOnce(connectivity_); }

}  // namespace orvo
