// Consumer: a widget's subscriptions, coalesced to the next event-loop turn and ended with the widget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "platform/reactive/consumer.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {
namespace {

// Starts at 1, so a value of 4 below means three increments.
class Counter : public Notifier<int> {
public:
  int build(Ref&) override { return 1; }
  void increment() { setState(state() + 1); }
};

// A widget that keeps its Consumer as a member, the recommended shape.
class CounterView : public QWidget {
public:
  // The callback keeps a reference to the caller's vector, which must outlive the view.
  CounterView(ProviderContainer& container, const NotifierProvider<Counter>& counter, std::vector<int>& seen)
      : consumer_(this, container) {
    consumer_.watch(counter, [&seen](const int& value) { seen.push_back(value); });
  }

private:
  Consumer consumer_;
};

// Runs the events already pending, which is when watch delivers its coalesced changes.
void nextTurn() { QCoreApplication::processEvents(); }

TEST(ConsumerTest, WatchCallsAtOnceThenOncePerTurnWithTheLatestValue) {
  NotifierProvider<Counter> counter;
  ProviderContainer container;
  std::vector<int> seen;
  CounterView view(container, counter, seen);
  EXPECT_EQ(seen, std::vector<int>{1});

  auto& notifier = container.notifier(counter);
  notifier.increment();
  notifier.increment();
  notifier.increment();
  EXPECT_EQ(seen, std::vector<int>{1});  // not before the next turn
  // Three increments took the counter from 1 to 4, yet one delivery arrives, carrying only the
  // last value; the second turn finds nothing left to deliver.
  nextTurn();
  EXPECT_EQ(seen, (std::vector<int>{1, 4}));
  nextTurn();
  EXPECT_EQ(seen, (std::vector<int>{1, 4}));
}

TEST(ConsumerTest, NothingReachesADestroyedWidgetAndItsSubscriptionsEnd) {
  enum class Shape { Member, Child };
  // A member consumer is destroyed before the QWidget base of its view, while a child consumer is
  // left to the widget given as its parent. Both orders of teardown must cancel the pending
  // delivery.
  for (const Shape shape : {Shape::Member, Shape::Child}) {
    SCOPED_TRACE(shape == Shape::Member ? "member" : "child");
    NotifierProvider<Counter> counter;
    int doubledBuilds = 0;
    Provider<int> doubled{[&](Ref& ref) {
      ++doubledBuilds;
      return ref.watch(counter) * 2;
    }};
    ProviderContainer container;
    std::vector<int> seen;
    QWidget* widget = nullptr;
    if (shape == Shape::Member) {
      widget = new CounterView(container, counter, seen);
    } else {
      widget = new QWidget;
      auto* consumer = new Consumer(widget, container);
      consumer->watch(counter, [&seen](const int& value) { seen.push_back(value); });
    }
    std::vector<int> doubledSeen;
    {
      // Watching calls back at once with 1 * 2 = 2, and the subscription ends with this block. The
      // later increment must therefore leave doubledSeen at its single entry.
      Consumer other(nullptr, container);
      other.watch(doubled, [&](const int& value) { doubledSeen.push_back(value); });
    }

    container.notifier(counter).increment();  // a delivery is pending...
    delete widget;                            // ...when the widget goes
    nextTurn();
    EXPECT_EQ(seen, std::vector<int>{1});

    // Nobody listens any more: an invalidation does not rebuild at once.
    const int builds = doubledBuilds;
    // The count is taken just before this call, so builds caused by earlier steps do not matter; a
    // leftover subscription would make the invalidation rebuild here and raise it.
    container.invalidate(doubled);
    EXPECT_EQ(doubledBuilds, builds);
    EXPECT_EQ(doubledSeen, std::vector<int>{2});
  }
}

TEST(ConsumerTest, ListenIsToldEveryChangeAtOnce) {
  NotifierProvider<Counter> counter;
  ProviderContainer container;
  std::vector<std::pair<std::optional<int>, int>> seen;
  // With no widget, the consumer's own scope bounds the subscription.
  Consumer consumer(nullptr, container);
  consumer.listen(counter, [&](const std::optional<int>& previous, const int& next) { seen.push_back({previous, next}); });
  container.notifier(counter).increment();
  container.notifier(counter).increment();
  // No event-loop turn is run, so both changes arrived inside increment(), uncoalesced. There is
  // no entry for the starting value, since listen, unlike watch, reports only changes.
  EXPECT_EQ(seen, (std::vector<std::pair<std::optional<int>, int>>{{1, 2}, {2, 3}}));
}

}  // namespace
}  // namespace orvo
