#pragma once

// The device id kept in a file of the program's data folder. The first run derives it from the
// machine's own id (hashed, so that id never leaves the device) or, where the machine has none,
// generates a random one; every later run reads the file back.
#include <QByteArray>
#include <QString>

#include <functional>

#include "platform/system/device_identity.h"

namespace orvo {

class SystemDeviceIdentity : public DeviceIdentity {
 public:
  using MachineIdSource = std::function<QByteArray()>;

  // `storageDir` holds the id file; `machineId` answers the machine's id (empty when it has none).
  explicit SystemDeviceIdentity(QString storageDir, MachineIdSource machineId = defaultMachineId());

  static MachineIdSource defaultMachineId();
  static QString fileName() { return QStringLiteral("device_id"); }

  QString deviceId() override;

 private:
  QString derive() const;

  QString storageDir_;
  MachineIdSource machineId_;
  QString cached_;
};

}  // namespace orvo
