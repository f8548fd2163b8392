// The synchronous core of the provider container: reading, watching, invalidation and its cascade,
// listeners, overrides, disposal order, cycles and build errors.
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

using Change = std::pair<std::optional<int>, int>;

// Its build() gives 1 each time, so a value above 1 shows that increments were kept, and a return
// to 1 shows a rebuild from scratch.
class CountingNotifier : public Notifier<int> {
public:
  int build(Ref&) override { return 1; }
  void increment() { setState(state() + 1); }
};

// a <- b <- c: b and c count their builds.
struct Chain {
  int bBuilds = 0;
  int cBuilds = 0;
  // With a at 1 the chain gives b = 10 and c = 11; one increment turns these into 2, 20 and 21.
  NotifierProvider<CountingNotifier> a{{.name = "a"}};
  // The build lambdas capture `this` to reach the other members and the counters, so a Chain has
  // to stay where it was constructed for as long as a container may build from it.
  Provider<int> b{[this](Ref& ref) {
                    ++bBuilds;
                    return ref.watch(a) * 10;
                  },
                  {.name = "b"}};
  Provider<int> c{[this](Ref& ref) {
                    ++cBuilds;
                    return ref.watch(b) + 1;
                  },
                  {.name = "c"}};
};

TEST(ProviderContainerTest, InvalidationCascadesToWatchersAtOnceOnlyWhenListened) {
  for (const bool listened : {true, false}) {
    SCOPED_TRACE(listened ? "listened" : "not listened");
    Chain chain;
    ProviderContainer container;
    std::vector<Change> seen;
    ProviderSubscription subscription;
    if (listened) {
      // The first value, 11, does not reach this callback: listening reports changes unless an
      // immediate call is asked for.
      subscription = container.listen(chain.c, [&](const std::optional<int>& previous, const int& next) {
        seen.push_back({previous, next});
      });
    }
    EXPECT_EQ(container.read(chain.c), 11);

    container.notifier(chain.a).increment();
    // With a listener, c gets its second build inside increment(), before anyone reads it. Without
    // one it stays at one build until the read below.
    EXPECT_EQ(chain.cBuilds, listened ? 2 : 1);
    EXPECT_EQ(container.read(chain.c), 21);
    EXPECT_EQ(chain.bBuilds, 2);
    // Both modes end at the same counts: reading a chain that was already rebuilt for its listener
    // builds nothing again.
    EXPECT_EQ(chain.cBuilds, 2);

    // Invalidating the root rebuilds it from scratch and everything watching it follows.
    container.invalidate(chain.a);
    EXPECT_EQ(chain.cBuilds, listened ? 3 : 2);
    // The increment went with the old state: a is 1 again, hence 1 * 10 + 1.
    EXPECT_EQ(container.read(chain.c), 11);
    EXPECT_EQ(chain.bBuilds, 3);
    EXPECT_EQ(chain.cBuilds, 3);

    if (listened) {
      EXPECT_EQ(seen, (std::vector<Change>{{11, 21}, {21, 11}}));
    }
  }
}

TEST(ProviderContainerTest, DiamondRebuildsOnceWithConsistentValues) {
  NotifierProvider<CountingNotifier> root{{.name = "root"}};
  Provider<int> left{[&](Ref& ref) { return ref.watch(root) * 10; }};
  Provider<int> right{[&](Ref& ref) { return ref.watch(root) * 100; }};
  int sumBuilds = 0;
  // sum reaches root along two paths. It starts as 1 * 10 + 1 * 100 = 110 and becomes 20 + 200 =
  // 220 once root is 2; a half-updated sum would show up as 120 or 210.
  Provider<int> sum{[&](Ref& ref) {
    ++sumBuilds;
    return ref.watch(left) + ref.watch(right);
  }};
  ProviderContainer container;
  std::vector<Change> seen;
  auto subscription = container.listen(sum, [&](const std::optional<int>& previous, const int& next) {
    seen.push_back({previous, next});
  });

  container.notifier(root).increment();

  // Never a mix of the old left and the new right.
  EXPECT_EQ(seen, (std::vector<Change>{{110, 220}}));
  // One build for the listen and one for the increment, although both inputs changed.
  EXPECT_EQ(sumBuilds, 2);
}

TEST(ProviderContainerTest, ListenTellsPreviousAndNextUntilClosed) {
  struct Case {
    bool fireImmediately;
    std::vector<Change> expected;
  };
  const std::vector<Case> cases = {
      {false, {{1, 2}, {2, 3}}},
      {true, {{std::nullopt, 1}, {1, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fireImmediately);
    NotifierProvider<CountingNotifier> counter;
    ProviderContainer container;
    std::vector<Change> seen;
    // With fireImmediately set there is no earlier value to hand over, so the extra first call
    // gets nullopt as previous and the built 1 as next.
    auto subscription = container.listen(
        counter, [&](const std::optional<int>& previous, const int& next) { seen.push_back({previous, next}); },
        c.fireImmediately);
    container.notifier(counter).increment();
    container.notifier(counter).increment();
    subscription.close();
    // This takes the state from 3 to 4 after the close; a pair {3, 4} in `seen` would mean that
    // the closed subscription was still being called.
    container.notifier(counter).increment();

    EXPECT_EQ(seen, c.expected);
    EXPECT_FALSE(subscription.active());
  }
}

// The defaulted equality compares both members, so a new count alone makes a different state even
// when the label is the same.
struct Labelled {
  int count = 0;
  QString label;
  bool operator==(const Labelled&) const = default;
};

class LabelledNotifier : public Notifier<Labelled> {
public:
  Labelled build(Ref&) override { return {0, QStringLiteral("a")}; }
};

TEST(ProviderContainerTest, ListenSelectFiresOnlyWhenTheSelectedPartChanges) {
  NotifierProvider<LabelledNotifier> labelled;
  ProviderContainer container;
  std::vector<std::pair<std::optional<QString>, QString>> seen;
  // The selector's result is what gets compared from one state to the next, and the callback
  // receives labels instead of whole states.
  auto subscription = container.listenSelect(
      labelled, [](const Labelled& value) { return value.label; },
      [&](const std::optional<QString>& previous, const QString& next) { seen.push_back({previous, next}); });
  auto& notifier = container.notifier(labelled);

  notifier.setState({1, QStringLiteral("a")});  // count only
  notifier.setState({2, QStringLiteral("b")});
  notifier.setState({3, QStringLiteral("b")});  // count only
  notifier.setState({3, QStringLiteral("c")});

  // The first pair has "a" as previous although no call delivered it: the label of the built state
  // is the starting point for the comparison.
  const std::vector<std::pair<std::optional<QString>, QString>> expected = {
      {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b"), QStringLiteral("c")}};
  EXPECT_EQ(seen, expected);
}

struct Unequal {
  int value = 0;  // deliberately without operator==
};

class UnequalNotifier : public Notifier<Unequal> {
public:
  Unequal build(Ref&) override { return {}; }
};

TEST(ProviderContainerTest, SetStateNotifiesOnlyOnRealChangesWhenComparable) {
  NotifierProvider<CountingNotifier> counter;
  NotifierProvider<UnequalNotifier> unequal;
  ProviderContainer container;
  int counterCalls = 0;
  int unequalCalls = 0;
  auto a = container.listen(counter, [&](const auto&, const int&) { ++counterCalls; });
  auto b = container.listen(unequal, [&](const auto&, const Unequal&) { ++unequalCalls; });

  container.notifier(counter).setState(1);  // same as built
  container.notifier(counter).setState(5);
  container.notifier(unequal).setState({});  // cannot tell: always a change
  container.notifier(unequal).setState({});

  // Setting 1 over 1 is dropped and 1 to 5 is passed on, which makes one call. Both {} states
  // count for the type without equality, which makes two.
  EXPECT_EQ(counterCalls, 1);
  EXPECT_EQ(unequalCalls, 2);
}

TEST(ProviderContainerTest, HeldNotifierWorksOnTheRebuiltState) {
  NotifierProvider<CountingNotifier> counter;
  ProviderContainer container;
  // This reference is held across the invalidation, so the container has to keep the same object
  // and run build() on it again instead of replacing it. The address check at the end pins that
  // down.
  CountingNotifier& notifier = container.notifier(counter);
  notifier.increment();
  notifier.increment();

  container.invalidate(counter);  // nobody listens: rebuilt on next use
  notifier.increment();

  // 1 from the new build plus one, not the old 3 plus one.
  EXPECT_EQ(container.read(counter), 2);
  EXPECT_EQ(&container.notifier(counter), &notifier);
}

// Differs from its base in the first state alone, so 100 shows which notifier was created while
// increment() works unchanged.
class DoubledCounter : public CountingNotifier {
public:
  int build(Ref&) override { return 100; }
};

TEST(ProviderContainerTest, OverridesReplaceHowProvidersAreBuilt) {
  // Building this provider throws, so a container has to override it before anything that depends
  // on it can be read.
  Provider<QString> store{[](Ref&) -> QString { throw ProviderError(QStringLiteral("inject the store at start-up")); }};
  Provider<QString> greeting{[&](Ref& ref) -> QString { return QStringLiteral("hello ") + ref.watch(store); }};
  NotifierProvider<CountingNotifier> counter;
  Provider<int> computed{[](Ref&) { return 1; }};

  {
    ProviderContainer plain;
    // The error starts in `store` and passes through ref.watch() to the reader of `greeting`.
    EXPECT_THROW(plain.read(greeting), ProviderError);
  }
  // Covers three forms of override: a fixed value, a factory for another notifier class, and a new
  // build function that itself watches an overridden provider.
  ProviderContainer container({
      store.overrideWithValue(QStringLiteral("prefs")),
      counter.overrideWith([] { return std::make_unique<DoubledCounter>(); }),
      computed.overrideWith([&](Ref& ref) { return ref.watch(counter) + 1; }),
  });
  EXPECT_EQ(container.read(greeting), QStringLiteral("hello prefs"));
  // 100 from DoubledCounter plus 1, where the provider's own build would give 1. The 102 after the
  // increment shows that the replacement build is a real watcher.
  EXPECT_EQ(container.read(computed), 101);
  container.notifier(counter).increment();
  EXPECT_EQ(container.read(computed), 102);

  // Two overrides of the same provider make the constructor throw, so neither of them silently
  // wins.
  EXPECT_THROW(ProviderContainer({store.overrideWithValue(QStringLiteral("a")),
                                  store.overrideWithValue(QStringLiteral("b"))}),
               ProviderError);
}

TEST(ProviderContainerTest, OnDisposeRunsDependentsFirstAndLastRegisteredFirst) {
  std::vector<QString> log;
  // The returned callback holds `entry` by value but `log` by reference, so `log` must outlive the
  // container that runs it.
  auto record = [&log](QString entry) { return [&log, entry] { log.push_back(entry); }; };
  Provider<int> base{[&](Ref& ref) {
    ref.onDispose(record(QStringLiteral("base 1")));
    ref.onDispose(record(QStringLiteral("base 2")));
    return 1;
  }};
  Provider<int> top{[&](Ref& ref) {
    const int value = ref.watch(base);
    ref.onDispose(record(QStringLiteral("top 1")));
    ref.onDispose(record(QStringLiteral("top 2")));
    return value;
  }};
  // top watches base, so its callbacks run first, while base has not been disposed yet. Within one
  // provider the later registration runs first, as with destructors.
  const std::vector<QString> expected = {QStringLiteral("top 2"), QStringLiteral("top 1"), QStringLiteral("base 2"),
                                         QStringLiteral("base 1")};

  auto container = std::make_unique<ProviderContainer>();
  container->read(top);
  // Reaches top as well, since it watches base. Nobody listens, so neither is rebuilt here and the
  // log holds just the four disposals.
  container->invalidate(base);
  EXPECT_EQ(log, expected);

  log.clear();
  // Builds both again and registers new callbacks. Destroying the container must then run each of
  // these once, without repeating those of the first builds.
  container->read(top);
  container.reset();
  EXPECT_EQ(log, expected);
}

TEST(ProviderContainerTest, RefListenEndsWithTheBuildThatMadeIt) {
  NotifierProvider<CountingNotifier> source;
  int heard = 0;
  Provider<int> watcher{[&](Ref& ref) {
    ref.listen(source, [&](const auto&, const int&) { ++heard; });
    return 0;
  }};
  ProviderContainer container;
  container.read(watcher);
  container.notifier(source).increment();
  EXPECT_EQ(heard, 1);

  // Nobody listens to watcher, so it is not rebuilt here and registers no new listener. The old
  // listener has ended, which keeps the count at 1 through the next increment.
  container.invalidate(watcher);
  container.notifier(source).increment();
  EXPECT_EQ(heard, 1);
}

TEST(ProviderContainerTest, RefIsMountedOnlyWhileItsBuildIsCurrent) {
  // Each build overwrites this with its own Ref, so the test takes a copy before it causes the
  // next build.
  std::optional<Ref> kept;
  Provider<int> provider{[&](Ref& ref) {
    kept = ref;
    return 1;
  }};
  // Builds without trouble, so the throw from first.read() below comes from the stale ref and not
  // from the provider being read.
  Provider<int> other{[](Ref&) { return 2; }};
  auto container = std::make_unique<ProviderContainer>();
  container->read(provider);
  Ref first = *kept;
  EXPECT_TRUE(first.mounted());

  // Rebuilds at once even without a listener: `kept` already holds the new build's ref when this
  // returns.
  container->refresh(provider);
  EXPECT_FALSE(first.mounted());
  EXPECT_TRUE(kept->mounted());
  EXPECT_THROW(first.read(other), ProviderError);

  // A kept ref can ask for a rebuild later (a refresh timer does); a listened provider rebuilds at once.
  auto subscription = container->listen(provider, [](const auto&, const int&) {});
  Ref second = *kept;
  // The rebuild happens inside this call, so `second` goes stale and `kept` receives the ref that
  // is copied below as `third`.
  second.invalidateSelf();
  EXPECT_FALSE(second.mounted());
  EXPECT_THROW(second.invalidateSelf(), ProviderError);

  Ref third = *kept;
  EXPECT_TRUE(third.mounted());
  // A ref may outlive its container: mounted() can still be asked and answers false.
  container.reset();
  EXPECT_FALSE(third.mounted());
}

TEST(ProviderContainerTest, DependencyCycleIsReportedWithItsChain) {
  struct Cycle {
    // The lambda names b before b is constructed. That works because it runs at the read below,
    // when both members exist.
    Provider<int> a{[this](Ref& ref) { return ref.watch(b); }, {.name = "aProvider"}};
    Provider<int> b{[this](Ref& ref) { return ref.watch(a); }, {.name = "bProvider"}};
  } cycle;
  ProviderContainer container;
  try {
    container.read(cycle.a);
    FAIL() << "expected a cycle error";
  } catch (const ProviderCycleError& error) {
    // The chain begins with the provider that was read and ends by repeating it, using the names
    // from the options.
    EXPECT_STREQ(error.what(), "Dependency cycle: aProvider -> bProvider -> aProvider");
  }
}

TEST(ProviderContainerTest, BuildErrorsReachReadersAndTheInvalidatingCaller) {
  bool failing = true;
  int builds = 0;
  Provider<int> flaky{[&](Ref&) {
    ++builds;
    if (failing) throw std::runtime_error("boom");
    return 5;
  }};
  ProviderContainer container;
  EXPECT_THROW(container.read(flaky), std::runtime_error);
  EXPECT_THROW(container.read(flaky), std::runtime_error);
  EXPECT_EQ(builds, 1);  // the error is kept, not retried on every read

  failing = false;
  // Unlike a plain read, a refresh drops the kept error and builds again.
  EXPECT_EQ(container.refresh(flaky), 5);

  // A listened provider is rebuilt inside invalidate(): its failure reaches that caller.
  auto subscription = container.listen(flaky, [](const auto&, const int&) {});
  failing = true;
  EXPECT_THROW(container.invalidate(flaky), std::runtime_error);
  // The failure has replaced the 5: a read after it throws as well, instead of returning the last
  // good value.
  EXPECT_THROW(container.read(flaky), std::runtime_error);
}

class EagerNotifier : public Notifier<int> {
public:
  // setState() throws while the build is still running, so the return is not reached and the error
  // leaves through build() to the reader.
  int build(Ref&) override {
    setState(3);
    return 1;
  }
};

TEST(ProviderContainerTest, SetStateInsideBuildIsRefused) {
  NotifierProvider<EagerNotifier> eager;
  ProviderContainer container;
  EXPECT_THROW(container.read(eager), ProviderError);
}

TEST(ProviderContainerTest, ExistsOnceBuiltAndAfterInvalidation) {
  Provider<int> provider{[](Ref&) { return 1; }};
  ProviderContainer container;
  EXPECT_FALSE(container.exists(provider));
  container.invalidate(provider);  // never built: nothing to do
  EXPECT_FALSE(container.exists(provider));
  container.read(provider);
  container.invalidate(provider);
  // The provider has not been rebuilt yet, but it stays known to the container. exists() therefore
  // tells whether it was ever built, not whether its value is current.
  EXPECT_TRUE(container.exists(provider));
}

}  // namespace
}  // namespace orvo
