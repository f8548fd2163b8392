#pragma once

#include <QString>

namespace orvo {

class Clock;
class DeviceIdentity;
class PreferenceStore;

// The stable id this device sends when it registers itself as a terminal.
class PosDeviceId {
public:
  static constexpr auto kKey = "pos_persistent_device_id_v1";

  // The id stored under "pos_persistent_device_id_v1" (trimmed) when there is one. Otherwise the
  // platform's device id (trimmed), or, when the platform fails or answers nothing, one made of the
  // clock's milliseconds since the epoch, "-" and a random number below 2147483647; the chosen id is
  // stored so every later call answers it. Never throws: an id that cannot be stored is still answered
  // (and chosen again the same way next time).
  static QString resolve(PreferenceStore& preferences, DeviceIdentity& identity, const Clock& clock);
};

}  // namespace orvo
