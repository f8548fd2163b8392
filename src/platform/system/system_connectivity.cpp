/*
 * Turns Qt's reachability and transport medium into one list of kinds. The constructor takes the
 * first reading and connects both change signals to update, which reads both values again and
 * emits only when the list differs.
 */
#include "platform/system/system_connectivity.h"

namespace orvo {

SystemConnectivity::SystemConnectivity(QObject* parent) : Connectivity(parent) {
  if (!QNetworkInformation::instance() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    // Leaves the initial [other] in place, with no signal connected, so the answer then stays the
    // same.
    return;
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  // An instance that was already loaded may lack reachability, so the feature is checked here as
  // well.
  if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) return;
  kinds_ = kindsFor(info->reachability(), info->transportMedium());
  connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivity::update);
  connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemConnectivity::update);
}

Connectivity::Kinds SystemConnectivity::kindsFor(QNetworkInformation::Reachability reachability,
                                                 QNetworkInformation::TransportMedium medium) {
  using Medium = QNetworkInformation::TransportMedium;
  // Tested before the medium: disconnected with a medium of WiFi still gives [none].
  if (reachability == QNetworkInformation::Reachability::Disconnected) return {Kind::none};
  switch (medium) {
    case Medium::Ethernet:
      return {Kind::ethernet};
    case Medium::WiFi:
      return {Kind::wifi};
    case Medium::Cellular:
      return {Kind::mobile};
    case Medium::Bluetooth:
      return {Kind::bluetooth};
    case Medium::Unknown:
      break;
  }
  return {Kind::other};
}

void SystemConnectivity::update() {
  const QNetworkInformation* info = QNetworkInformation::instance();
  if (!info) return;
  const Kinds next = kindsFor(info->reachability(), info->transportMedium());
  // One network change can raise both signals; the second then finds the same list and stops here.
  if (next == kinds_) return;
  kinds_ = next;
  Q_EMIT kindsChanged(kinds_);
}

}  // namespace orvo
