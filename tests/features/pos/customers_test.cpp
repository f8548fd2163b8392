// The customers of the sale against the local back end: the cache first and the back end behind it,
// searches and their fallbacks, forms, the device's own list, and customers kept to their branch.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_customers_repository.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

const QStringList kActiveDemoCustomers = {"Sara Al-Qahtani",     "Palm Catering Co.", "Mohammed Al-Otaibi",
                                          "Noura Al-Shammari",   "Al Reef Contracting", "Reem Al-Harbi"};

QStringList namesOf(const QList<MgmtCustomer>& customers) {
  QStringList names;
  for (const MgmtCustomer& c : customers) names << (c.nameEn.isEmpty() ? c.name : c.nameEn);
  return names;
}

QStringList namesOf(const std::vector<MgmtCustomer>& customers) {
  return namesOf(QList<MgmtCustomer>(customers.begin(), customers.end()));
}

MgmtCustomer cachedCustomer(const char* id, const char* name) {
  MgmtCustomer c;
  c.id = QString::fromLatin1(id);
  c.name = QString::fromLatin1(name);
  c.nameEn = c.name;
  return c;
}

class CustomersTest : public SellingFixture {
public:
  PosCustomersRepository repository() { return PosCustomersRepository(cache_->database()); }
  CustomersNotifier& customers() { return container().notifier(customersProvider); }
  QList<MgmtCustomer> shown() { return container().read(customersProvider).valueOrNull().value_or(QList<MgmtCustomer>()); }
  const QString customersPath = branchPath("customers");
  const QString customersPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/customers");

protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signIn();
    backend().clearRequests();
  }
};

TEST_F(CustomersTest, TheCacheShowsAtOnceAndTheBackEndReplacesIt) {
  runTask(repository().replaceLocal(kDemoBranch, {cachedCustomer("90", "Old Friend")}));
  std::vector<QStringList> published;
  auto subscription = container().listen(
      customersProvider,
      [&published](const std::optional<AsyncValue<QList<MgmtCustomer>>>&, const AsyncValue<QList<MgmtCustomer>>& next) {
        if (!next.isLoading() && next.hasValue()) published.push_back(namesOf(next.value()));
      });
  EXPECT_EQ(namesOf(runTask(container().future(customersProvider))), QStringList{"Old Friend"});
  ORVO_WAIT_EQ(shown().size(), kActiveDemoCustomers.size());
  EXPECT_EQ(namesOf(shown()), kActiveDemoCustomers);
  ASSERT_GE(published.size(), 2u);
  EXPECT_EQ(published.front(), QStringList{"Old Friend"});
  EXPECT_EQ(published.back(), kActiveDemoCustomers);
  // The synced list is the cache now, under its own branch only.
  ORVO_WAIT_EQ(namesOf(runTask(repository().getCustomers(kDemoBranch))).size(), kActiveDemoCustomers.size());
  EXPECT_TRUE(runTask(repository().getCustomers({QStringLiteral("21"), QStringLiteral("21")})).empty());
}

TEST_F(CustomersTest, AnEmptyCacheWaitsForTheBackEnd) {
  EXPECT_EQ(namesOf(runTask(container().future(customersProvider))).size(), kActiveDemoCustomers.size());
  ORVO_WAIT_EQ(namesOf(shown()), kActiveDemoCustomers);
  // Each request asks for active customers only.
  for (const backend::HttpRequest& request : requestsTo(customersPath)) {
    EXPECT_TRUE(request.rawQuery.contains("status=Active")) << request.rawQuery.toStdString();
  }
}

TEST_F(CustomersTest, OfflineTheCacheOrAnEmptyListShowsWithoutAnError) {
  struct Case {
    const char* name;
    std::vector<MgmtCustomer> cached;
    QStringList shown;
  };
  const Case cases[] = {
      {"a filled cache", {cachedCustomer("90", "Old Friend")}, {"Old Friend"}},
      {"an empty cache", {}, {}},
  };
  for (const Case& c : cases) {
    restart();
    signIn();
    runTask(repository().replaceLocal(kDemoBranch, c.cached));
    backend().failNext("GET", customersPattern, 500, std::nullopt, 10);
    (void)runTask(container().future(customersProvider));
    const AsyncValue<QList<MgmtCustomer>> loaded = container().read(customersProvider);
    EXPECT_FALSE(loaded.hasError()) << c.name;
    EXPECT_EQ(namesOf(loaded.value()), c.shown) << c.name;
    backend().clearFaults();
  }
}

// A list the back end refuses is no empty customer list, however often the pickers ask for it again: the
// refusal stays the list's failure until a list the back end gave is published.
TEST_F(CustomersTest, ARefusedListStaysAFailureThroughEveryLoadUntilAListArrives) {
  const std::string refusal = "You are not allowed to view customers.";
  backend().failNext("GET", customersPattern, 403, backend::Json{{"message", refusal}}, 50);
  const auto failureText = [this] {
    const std::exception_ptr failure = customersListFailure(container(), container().read(customersProvider));
    return failure ? ApiJson::messageFor(failure) : QString();
  };
  (void)runTask(container().future(customersProvider));
  EXPECT_TRUE(failureText().contains(QString::fromStdString(refusal))) << failureText().toStdString();
  // The pickers load the list when they open, and search it blank.
  for (int i = 0; i < 2; ++i) {
    runTask(customers().ensureLoaded());
    EXPECT_TRUE(failureText().contains(QString::fromStdString(refusal))) << i << ": " << failureText().toStdString();
  }
  (void)runTask(customers().search(QString()));
  EXPECT_TRUE(failureText().contains(QString::fromStdString(refusal))) << failureText().toStdString();

  backend().clearFaults();
  runTask(customers().refresh());
  EXPECT_EQ(failureText(), QString());
  EXPECT_EQ(namesOf(shown()), kActiveDemoCustomers);
}

TEST_F(CustomersTest, SearchesAskTheBackEndAndFallBackToLocalMatches) {
  (void)runTask(container().future(customersProvider));
  ORVO_WAIT_EQ(shown().size(), kActiveDemoCustomers.size());
  backend().clearRequests();

  // A text goes to the back end as one parameter, whatever it holds; its answer is shown.
  EXPECT_EQ(namesOf(runTask(customers().search(QStringLiteral(" sara ")))), QStringList{"Sara Al-Qahtani"});
  EXPECT_EQ(namesOf(shown()), QStringList{"Sara Al-Qahtani"});
  EXPECT_TRUE(runTask(customers().search(QStringLiteral("Sara&status=Inactive"))).isEmpty());
  std::vector<backend::HttpRequest> asked;
  for (const backend::HttpRequest& request : requestsTo(customersPath)) {
    if (request.rawQuery.contains("search=")) asked.push_back(request);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].rawQuery.startsWith("search=sara&")) << asked[0].rawQuery.toStdString();
  EXPECT_TRUE(asked[1].rawQuery.contains("search=Sara%26status%3DInactive")) << asked[1].rawQuery.toStdString();
  EXPECT_TRUE(asked[1].rawQuery.contains("&status=Active")) << asked[1].rawQuery.toStdString();

  // Offline: the cached customers whose name holds the text, and the list shown stays.
  runTask(repository().replaceLocal(
      kDemoBranch, {cachedCustomer("90", "Sam Local"), cachedCustomer("91", "Other"), cachedCustomer("92", "Salma")}));
  backend().failNext("GET", customersPattern, 503);
  const QStringList before = namesOf(shown());
  EXPECT_EQ(namesOf(runTask(customers().search(QStringLiteral(" SA ")))), (QStringList{"Salma", "Sam Local"}));
  EXPECT_EQ(namesOf(shown()), before);
}

TEST_F(CustomersTest, BlankSearchesShareOneSync) {
  // With an empty cache a blank search syncs; a second one meanwhile joins that sync.
  backend().setDelay("GET", customersPattern, 150);
  QCoro::Task<QList<MgmtCustomer>> first = customers().search(QString());
  QCoro::Task<QList<MgmtCustomer>> second = customers().search(QStringLiteral("  "));
  EXPECT_EQ(namesOf(runTask(std::move(first))), kActiveDemoCustomers);
  EXPECT_EQ(namesOf(runTask(std::move(second))), kActiveDemoCustomers);
  std::size_t firstPages = 0;
  for (const backend::HttpRequest& request : requestsTo(customersPath)) {
    if (request.rawQuery == "per_page=100&page=1&status=Active") ++firstPages;
  }
  // One sync reads the first page twice (alone, then as the start of the whole list); two syncs would read
  // it four times.
  EXPECT_EQ(firstPages, 2u);
}

TEST_F(CustomersTest, FormsPutTheirCustomerFirstEverywhere) {
  (void)runTask(container().future(customersProvider));
  ORVO_WAIT_EQ(shown().size(), kActiveDemoCustomers.size());

  CustomerFormValues form;
  form.nameEn = QStringLiteral("Yousef Al-Ghamdi");
  form.nameAr = QStringLiteral("يوسف الغامدي");
  form.phone = QStringLiteral("0551112233");
  const MgmtCustomer created = runTask(customers().createFromForm(form, {}));
  EXPECT_EQ(shown().first().id, created.id);
  EXPECT_EQ(shown().size(), kActiveDemoCustomers.size() + 1);
  EXPECT_EQ(runTask(repository().getCustomers(kDemoBranch)).size(), std::size_t(kActiveDemoCustomers.size() + 1));
  EXPECT_EQ(shown().count(created), 1);

  // An edit whose answer carries another id: the old entry goes, the answer comes first.
  backend::Json answer = records("customers").at(0);
  answer["id"] = 501;
  backend().failNext("PUT", customersPattern + QStringLiteral("/{id}"), backend::HttpResponse::json(200, {{"data", answer}}));
  form.nameEn = QStringLiteral("Sara Q.");
  const MgmtCustomer updated = runTask(customers().updateFromForm(QStringLiteral("1"), form, {}));
  EXPECT_EQ(updated.id, QStringLiteral("501"));
  QStringList ids;
  for (const MgmtCustomer& c : shown()) ids << c.id;
  EXPECT_EQ(ids.first(), QStringLiteral("501"));
  EXPECT_FALSE(ids.contains(QStringLiteral("1")));
  EXPECT_EQ(ids.size(), kActiveDemoCustomers.size() + 1);

  // A refusal reaches the form and changes nothing here.
  const QList<MgmtCustomer> before = shown();
  form.phone = QStringLiteral("12");
  EXPECT_THROW(runTask(customers().createFromForm(form, {})), ApiException);
  EXPECT_EQ(shown(), before);
}

// The cache is shown at once and its sync's first answer held back: what the user does meanwhile must
// survive the sync's lists.
TEST_F(CustomersTest, ASearchAnsweredWhileTheListSyncsStaysShown) {
  runTask(repository().replaceLocal(kDemoBranch, {cachedCustomer("90", "Old Friend")}));
  backend().delayNext("GET", customersPattern, 600);
  EXPECT_EQ(namesOf(runTask(container().future(customersProvider))), QStringList{"Old Friend"});
  ORVO_WAIT_EQ(requestsTo(customersPath).size(), std::size_t(1));

  EXPECT_EQ(namesOf(runTask(customers().search(QStringLiteral("sara")))), QStringList{"Sara Al-Qahtani"});
  // The sync still refreshes the cache, and leaves the search answer on screen.
  ORVO_WAIT_EQ(runTask(repository().getCustomers(kDemoBranch)).size(), std::size_t(kActiveDemoCustomers.size()));
  EXPECT_EQ(namesOf(shown()), QStringList{"Sara Al-Qahtani"});
}

TEST_F(CustomersTest, ACustomerCreatedWhileTheListSyncsStaysFirstAndCached) {
  runTask(repository().replaceLocal(kDemoBranch, {cachedCustomer("90", "Old Friend")}));
  // The sync's first page is read before the save and answers after it.
  backend().delayNext("GET", customersPattern, 500);
  (void)runTask(container().future(customersProvider));
  ORVO_WAIT_EQ(requestsTo(customersPath).size(), std::size_t(1));

  CustomerFormValues form;
  form.nameEn = QStringLiteral("Yousef Al-Ghamdi");
  form.nameAr = QStringLiteral("يوسف الغامدي");
  form.phone = QStringLiteral("0551112233");
  const MgmtCustomer created = runTask(customers().createFromForm(form, {}));
  backend().clearRequests();
  // The sync ends with its cache write and its list: the new customer stays first in both.
  ORVO_WAIT_EQ(runTask(repository().getCustomers(kDemoBranch)).size(), std::size_t(kActiveDemoCustomers.size() + 1));
  ORVO_WAIT_EQ(shown().size(), kActiveDemoCustomers.size() + 1);
  EXPECT_EQ(shown().first().id, created.id);
  EXPECT_EQ(shown().count(created), 1);
}

TEST_F(CustomersTest, WithoutATenantTheDevicesOwnList) {
  runTask(container().notifier(authProvider).logout());
  backend().clearRequests();
  EXPECT_EQ(namesOf(runTask(container().future(customersProvider))), (QStringList{"Walk-in customer", "amir"}));
  EXPECT_EQ(namesOf(runTask(customers().search(QStringLiteral("WALK")))), QStringList{"Walk-in customer"});
  runTask(customers().ensureLoaded());
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CustomersTest, AnAnswerForABranchNoLongerSelectedIsNeitherShownNorCached) {
  backend().setDelay("GET", customersPattern, 200);
  QCoro::Task<> refreshing = customers().refresh();
  // The selection moves on while the first page is on its way.
  container().read(sessionStorageProvider)->saveBranchId(QStringLiteral("9"));
  runTask(std::move(refreshing));
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_TRUE(runTask(repository().getCustomers(kDemoBranch)).empty());
  EXPECT_TRUE(runTask(repository().getCustomers({QStringLiteral("1"), QStringLiteral("9")})).empty());
}

}  // namespace
}  // namespace orvo::test
