/*
 * Holds the inbox as one list value that is replaced, not edited in place: add and markAllRead
 * copy the current list, change the copy and publish it with setState, and the unread count
 * follows because its provider watches that list. A duplicate call, or marking an inbox with
 * nothing unread, publishes nothing, so watchers are not woken for it.
 */
#include "features/pos/realtime/waiter_notifications_provider.h"

#include <algorithm>

#include "platform/async/clock.h"

namespace orvo {

QList<WaiterNotificationItem> WaiterNotificationsNotifier::build(Ref&) { return {}; }

void WaiterNotificationsNotifier::add(const WaiterCallRequest& call) {
  const QList<WaiterNotificationItem> current = state();
  for (const WaiterNotificationItem& item : current) {
    if (item.call.id == call.id && item.call.channel == call.channel) return;
  }
  QList<WaiterNotificationItem> next;
  // At 50 entries min(51, 50) reserves 50: the new one goes first, the loop copies 49 and the
  // oldest drops off.
  next.reserve(std::min<qsizetype>(current.size() + 1, kMaxEntries));
  next.append(WaiterNotificationItem{call, systemClock().now().toLocalTime(), false});
  for (const WaiterNotificationItem& item : current) {
    if (next.size() >= kMaxEntries) break;
    next.append(item);
  }
  setState(std::move(next));
}

void WaiterNotificationsNotifier::markAllRead() {
  QList<WaiterNotificationItem> next = state();
  bool changed = false;
  for (WaiterNotificationItem& item : next) {
    // Noted before read is overwritten on the next line.
    changed = changed || !item.read;
    item.read = true;
  }
  if (changed) setState(std::move(next));
}

void WaiterNotificationsNotifier::clear() { setState({}); }

namespace providers {

int countUnreadWaiterNotifications(Ref& ref) {
  int unread = 0;
  for (const WaiterNotificationItem& item : ref.watch(waiterNotificationsProvider)) unread += item.read ? 0 : 1;
  return unread;
}

}  // namespace providers

const NotifierProvider<WaiterNotificationsNotifier> waiterNotificationsProvider{
    {.name = QStringLiteral("waiterNotificationsProvider")}};
const Provider<int> waiterUnreadCountProvider{providers::countUnreadWaiterNotifications,
                                              {.name = QStringLiteral("waiterUnreadCountProvider")}};

}  // namespace orvo
