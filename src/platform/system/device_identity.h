#pragma once

// A stable identifier of this device, the same on every run.
#include <QString>

namespace orvo {

class DeviceIdentity {
 public:
  virtual ~DeviceIdentity() = default;
  // Never empty.
  virtual QString deviceId() = 0;
};

}  // namespace orvo
