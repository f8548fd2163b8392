// Resetting a group of providers at once by tag (the tenant reset).
#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <vector>

#include "platform/reactive/provider.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

// Providers that log their disposal; `throwing` ones fail in onDispose.
struct Tenant {
  std::vector<QString> disposed;
  // The lambdas keep `this` and the raw `name` pointer, so the Tenant must outlive the container
  // and `name` must stay valid just as long, which the string literals passed here do.
  Provider<int> make(const char* name, std::optional<ProviderTag> tag, bool throwing = false) {
    return Provider<int>(
        [this, name, throwing](Ref& ref) {
          ref.onDispose([this, name, throwing] {
            // Logged before the throw, so a disposal that fails still shows up in `disposed`.
            disposed.push_back(QString::fromUtf8(name));
            if (throwing) throw std::runtime_error("cannot close");
          });
          return 1;
        },
        {.name = QString::fromUtf8(name), .tag = std::move(tag)});
  }
};

TEST(TaggedInvalidationTest, InvalidatesBuiltTaggedProvidersInTagOrder) {
  Tenant tenant;
  // Declared out of order on purpose; ties keep declaration order.
  const auto late = tenant.make("late", ProviderTag{"tenant", 20});
  const auto tieFirst = tenant.make("tieFirst", ProviderTag{"tenant", 15});
  const auto early = tenant.make("early", ProviderTag{"tenant", 10});
  const auto tieSecond = tenant.make("tieSecond", ProviderTag{"tenant", 15});
  const auto device = tenant.make("device", ProviderTag{"device", 1});
  const auto untagged = tenant.make("untagged", std::nullopt);
  // Order 1 would put it first in the log, but it is left out of the reads below, so the reset has
  // to pass over it without building it.
  const auto neverBuilt = tenant.make("neverBuilt", ProviderTag{"tenant", 1});
  ProviderContainer container;
  for (const auto* provider : {&late, &tieFirst, &early, &tieSecond, &device, &untagged}) container.read(*provider);

  container.invalidateTagged(QStringLiteral("tenant"));

  // Sorted by order: 10, 15, 15, 20. `device` carries another tag and `untagged` has none, so
  // neither is disposed.
  const std::vector<QString> expected = {QStringLiteral("early"), QStringLiteral("tieFirst"),
                                         QStringLiteral("tieSecond"), QStringLiteral("late")};
  EXPECT_EQ(tenant.disposed, expected);
  EXPECT_FALSE(container.exists(neverBuilt));
}

TEST(TaggedInvalidationTest, GoesOnPastFailuresAndNamesThemAfterwards) {
  Tenant tenant;
  // Two kinds of failure come ahead of `last`: a disposal that throws at order 1 and a rebuild
  // that throws at order 2. `last`, at order 3, shows whether the reset went on.
  const auto first = tenant.make("first", ProviderTag{"tenant", 1}, /*throwing=*/true);
  const auto last = tenant.make("last", ProviderTag{"tenant", 3});
  // Stays false for the first build, so that listen() succeeds and the failure comes from the
  // rebuild during the reset.
  bool rebuildFails = false;
  const Provider<int> flaky{[&](Ref&) {
                              if (rebuildFails) throw std::runtime_error("no tenant yet");
                              return 1;
                            },
                            {.name = "flaky", .tag = ProviderTag{"tenant", 2}}};
  ProviderContainer container;
  container.read(first);
  container.read(last);
  auto subscription = container.listen(flaky, [](const auto&, const int&) {});  // rebuilt at once
  rebuildFails = true;

  try {
    container.invalidateTagged(QStringLiteral("tenant"));
    FAIL() << "expected the failures to be reported";
  } catch (const TaggedInvalidationError& error) {
    std::vector<QString> names;
    for (const auto& failure : error.failures()) names.push_back(failure.provider);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("flaky")}));
    // The message pairs a provider's name with its own error text in brackets.
    EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("first (cannot close)")), -1);
  }
  // `flaky` registers no onDispose, which is why it is missing here although it was invalidated
  // too.
  EXPECT_EQ(tenant.disposed, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("last")}));
  EXPECT_THROW(container.read(flaky), std::runtime_error);
}

TEST(TaggedInvalidationTest, RebuildsEachListenedProviderOnceForTheWholeBatch) {
  int cartBuilds = 0;
  const Provider<QString> session{[](Ref&) { return QStringLiteral("user:1:2"); },
                                  {.name = "session", .tag = ProviderTag{"tenant", 9}}};
  // Lower order than the session it watches: invalidated first, rebuilt once after both.
  const Provider<QString> cart{[&](Ref& ref) {
                                 ++cartBuilds;
                                 return ref.watch(session);
                               },
                               {.name = "cart", .tag = ProviderTag{"tenant", 1}}};
  ProviderContainer container;
  auto subscription = container.listen(cart, [](const auto&, const QString&) {});
  ASSERT_EQ(cartBuilds, 1);

  container.invalidateTagged(QStringLiteral("tenant"));
  // One build came from listen(). Rebuilding after each single invalidation would make 3, once for
  // cart's own and once more when session follows; holding rebuilds back until the whole batch is
  // invalidated makes 2.
  EXPECT_EQ(cartBuilds, 2);
}

}  // namespace
}  // namespace orvo
