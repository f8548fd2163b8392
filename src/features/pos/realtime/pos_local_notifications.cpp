/*
 * Keeps one process-wide flag that the three tasks set before they complete; nothing here reaches
 * the operating system, and permission is answered with true without asking anyone.
 */
#include "features/pos/realtime/pos_local_notifications.h"

namespace orvo {
namespace {
bool initialized = false;
}  // namespace

QCoro::Task<> PosLocalNotifications::ensureInitialized() {
  initialized = true;
  co_return;
}

QCoro::Task<bool> PosLocalNotifications::requestPermissionIfNeeded() {
  auto init = ensureInitialized();
  co_await std::move(init);
  co_return true;
}

QCoro::Task<> PosLocalNotifications::showWaiterCall() {
  auto init = ensureInitialized();
  co_await std::move(init);
}

bool PosLocalNotifications::isInitialized() { return initialized; }

}  // namespace orvo
