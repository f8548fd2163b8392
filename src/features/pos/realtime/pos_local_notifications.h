#pragma once

// The seam for the operating system's notifications of waiter calls. This program shows none: the calls
// show inside the program, so nothing of the operating system can fail the caller.
#include <qcoro/qcorotask.h>

namespace orvo {

class PosLocalNotifications {
public:
  PosLocalNotifications() = delete;

  // Marks the process as initialised on the first call; nothing else.
  static QCoro::Task<> ensureInitialized();
  // Ensures initialisation; answers true.
  static QCoro::Task<bool> requestPermissionIfNeeded();
  // Ensures initialisation; shows nothing.
  static QCoro::Task<> showWaiterCall();

  static bool isInitialized();
};

}  // namespace orvo
