#pragma once

// Connectivity from the platform's network information backend; without a backend that reports
// reachability the device counts as online.
#include <QNetworkInformation>

#include "platform/system/connectivity.h"

namespace orvo {

class SystemConnectivity : public Connectivity {
  Q_OBJECT

 public:
  explicit SystemConnectivity(QObject* parent = nullptr);

  bool isOnline() const override { return online_; }

  // Only a reported disconnection is offline; unknown and partial reachability count as online.
  static bool isOnlineFor(QNetworkInformation::Reachability reachability);

 private:
  void update(QNetworkInformation::Reachability reachability);

  bool online_ = true;
};

}  // namespace orvo
