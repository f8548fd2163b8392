#pragma once

// A device identity for tests: answers a fixed id and counts the questions.
#include "platform/system/device_identity.h"

namespace orvo {

class FakeDeviceIdentity : public DeviceIdentity {
 public:
  explicit FakeDeviceIdentity(QString id = QStringLiteral("fake-device-id"));

  QString deviceId() override;
  void setDeviceId(const QString& id) { id_ = id; }
  int calls() const { return calls_; }

 private:
  QString id_;
  int calls_ = 0;
};

}  // namespace orvo
