#pragma once

// Connectivity that tests switch by hand.
#include "platform/system/connectivity.h"

namespace orvo {

class FakeConnectivity : public Connectivity {
  Q_OBJECT

 public:
  explicit FakeConnectivity(bool online = true, QObject* parent = nullptr);

  bool isOnline() const override { return online_; }
  // Emits onlineChanged when the value changes.
  void setOnline(bool online);

 private:
  bool online_;
};

}  // namespace orvo
