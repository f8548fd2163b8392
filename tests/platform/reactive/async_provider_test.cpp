// The asynchronous kinds: loading with previous data kept, late results dropped, the shared future,
// notifiers that set their own state, and pushed streams.
#include <gtest/gtest.h>

#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/future_provider.h"
#include "platform/reactive/provider_container.h"
#include "platform/reactive/stream_provider.h"
#include "support/qcoro_test.h"
#include "gate.h"

namespace orvo {
namespace {

// The provider's lambda reaches loads through this, so the fixture must stay where it was built.
// The container is declared last and therefore destroyed first, while the provider and the loads
// it uses still exist.
struct FutureFixture {
  test::Loads<int> loads;
  FutureProvider<int> number{[this](Ref&) { return loads.next(); }, {.name = "number"}};
  ProviderContainer container;
};

TEST(AsyncProviderTest, RebuildKeepsThePreviousDataWhileLoading) {
  FutureFixture f;
  std::vector<AsyncValue<int>> seen;
  // Held to the end of the test: without a listener an invalidation would wait for the next read,
  // and gate(1) would not exist yet.
  auto subscription =
      f.container.listen(f.number, [&](const auto&, const AsyncValue<int>& next) { seen.push_back(next); });
  EXPECT_TRUE(f.container.read(f.number).isLoading());
  EXPECT_FALSE(f.container.read(f.number).hasValue());

  // Opening a gate resumes the waiting load inside the call, so the state is already data(1) on
  // return and no event loop is needed.
  f.loads.gate(0).open(1);
  f.container.invalidate(f.number);  // listened: reloads at once
  ASSERT_EQ(f.loads.started(), 2u);
  const AsyncValue<int> reloading = f.container.read(f.number);
  EXPECT_TRUE(reloading.isLoading());
  EXPECT_TRUE(reloading.isRefreshing());
  EXPECT_EQ(reloading.value(), 1);

  f.loads.gate(1).open(2);
  f.container.invalidate(f.number);
  f.loads.gate(2).fail("offline");
  const AsyncValue<int> failed = f.container.read(f.number);
  EXPECT_TRUE(failed.hasError());
  EXPECT_FALSE(failed.isLoading());
  EXPECT_EQ(failed.errorMessage(), QStringLiteral("offline"));
  EXPECT_EQ(failed.value(), 2);  // still shown after the failed reload

  // The very first loading state is missing because the listener is told only of changes after it
  // subscribed. The error entry reuses failed.error(), since exception pointers are equal only
  // when they refer to the same exception object.
  const std::vector<AsyncValue<int>> expected = {
      AsyncValue<int>::data(1),
      AsyncValue<int>::loading().copyWithPrevious(AsyncValue<int>::data(1)),
      AsyncValue<int>::data(2),
      AsyncValue<int>::loading().copyWithPrevious(AsyncValue<int>::data(2)),
      AsyncValue<int>::error(failed.error()).copyWithPrevious(AsyncValue<int>::data(2)),
  };
  EXPECT_EQ(seen, expected);
}

TEST(AsyncProviderTest, LateResultOfAReplacedBuildIsDropped) {
  // A listened provider reloads inside invalidate, so two loads overlap; one without listeners is
  // only marked stale, so its old load finishes with no successor started. The stale result must
  // be dropped either way.
  for (const bool listened : {true, false}) {
    SCOPED_TRACE(listened ? "listened" : "not listened");
    FutureFixture f;
    int calls = 0;
    ProviderSubscription subscription;
    if (listened) subscription = f.container.listen(f.number, [&](const auto&, const auto&) { ++calls; });
    f.container.read(f.number);

    f.container.invalidate(f.number);
    if (listened) {
      ASSERT_EQ(f.loads.started(), 2u);
      f.loads.gate(1).open(2);
      // Counted after the second load has landed, so a notification caused by the stale result
      // would show even if the value stayed 2.
      const int callsBefore = calls;
      f.loads.gate(0).open(1);  // the first build finishes last
      EXPECT_EQ(f.container.read(f.number).value(), 2);
      EXPECT_EQ(calls, callsBefore);
    } else {
      ASSERT_EQ(f.loads.started(), 1u);
      f.loads.gate(0).open(1);
      // The next read starts a new load; the old result never shows.
      const AsyncValue<int> state = f.container.read(f.number);
      EXPECT_EQ(f.loads.started(), 2u);
      EXPECT_TRUE(state.isLoading());
      EXPECT_FALSE(state.hasValue());
      f.loads.gate(1).open(2);
      EXPECT_EQ(f.container.read(f.number).value(), 2);
    }
  }
}

TEST(AsyncProviderTest, SharedFutureRunsOneBuildForAllAwaiters) {
  FutureFixture f;
  QCoro::Task<int> first = f.container.future(f.number);
  QCoro::Task<int> second = f.container.future(f.number);
  // The timer fires only once runTask turns the event loop, so both futures are already waiting on
  // the one unfinished load when its gate opens.
  QTimer::singleShot(0, [&] { f.loads.gate(0).open(7); });

  EXPECT_EQ(test::runTask(std::move(first)), 7);
  EXPECT_EQ(test::runTask(std::move(second)), 7);
  EXPECT_EQ(f.loads.started(), 1u);
  // Settled: answered at once, still without a new build.
  EXPECT_EQ(test::runTask(f.container.future(f.number)), 7);
  EXPECT_EQ(f.loads.started(), 1u);
}

TEST(AsyncProviderTest, FutureFollowsARebuildAndRethrowsErrors) {
  FutureFixture f;
  QCoro::Task<int> awaited = f.container.future(f.number);
  // Invalidating starts load 1 while load 0 is still pending. Load 0 then delivers 1 for a
  // replaced build, which must not complete the awaiter; it goes on waiting and gets 2 from load
  // 1.
  QTimer::singleShot(0, [&] {
    f.container.invalidate(f.number);  // the awaiter counts as a listener: reloads at once
    f.loads.gate(0).open(1);
    f.loads.gate(1).open(2);
  });
  EXPECT_EQ(test::runTask(std::move(awaited)), 2);

  f.container.invalidate(f.number);
  QCoro::Task<int> failing = f.container.future(f.number);
  // gate(2) is touched only inside the timer, after future() has made sure the third load is
  // started; gate() throws on an index that has no load yet.
  QTimer::singleShot(0, [&] { f.loads.gate(2).fail("offline"); });
  EXPECT_THROW(test::runTask(std::move(failing)), std::runtime_error);
}

TEST(AsyncProviderTest, DisposingTheContainerEndsAwaitersAndDropsLoadsStillRunning) {
  // Loads and provider are declared outside the inner block because the suspended load and the
  // awaiting task both outlive the container.
  test::Loads<int> loads;
  FutureProvider<int> number{[&](Ref&) { return loads.next(); }};
  std::optional<QCoro::Task<int>> awaited;
  {
    ProviderContainer container;
    awaited = container.future(number);
  }
  EXPECT_THROW(test::runTask(std::move(*awaited)), ProviderDisposedError);
  loads.gate(0).open(1);  // lands after the container is gone: dropped, no crash
}

// build() and rename() draw from the same Loads, so gate indexes count both kinds of call in the
// order they are made.
class Profile : public AsyncNotifier<QString> {
public:
  explicit Profile(test::Loads<QString>& loads) : loads_(loads) {}

  QCoro::Task<QString> build(Ref&) override { return loads_.next(); }

  // Saves a new name through a slow call; drops the answer when the provider was rebuilt meanwhile.
  QCoro::Task<void> rename(QString name) {
    // Taken before the suspension, so that it stands for the build during which the rename began.
    // After the await, mounted() on this local copy tells whether that build is still the current
    // one, and the check must come before setState.
    Ref ref = this->ref();
    // The name shown so far is not lost: setState carries the previous data into the loading
    // state, as the test below sees with "Ana".
    setState(AsyncValue<QString>::loading());
    const QString saved = co_await loads_.next();
    if (!ref.mounted()) co_return;
    setState(AsyncValue<QString>::data(saved + QStringLiteral(" (") + name + QStringLiteral(")")));
  }

private:
  test::Loads<QString>& loads_;
};

struct ProfileFixture {
  test::Loads<QString> loads;
  AsyncNotifierProvider<Profile> profile{[this] { return std::make_unique<Profile>(loads); }, {.name = "profile"}};
  ProviderContainer container;
};

TEST(AsyncProviderTest, AsyncNotifierSetsItsOwnStateAndDropsLateMethodResults) {
  ProfileFixture f;
  auto subscription = f.container.listen(f.profile, [](const auto&, const auto&) {});
  f.loads.gate(0).open(QStringLiteral("Ana"));
  EXPECT_EQ(f.container.read(f.profile).value(), QStringLiteral("Ana"));

  // The coroutine runs at once up to its first await, so on return the loading state is set and
  // load 1 is waiting. The task is kept in a variable while the rename is suspended.
  QCoro::Task<void> rename = f.container.notifier(f.profile).rename(QStringLiteral("Bo"));
  const AsyncValue<QString> saving = f.container.read(f.profile);
  EXPECT_TRUE(saving.isRefreshing());
  EXPECT_EQ(saving.value(), QStringLiteral("Ana"));
  f.loads.gate(1).open(QStringLiteral("Bo"));
  // The text is the saved answer followed by the requested name in brackets, here both "Bo".
  EXPECT_EQ(f.container.read(f.profile).value(), QStringLiteral("Bo (Bo)"));

  // Load 0 was the build, load 1 the first rename, and this rename takes load 2; the rebuild below
  // therefore gets gate 3. Opening 3 before 2 makes the rename's answer the late one.
  QCoro::Task<void> late = f.container.notifier(f.profile).rename(QStringLiteral("Cy"));
  f.container.invalidate(f.profile);  // rebuilt at once: load 3
  f.loads.gate(3).open(QStringLiteral("Reloaded"));
  f.loads.gate(2).open(QStringLiteral("Cy"));  // the rename's answer arrives after the rebuild
  EXPECT_EQ(f.container.read(f.profile).value(), QStringLiteral("Reloaded"));
}

TEST(AsyncProviderTest, AsyncNotifierSetStateCompletesWhatAwaitsTheLoad) {
  ProfileFixture f;
  QCoro::Task<QString> awaited = f.container.future(f.profile);
  // The load's gate is still closed here, so only the state set by hand can complete the awaiting
  // future.
  QTimer::singleShot(0, [&] { f.container.notifier(f.profile).setState(AsyncValue<QString>::data(QStringLiteral("Dee"))); });
  EXPECT_EQ(test::runTask(std::move(awaited)), QStringLiteral("Dee"));
  // The build is still current, so its own result lands when it finishes.
  f.loads.gate(0).open(QStringLiteral("Built"));
  EXPECT_EQ(f.container.read(f.profile).value(), QStringLiteral("Built"));
}

// Each build adds its emitter, so emitters.at(n) belongs to build n, and disposed counts the
// builds that ended. The container is declared last so that a dispose callback run during its
// destruction still finds the counter alive.
struct StreamFixture {
  std::vector<StreamEmitter<int>> emitters;
  int disposed = 0;
  StreamProvider<int> ticks{[this](Ref& ref, StreamEmitter<int> emitter) {
                              emitters.push_back(emitter);
                              ref.onDispose([this] { ++disposed; });
                            },
                            {.name = "ticks"}};
  ProviderContainer container;
};

TEST(AsyncProviderTest, StreamPushesValuesUntilItsBuildEnds) {
  StreamFixture f;
  auto subscription = f.container.listen(f.ticks, [](const auto&, const auto&) {});
  EXPECT_TRUE(f.container.read(f.ticks).isLoading());
  f.emitters.at(0).add(1);
  f.emitters.at(0).add(2);
  EXPECT_EQ(f.container.read(f.ticks), AsyncValue<int>::data(2));
  // A stream error behaves like a failed reload: the last pushed value, 2, stays readable beside
  // it.
  f.emitters.at(0).addError(std::make_exception_ptr(std::runtime_error("lost")));
  EXPECT_TRUE(f.container.read(f.ticks).hasError());
  EXPECT_EQ(f.container.read(f.ticks).value(), 2);

  // Because the stream is listened to, this both ends the first build, running its dispose
  // callback, and starts the second, which adds emitter 1.
  f.container.invalidate(f.ticks);
  EXPECT_EQ(f.disposed, 1);
  ASSERT_EQ(f.emitters.size(), 2u);
  EXPECT_FALSE(f.emitters.at(0).active());
  f.emitters.at(0).add(9);  // ignored: that build is over
  EXPECT_TRUE(f.container.read(f.ticks).isRefreshing());

  // The state still carries the old 2 while it refreshes, but the future waits for a value from
  // the new build and so yields 5.
  QCoro::Task<int> next = f.container.future(f.ticks);
  QTimer::singleShot(0, [&] { f.emitters.at(1).add(5); });
  EXPECT_EQ(test::runTask(std::move(next)), 5);
}

TEST(AsyncProviderTest, OverridesOfAsyncKinds) {
  // The build throws and the stream below pushes nothing, so the expected values can come only
  // from the overrides, without either build supplying them.
  FutureProvider<int> number{[](Ref&) -> QCoro::Task<int> { throw std::runtime_error("no backend here"); }};
  StreamProvider<bool> online{[](Ref&, StreamEmitter<bool>) {}};
  ProviderContainer container({number.overrideWithValue(4), online.overrideWithValue(true)});
  EXPECT_EQ(container.read(number), AsyncValue<int>::data(4));
  EXPECT_EQ(container.read(online), AsyncValue<bool>::data(true));
}

}  // namespace
}  // namespace orvo
