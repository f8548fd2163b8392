// The back office's products and groups: the device's own stores, and the back end's catalogue.
#include <gtest/gtest.h>

#include "core/models/api_exception.h"
#include "core/providers/mgmt_store_providers.h"
#include "core/repositories/mgmt_product_stores.h"
#include "core/repositories/pos_catalog_repository.h"
#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "support/qcoro_test.h"
#include "support/selling_fixture.h"

namespace orvo::test {
namespace {

// Runs the back office's product, product group and add-on group notifiers against the fixture's
// provider container, first with the device alone and then signed in to a back end. A test saves
// through a notifier and then reads the provider's future again, so what it compares is the state
// the save left behind. The online tests also compare that state with the requests the back end
// received, or with a direct read of the cached catalogue. They need signInWithCatalogue() before
// their first read; a test that changes stored preferences needs restart() before they count.
class CatalogueDataTest : public SellingFixture {
protected:
  QList<MgmtProduct> products() { return runTask(container().future(mgmtProductsProvider)); }
  QStringList groups() { return runTask(container().future(mgmtProductGroupsProvider)); }
  MgmtProductsNotifier& productsNotifier() { return container().notifier(mgmtProductsProvider); }
  static QStringList names(const QList<MgmtProduct>& list) {
    QStringList out;
    for (const MgmtProduct& p : list) out << p.name;
    return out;
  }
  // The category id stays unset and the group is "Products", so a test that edits a grouped
  // product has to copy both from the listed product, or the save would carry this default group
  // instead.
  static NewProductDraft draft(const QString& name, const QString& code, double price = 10) {
    NewProductDraft d;
    d.name = name;
    d.code = code;
    d.salePrice = price;
    d.vatRate = 15;
    d.groupName = QStringLiteral("Products");
    return d;
  }
};

TEST_F(CatalogueDataTest, AFreshDeviceListsTheSamplesAndAnEmptiedListStaysEmpty) {
  EXPECT_EQ(names(products()), (QStringList{"cake", "coffe", "rice", "water"}));
  EXPECT_EQ(groups(), QStringList{"sdcds"});

  // The lists are stored as "[]" rather than left out: a stored empty list is the user's own
  // choice and must not bring the samples back. The restart makes the providers read the
  // preferences anew.
  prefs_->setString(QStringLiteral("mgmt_products_v1"), QStringLiteral("[]"));
  prefs_->setString(QStringLiteral("mgmt_product_groups_v1"), QStringLiteral("[]"));
  restart();
  EXPECT_TRUE(products().isEmpty());
  EXPECT_TRUE(groups().isEmpty());
}

TEST_F(CatalogueDataTest, LocalProductsKeepCodesOfTheirOwn) {
  (void)products();
  // No code: the next free one.
  const MgmtProduct added = runTask(productsNotifier().saveProduct(draft("tea", ""), std::nullopt));
  // The four samples and the empty code in the draft lead to 5, and the later cases rely on this
  // product having that code.
  EXPECT_EQ(added.code, 5);
  EXPECT_EQ(added.name, QStringLiteral("tea"));

  struct Case {
    const char* what;
    std::optional<qint64> edited;
    QString code;
    QString reason;
  };
  // A set edited code means an edit, nullopt a new product. Both paths must refuse a code in use
  // and a code that is no valid number, each with its own reason.
  const std::vector<Case> refused = {
      {"new product with a code in use", std::nullopt, "2", "code_taken"},
      {"new product with a code that is no number", std::nullopt, "abc", "code_invalid"},
      {"edit moving onto another product's code", 5, "1", "code_taken"},
      {"edit to a code below 1", 5, "0", "code_invalid"},
  };
  for (const Case& c : refused) {
    // The list is taken before each attempt and compared after it, because a refusal must leave
    // nothing half saved. A later case therefore starts from the same five products.
    const QList<MgmtProduct> before = products();
    try {
      runTask(productsNotifier().saveProduct(draft("other", c.code), c.edited));
      // Reached only when the save returns normally, which is itself the failure.
      ADD_FAILURE() << c.what << ": saved";
    } catch (const MgmtStoreRefusal& e) {
      EXPECT_EQ(e.reason(), c.reason) << c.what;
    }
    EXPECT_EQ(products(), before) << c.what;
  }
  // Editing a product under its own code changes that product only.
  runTask(productsNotifier().saveProduct(draft("green tea", "5"), 5));
  // Code 5 is in use, but by the edited product itself, so it does not count as taken. The product
  // also keeps its place at the end.
  EXPECT_EQ(names(products()), (QStringList{"cake", "coffe", "rice", "water", "green tea"}));
}

TEST_F(CatalogueDataTest, LocalGroupsRenameAndDeleteMoveTheirProducts) {
  (void)products();
  auto& groupsNotifier = container().notifier(mgmtProductGroupsProvider);
  (void)groups();
  // The first sample belongs to this group, so the rename has to reach the product as well as the
  // group list; otherwise the product would point at a name that no longer exists.
  runTask(groupsNotifier.saveCategoryDetails(QStringLiteral("sdcds"), std::nullopt, QStringLiteral("Cakes")));
  EXPECT_EQ(groups(), QStringList{"Cakes"});
  EXPECT_EQ(products().first().group, QStringLiteral("Cakes"));
  runTask(groupsNotifier.deleteGroup(QStringLiteral("Cakes")));
  EXPECT_TRUE(groups().isEmpty());
  // The product falls back to "Products", although the group list is empty at this point: the
  // fallback name is not listed as a group.
  EXPECT_EQ(products().first().group, QStringLiteral("Products"));
}

TEST_F(CatalogueDataTest, AnOnlineSaveFetchesOnlyThatProductAndTheSellingListsShowIt) {
  signInWithCatalogue();
  const Product shawarma = product(QStringLiteral("Chicken Shawarma"));
  QList<MgmtProduct> list = products();
  std::optional<MgmtProduct> edited;
  for (const MgmtProduct& p : list) {
    if (p.name == QStringLiteral("Chicken Shawarma")) edited = p;
  }
  ASSERT_TRUE(edited);
  // Signing in and opening the list have already asked for the products, so only growth beyond
  // this count would show a reload.
  const std::size_t listLoadsBefore = requestsTo(branchPath("products")).size();

  // The code is left empty because the second argument of saveProduct says which product is
  // edited. Category and group are carried over so that just the name and price change.
  NewProductDraft d = draft(QStringLiteral("Chicken Shawarma Deluxe"), QString(), 17.25);
  d.categoryId = edited->categoryId;
  d.groupName = edited->group;
  const MgmtProduct saved = runTask(productsNotifier().saveProduct(d, edited->code));
  EXPECT_EQ(saved.name, QStringLiteral("Chicken Shawarma Deluxe"));

  // The whole product list was not asked for again; the product itself was.
  EXPECT_EQ(requestsTo(branchPath("products")).size(), listLoadsBefore);
  EXPECT_FALSE(requestsTo(branchPath("products") + QLatin1Char('/') + shawarma.id).empty());
  EXPECT_TRUE(names(products()).contains(QStringLiteral("Chicken Shawarma Deluxe")));
  bool inSellingList = false;
  for (const Product& p : catalogue()) {
    // Matched by id, since the name is what changed. Should the product be absent from the list,
    // the flag stays false and the test fails.
    if (p.id == shawarma.id) inSellingList = p.name == QStringLiteral("Chicken Shawarma Deluxe");
  }
  EXPECT_TRUE(inSellingList);
}

TEST_F(CatalogueDataTest, AfterEachKindOfSaveTheListIsWhatAFreshReadOfTheCacheGives) {
  signInWithCatalogue();
  const CatalogScope scope{QStringLiteral("1"), QStringLiteral("1")};
  // Builds the list straight from the catalogue repository, past the notifier, so that it can show
  // up an entry the notifier patched wrongly.
  const auto fresh = [&] {
    return runTask(loadMgmtProductsFromCatalog(container().read(posCatalogRepositoryProvider), scope));
  };
  const auto listed = [&](const QString& name) {
    for (const MgmtProduct& p : products()) {
      if (p.name == name) return p;
    }
    // A missing product is recorded as a failure and an empty one is returned, so the remaining
    // cases still run.
    ADD_FAILURE() << "not listed: " << name.toStdString();
    return MgmtProduct();
  };
  // Ids come from the back end, so the group is looked up by name. The case lambdas capture this
  // variable by reference and read it when they run.
  std::optional<QString> drinks;
  for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) {
    if (c.name == QStringLiteral("Drinks")) drinks = c.id;
  }
  ASSERT_TRUE(drinks);
  struct Case {
    const char* what;
    QString product;  // empty: a new product
    std::function<void(NewProductDraft&)> change;
    QString listedAs;
    double price;
    QString group;
  };
  // The cases share one catalogue and run in order, each starting from what the earlier ones
  // saved.
  const std::vector<Case> cases = {
      {"the price", "Hummus", [](NewProductDraft& d) { d.salePrice = 23; }, "Hummus", 23, "Salads"},
      {"the group", "Kunafa", [&](NewProductDraft& d) { d.categoryId = drinks; d.groupName = "Drinks"; }, "Kunafa", 11.5,
       "Drinks"},
      {"the name", "Laban", [](NewProductDraft& d) { d.name = "Ayran"; }, "Ayran", 11.5, "Drinks"},
      {"a new product", "", [](NewProductDraft& d) { d.name = "Mint Tea"; }, "Mint Tea", 11.5, "Products"},
  };
  for (const Case& c : cases) {
    NewProductDraft d = draft(c.product, QString(), 11.5);  // 10 before VAT
    std::optional<qint64> edited;
    // An existing product keeps its category and group unless the case changes them. Its price is
    // not carried over, which is why Kunafa and Laban are expected at 11.5 whatever they cost
    // before.
    if (!c.product.isEmpty()) {
      const MgmtProduct before = listed(c.product);
      edited = before.code;
      d.categoryId = before.categoryId;
      d.groupName = before.group;
    }
    // Applied last, so that the case overrides the values copied from the stored product.
    c.change(d);
    (void)runTask(productsNotifier().saveProduct(d, edited));
    const MgmtProduct after = listed(c.listedAs);
    EXPECT_DOUBLE_EQ(after.salePrice, c.price) << c.what;
    EXPECT_EQ(after.group, c.group) << c.what;
    // Compares the whole list, so a wrong order or a change to some other product fails too.
    EXPECT_EQ(products(), fresh()) << c.what;
  }
}

// A saved product takes its place in the loaded selling lists, or they are read again: either way each
// list then holds what a fresh read of the cache gives (products, order, prices, the list a product is in).
TEST_F(CatalogueDataTest, AfterEachKindOfSaveTheSellingListsAreWhatAFreshReadOfTheCacheGives) {
  signInWithCatalogue();
  const CatalogScope scope{QStringLiteral("1"), QStringLiteral("1")};
  const std::shared_ptr<PosCatalogRepository> cache = container().read(posCatalogRepositoryProvider);
  std::optional<QString> drinks;
  std::optional<QString> salads;
  for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) {
    if (c.name == QStringLiteral("Drinks")) drinks = c.id;
    if (c.name == QStringLiteral("Salads")) salads = c.id;
  }
  ASSERT_TRUE(drinks && salads);
  // Chosen before the lists are listened to, so the chosen list is the Drinks group from the
  // start.
  container().notifier(selectedPosCategoryIdProvider).setState(drinks);
  // The callback does nothing; the subscriptions matter. Held to the end of the test, they keep
  // all three lists in use across the saves, as an open selling page would.
  const auto keep = [](const std::optional<AsyncValue<PosProductList>>&, const AsyncValue<PosProductList>&) {};
  auto all = container().listen(posAllProductsProvider, keep);
  auto chosen = container().listen(posProductsProvider, keep);
  auto loose = container().listen(posUncategorizedProductsProvider, keep);
  // Returns the whole listed product, or nothing when no product has that name.
  const auto code = [&](const QString& name) {
    for (const MgmtProduct& p : products()) {
      if (p.name == name) return std::optional<MgmtProduct>(p);
    }
    return std::optional<MgmtProduct>();
  };
  struct Case {
    const char* what;
    QString product;  // empty: a new product
    std::function<void(NewProductDraft&)> change;
  };
  // The order matters: Hummus is moved into Drinks before it is renamed there, and the last case
  // edits the Mint Tea that the case before it created.
  const std::vector<Case> cases = {
      {"the price of a product in the chosen group", "Laban", [](NewProductDraft& d) { d.salePrice = 23; }},
      {"the price of a product elsewhere", "Hummus", [](NewProductDraft& d) { d.salePrice = 17.25; }},
      {"into the chosen group", "Hummus", [&](NewProductDraft& d) { d.categoryId = drinks; d.groupName = "Drinks"; }},
      {"out of the chosen group", "Laban", [&](NewProductDraft& d) { d.categoryId = salads; d.groupName = "Salads"; }},
      {"the name", "Hummus", [](NewProductDraft& d) { d.name = "Ayran"; }},
      {"a new product without a group", "", [](NewProductDraft& d) { d.name = "Mint Tea"; }},
      {"the price of a product without a group", "Mint Tea", [](NewProductDraft& d) { d.salePrice = 5.75; }},
  };
  for (const Case& c : cases) {
    NewProductDraft d = draft(c.product, QString(), 11.5);
    std::optional<qint64> edited;
    // Here the price is carried over too, so a case that moves or renames a product changes
    // nothing else. A new product keeps the draft's 11.5.
    if (!c.product.isEmpty()) {
      const std::optional<MgmtProduct> before = code(c.product);
      ASSERT_TRUE(before) << c.what;
      edited = before->code;
      d.salePrice = before->salePrice;
      d.categoryId = before->categoryId;
      d.groupName = before->group;
    }
    c.change(d);
    (void)runTask(productsNotifier().saveProduct(d, edited));
    const std::vector<Product> allListed = runTask(container().future(posAllProductsProvider));
    const std::vector<Product> chosenListed = runTask(container().future(posProductsProvider));
    const std::vector<Product> looseListed = runTask(container().future(posUncategorizedProductsProvider));
    // The three reads differ in their filter: the whole scope, the Drinks category, and products
    // without a category. A product moved between groups must leave one list and enter the other.
    EXPECT_EQ(allListed, runTask(cache->getProducts(scope))) << c.what;
    EXPECT_EQ(chosenListed, runTask(cache->getProducts(scope, drinks))) << c.what;
    EXPECT_EQ(looseListed, runTask(cache->getProducts(scope, std::nullopt, true))) << c.what;
  }
}

// The padded name and the option made of two blanks are deliberate: a save should trim the first
// and drop the second, leaving Garlic as the one option.
AddonGroupDraft sauces() {
  AddonGroupDraft d;
  d.name = QStringLiteral(" Sauces ");
  d.selectionType = QStringLiteral("Multiple Choice");
  d.options = {{std::nullopt, QStringLiteral("Garlic"), std::nullopt, 1.0}, {std::nullopt, QStringLiteral("  "), std::nullopt, 2}};
  return d;
}

TEST_F(CatalogueDataTest, ALocalAddonGroupTakesTheNextIdAndDropsBlankOptions) {
  auto& notifier = container().notifier(mgmtAddonGroupsProvider);
  (void)runTask(container().future(mgmtAddonGroupsProvider));
  const AddonGroup saved = runTask(notifier.saveGroup(sauces(), std::nullopt));
  // Two sample groups exist beforehand, the ones still listed after the delete below, so the new
  // group gets 3.
  EXPECT_EQ(saved.id, 3);
  EXPECT_EQ(saved.name, QStringLiteral("Sauces"));
  ASSERT_EQ(saved.options.size(), 1u);
  // The stored name is "Sauces": the lookup ignores both the leading blank and the case.
  EXPECT_TRUE(runTask(notifier.nameExists(QStringLiteral(" sauces"), std::nullopt)));
  runTask(notifier.deleteGroup(3));
  EXPECT_EQ(mgmtAddonChildGroupNames(runTask(container().future(mgmtAddonGroupsProvider))),
            (QStringList{"Spice Level", "Extras"}));
}

TEST_F(CatalogueDataTest, AnOnlineAddonGroupSaveAnswersTheBackEndsGroupEvenWhenTheRefreshFails) {
  signInWithCatalogue();
  auto& notifier = container().notifier(mgmtAddonGroupsProvider);
  (void)runTask(container().future(mgmtAddonGroupsProvider));
  // The group is stored; the list asked for after it fails.
  backend().failNext("GET", branchPath("addon-groups"), 503, std::nullopt, 3);
  // The answer must come from the reply to the save, because the list that would hold the new
  // group cannot be loaded.
  const AddonGroup saved = runTask(notifier.saveGroup(sauces(), std::nullopt));
  // Proves that the prepared failure was really met; without it the test could pass after an
  // ordinary refresh.
  EXPECT_TRUE(container().read(posCatalogSyncProvider).error.has_value()) << "the refresh did not fail";
  EXPECT_EQ(saved.name, QStringLiteral("Sauces"));
  EXPECT_GT(saved.id, 0);
  ASSERT_EQ(saved.options.size(), 1u);
  EXPECT_EQ(saved.options.front().name, QStringLiteral("Garlic"));
  bool stored = false;
  for (const auto& g : records("addon_groups")) stored = stored || g.value("name", "") == "Sauces";
  EXPECT_TRUE(stored);
}

TEST_F(CatalogueDataTest, ReorderingNeedsABranch) {
  try {
    // No test step signs in here, so there is no branch to send the order to. Reading the list
    // still works, and the refusal comes from the reorder.
    runTask(productsNotifier().reorderProducts(products()));
    ADD_FAILURE() << "reordered offline";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Connect online to reorder products."));
  }
}

}  // namespace
}  // namespace orvo::test
