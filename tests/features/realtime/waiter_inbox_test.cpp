// The waiter-call inbox: newest first, each request once, at most fifty, with an unread count.
#include <gtest/gtest.h>

#include <QObject>

#include "features/pos/realtime/pos_local_notifications.h"
#include "features/pos/realtime/pos_route_observer.h"
#include "features/pos/realtime/waiter_notifications_provider.h"
#include "platform/reactive/provider_container.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

// The channel stays unset here, so calls made with the same id count as the same request unless a
// test gives them different channels.
WaiterCallRequest call(const QString& id) {
  WaiterCallRequest request;
  request.id = id;
  request.tableName = QStringLiteral("Table 1");
  request.requestType = QStringLiteral("assistance");
  return request;
}

TEST(WaiterInboxTest, FilesNewestFirstAndKeepsARepeatAsItWas) {
  ProviderContainer container;
  auto& inbox = container.notifier(waiterNotificationsProvider);
  inbox.add(call(QStringLiteral("a")));
  inbox.add(call(QStringLiteral("b")));
  // Marking both read before the repeat is what makes the test tell the two outcomes apart: a
  // repeat filed anew would stand in front of b, unread, and the unread count would be 1 instead
  // of 0.
  inbox.markAllRead();
  inbox.add(call(QStringLiteral("a")));  // already filed: keeps its place and read flag

  const QList<WaiterNotificationItem> items = container.read(waiterNotificationsProvider);
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].call.id, "b");
  EXPECT_EQ(items[1].call.id, "a");
  EXPECT_TRUE(items[1].read);
  EXPECT_EQ(container.read(waiterUnreadCountProvider), 0);

  // Both earlier entries are read by now, so the count of 1 comes from c alone.
  inbox.add(call(QStringLiteral("c")));
  EXPECT_EQ(container.read(waiterUnreadCountProvider), 1);
  EXPECT_EQ(container.read(waiterNotificationsProvider).front().call.id, "c");
}

// Ids are a branch's own (a paid order's is its invoice number): a request is its id on its channel.
TEST(WaiterInboxTest, TheSameRequestIsTheSameIdOnTheSameChannel) {
  const QString branch1 = QStringLiteral("private-branches.1.qr-menu");
  const QString branch2 = QStringLiteral("private-branches.2.qr-menu");
  struct Case {
    const char* name;
    QString firstId, firstChannel, secondId, secondChannel;
    // How many entries the inbox holds after both calls: 1 when the second is taken for a repeat,
    // 2 when it is a request of its own.
    int entries;
  };
  const Case cases[] = {
      {"same id, same channel", "qr-order:7", branch1, "qr-order:7", branch1, 1},
      {"same id, other channel", "qr-order:7", branch1, "qr-order:7", branch2, 2},
      {"same id, channel known and not", "qr-order:7", branch1, "qr-order:7", QString(), 2},
      {"other ids, same channel", "qr-order:7", branch1, "qr-order:8", branch1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A container for each case, so no entry of the case before is in the inbox.
    ProviderContainer container;
    auto& inbox = container.notifier(waiterNotificationsProvider);
    WaiterCallRequest first = call(c.firstId);
    first.channel = c.firstChannel;
    WaiterCallRequest second = call(c.secondId);
    second.channel = c.secondChannel;
    inbox.add(first);
    inbox.markAllRead();
    inbox.add(second);

    const QList<WaiterNotificationItem> items = container.read(waiterNotificationsProvider);
    ASSERT_EQ(items.size(), c.entries);
    // With one entry, front and back are the same item and both must be the first call. With two,
    // the second call is in front and the first behind it.
    EXPECT_EQ(items.front().call, c.entries == 1 ? first : second);
    EXPECT_EQ(items.back().call, first);
    EXPECT_TRUE(items.back().read);  // the first keeps its read flag either way
    // The first call was marked read before the second came, so only a second entry can be unread:
    // 1 - 1 = 0 for a repeat, 2 - 1 = 1 for a new request.
    EXPECT_EQ(container.read(waiterUnreadCountProvider), c.entries - 1);
  }
}

TEST(WaiterInboxTest, KeepsTheFiftyNewest) {
  ProviderContainer container;
  auto& inbox = container.notifier(waiterNotificationsProvider);
  // One more than the inbox keeps: filing 51 pushes out 1, the oldest, which leaves 51 down to 2.
  for (int i = 1; i <= 51; ++i) inbox.add(call(QString::number(i)));
  const QList<WaiterNotificationItem> items = container.read(waiterNotificationsProvider);
  ASSERT_EQ(items.size(), 50);
  EXPECT_EQ(items.front().call.id, "51");
  EXPECT_EQ(items.back().call.id, "2");
  EXPECT_EQ(container.read(waiterUnreadCountProvider), 50);
  // The dropped oldest may be filed again.
  inbox.add(call(QStringLiteral("1")));
  EXPECT_EQ(container.read(waiterNotificationsProvider).front().call.id, "1");
}

TEST(WaiterInboxTest, MarkAllReadAndClearPublishOnlyChanges) {
  ProviderContainer container;
  int changes = 0;
  auto subscription = container.listen(waiterNotificationsProvider,
                                       [&](const auto&, const QList<WaiterNotificationItem>&) { ++changes; });
  auto& inbox = container.notifier(waiterNotificationsProvider);
  inbox.markAllRead();  // empty: nothing to publish
  EXPECT_EQ(changes, 0);
  inbox.add(call(QStringLiteral("x")));
  inbox.markAllRead();
  inbox.markAllRead();  // all read already
  // The two changes are the add and the first markAllRead; the repeated one adds nothing.
  EXPECT_EQ(changes, 2);
  inbox.clear();
  EXPECT_TRUE(container.read(waiterNotificationsProvider).isEmpty());
}

TEST(WaiterInboxTest, LocalNotificationsShowNothingAndAnswerYes) {
  EXPECT_TRUE(test::runTask(PosLocalNotifications::requestPermissionIfNeeded()));
  EXPECT_TRUE(PosLocalNotifications::isInitialized());
  test::runTask(PosLocalNotifications::showWaiterCall());
}

TEST(WaiterInboxTest, RouteObserverTellsLiveSubscribersOfAPop) {
  PosRouteObserver observer;
  int first = 0;
  int second = 0;
  // On the heap, so that it can be deleted between two pops while its subscription still stands.
  auto* a = new QObject;
  QObject b;
  observer.subscribe(a, [&] { ++first; });
  observer.subscribe(&b, [&] { ++second; });
  observer.subscribe(&b, [&] { second += 10; });  // subscribing again replaces the callback
  observer.didPop();
  delete a;
  observer.didPop();
  observer.unsubscribe(&b);
  observer.didPop();
  // The first pop gives first 1 and second 10. The second finds a deleted and brings second to 20.
  // The third comes after b has unsubscribed and changes nothing. Had the replaced callback of b
  // stayed on, second would be 22.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 20);
  EXPECT_FALSE(observer.isSubscribed(&b));
}

}  // namespace
}  // namespace orvo
