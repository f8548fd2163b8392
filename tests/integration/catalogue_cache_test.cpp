// The catalogue cache against the local back end: synchronisation, offline reads, branch separation,
// failed fetches and the sign-out.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "shell_fixture.h"
#include "core/database/pos_catalog_database.h"
#include "core/database/pos_catalog_schema.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "core/repositories/pos_tax_codes_repository.h"
#include "core/repositories/pos_waiters_repository.h"
#include "core/services/addon_groups_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoices_api.h"
#include "core/services/products_api.h"
#include "core/services/tax_codes_api.h"
#include "core/services/waiters_api.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Synchronises the catalogue, waiters, sessions and invoices from the local back end into a
// database in a temporary folder, then reads them back through the repositories. Stopping the back
// end, or queueing a failure for one route, shows what the cache holds by itself. The API clients
// share one session, which decides the branch a request goes to, while the scope given to a
// repository decides whose rows are touched, so the two must agree.
const CatalogScope kCachedBranch{QStringLiteral("1"), QStringLiteral("1")};
const CatalogScope kHilltop{QStringLiteral("21"), QStringLiteral("22")};
const QString kAddonGroupsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/addon-groups");
const QString kProductsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products");
const QString kWaitersPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/waiters");

class CatalogueCacheTest : public ApiFixture {
protected:
  // The base set-up comes first, as the lines below use its client and session. The folder's path
  // is copied into the database's callback, which therefore does not refer back to the fixture.
  void SetUp() override {
    ApiFixture::SetUp();
    database_ = std::make_shared<PosCatalogDatabase>([path = dir_.path()] { return path; });
    repo_ = std::make_unique<PosCatalogRepository>(database_);
    signInAtDemoBranch();
    products_ = std::make_shared<ProductsApi>(client_->http(), session_);
    addonGroups_ = std::make_shared<AddonGroupsApi>(client_->http(), session_);
  }

  // Company and branch are stored after the login, so that they are the ones in force. products_
  // and addonGroups_ hold the same session and need not be rebuilt: their next fetch goes to the
  // new branch.
  void selectBranch(const QString& email, const QString& password, const CatalogScope& scope) {
    runTask(auth_->login(email, password));
    session_->saveCompanyId(scope.companyId);
    session_->saveBranchId(scope.branchId);
    backend().clearRequests();
  }

  // Reads the table directly, so the count does not depend on what a repository filters out. The
  // ids are bound, but a table name cannot be and is joined in. executeStep has to run before the
  // column is read; a COUNT gives one row even for an empty table.
  qint64 count(const char* table, const CatalogScope& scope) {
    auto db = runTask(database_->database());
    return runTask(db->run([table, scope](SQLite::Database& c) {
      SQLite::Statement q(c, std::string("SELECT COUNT(*) FROM ") + table + " WHERE company_id = ? AND branch_id = ?");
      q.bind(1, scope.companyId.toStdString());
      q.bind(2, scope.branchId.toStdString());
      q.executeStep();
      return static_cast<qint64>(q.getColumn(0).getInt64());
    }));
  }

  // Gives a pointer to the back end's own record, not a copy, so a change made through it shows in
  // the next fetch. Null when no product has the name; do not keep the pointer once the list of
  // records changes.
  backend::Json* backendProduct(const char* englishName) {
    for (backend::Json& product : backend().data().records(QStringLiteral("1"), QStringLiteral("1"),
                                                           QStringLiteral("products"))) {
      if (product["name_en"] == englishName) return &product;
    }
    return nullptr;
  }

  // The result points into the given vector, so that vector must outlive it; a temporary would
  // leave it dangling. Null when the name is absent.
  static const Product* named(const std::vector<Product>& products, const QString& englishName) {
    const auto found = std::find_if(products.begin(), products.end(),
                                    [&](const Product& p) { return p.nameEn == englishName; });
    return found == products.end() ? nullptr : &*found;
  }

  // Declared first so that it goes last: members are destroyed in reverse order, and the fixture
  // lets go of the database before its folder is deleted.
  QTemporaryDir dir_;
  std::shared_ptr<PosCatalogDatabase> database_;
  std::unique_ptr<PosCatalogRepository> repo_;
  std::shared_ptr<ProductsApi> products_;
  std::shared_ptr<AddonGroupsApi> addonGroups_;
};

TEST_F(CatalogueCacheTest, AFirstSyncFillsTheCacheAndTheSellingScreenReadsItWithTheBackEndStopped) {
  // The back end's platter carries a stale rate for its tax code; the cached tax codes correct it.
  backend::Json* platter = backendProduct("Family Shawarma Platter");
  ASSERT_TRUE(platter);
  (*platter)["vat_rate"] = 5;
  PosTaxCodesRepository taxCodes(database_);
  runTask(taxCodes.replaceLocal(kCachedBranch, runTask(TaxCodesApi(client_->http(), session_).fetchTaxCodes())));
  const std::vector<AddonGroup> groups = runTask(addonGroups_->fetchAllGroups());

  // Tax codes are already stored in the same database at this point, yet they do not count as a
  // cached catalogue.
  EXPECT_FALSE(runTask(repo_->hasCache(kCachedBranch)));
  runTask(repo_->syncFromApi(kCachedBranch, products_, addonGroups_));
  EXPECT_EQ(count("pos_products", kCachedBranch), 40);
  EXPECT_EQ(count("pos_categories", kCachedBranch), 5);
  EXPECT_EQ(count("pos_addon_groups", kCachedBranch), static_cast<qint64>(groups.size()));
  EXPECT_EQ(count("pos_catalog_meta", kCachedBranch), 1);
  EXPECT_TRUE(runTask(repo_->isCatalogComplete(kCachedBranch)));

  backend().stop();
  const std::vector<Product> products = runTask(repo_->getProducts(kCachedBranch));
  ASSERT_EQ(products.size(), 40u);
  std::vector<Product> sorted = products;
  // Sorting a copy by the same keys must change nothing. The stable sort keeps products with equal
  // sort order and name in place, so ties cannot cause a false mismatch.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Product& a, const Product& b) {
    return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.name < b.name;
  });
  EXPECT_EQ(sorted, products);
  // Guards the check above: were all sort orders equal, it would test the names only.
  EXPECT_LT(products.front().sortOrder, products.back().sortOrder);

  const Product* cached = named(products, QStringLiteral("Family Shawarma Platter"));
  ASSERT_TRUE(cached);
  // The back end's product said 5; the cached codes give 15 for its tax code S, and that rate
  // wins.
  EXPECT_EQ(cached->vatRate, 15);
  EXPECT_EQ(cached->priceExclVat, 100.0);
  EXPECT_EQ(cached->taxCode, QStringLiteral("S"));
  ASSERT_EQ(cached->addonGroups.size(), 2u);
  EXPECT_EQ(cached->addonGroups[0].nameEn, QStringLiteral("Extras"));
  EXPECT_EQ(cached->addonGroups[0].options.size(), 3u);
  EXPECT_TRUE(cached->addonGroups[1].isRequired);

  const std::vector<Product> drinks = runTask(repo_->getProducts(kCachedBranch, QStringLiteral("4")));
  EXPECT_EQ(drinks.size(), 8u);
  EXPECT_EQ(runTask(repo_->getCategories(kCachedBranch)).size(), 5u);
}

TEST_F(CatalogueCacheTest, EachBranchReadsOnlyItsOwnRows) {
  backend().generateCatalogue(kHilltop.companyId, kHilltop.branchId, 30);
  runTask(repo_->syncFromApi(kCachedBranch, products_, addonGroups_));
  selectBranch(kOwnerEmail, kOwnerPassword, kHilltop);
  runTask(repo_->syncFromApi(kHilltop, products_, addonGroups_));

  const std::vector<Product> hilltop = runTask(repo_->getProducts(kHilltop));
  const std::vector<Product> demo = runTask(repo_->getProducts(kCachedBranch));
  ASSERT_EQ(hilltop.size(), 30u);
  ASSERT_EQ(demo.size(), 40u);
  // Generated products have names that start with "Product ", so the prefix tells from which
  // branch a row came.
  for (const Product& p : hilltop) EXPECT_TRUE(p.name.startsWith(QStringLiteral("Product "))) << p.name.toStdString();
  for (const Product& p : demo) EXPECT_FALSE(p.name.startsWith(QStringLiteral("Product "))) << p.name.toStdString();
  // The generated catalogue brings no categories; the empty list shows that the other branch's
  // five do not leak in.
  EXPECT_TRUE(runTask(repo_->getCategories(kHilltop)).empty());
  EXPECT_EQ(runTask(repo_->getCategories(kCachedBranch)).size(), 5u);
  // Same company as Hilltop with another branch id, so the company alone must not be enough to
  // find a cache.
  EXPECT_FALSE(runTask(repo_->hasCache(CatalogScope{QStringLiteral("21"), QStringLiteral("21")})));
}

TEST_F(CatalogueCacheTest, AFailedFetchLeavesThePreviousCatalogueWhole) {
  runTask(repo_->syncFromApi(kCachedBranch, products_, addonGroups_));
  const std::vector<Product> before = runTask(repo_->getProducts(kCachedBranch));
  const std::optional<QDateTime> stamped = runTask(repo_->lastSyncedAt(kCachedBranch));
  const qint64 groups = count("pos_addon_groups", kCachedBranch);
  // With no groups at the start, the later comparisons would set 0 against 0 and prove nothing.
  ASSERT_GT(groups, 0);

  // The products fail: nothing is written.
  backend().failNext("GET", kProductsPattern, 500);
  EXPECT_THROW(runTask(repo_->syncFromApi(kCachedBranch, products_, addonGroups_)), std::exception);
  EXPECT_EQ(runTask(repo_->getProducts(kCachedBranch)), before);
  EXPECT_EQ(runTask(repo_->lastSyncedAt(kCachedBranch)), stamped);

  // The add-on groups fail: the products are replaced, the cached groups stay and still complete them.
  backend().failNext("GET", kAddonGroupsPattern, 500);
  // No exception is expected here: a failed add-on fetch does not fail the full synchronisation,
  // while syncAddonGroupsOnly below throws for the same failure.
  runTask(repo_->syncFromApi(kCachedBranch, products_, addonGroups_));
  EXPECT_EQ(count("pos_addon_groups", kCachedBranch), groups);
  const std::vector<Product> after = runTask(repo_->getProducts(kCachedBranch));
  const Product* platter = named(after, QStringLiteral("Family Shawarma Platter"));
  ASSERT_TRUE(platter);
  EXPECT_EQ(platter->addonGroups.size(), 2u);

  backend().failNext("GET", kAddonGroupsPattern, 500);
  EXPECT_THROW(runTask(repo_->syncAddonGroupsOnly(kCachedBranch, addonGroups_)), std::exception);
  EXPECT_EQ(count("pos_addon_groups", kCachedBranch), groups);
}

TEST_F(CatalogueCacheTest, AFailedWaitersFetchDoesNotMarkTheBranchCached) {
  PosWaitersRepository waiters(database_);
  const auto api = std::make_shared<WaitersApi>(client_->http(), session_);
  backend().failNext("GET", kWaitersPattern, 500);
  EXPECT_THROW(runTask(waiters.syncFromApi(api, kCachedBranch)), std::exception);
  EXPECT_FALSE(runTask(waiters.hasCache(kCachedBranch)));

  // With the disabled ones included, four waiters are stored. Reading hides the disabled one by
  // default, giving 3; passing false gives all 4.
  runTask(waiters.syncFromApi(api, kCachedBranch, /*withDisabled=*/true));
  EXPECT_TRUE(runTask(waiters.hasCache(kCachedBranch)));
  EXPECT_EQ(runTask(waiters.getWaiters(kCachedBranch)).size(), 3u);
  EXPECT_EQ(runTask(waiters.getWaiters(kCachedBranch, false)).size(), 4u);

  // Unlike the first failure, this one meets a filled cache and must leave its four rows alone.
  backend().failNext("GET", kWaitersPattern, 500);
  EXPECT_THROW(runTask(waiters.syncFromApi(api, kCachedBranch)), std::exception);
  EXPECT_EQ(runTask(waiters.getWaiters(kCachedBranch, false)).size(), 4u);
}

TEST_F(CatalogueCacheTest, SessionsAndInvoicesComeFromTheFirstPage) {
  PosCashierSessionsRepository sessions(database_);
  PosRecentInvoicesRepository invoices(database_);
  const auto sessionsApi = std::make_shared<CashierSessionsApi>(client_->http(), session_);
  const auto invoicesApi = std::make_shared<InvoicesApi>(client_->http(), session_);
  // Fetched directly as the measure for the cached count; an empty list would make the comparison
  // below pointless.
  const QList<InvoiceRecord> listed = runTask(invoicesApi->listInvoices(1, 20));
  ASSERT_FALSE(listed.isEmpty());

  runTask(sessions.syncFromApi(sessionsApi, kCachedBranch));
  runTask(invoices.syncFromApi(invoicesApi, kCachedBranch));
  backend().stop();

  const std::vector<CashierSession> cachedSessions = runTask(sessions.getSessions(kCachedBranch));
  ASSERT_EQ(cachedSessions.size(), 1u);
  EXPECT_EQ(cachedSessions[0].id, QStringLiteral("1"));
  EXPECT_FALSE(cachedSessions[0].isOpen());
  const std::vector<InvoiceRecord> cachedInvoices = runTask(invoices.getInvoices(kCachedBranch));
  ASSERT_EQ(cachedInvoices.size(), static_cast<std::size_t>(listed.size()));
  // The raw record must keep this field through the cache, so that it can still be read offline.
  for (const InvoiceRecord& invoice : cachedInvoices) EXPECT_TRUE(invoice.raw.contains("total_incl_vat"));
}

}  // namespace
}  // namespace orvo::test
