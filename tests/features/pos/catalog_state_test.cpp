// The catalogue of the selling screens against the local back end: lists read from the cache, loads started
// behind them and shared, an incomplete cache reloaded once, failed loads, search and the selected category.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/repositories/pos_catalog_repository.h"
#include "core/search/product_search_mode.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "platform/async/spawn.h"
#include "support/event_loop.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

QStringList namesOf(const std::vector<Product>& products) {
  QStringList names;
  for (const Product& p : products) names << p.nameEn.value_or(p.name);
  return names;
}

class CatalogStateTest : public SellingFixture {
public:
  PosCatalogSyncNotifier& sync() { return container().notifier(posCatalogSyncProvider); }
  // The requests are counted since the last clearRequests. A full load asks for the categories
  // once, so in these tests the number stands for the number of loads.
  std::size_t categoryFetches() { return requestsTo(branchPath("categories")).size(); }
  // A list that has no value yet counts as 0, so waiting tests can call this at any moment.
  std::size_t allProducts() {
    return container().read(posAllProductsProvider).valueOrNull().value_or(std::vector<Product>()).size();
  }
  std::vector<Product> filtered() {
    return container().read(filteredPosAllProductsProvider).valueOrNull().value_or(std::vector<Product>());
  }
  // The patterns with placeholders are for telling the back end which route to fail or delay.
  // Recorded requests are looked up by the real path from branchPath instead.
  const QString categoriesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories");
  const QString productsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products");
};

TEST_F(CatalogStateTest, AFirstSignInFillsTheListsByItself) {
  // A plain signIn leaves the cache empty, unlike signInWithCatalogue, so whatever arrives later
  // was fetched because the lists were being listened to.
  signIn();
  backend().clearRequests();
  std::vector<std::size_t> sizes;
  auto products = container().listen(
      posAllProductsProvider,
      [&sizes](const std::optional<AsyncValue<PosProductList>>&, const AsyncValue<PosProductList>& next) {
        // States that are still loading are skipped even if they carry a value, so sizes holds
        // just the settled lists, from the empty one to the one with 40.
        if (next.hasValue() && !next.isLoading()) sizes.push_back(next.value().size());
      },
      true);
  // The callback does nothing; listening is enough to build this second list while the first is
  // still loading, which is what makes a shared load possible.
  auto categories = container().listen(posCategoriesProvider,
                                       [](const std::optional<AsyncValue<std::vector<PosCategory>>>&,
                                          const AsyncValue<std::vector<PosCategory>>&) {});
  ORVO_WAIT_EQ(allProducts(), 40u);
  ORVO_WAIT_EQ(container().read(posCategoriesProvider).valueOrNull().value_or(std::vector<PosCategory>()).size(), 5u);
  EXPECT_EQ(sizes.front(), 0u);  // the empty cache shows at once
  EXPECT_EQ(sizes.back(), 40u);
  // Two lists built at once shared one load.
  EXPECT_EQ(categoryFetches(), 1u);
  const PosCatalogSyncState state = container().read(posCatalogSyncProvider);
  EXPECT_FALSE(state.isSyncing);
  EXPECT_TRUE(state.lastSyncedAt.has_value());
  EXPECT_FALSE(state.error.has_value());
}

TEST_F(CatalogStateTest, AnIncompleteCacheIsReloadedOncePerSession) {
  signIn();
  backend().clearRequests();
  // The categories keep announcing more sandwiches than the back end delivers.
  backend::Json announced = backend::Json::array();
  for (backend::Json category : records("categories")) {
    // Category 1 claims 20 products and the other four 8 each, 52 in all, while the back end
    // delivers 40. The cache therefore looks incomplete after each load.
    category["products_count"] = category["id"] == 1 ? 20 : 8;
    announced.push_back(category);
  }
  const backend::Json answer{{"data", announced},
                             {"meta", {{"current_page", 1}, {"last_page", 1}, {"per_page", 100}, {"total", 5}}}};
  // Despite its name the call is given a normal 200 answer here. It stands in for the next ten
  // category requests, more than the four the test expects, so the real counts do not slip in
  // between.
  backend().failNext("GET", categoriesPattern, backend::HttpResponse::json(200, answer), 10);

  runTask(sync().ensureCached());  // no cache: loaded
  EXPECT_EQ(categoryFetches(), 1u);
  auto products = container().listen(
      posAllProductsProvider,
      [](const std::optional<AsyncValue<PosProductList>>&, const AsyncValue<PosProductList>&) {});
  runTask(sync().ensureCached());  // incomplete: loaded once more
  ORVO_WAIT_EQ(categoryFetches(), 2u);
  // The reload has to be finished before the next step. While it is running a further request
  // could simply join it, and an unwanted extra load would go unnoticed.
  ORVO_WAIT_TRUE(!container().read(posCatalogSyncProvider).isSyncing);
  // Rebuilding the lists checks the cache again, and it is still incomplete. The count must stay
  // at 2, otherwise a branch with wrong counts would be reloaded over and over.
  invalidatePosCatalogLists(container());
  runTask(sync().ensureCached());
  (void)runTask(container().future(posAllProductsProvider));
  EXPECT_EQ(categoryFetches(), 2u);

  // A refresh always loads, and gives the still incomplete cache its one reload again.
  EXPECT_TRUE(runTask(sync().refreshFromApi()));
  EXPECT_EQ(categoryFetches(), 3u);
  // The refresh was load 3, and this check may start load 4. The same rebuild as before then has
  // to leave it at 4.
  runTask(sync().ensureCached());
  ORVO_WAIT_EQ(categoryFetches(), 4u);
  ORVO_WAIT_TRUE(!container().read(posCatalogSyncProvider).isSyncing);
  invalidatePosCatalogLists(container());
  runTask(sync().ensureCached());
  (void)runTask(container().future(posAllProductsProvider));
  EXPECT_EQ(categoryFetches(), 4u);
}

TEST_F(CatalogStateTest, ABranchTheSessionDoesNotSelectIsNeverFilledWithAnothersRows) {
  signIn();
  backend().clearRequests();
  // Branch 9 is not the one the session has selected. Loading it would fetch the selected branch's
  // rows and store them under the wrong scope.
  const CatalogScope elsewhere{QStringLiteral("1"), QStringLiteral("9")};
  runTask(sync().ensureCachedFor(elsewhere.companyId, elsewhere.branchId));
  EXPECT_EQ(container().read(posCatalogSyncProvider).error, QStringLiteral("Company and branch must be selected."));
  EXPECT_FALSE(runTask(container().read(posCatalogRepositoryProvider)->hasCache(elsewhere)));
  // The refusal comes before any request goes out, so it costs no traffic and there is no answer
  // that could be stored.
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CatalogStateTest, ABranchWhoseCategoriesAnnounceNothingIsComplete) {
  signIn();
  // The loop variable is a reference, so the back end's own records change and the following load
  // delivers 40 products without a category.
  for (backend::Json& product : records("products")) product["category_id"] = nullptr;
  runTask(sync().ensureCached());
  backend().clearRequests();
  // The first call filled the cache. This one has to accept it as complete although no category
  // accounts for the products; a check that insisted on categorised products would load again.
  runTask(sync().ensureCached());
  EXPECT_EQ(categoryFetches(), 0u);
  EXPECT_EQ(runTask(container().future(posUncategorizedProductsProvider)).size(), 40u);
}

TEST_F(CatalogStateTest, AFailedLoadKeepsTheCacheAndTellsWhy) {
  signInWithCatalogue();
  (void)runTask(container().future(posAllProductsProvider));
  // Kept for comparison: a failed load must not move the time of the last good one, or old data
  // would look fresh.
  const std::optional<QDateTime> syncedAt = container().read(posCatalogSyncProvider).lastSyncedAt;
  ASSERT_TRUE(syncedAt);

  backend().failNext("GET", productsPattern, 500);
  EXPECT_FALSE(runTask(sync().refreshFromApi()));
  PosCatalogSyncState state = container().read(posCatalogSyncProvider);
  EXPECT_FALSE(state.isSyncing);
  EXPECT_EQ(state.error, QStringLiteral("Server error. Please try again later."));
  EXPECT_EQ(state.lastSyncedAt, syncedAt);
  EXPECT_EQ(runTask(container().future(posAllProductsProvider)).size(), 40u);

  // The products route works again, and a refresh of the products alone is enough to clear the
  // error left by the full one.
  EXPECT_TRUE(runTask(sync().refreshProductsFromApi()));
  EXPECT_FALSE(container().read(posCatalogSyncProvider).error.has_value());
  EXPECT_TRUE(runTask(sync().refreshAddonGroupsFromApi()));

  struct Case {
    const char* name;
    QString company, branch;
  };
  // An empty id for either part is refused with false, so the caller learns that nothing was
  // refreshed.
  const Case refused[] = {{"no company", QString(), QStringLiteral("1")}, {"no branch", QStringLiteral("1"), QString()}};
  for (const Case& c : refused) EXPECT_FALSE(runTask(sync().refreshFromApiFor(c.company, c.branch))) << c.name;
}

// Signing out while a reload is out leaves it nothing to reach: its answer arrives after the session's
// cache was closed and emptied, and is dropped without touching what went with the session.
TEST_F(CatalogStateTest, AReloadCutOffBySignOutLeavesTheNextSessionAlone) {
  signInWithCatalogue();
  (void)runTask(container().future(posAllProductsProvider));
  backend().clearRequests();
  // Long enough for the sign-out to happen first on a loaded machine.
  backend().delayNext("GET", productsPattern, 5000);

  // The optional tells a reload that is still out from one that ended with false. It is shared so
  // that the coroutine owns a part of it and can write the result whenever it finishes.
  auto reloaded = std::make_shared<std::optional<bool>>();
  QObject screen;
  spawn(&screen, [&]() -> QCoro::Task<> {
    // The inner lambda is the coroutine and takes what it needs as parameters, because these are
    // copied into its frame. Captures would live in the lambda object, which is gone once the call
    // returns. The outer lambda runs at once and just passes the task on.
    return [](PosCatalogSyncNotifier* sync, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
      *into = co_await sync->refreshFromApi();
    }(&sync(), reloaded);
  }, "test reload");
  // Without this wait the sign-out could come before the request, and there would be no reload to
  // cut off.
  ORVO_WAIT_TRUE(!requestsTo(branchPath("products")).empty());
  runTask(container().notifier(authProvider).logout());
  ASSERT_FALSE(container().read(sessionStorageProvider)->token().has_value());

  // The delayed answer comes back and everything it sets off is delivered.
  ORVO_WAIT_TRUE_FOR(reloaded->has_value(), 20000);
  // Lets the handlers of the late answer run while nobody is signed in. Any damage they do is then
  // in place before the next session starts and shows in its checks.
  ASSERT_TRUE(runUntilIdle());

  // The next session starts from its own cache.
  signInWithCatalogue();
  EXPECT_EQ(runTask(container().future(posAllProductsProvider)).size(), 40u);
  EXPECT_FALSE(container().read(posCatalogSyncProvider).isSyncing);
}

TEST_F(CatalogStateTest, SearchAndCategoryNarrowTheLists) {
  signInWithCatalogue();
  (void)runTask(container().future(posAllProductsProvider));
  auto& query = container().notifier(posSearchQueryProvider);
  auto& mode = container().notifier(posSearchModeProvider);
  struct Case {
    const char* name;
    ProductSearchMode mode;
    QString text;
    QStringList found;  // empty: the whole list
  };
  const Case cases[] = {
      {"blanks show everything", ProductSearchMode::wildcard, QStringLiteral("   "), {}},
      {"a name in any case", ProductSearchMode::wildcard, QStringLiteral("HUMM"), {"Hummus"}},
      {"a carton's barcode", ProductSearchMode::wildcard, QStringLiteral("6282000000257"), {"Bottled Water"}},
      {"a product number by code", ProductSearchMode::code, QStringLiteral("p-1021"), {"Hummus"}},
      {"names only", ProductSearchMode::name, QStringLiteral("p-1021"), {"<none>"}},
  };
  for (const Case& c : cases) {
    mode.setState(c.mode);
    query.setState(c.text);
    const QStringList names = namesOf(filtered());
    if (c.found.isEmpty()) {
      EXPECT_EQ(names.size(), 40) << c.name;
    } else if (c.found == QStringList{"<none>"}) {
      EXPECT_TRUE(names.isEmpty()) << c.name;
    } else {
      EXPECT_EQ(names, c.found) << c.name;
    }
  }

  // Without a category the category's list is empty; with one, its products.
  query.setState(QString());
  EXPECT_TRUE(runTask(container().future(posProductsProvider)).empty());
  container().notifier(selectedPosCategoryIdProvider).setState(QStringLiteral("4"));
  EXPECT_EQ(runTask(container().future(posProductsProvider)).size(), 8u);
  // The mode is still the one of the last case, names only, and no product name in category 4
  // contains "carton". The mode is switched before the search for "water".
  query.setState(QStringLiteral("carton"));
  EXPECT_TRUE(container().read(filteredPosProductsProvider).valueOrNull().value_or(std::vector<Product>()).empty());
  mode.setState(ProductSearchMode::wildcard);
  query.setState(QStringLiteral("water"));
  ORVO_WAIT_EQ(namesOf(container().read(filteredPosProductsProvider).valueOrNull().value_or(std::vector<Product>())),
               QStringList{"Bottled Water"});

  // A new session empties the text and the category and keeps the mode.
  mode.setState(ProductSearchMode::name);
  runTask(container().notifier(authProvider).logout());
  signIn();
  EXPECT_EQ(container().read(posSearchQueryProvider), QString());
  EXPECT_EQ(container().read(selectedPosCategoryIdProvider), std::nullopt);
  EXPECT_EQ(container().read(posSearchModeProvider), ProductSearchMode::name);
}

// A list is held once: each read of it, and its filtered list without a search, is that same list.
TEST_F(CatalogStateTest, AListIsHeldOnceByEveryoneWhoReadsIt) {
  signInWithCatalogue();
  const PosProductList loaded = runTask(container().future(posAllProductsProvider));
  ASSERT_EQ(loaded.size(), 40u);
  // Identity is checked, not equal content: a copy with the same 40 products would not do.
  EXPECT_TRUE(container().read(posAllProductsProvider).value().sameListAs(loaded));
  EXPECT_TRUE(container().read(filteredPosAllProductsProvider).value().sameListAs(loaded));
  container().notifier(posSearchQueryProvider).setState(QStringLiteral("humm"));
  EXPECT_EQ(namesOf(filtered()), QStringList{"Hummus"});
  // The list's own index finds what the filter finds.
  const std::vector<std::size_t> found = loaded.searchIndex().matching(QStringLiteral("humm"), ProductSearchMode::wildcard);
  // The index answers with positions in the list and not with products, which is why the next line
  // uses the result to look into loaded.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(namesOf({loaded[found.front()]}), QStringList{"Hummus"});
}

// The filter is a plain function over a vector, so this test needs neither a session nor a back
// end.
TEST(ProductFilter, AProductWithoutNumberOrBarcodeIsFoundByItsId) {
  Product bare;
  bare.id = QStringLiteral("778");
  bare.name = QStringLiteral("Loose item");
  Product other;
  other.id = QStringLiteral("12");
  other.name = QStringLiteral("Other");
  other.barcode = QStringLiteral("999");
  other.productNo = QStringLiteral("N-1");
  const std::vector<Product> products{bare, other};
  struct Case {
    ProductSearchMode mode;
    QString text;
    std::vector<QString> ids;
  };
  // The bare product answers to its id, in full by code and in part, as "77", by wildcard. The
  // other one has the number N-1, so its id 12 finds nothing. A blank text returns both in their
  // given order.
  const Case cases[] = {
      {ProductSearchMode::code, QStringLiteral("778"), {QStringLiteral("778")}},
      {ProductSearchMode::wildcard, QStringLiteral("77"), {QStringLiteral("778")}},
      {ProductSearchMode::code, QStringLiteral("12"), {}},  // the number stands for the id
      {ProductSearchMode::wildcard, QStringLiteral(" "), {QStringLiteral("778"), QStringLiteral("12")}},
  };
  for (const Case& c : cases) {
    std::vector<QString> ids;
    for (const Product& p : filterPosProducts(products, c.text, c.mode)) ids.push_back(p.id);
    EXPECT_EQ(ids, c.ids) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace orvo::test
