#include "platform/system/system_connectivity.h"

namespace orvo {

SystemConnectivity::SystemConnectivity(QObject* parent) : Connectivity(parent) {
  if (!QNetworkInformation::instance() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    return;
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) return;
  online_ = isOnlineFor(info->reachability());
  connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivity::update);
}

bool SystemConnectivity::isOnlineFor(QNetworkInformation::Reachability reachability) {
  return reachability != QNetworkInformation::Reachability::Disconnected;
}

void SystemConnectivity::update(QNetworkInformation::Reachability reachability) {
  const bool online = isOnlineFor(reachability);
  if (online == online_) return;
  online_ = online;
  Q_EMIT onlineChanged(online_);
}

}  // namespace orvo
