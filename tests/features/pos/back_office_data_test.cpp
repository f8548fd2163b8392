// The back office's data the selling side calls: this device's terminal binding and the branch's tax rates.
#include <gtest/gtest.h>

#include "core/device/device_store_providers.h"
#include "core/device/pos_device_id.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_tax_codes_repository.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/management/providers/mgmt_terminals_provider.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "platform/async/spawn.h"

namespace orvo::test {
namespace {

using backend::Json;

// Tests how the terminal record kept on the device is matched with the terminals the back end
// lists. This device's id is fixed as till-42, so a record carrying till-17 stands for a binding
// made under another id.
class TerminalBindingTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    prefs_->setString(QString::fromLatin1(PosDeviceId::kKey), QStringLiteral("till-42"));
    signIn();
  }

  std::shared_ptr<PosOperationalStorage> storage() { return container().read(posOperationalStorageProvider); }
  std::optional<TerminalRecord> stored() { return storage()->getTerminal(QStringLiteral("1"), QStringLiteral("1")); }
  // An empty optional clears the record, so a case that starts with nothing stored isn't affected
  // by what the case before it left.
  void store(std::optional<TerminalRecord> record) {
    if (record) {
      storage()->setTerminal(QStringLiteral("1"), QStringLiteral("1"), *record);
    } else {
      storage()->clearTerminal(QStringLiteral("1"), QStringLiteral("1"));
    }
  }
  bool ensure() { return runTask(container().notifier(mgmtTerminalsProvider).ensureLocalTerminalForDevice()); }
  static QString path() { return branchPath("pos-terminals"); }
};

// A terminal with this device's id comes first, then the one with the stored id, then one with the
// stored record's device id. With 3 stored and 3, 5 and 6 listed, 5 wins, as the first of two that
// carry till-42. Device ids are compared without surrounding spaces but with their case, so "
// till-17 " matches and "TILL-17" doesn't. If nothing matches in a list that has entries, the
// record is removed.
TEST_F(TerminalBindingTest, TheStoredRecordFollowsTheBackEndsTerminals) {
  const TerminalRecord three{3, QStringLiteral("Old till"), QStringLiteral("till-17")};
  struct Case {
    const char* name;
    std::optional<TerminalRecord> before;
    Json remote;
    std::optional<TerminalRecord> after;
  };
  const Case cases[] = {
      {"found under its id, renamed", three, Json::array({{{"id", 3}, {"name", "Front"}}}),
       TerminalRecord{3, QStringLiteral("Front"), QStringLiteral("till-17")}},
      {"gone, but its device id turns up on another", three,
       Json::array({{{"id", 8}, {"name", "Moved"}, {"device_id", " till-17 "}}}),
       TerminalRecord{8, QStringLiteral("Moved"), QStringLiteral("till-17")}},
      {"gone without a trace", three, Json::array({{{"id", 9}, {"name", "Other"}, {"device_id", "TILL-17"}}}),
       std::nullopt},
      {"this device's id wins", three,
       Json::array({{{"id", 3}, {"name", "Front"}}, {{"id", 5}, {"name", "Mine"}, {"device_id", "till-42"}},
                    {{"id", 6}, {"name", "Mine too"}, {"device_id", "till-42"}}}),
       TerminalRecord{5, QStringLiteral("Mine"), QStringLiteral("till-42")}},
      {"nothing stored, bound by this device's id", std::nullopt,
       Json::array({{{"id", 5}, {"name", "Mine"}, {"device_id", "  till-42"}}}),
       TerminalRecord{5, QStringLiteral("Mine"), QStringLiteral("till-42")}},
      {"an empty list changes nothing", three, Json::array(), three},
      {"a record without a device id gets this device's", TerminalRecord{3, std::nullopt, std::nullopt},
       Json::array({{{"id", 3}, {"name", "Front"}}}), TerminalRecord{3, QStringLiteral("Front"), QStringLiteral("till-42")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.before);
    // The container stays the same for all cases, so ensure() has to work from the list as it is
    // now and not from one loaded for an earlier case.
    records("pos_terminals") = c.remote;
    // The result tells whether the device has a terminal afterwards, not whether the record
    // changed: an empty list leaves the old record and still gives true.
    EXPECT_EQ(ensure(), c.after.has_value());
    EXPECT_EQ(stored(), c.after);
  }
}

// When the list can't be fetched, the stored record takes its place as a list of one, and its
// missing name is shown as an empty string.
TEST_F(TerminalBindingTest, OfflineTheStoredTerminalStands) {
  store(TerminalRecord{7, std::nullopt, QStringLiteral("till-42")});
  backend().failNext("GET", path(), 503, std::nullopt, 2);
  const QList<PosTerminal> listed = runTask(container().future(mgmtTerminalsProvider));
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].id, 7);
  EXPECT_EQ(listed[0].name, QString());
  EXPECT_TRUE(ensure());
  EXPECT_TRUE(container().read(hasPosTerminalProvider));
}

TEST_F(TerminalBindingTest, WithoutABranchNothingIsAsked) {
  container().read(sessionStorageProvider)->clearTenant();
  // Signing in has already talked to the back end; clearing here leaves only requests made without
  // a tenant to be counted.
  backend().clearRequests();
  EXPECT_FALSE(ensure());
  EXPECT_TRUE(runTask(container().future(mgmtTerminalsProvider)).isEmpty());
  EXPECT_FALSE(container().read(hasPosTerminalProvider));
  EXPECT_TRUE(requestsTo(path()).empty());
}

// The record stored after registering has the id given by the back end, the name without its outer
// spaces and this device's own id, which the request also carries.
TEST_F(TerminalBindingTest, RegisteringBindsThisDevice) {
  records("pos_terminals") = Json::array();
  const PosTerminal registered =
      runTask(container().notifier(mgmtTerminalsProvider).registerTerminal(QString(), QStringLiteral(" Till 2 ")));
  EXPECT_GT(registered.id, 0);
  EXPECT_EQ(stored(), (TerminalRecord{registered.id, QStringLiteral("Till 2"), QStringLiteral("till-42")}));
  for (const backend::HttpRequest& request : requestsTo(path())) {
    // The terminals are listed from the same path, so other requests to it are passed over.
    if (request.method == "POST") {
      EXPECT_EQ(request.json->value("device_id", Json()), "till-42");
    }
  }
}

class TaxRatesTest : public SellingFixture {
protected:
  MgmtTaxRatesNotifier& rates() { return container().notifier(mgmtTaxRatesProvider); }
  QList<MgmtTaxRate> shown() { return runTask(container().future(mgmtTaxRatesProvider)); }
  static QString path() { return branchPath("tax-codes"); }
};

// The second load starts while the first still waits for the delayed answer, so it must join that
// fetch instead of sending its own.
TEST_F(TaxRatesTest, LocalFirstAndOneFetchForLoadsOfOneBranch) {
  signIn();
  backend().setDelay("GET", path(), 150);
  // Both tasks are created before either is run to its end; running the first to completion here
  // would leave nothing to share.
  QCoro::Task<> first = rates().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1"));
  QCoro::Task<> second = rates().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1"));
  runTask(std::move(first));
  runTask(std::move(second));
  EXPECT_EQ(requestsTo(path()).size(), 1u);
  ASSERT_EQ(shown().size(), 2);
  EXPECT_EQ(shown()[0].code, QStringLiteral("S"));

  runTask(rates().ensureCachedFor(QString(), QStringLiteral("1")));  // nothing for an empty id
  EXPECT_EQ(shown().size(), 2);
}

// A sync's fetch is shared with the loads that come meanwhile: when its starter goes, it still ends for the
// others.
TEST_F(TaxRatesTest, ASharedFetchOutlivesTheCallerThatStartedIt) {
  signIn();
  backend().setDelay("GET", path(), 400);
  auto starter = std::make_unique<QObject>();
  // The sync is tied to the starter object, so destroying that object ends the sync's own wait for
  // the answer.
  spawn(starter.get(), [&] { return rates().syncWithCloud(); }, "test.sync");
  // The request must be on its way before the load begins, or the load could be the one that
  // starts the fetch.
  ORVO_WAIT_EQ(requestsTo(path()).size(), 1u);
  QCoro::Task<> load = rates().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1"));
  // The answer is still held back at this point. If the fetch ended with its starter, the load
  // below would get no rates or would need a second request.
  starter.reset();
  runTask(std::move(load));
  EXPECT_EQ(shown().size(), 2);
  EXPECT_EQ(requestsTo(path()).size(), 1u);
}

// An empty list that was fetched counts as a filled cache, unlike a cache never filled. After a
// restart it is used without asking, although the back end has a code by then, until a sync
// fetches again.
TEST_F(TaxRatesTest, AFilledEmptyCacheIsUsedUntilASyncWithTheCloud) {
  signIn();
  records("tax_codes") = Json::array();
  runTask(rates().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1")));
  // Waits until the empty list is recorded as cached, because the restart below must find it
  // there.
  ORVO_WAIT_TRUE(runTask(container().read(posTaxCodesRepositoryProvider)->hasCache(kDemoBranch)));
  records("tax_codes") = Json::array({{{"code", "S"}, {"label", "Standard"}, {"vat_rate", 15}}});
  backend().clearRequests();
  restart();
  // The session and the tenant are loaded first, so that the rates are read for the signed-in
  // branch and an empty result can't come from a missing one.
  runTask(container().future(authProvider));
  runTask(container().future(tenantProvider));
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_TRUE(requestsTo(path()).empty());

  backend().failNext("GET", path(), 500, Json{{"message", "Tax codes are down."}});
  runTask(rates().syncWithCloud());
  // A failed sync shows as an error on the provider; the next one that succeeds replaces it with
  // the back end's single code.
  EXPECT_TRUE(container().read(mgmtTaxRatesProvider).hasError());
  runTask(rates().syncWithCloud());
  EXPECT_EQ(container().read(mgmtTaxRatesProvider).valueOrNull().value_or(QList<MgmtTaxRate>()).size(), 1);
}

}  // namespace
}  // namespace orvo::test
