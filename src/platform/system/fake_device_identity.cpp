/*
 * Answers a preset id, counting each request before it returns.
 */
#include "platform/system/fake_device_identity.h"

#include <utility>

namespace orvo {

FakeDeviceIdentity::FakeDeviceIdentity(QString id) : id_(std::move(id)) {}

QString FakeDeviceIdentity::deviceId() {
  ++calls_;
  return id_;
}

}  // namespace orvo
