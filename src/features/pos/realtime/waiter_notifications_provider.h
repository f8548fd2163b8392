#pragma once

// The waiter-call inbox: every request from the realtime channel (a waiter call or a paid QR-menu order),
// newest first, at most 50, each request once. A request is its id on the channel it came on: ids are the
// branch's own, and the inbox outlives a change of company, branch or user (it lives in memory only, from
// the program's start to its end), so the next branch's order N is not the earlier branch's order N.
#include <QDateTime>
#include <QList>

#include "core/models/waiter_call_request.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

struct WaiterNotificationItem {
  WaiterCallRequest call;
  QDateTime receivedAt;  // local time it was filed
  bool read = false;

  bool operator==(const WaiterNotificationItem&) const = default;
};

class WaiterNotificationsNotifier : public Notifier<QList<WaiterNotificationItem>> {
public:
  static constexpr int kMaxEntries = 50;

  QList<WaiterNotificationItem> build(Ref& ref) override;

  // Files the request in front, unread; the same id from the same channel already in the inbox changes
  // nothing.
  void add(const WaiterCallRequest& call);
  void markAllRead();
  void clear();
};

extern const NotifierProvider<WaiterNotificationsNotifier> waiterNotificationsProvider;

namespace providers {
int countUnreadWaiterNotifications(Ref& ref);
}  // namespace providers

extern const Provider<int> waiterUnreadCountProvider;

}  // namespace orvo
