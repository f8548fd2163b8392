#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/async/completer.h"
#include "platform/async/delay.h"
#include "platform/async/fake_clock.h"
#include "platform/async/lifetime.h"
#include "platform/async/next_signal.h"
#include "platform/async/shared_task.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "support/event_loop.h"
#include "support/message_recorder.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// What the work did, and which of its frames were released.
struct Trace {
  bool innerWentOn = false;
  bool outerWentOn = false;
  int framesReleased = 0;
};

// A local of a coroutine: destroyed when its frame is, whether the coroutine ended or was dropped.
struct FrameMarker {
  std::shared_ptr<Trace> trace;
  ~FrameMarker() { ++trace->framesReleased; }
};

// The things work can wait on, each with a way to make it answer.
struct Waits {
  Completer<int> completer;
  QTimer sender;
  FakeClock clock;
  Completer<int> shared;
  SharedTask<int> sharedWork;
};

struct LeafCase {
  const char* name;
  std::function<QCoro::Task<>(Waits&)> await;
  std::function<void(Waits&)> answer;
};

QCoro::Task<int> sharedSource(Completer<int> source) { co_return co_await source.future(); }

const LeafCase kLeaves[] = {
    {"Completer", [](Waits& w) -> QCoro::Task<> { co_await w.completer.future(); },
     [](Waits& w) { w.completer.complete(1); }},
    {"Delay", [](Waits&) -> QCoro::Task<> { co_await delay(20ms); }, [](Waits&) {}},
    {"DelayOnAClock", [](Waits& w) -> QCoro::Task<> { co_await delay(1s, w.clock); },
     [](Waits& w) { w.clock.advance(2s); }},
    {"Signal", [](Waits& w) -> QCoro::Task<> { co_await nextSignal(&w.sender, &QTimer::timeout); },
     [](Waits& w) {
       w.sender.setSingleShot(true);
       w.sender.start(0);
     }},
    {"WithTimeout",
     [](Waits& w) -> QCoro::Task<> { co_await withTimeout(w.completer.future(), 10s, QStringLiteral("answer")); },
     [](Waits& w) { w.completer.complete(1); }},
    {"SharedTask",
     [](Waits& w) -> QCoro::Task<> {
       w.sharedWork = SharedTask<int>(sharedSource(w.shared));
       co_await w.sharedWork;
     },
     [](Waits& w) { w.shared.complete(1); }},
};

QCoro::Task<> inner(std::shared_ptr<Trace> trace, const LeafCase* leaf, Waits* waits) {
  const FrameMarker marker{trace};
  co_await leaf->await(*waits);
  trace->innerWentOn = true;
}

QCoro::Task<> outer(std::shared_ptr<Trace> trace, const LeafCase* leaf, Waits* waits) {
  const FrameMarker marker{trace};
  co_await inner(trace, leaf, waits);
  trace->outerWentOn = true;
}

class OwnedWorkTest : public ::testing::TestWithParam<LeafCase> {};

TEST_P(OwnedWorkTest, GoesOnWhileItsOwnerLives) {
  const LeafCase& leaf = GetParam();
  Waits waits;
  QObject owner;
  auto trace = std::make_shared<Trace>();
  spawn(&owner, [&] { return outer(trace, &leaf, &waits); }, "test work");
  leaf.answer(waits);
  ASSERT_TRUE(test::waitUntil([&] { return trace->outerWentOn; }));
  EXPECT_TRUE(trace->innerWentOn);
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(trace->framesReleased, 2);
}

TEST_P(OwnedWorkTest, NothingAfterThePendingAwaitRunsOnceItsOwnerIsGone) {
  const LeafCase& leaf = GetParam();
  Waits waits;
  auto owner = std::make_unique<QObject>();
  auto trace = std::make_shared<Trace>();
  test::MessageRecorder messages;
  spawn(owner.get(), [&] { return outer(trace, &leaf, &waits); }, "test work");
  ASSERT_TRUE(test::runUntilIdle());
  ASSERT_FALSE(trace->innerWentOn);

  owner.reset();
  leaf.answer(waits);
  ASSERT_TRUE(test::runUntilIdle());
  // Drain the timer of the plain delay too: it fires after its own time.
  ASSERT_FALSE(test::waitUntil([&] { return trace->innerWentOn || trace->outerWentOn; }, 100ms));

  EXPECT_FALSE(trace->innerWentOn);
  EXPECT_FALSE(trace->outerWentOn);
  // The dropped frames are destroyed, not left behind.
  EXPECT_EQ(trace->framesReleased, 2);
  EXPECT_TRUE(test::MessageRecorder::lines().isEmpty()) << test::MessageRecorder::lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Waits, OwnedWorkTest, ::testing::ValuesIn(kLeaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnedWorkStartTest, NothingStartsForAnOwnerAlreadyGone) {
  LifetimeSource source;
  source.end();
  bool started = false;
  spawn(source.lifetime(), [&]() -> QCoro::Task<> {
    started = true;
    return []() -> QCoro::Task<> { co_return; }();
  }, "test work");
  EXPECT_FALSE(started);
}

TEST(OwnedWorkStartTest, AQObjectsLifetimeEndsWithIt) {
  auto object = std::make_unique<QObject>();
  const Lifetime first = lifetimeOf(object.get());
  EXPECT_EQ(lifetimeOf(object.get()), first);  // one per object
  EXPECT_TRUE(first.alive());
  object.reset();
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(lifetimeOf(nullptr).alive());
}

// What subscribed to an owner's end hears it once, while its subscription is kept; a lifetime that has ended
// or belongs to nothing takes no subscription.
TEST(OwnedWorkStartTest, SubscribersHearTheEndOnceWhileSubscribed) {
  auto source = std::make_unique<LifetimeSource>();
  int kept = 0;
  int dropped = 0;
  int reentrant = 0;
  const LifetimeSubscription keep = source->lifetime().onEnd([&] { ++kept; });
  LifetimeSubscription drop = source->lifetime().onEnd([&] { ++dropped; });
  LifetimeSubscription self;
  self = source->lifetime().onEnd([&] {
    ++reentrant;
    self.reset();  // a subscriber may let itself go while the end is told
  });
  drop.reset();
  source->end();
  source->end();
  source.reset();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(reentrant, 1);

  LifetimeSource ended;
  ended.end();
  int late = 0;
  const LifetimeSubscription none = ended.lifetime().onEnd([&] { ++late; });
  const LifetimeSubscription ownerless = Lifetime::unowned().onEnd([&] { ++late; });
  EXPECT_EQ(late, 0);
}

QCoro::Task<> awaitAnswer(std::shared_ptr<Trace> trace, QCoro::Task<int> answer) {
  const FrameMarker marker{trace};
  (void)co_await std::move(answer);
  trace->innerWentOn = true;
}

// An answer nobody can give any more (the last copy of its completer is gone) releases the work waiting for it;
// while a copy is held, the work waits.
TEST(OwnedWorkReleaseTest, WorkWaitingForACompleterNobodyHoldsIsReleased) {
  QObject owner;
  auto trace = std::make_shared<Trace>();
  auto completer = std::make_unique<Completer<int>>();
  std::optional<Completer<int>> kept = *completer;
  spawn(&owner, [&] { return awaitAnswer(trace, completer->future()); }, "test work");
  completer.reset();
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(trace->framesReleased, 0);

  kept.reset();
  ASSERT_TRUE(test::waitUntil([&] { return trace->framesReleased == 1; }));
  EXPECT_FALSE(trace->innerWentOn);
}

QCoro::Task<> awaitCompleter(std::shared_ptr<Trace> trace, Completer<int> answer) {
  const FrameMarker marker{trace};
  (void)co_await answer.future();
  trace->innerWentOn = true;
}

// Starts both requests at once and awaits them in turn, as a report of several parts does: the second is
// held, not yet awaited, while the first is.
QCoro::Task<> awaitBothInTurn(std::shared_ptr<Trace> trace, Completer<int> first, Completer<int> second) {
  const FrameMarker marker{trace};
  std::vector<QCoro::Task<>> running;
  running.push_back(awaitCompleter(trace, first));
  running.push_back(awaitCompleter(trace, second));
  for (QCoro::Task<>& task : running) co_await std::move(task);
  trace->outerWentOn = true;
}

// Work whose owner went, whose answer came while a holder still kept its task: it is never resumed, and its
// frames are freed once the holder lets the task go (the frame that held it, or an object of the program).
TEST(OwnedWorkReleaseTest, WorkHeldWhenItsOwnerWentIsFreedOnceItsTaskIsLetGo) {
  {
    SCOPED_TRACE("held by the frame that started it");
    auto owner = std::make_unique<QObject>();
    auto trace = std::make_shared<Trace>();
    Completer<int> first;
    Completer<int> second;
    spawn(owner.get(), [&] { return awaitBothInTurn(trace, first, second); }, "report load");
    owner.reset();
    second.complete(2);  // the part still held answers first
    ASSERT_TRUE(test::runUntilIdle());
    first.complete(1);
    ASSERT_TRUE(test::runUntilIdle());
    EXPECT_EQ(trace->framesReleased, 3);
    EXPECT_FALSE(trace->innerWentOn || trace->outerWentOn);
    EXPECT_EQ(detail::parkedChainCount(), 0u);
  }
  {
    SCOPED_TRACE("held by an object");
    auto owner = std::make_unique<QObject>();
    auto trace = std::make_shared<Trace>();
    Completer<int> answer;
    std::optional<QCoro::Task<>> held = startOwned(owner.get(), [&] { return awaitCompleter(trace, answer); });
    owner.reset();
    answer.complete(1);
    ASSERT_TRUE(test::runUntilIdle());
    EXPECT_EQ(trace->framesReleased, 0);  // never under the holder

    held.reset();
    ASSERT_TRUE(test::waitUntil([&] { return trace->framesReleased == 1; }));
    EXPECT_FALSE(trace->innerWentOn);
    EXPECT_EQ(detail::parkedChainCount(), 0u);
  }
}

QCoro::Task<> awaitShared(SharedTask<int> work, std::shared_ptr<QString> outcome) {
  try {
    co_await work;
    *outcome = QStringLiteral("value");
  } catch (const WorkAbandonedError&) {
    *outcome = QStringLiteral("abandoned");
  }
}

// Work shared by several owners belongs to the one that started it: when that one goes, the others are told
// instead of waiting for ever.
TEST(OwnedWorkSharingTest, AnotherAwaiterHearsThatTheSharedWorkWasAbandoned) {
  Completer<int> source;
  auto starter = std::make_unique<QObject>();
  QObject other;
  SharedTask<int> work;
  spawn(starter.get(), [&]() -> QCoro::Task<> {
    work = SharedTask<int>(sharedSource(source));
    return awaitShared(work, std::make_shared<QString>());
  }, "starter");
  auto outcome = std::make_shared<QString>();
  spawn(&other, [&] { return awaitShared(work, outcome); }, "other");

  starter.reset();
  source.complete(5);
  ASSERT_TRUE(test::waitUntil([&] { return !outcome->isEmpty(); }));
  EXPECT_EQ(*outcome, QStringLiteral("abandoned"));
  EXPECT_TRUE(work.isDone());
}

}  // namespace
}  // namespace orvo
