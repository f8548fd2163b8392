/*
 * Builds and drives a selling session for a test. SetUp starts the back end, points the deployment
 * at it and builds the provider container; a test then signs in, and reads or changes state
 * through that container. Preferences, secrets, dialogs and cache belong to the fixture, so they
 * outlive a container that restart replaces. Dialog calls are answered from queues, one answer a
 * call.
 */
#include "support/selling_fixture.h"

#include <QCoreApplication>

#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

// The call is recorded first and the answer taken after whileOpen, so that hook can see the call
// and still queue its answer. An empty queue, a queued nothing or an id not among the packagings
// all count as dismissed.
QCoro::Task<std::optional<ProductPackaging>> ScriptedDialogs::pickPackaging(std::shared_ptr<PosViewContext>,
                                                                            std::vector<ProductPackaging> packagings,
                                                                            Product product, bool strictInventory) {
  packagingCalls.push_back({packagings, product.id, strictInventory});
  if (whileOpen) whileOpen();
  std::optional<qint64> answer;
  if (!packagingAnswers.empty()) {
    answer = packagingAnswers.front();
    packagingAnswers.pop_front();
  }
  for (const ProductPackaging& packaging : packagings) {
    if (answer && packaging.id == *answer) co_return packaging;
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<ProductAddonSelection>> ScriptedDialogs::chooseAddons(
    std::shared_ptr<PosViewContext>, std::optional<ProductPackaging> packaging, Product product, double baseUnitPrice,
    std::optional<ProductAddonSelection>, bool, bool) {
  addonCalls.push_back({packaging, product.id, baseUnitPrice});
  if (whileOpen) whileOpen();
  std::optional<ProductAddonSelection> answer;
  if (!addonAnswers.empty()) {
    answer = addonAnswers.front();
    addonAnswers.pop_front();
  }
  co_return answer;
}

void SellingFixture::SetUp() {
  LocalBackendFixture::SetUp();
  deployment_.emplace([this](DeploymentConfig& deployment) { deployment.wwwHost = backend().origin(); });
  useShippedTranslations();
  restart();
}

// Undone in the reverse order of SetUp, so the container goes while its back end still runs and
// the deployment still points there.
void SellingFixture::TearDown() {
  container_.reset();
  deployment_.reset();
  LocalBackendFixture::TearDown();
}

// The old container goes before the new one is built over the same stores. References from
// container() or cart() end with it and must be fetched again.
ProviderContainer& SellingFixture::restart() {
  container_.reset();
  std::vector<ProviderOverride> overrides{
      sharedPreferencesProvider.overrideWithValue(prefs_),
      secretStoreProvider.overrideWithValue(secrets_),
      posCatalogDatabaseProvider.overrideWithValue(cache_->database()),
      posProductEntryDialogsProvider.overrideWithValue(dialogs_),
  };
  overrides.insert(overrides.end(), extraOverrides_.begin(), extraOverrides_.end());
  container_ = std::make_unique<ProviderContainer>(std::move(overrides));
  return *container_;
}

ProviderContainer& SellingFixture::restartWithEmptyCache() {
  // The container was given the old cache's database, so it must go before that cache does.
  container_.reset();
  cache_ = std::make_unique<CatalogDatabaseFixture>();
  return restart();
}

// Each step is awaited before the next: the initial auth state, the login, then the tenant.
// runTask rethrows, so a step that throws stops the rest.
void SellingFixture::signIn(const QString& email, const QString& password) {
  runTask(container_->future(authProvider));
  runTask(container_->notifier(authProvider).login(email, password));
  runTask(container_->future(tenantProvider));
}

void SellingFixture::signInWithCatalogue() {
  signIn();
  runTask(container_->notifier(posCatalogSyncProvider).ensureCached());
  // Drops the requests made so far, so requestsTo then finds only what the test itself causes.
  backend().clearRequests();
}

std::vector<Product> SellingFixture::catalogue() { return runTask(container_->future(posAllProductsProvider)); }

Product SellingFixture::product(const QString& englishName) {
  for (const Product& p : catalogue()) {
    if (p.nameEn == englishName) return p;
  }
  // This failure doesn't stop the test: the caller goes on with a default Product.
  ADD_FAILURE() << "no product " << englishName.toStdString();
  return {};
}

CartNotifier& SellingFixture::cart() { return container_->notifier(cartProvider); }

CartState SellingFixture::cartState() { return container_->read(cartProvider); }

backend::Json& SellingFixture::records(const char* resource, const char* company, const char* branch) {
  return backend().data().records(QString::fromLatin1(company), QString::fromLatin1(branch), QString::fromLatin1(resource));
}

// Changes the first row with this key, or adds one when there is none. The value is stored as
// text, "1" or "0".
void SellingFixture::setBranchSwitch(const char* key, bool on) {
  for (backend::Json& row : records("settings")) {
    if (row.value("key", std::string()) == key) {
      row["value"] = on ? "1" : "0";
      return;
    }
  }
  records("settings").push_back({{"key", key}, {"value", on ? "1" : "0"}, {"group", "pos"}});
}

std::vector<backend::HttpRequest> SellingFixture::requestsTo(const QString& path) const {
  std::vector<backend::HttpRequest> found;
  // The cast is needed because backend() is not const; the requests are only read, and copied out
  // in order.
  for (const backend::HttpRequest& request : const_cast<SellingFixture*>(this)->backend().requests()) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

QString SellingFixture::branchPath(const char* resource, const char* company, const char* branch) {
  return QStringLiteral("/api/pos/v1/companies/%1/branches/%2/%3")
      .arg(QLatin1String(company), QLatin1String(branch), QLatin1String(resource));
}

}  // namespace orvo::test
