#pragma once

// Connectivity from the platform's network information backend: a reported disconnection is the list
// [none], anything else the kind of the transport in use. Without a backend that reports reachability
// the device counts as connected (the list [other]).
#include <QNetworkInformation>

#include "platform/system/connectivity.h"

namespace orvo {

class SystemConnectivity : public Connectivity {
  Q_OBJECT

 public:
  explicit SystemConnectivity(QObject* parent = nullptr);

  Kinds kinds() const override { return kinds_; }

  // Only a reported disconnection is `none`; unknown and partial reachability count as connected.
  static Kinds kindsFor(QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium);

 private:
  void update();

  Kinds kinds_{Kind::other};
};

}  // namespace orvo
