/*
 * Exercises the cached POS catalogue at two levels: free functions that turn products, add-on
 * groups and names into stored or displayed form, and the repository that keeps them in a
 * database. The repository tests write through its own upserts or by raw SQL, read back through
 * its getters, and look at the stored columns where the getters would hide a difference. Raw rows
 * carry company '1' and branch '1', which is what kScopeA reads; kScopeB serves to show that
 * nothing crosses over. Many tests are tables of cases run in a loop over one database, so a loop
 * that reuses ids or tables clears them before the next case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "catalog_database_fixture.h"
#include "core/repositories/catalog_names.h"
#include "core/repositories/catalog_rows.h"
#include "core/repositories/pos_catalog_repository.h"

namespace orvo {
namespace {

using test::kScopeA;
using test::kScopeB;
using test::runTask;
using test::textsOf;
using Rows = std::vector<std::vector<std::string>>;

// Option ids are derived from the group id: group 3 with one option gets 31, group 1 with two gets
// 11 and 12. They stay distinct between groups of up to nine options; a tenth option of group 1
// would be 20, and an eleventh would be 21, the first id of group 2.
AddonGroup group(qint64 id, const QString& name, std::vector<QString> options) {
  AddonGroup g;
  g.id = id;
  g.name = name;
  qint64 optionId = id * 10;
  for (const QString& option : options) g.options.push_back(AddonOption{++optionId, option, std::nullopt, 1.5});
  return g;
}

// The price figures agree with one another: 20 without VAT plus 15 % gives 23. A test that changes
// one of them has to set the others too if it relies on that. The barcode is built from the id, so
// products with different ids also differ there: id 5 gives 6285.
Product product(const QString& id, const QString& name, qint64 sortOrder = 0,
                std::optional<QString> categoryId = std::nullopt) {
  Product p;
  p.id = id;
  p.name = name;
  p.price = 23;
  p.vatRate = 15;
  p.priceExclVat = 20;
  p.taxCode = QStringLiteral("S");
  p.barcode = QStringLiteral("628") + id;
  p.unit = QStringLiteral("pc");
  p.sortOrder = sortOrder;
  p.categoryId = std::move(categoryId);
  return p;
}

class PosCatalogRepositoryTest : public ::testing::Test {
protected:
  // Writes the synchronisation mark of a scope by hand, since upserting products leaves none. The
  // values go in by column position: company, branch, time. OR REPLACE lets a test stamp the same
  // scope again with another time. The text is stored unchecked, which is how a stamp that is no
  // date gets in.
  void stamp(const CatalogScope& scope, const std::string& when = "2025-05-01T10:00:00.000Z") {
    db_.exec({"INSERT OR REPLACE INTO pos_catalog_meta VALUES ('" + scope.companyId.toStdString() + "', '" +
              scope.branchId.toStdString() + "', '" + when + "')"});
  }

  // Has to be declared before repo_: members are built in declaration order, and the repository
  // takes its database from this fixture. Destruction runs the other way, so the repository goes
  // first.
  test::CatalogDatabaseFixture db_;
  PosCatalogRepository repo_{db_.database()};
};

// A product's own figure wins even where the rate gives another: 115 at 15 % works out to 100, yet
// 99.5 stays. A price of 0 gives 0 and not an absent value.
TEST(CatalogRowsTest, ThePriceWithoutVatIsTheProductsOwnOrWorkedOutFromItsRate) {
  struct Case {
    const char* name;
    double price;
    double rate;
    std::optional<double> own;
    double expected;
  };
  const Case cases[] = {
      {"115 at 15 %", 115, 15, std::nullopt, 115 / 1.15},
      {"no VAT", 115, 0, std::nullopt, 115},
      {"free product", 0, 15, std::nullopt, 0},
      {"the back end's own figure", 115, 15, 99.5, 99.5},
  };
  for (const Case& c : cases) {
    Product p = product(QStringLiteral("1"), QStringLiteral("Tea"));
    p.price = c.price;
    p.vatRate = c.rate;
    p.priceExclVat = c.own;
    const ProductRow row = productToRow(kScopeA, p);
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(row.priceExclVat) << c.name;
    EXPECT_DOUBLE_EQ(*row.priceExclVat, c.expected) << c.name;
  }
}

// The order of the parts is fixed: name, English name, Arabic name, barcode, product number, id.
// Each is trimmed and joined by one space. Repeated words are kept, so "zinger" stands there
// twice.
TEST(CatalogRowsTest, SearchTextJoinsTheNamesAndCodesInLowerCase) {
  Product p = product(QStringLiteral("77"), QStringLiteral("Zinger BURGER"));
  p.nameEn = QStringLiteral("  Zinger ");
  p.nameAr = QStringLiteral(" زنجر ");
  p.barcode = QStringLiteral("6281ABC");
  p.productNo = QStringLiteral("P-77");
  EXPECT_EQ(buildProductSearchText(p), QStringLiteral("zinger burger zinger زنجر 6281abc p-77 77"));
  // Blank and empty parts drop out together with their separator, leaving a single space between
  // the Arabic name and the id.
  p.nameEn = QStringLiteral("  ");
  p.barcode.clear();
  p.productNo = QString();
  EXPECT_EQ(buildProductSearchText(p), QStringLiteral("zinger burger زنجر 77"));
}

// A readable group needs a JSON object with an id other than 0. The first case takes its JSON from
// addonGroupToRow, which ties the writing side to the reading side: a change to the stored form in
// only one of them fails here.
TEST(CatalogRowsTest, AnAddonGroupRowThatDoesNotReadIsNoGroup) {
  const struct {
    const char* name;
    std::optional<QString> json;
    bool readable;
  } cases[] = {
      {"the stored form", addonGroupToRow(kScopeA, group(3, QStringLiteral("Size"), {QStringLiteral("Small")})).groupJson,
       true},
      {"absent", std::nullopt, false},
      {"blank", QStringLiteral("  "), false},
      {"not JSON", QStringLiteral("{oops"), false},
      {"a list", QStringLiteral("[]"), false},
      {"no id", QStringLiteral(R"({"name": "Size"})"), false},
      {"id 0", QStringLiteral(R"({"id": 0, "name": "Size"})"), false},
  };
  for (const auto& c : cases) {
    // Only the JSON is set and the other row fields keep their defaults, so the outcome depends on
    // the JSON alone.
    const std::optional<AddonGroup> read = addonGroupFromRow(AddonGroupRow{.groupJson = c.json});
    EXPECT_EQ(read.has_value(), c.readable) << c.name;
  }
}

// The name in the chosen language comes first, trimmed. If it is blank, the plain name follows, so
// a blank Arabic name gives "Tea" and not "Tea EN". Under a language without a name of its own,
// such as "fr", a blank plain name falls back to English and then to Arabic. When all are blank,
// the plain name comes back as it is, spaces included.
TEST(CatalogNamesTest, TheLanguageChoosesTheNameAndBlanksFallBack) {
  const struct {
    const char* language;
    QString name;
    std::optional<QString> ar;
    std::optional<QString> en;
    QString expected;
  } cases[] = {
      {"ar", QStringLiteral("Tea"), QStringLiteral(" شاي "), QStringLiteral("Tea EN"), QStringLiteral("شاي")},
      {"en", QStringLiteral("Tea"), QStringLiteral("شاي"), QStringLiteral(" Tea EN "), QStringLiteral("Tea EN")},
      {"ar", QStringLiteral(" Tea "), QStringLiteral("  "), QStringLiteral("Tea EN"), QStringLiteral("Tea")},
      {"fr", QStringLiteral("Tea"), QStringLiteral("شاي"), QStringLiteral("Tea EN"), QStringLiteral("Tea")},
      {"fr", QStringLiteral(" "), QStringLiteral("شاي"), QStringLiteral("Tea EN"), QStringLiteral("Tea EN")},
      {"fr", QStringLiteral(" "), QStringLiteral("شاي"), std::nullopt, QStringLiteral("شاي")},
      {"en", QStringLiteral(" "), std::nullopt, std::nullopt, QStringLiteral(" ")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(localizedCatalogName(QLatin1String(c.language), c.name, c.ar, c.en), c.expected)
        << c.language << ' ' << c.name.toStdString();
  }
  // The searchable names are trimmed and leave out blank ones, so the Arabic name adds no empty
  // entry to the list.
  Product p = product(QStringLiteral("1"), QStringLiteral("Tea"));
  p.nameEn = QStringLiteral(" Black tea ");
  p.nameAr = QStringLiteral(" ");
  EXPECT_EQ(productSearchableNames(p), (QStringList{QStringLiteral("Tea"), QStringLiteral("Black tea")}));
}

// Compares whole products, so a field that takes part in the equality and is lost or altered on
// its way through the row fails the test. An id is only found within its own scope, and a blank id
// finds nothing.
TEST_F(PosCatalogRepositoryTest, AProductReadsBackAsItWasWritten) {
  runTask(repo_.upsertProducts(kScopeA, {}));  // nothing to write opens nothing
  Product p = product(QStringLiteral("5"), QStringLiteral("Platter"), 3, QStringLiteral("2"));
  p.nameEn = QStringLiteral("Platter");
  p.nameAr = QStringLiteral("صحن");
  p.productNo = QStringLiteral("P-5");
  p.imageUrl = QStringLiteral("http://127.0.0.1/storage/p.png");
  p.displayPrice = QStringLiteral("20.00");
  p.displayPriceInclVat = QStringLiteral("23.00");
  p.addonGroups = {group(1, QStringLiteral("Extras"), {QStringLiteral("Cheese")})};
  // Kept in step with the group above, because the comparison below covers the ids as well as the
  // groups.
  p.addonGroupIds = {1};
  ProductPackaging carton;
  carton.id = 9;
  carton.unitName = QStringLiteral("Carton");
  carton.availableQuantity = 4;
  p.packagings = {carton};
  p.isService = true;
  runTask(repo_.upsertProducts(kScopeA, {p}));

  EXPECT_EQ(runTask(repo_.getProductById(kScopeA, QStringLiteral("5"))), p);
  EXPECT_FALSE(runTask(repo_.getProductById(kScopeB, QStringLiteral("5"))));
  EXPECT_FALSE(runTask(repo_.getProductById(kScopeA, QStringLiteral("  "))));
  // A product written by a targeted update does not make the scope cached.
  EXPECT_FALSE(runTask(repo_.hasCache(kScopeA)));
  EXPECT_FALSE(runTask(repo_.isCatalogComplete(kScopeA)));
}

// Damage in one column must not cost the whole product. Broken JSON gives empty lists, and '[]' is
// valid JSON but no object, so it gives no matched packaging. The columns left out of the INSERT
// read as false, 0 and empty text.
TEST_F(PosCatalogRepositoryTest, RowsWrittenOutsideTheProgramReadTolerantly) {
  db_.exec({
      "INSERT INTO pos_products (id, company_id, branch_id, name, name_en, price, search_text, addon_groups_json, "
      "packagings_json, matched_packaging_json) VALUES ('1', '1', '1', '  ', ' Tea ', 4, 'x', '{broken', "
      "'not json', '[]')",
  });
  const std::optional<Product> tea = runTask(repo_.getProductById(kScopeA, QStringLiteral("1")));
  // Without this stop, the lines below would dereference an empty optional.
  ASSERT_TRUE(tea);
  EXPECT_EQ(tea->name, QStringLiteral("Tea"));
  EXPECT_TRUE(tea->addonGroups.empty());
  EXPECT_TRUE(tea->packagings.empty());
  EXPECT_FALSE(tea->matchedPackaging);
  EXPECT_FALSE(tea->isService);
  EXPECT_EQ(tea->sortOrder, 0);
  EXPECT_EQ(tea->taxCode, QString());
}

// The fallback runs from name to English to Arabic, with blanks skipped and the result trimmed.
// Unlike localizedCatalogName, no language takes part: 'Qahwa' stays although 'Coffee' is there.
// Both the single read and the list are checked, so the two have to apply the same rule.
TEST_F(PosCatalogRepositoryTest, AStoredNameIsKeptAndOnlyABlankOneFallsBackToTheOtherNames) {
  const struct {
    const char* name;
    std::string values;  // name, name_en, name_ar
    QString expected;
  } cases[] = {
      {"own name beside an English one", "'Qahwa', 'Coffee', NULL", QStringLiteral("Qahwa")},
      {"own name beside both", "'  Karak ', 'Spiced tea', 'شاي كرك'", QStringLiteral("Karak")},
      {"blank name, English one", "'  ', ' Tea ', 'شاي'", QStringLiteral("Tea")},
      {"blank name, Arabic only", "'', '  ', ' شاي '", QStringLiteral("شاي")},
      {"nothing at all", "'', NULL, NULL", QString()},
  };
  for (const auto& c : cases) {
    // Each case reuses id 1, so the row of the case before has to go first; the list is expected
    // to hold exactly one product.
    db_.exec({"DELETE FROM pos_products",
              "INSERT INTO pos_products (id, company_id, branch_id, name, name_en, name_ar, price, search_text) "
              "VALUES ('1', '1', '1', " + c.values + ", 4, 'x')"});
    const std::optional<Product> read = runTask(repo_.getProductById(kScopeA, QStringLiteral("1")));
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->name.toStdString(), c.expected.toStdString()) << c.name;
    const std::vector<Product> listed = runTask(repo_.getProducts(kScopeA));
    ASSERT_EQ(listed.size(), 1u) << c.name;
    EXPECT_EQ(listed[0].name.toStdString(), c.expected.toStdString()) << c.name;
  }
}

// The single read serves as the yardstick for the list: whatever a strange value turns into, both
// ways of reading must turn it into the same thing. A change to how one of them converts a column
// therefore has to be made in the other too.
TEST_F(PosCatalogRepositoryTest, AWholeListReadsEachRowAsTheSingleReadDoes) {
  // Values of the wrong kind, as another program might leave them: a real and an integer where text
  // belongs, text where numbers belong, and NULLs.
  db_.exec({
      "INSERT INTO pos_products (id, company_id, branch_id, category_id, name, name_ar, price, price_excl_vat, "
      "vat_rate, tax_code, barcode, unit, addon_group_ids_json, is_service, search_text, sort_order) VALUES "
      "('1', '1', '1', 3.0, 'Tea', 7, 'free', NULL, 15, 2.5, 628, NULL, '[1]', '1', 'x', 2.9)",
      "INSERT INTO pos_products (id, company_id, branch_id, name, price, is_service, search_text, sort_order) "
      "VALUES ('2', '1', '1', 'Cake', 9, 1.0, 'y', 1)",
  });
  const std::vector<Product> products = runTask(repo_.getProducts(kScopeA));
  ASSERT_EQ(products.size(), 2u);
  for (const Product& listed : products) {
    EXPECT_EQ(runTask(repo_.getProductById(kScopeA, listed.id)), listed) << listed.id.toStdString();
  }
  // The list is ordered by sort_order, so index 1 is the row with id 1: its 2.9 comes after the 1
  // of row 2. Numbers in text columns come back as their text, with the ".0" of 3.0 kept.
  EXPECT_EQ(products[1].categoryId, QStringLiteral("3.0"));
  EXPECT_EQ(products[1].barcode, QStringLiteral("628"));
  EXPECT_EQ(products[1].price, 0);  // text is no price
  EXPECT_TRUE(products[0].isService);
}

// The sort orders run against the order of writing: item 0 gets 2500 and item 2499 gets 1. A list
// returned in insertion order would therefore fail, as would one whose parts were joined wrongly
// or lost a row at a seam.
TEST_F(PosCatalogRepositoryTest, ALongListComesBackWholeAndInItsOrder) {
  // Long enough to be read in several parts.
  std::vector<Product> written;
  for (int n = 0; n < 2500; ++n) {
    Product p = product(QString::number(n), QStringLiteral("Item %1").arg(n, 4, 10, QLatin1Char('0')), 2500 - n);
    // The group ids cycle through 1, 2 and 3, so neighbouring rows differ and a group attached to
    // the wrong product shows up. Item 4, for example, has group 2.
    p.addonGroups = {group(1 + n % 3, QStringLiteral("Extras"), {QStringLiteral("Cheese")})};
    p.addonGroupIds = {1 + n % 3};
    written.push_back(p);
  }
  runTask(repo_.upsertProducts(kScopeA, written));
  const std::vector<Product> read = runTask(repo_.getProducts(kScopeA));
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    // Undoes the reversal: read[0] must be written[2499], the product with sort order 1. The size
    // check above keeps this index in range.
    const Product& expected = written[written.size() - 1 - i];
    ASSERT_EQ(read[i], expected) << i;
  }
}

// A cached tax code overrides the product's own rate. Codes are matched trimmed and without regard
// to case. If no code matches, or the rates differ by less than 0.0001, the product's rate stays:
// 5.00005 against 5 differs by 0.00005, so the result is exactly 5.
TEST_F(PosCatalogRepositoryTest, TheCachedTaxCodeDecidesTheVatRate) {
  const struct {
    const char* name;
    std::vector<std::string> taxCodes;  // SQL value lists of (code, rate)
    QString productCode;
    double expected;
  } cases[] = {
      {"upper-case cached code for a lower-case product code", {"('STD', 15)"}, QStringLiteral("std"), 15},
      {"a difference below a ten-thousandth is no difference", {"('STD', 5.00005)"}, QStringLiteral(" STD "), 5},
      {"no cached code", {}, QStringLiteral("std"), 5},
      {"another code only", {"('Z', 0)"}, QStringLiteral("std"), 5},
      {"blank product code", {"('STD', 15)"}, QStringLiteral(" "), 5},
  };
  for (const auto& c : cases) {
    db_.exec({"DELETE FROM pos_tax_codes"});
    for (const std::string& values : c.taxCodes) {
      // Drops the closing bracket of the case's value list and adds the remaining columns:
      // "('STD', 15)" becomes "('STD', 15, '1', '1', 'x')". The case text must therefore end in
      // the bracket, with nothing after it.
      db_.exec({"INSERT INTO pos_tax_codes (code, vat_rate, company_id, branch_id, label) VALUES " +
                values.substr(0, values.size() - 1) + ", '1', '1', 'x')"});
    }
    Product p = product(QStringLiteral("1"), QStringLiteral("Tea"));
    p.vatRate = 5;
    p.price = 105;
    p.priceExclVat = 100;
    p.taxCode = c.productCode;
    db_.exec({"DELETE FROM pos_products"});
    // The tax codes are already in place when the product is written, so the rate can be settled
    // during the upsert as well as on reading.
    runTask(repo_.upsertProducts(kScopeA, {p}));
    const std::vector<Product> read = runTask(repo_.getProducts(kScopeA));
    ASSERT_EQ(read.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(read[0].vatRate, c.expected) << c.name;
    EXPECT_DOUBLE_EQ(read[0].price, 105) << c.name;  // only the rate follows the tax code
    // The stored column holds the settled rate too, not only the product handed out. It is
    // compared as text, where a real number shows its ".0".
    EXPECT_EQ(db_.value("SELECT vat_rate FROM pos_products"), c.expected == 15 ? "15.0" : "5.0") << c.name;
  }
}

// The names decide only between equal sort orders: Coffee comes before Tea, both at 2, while Apple
// comes last with 9. Bread has an empty category and Apple none at all, and both count as
// uncategorised. As a filter, an empty category id means no filter, and uncategorizedOnly outranks
// a category given with it.
TEST_F(PosCatalogRepositoryTest, ProductsAreFilteredByCategoryAndOrderedBySortOrderThenName) {
  runTask(repo_.upsertProducts(kScopeA, {product(QStringLiteral("1"), QStringLiteral("Tea"), 2, QStringLiteral("4")),
                                         product(QStringLiteral("2"), QStringLiteral("Coffee"), 2, QStringLiteral("4")),
                                         product(QStringLiteral("3"), QStringLiteral("Bread"), 1, QString()),
                                         product(QStringLiteral("4"), QStringLiteral("Apple"), 9, std::nullopt),
                                         product(QStringLiteral("5"), QStringLiteral("Cake"), 0, QStringLiteral("5"))}));
  runTask(repo_.upsertProducts(kScopeB, {product(QStringLiteral("9"), QStringLiteral("Other branch"))}));
  const struct {
    const char* name;
    std::optional<QString> categoryId;
    bool uncategorizedOnly;
    QStringList ids;
  } cases[] = {
      {"every product of the scope", std::nullopt, false, {"5", "3", "2", "1", "4"}},
      {"an empty category id means every product", QString(), false, {"5", "3", "2", "1", "4"}},
      {"one category", QStringLiteral("4"), false, {"2", "1"}},
      {"without a category, whatever category is named", QStringLiteral("4"), true, {"3", "4"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textsOf(runTask(repo_.getProducts(kScopeA, c.categoryId, c.uncategorizedOnly)), &Product::id), c.ids)
        << c.name;
  }
}

// A product that carries full groups keeps them as they were written, even when the catalogue has
// since gained an option: Wrap still offers Cheese alone. Only a product with bare ids has its
// groups looked up in pos_addon_groups.
TEST_F(PosCatalogRepositoryTest, CompleteGroupsStayWhileMissingOnesComeFromTheCatalogue) {
  const AddonGroup extrasNow = group(1, QStringLiteral("Extras"), {QStringLiteral("Cheese"), QStringLiteral("Olives")});
  const AddonGroup extrasThen = group(1, QStringLiteral("Extras"), {QStringLiteral("Cheese")});
  const AddonGroup size = group(2, QStringLiteral("Size"), {QStringLiteral("Small")});
  runTask(repo_.upsertProducts(kScopeA, {}));
  // Group 3 holds text that is no JSON, to show that one unreadable row does not spoil the rest of
  // the catalogue.
  db_.exec({"INSERT INTO pos_addon_groups VALUES ('1', '1', '1', '" + extrasNow.toJson().dump() + "')",
            "INSERT INTO pos_addon_groups VALUES ('2', '1', '1', '" + size.toJson().dump() + "')",
            "INSERT INTO pos_addon_groups VALUES ('3', '1', '1', 'not json')"});

  Product complete = product(QStringLiteral("1"), QStringLiteral("Wrap"));
  complete.addonGroups = {extrasThen};
  Product idsOnly = product(QStringLiteral("2"), QStringLiteral("Juice"));
  idsOnly.addonGroupIds = {2, 7};
  Product none = product(QStringLiteral("3"), QStringLiteral("Water"));
  runTask(repo_.upsertProducts(kScopeA, {complete, idsOnly, none}));

  EXPECT_EQ(runTask(repo_.getProductById(kScopeA, QStringLiteral("1")))->addonGroups,
            std::vector<AddonGroup>{extrasThen});
  const Product juice = *runTask(repo_.getProductById(kScopeA, QStringLiteral("2")));
  EXPECT_EQ(juice.addonGroups, std::vector<AddonGroup>{size});
  // The ids shrink to the groups that were found: 7 is not in the catalogue, so {2, 7} comes back
  // as {2}.
  EXPECT_EQ(juice.addonGroupIds, std::vector<qint64>{2});
  EXPECT_TRUE(runTask(repo_.getProductById(kScopeA, QStringLiteral("3")))->addonGroups.empty());
  // The catalogue skips the unreadable row; the groups come by name.
  EXPECT_EQ(runTask(repo_.getAddonGroups(kScopeA)), (std::vector<AddonGroup>{extrasNow, size}));
  EXPECT_TRUE(runTask(repo_.getAddonCatalog(kScopeB)).empty());
}

// Completeness needs a synchronisation stamp and at least as many cached products as the active
// categories announce. With 11 cached, an announced 12 is incomplete, while 11 or 0 is complete.
// hasCache follows the stamp alone and ignores the cached products.
TEST_F(PosCatalogRepositoryTest, ACatalogueIsCompleteWhenItsCategoriesGetTheProductsTheyAnnounce) {
  const auto category = [](const char* id, qint64 count, bool active = true) {
    return "INSERT INTO pos_categories (id, company_id, branch_id, name, is_active, products_count) VALUES ('" +
           std::string(id) + "', '1', '1', 'c" + id + "', " + (active ? "1" : "0") + ", " + std::to_string(count) + ")";
  };
  std::vector<Product> eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back(product(QString::number(i), QStringLiteral("P"), 0, QStringLiteral("1")));
  // Written once, before the loop. The cases replace only the categories and the stamp, so all of
  // them are measured against the same 11 products of category 1.
  runTask(repo_.upsertProducts(kScopeA, eleven));

  const struct {
    const char* name;
    std::vector<std::string> categories;
    bool stamped;
    bool complete;
  } cases[] = {
      {"never synchronised", {category("1", 11)}, false, false},
      {"categories announce nothing", {category("1", 0)}, true, true},
      {"12 announced, 11 cached", {category("1", 12)}, true, false},
      {"11 announced, 11 cached", {category("1", 11)}, true, true},
      {"an inactive category's count is not expected", {category("1", 11), category("2", 5, false)}, true, true},
  };
  for (const auto& c : cases) {
    db_.exec({"DELETE FROM pos_categories", "DELETE FROM pos_catalog_meta"});
    db_.exec(c.categories);
    if (c.stamped) stamp(kScopeA);
    EXPECT_EQ(runTask(repo_.isCatalogComplete(kScopeA)), c.complete) << c.name;
    EXPECT_EQ(runTask(repo_.hasCache(kScopeA)), c.stamped) << c.name;
  }
  EXPECT_EQ(runTask(repo_.countProductsForCategory(kScopeA, QStringLiteral("1"))), 11);
  EXPECT_EQ(runTask(repo_.countProductsForCategory(kScopeB, QStringLiteral("1"))), 0);
}

// Having a cache and knowing its age are separate matters: a stamp that does not parse gives no
// time, yet hasCache stays true because the row is there. The milliseconds of a good stamp survive
// the reading.
TEST_F(PosCatalogRepositoryTest, TheLastSynchronisationReadsFromItsStamp) {
  EXPECT_FALSE(runTask(repo_.lastSyncedAt(kScopeA)));
  stamp(kScopeA, "2026-03-01T09:30:00.123Z");
  EXPECT_EQ(runTask(repo_.lastSyncedAt(kScopeA)), QDateTime::fromString("2026-03-01T09:30:00.123Z", Qt::ISODateWithMs));
  stamp(kScopeA, "yesterday");
  EXPECT_FALSE(runTask(repo_.lastSyncedAt(kScopeA)));
  EXPECT_TRUE(runTask(repo_.hasCache(kScopeA)));
}

TEST_F(PosCatalogRepositoryTest, CategoriesAreSavedKeepingTheirPrinterAndDeletedOneByOne) {
  PosCategory drinks;
  drinks.id = QStringLiteral("4");
  drinks.name = QStringLiteral("Drinks");
  drinks.kotPrinterId = QStringLiteral("bar ");
  runTask(repo_.upsertCategory(kScopeA, drinks));
  drinks.name = QStringLiteral("Cold drinks");
  // A category that arrives without a printer leaves the stored one alone, so a later upsert can
  // rename it without losing the assignment. The kept id comes back trimmed, "bar " as "bar".
  drinks.kotPrinterId.reset();
  runTask(repo_.upsertCategory(kScopeA, drinks));
  PosCategory inactive;
  inactive.id = QStringLiteral("5");
  inactive.name = QStringLiteral("Old");
  inactive.isActive = false;
  runTask(repo_.upsertCategory(kScopeA, inactive));

  // The flag asks for inactive categories as well. Without it, as in the last read below, only
  // active ones are listed.
  std::vector<PosCategory> all = runTask(repo_.getCategories(kScopeA, true));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, QStringLiteral("Cold drinks"));
  EXPECT_EQ(all[0].kotPrinterId, QStringLiteral("bar"));
  EXPECT_EQ(runTask(repo_.getCategories(kScopeA)).size(), 1u);

  // '{}' has no id and so reads as no group, but the deletion goes by the row's id and still
  // removes it.
  db_.exec({"INSERT INTO pos_addon_groups VALUES ('7', '1', '1', '{}')"});
  runTask(repo_.deleteCategory(kScopeA, QStringLiteral("4")));
  runTask(repo_.deleteAddonGroup(kScopeA, 7));
  EXPECT_EQ(db_.rows("SELECT id FROM pos_categories"), (Rows{{"5"}}));
  EXPECT_EQ(db_.rows("SELECT id FROM pos_addon_groups"), Rows{});
}

// Bottle and carton are two views of one stock: 24 bottles are 2 cartons of 12. Selling either one
// has to lower both figures.
TEST_F(PosCatalogRepositoryTest, SortOrdersAndSoldStockChangeOnlyTheProductsNamed) {
  Product water = product(QStringLiteral("1"), QStringLiteral("Water"), 1);
  ProductPackaging bottle;
  bottle.id = 11;
  bottle.availableQuantity = 24;
  ProductPackaging carton;
  carton.id = 12;
  carton.conversionFactor = 12;
  carton.availableQuantity = 2;
  water.packagings = {bottle, carton};
  runTask(repo_.upsertProducts(kScopeA, {water, product(QStringLiteral("2"), QStringLiteral("Tea"), 2)}));

  // The id "nope" belongs to no product and must be passed over without creating one.
  std::vector<ProductSortOrder> orders{{QStringLiteral("2"), 0}, {QStringLiteral("nope"), 5}};
  runTask(repo_.updateProductSortOrders(kScopeA, orders));
  EXPECT_EQ(textsOf(runTask(repo_.getProducts(kScopeA)), &Product::id), (QStringList{"2", "1"}));

  // Product 1 sells one carton and six bottles. Product 2 has no packagings and product 9 does not
  // exist, so neither line changes anything; the row count at the end confirms that no product was
  // added.
  runTask(repo_.deductPackagingStockAfterSale(
      kScopeA, {{QStringLiteral("1"), {{12, 1}, {11, 6}}}, {QStringLiteral("2"), {{1, 1}}}, {QStringLiteral("9"), {{1, 1}}}}));
  const Product sold = *runTask(repo_.getProductById(kScopeA, QStringLiteral("1")));
  EXPECT_EQ(sold.packagings[0].availableQuantity, 6.0);  // 24 - 12 - 6
  // The 6 bottles left are half a carton, 6 / 12, so quantities may become fractions.
  EXPECT_DOUBLE_EQ(*sold.packagings[1].availableQuantity, 0.5);
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_products"), "2");
}

}  // namespace
}  // namespace orvo
