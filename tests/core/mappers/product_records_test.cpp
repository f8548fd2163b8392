/*
 * Checks how packaging, product and category records are read from JSON, written back, copied and
 * used in stock arithmetic. Many tests run a table of inputs through one call, so a new case is
 * usually one more row. The packaging helper builds the records that the codec, selection and
 * deduction tests compare as whole values. A product carries its packagings as encoded text, which
 * its test decodes with the same codec. The tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/models/packaging_stock.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/models/product_packaging.h"
#include "core/models/product_packaging_codec.h"

namespace orvo {
namespace {

// Each id gives its own unit name, so a mixed-up entry shows in a comparison. A nullopt quantity
// means the stock is not tracked.
ProductPackaging packaging(qint64 id, double factor, std::optional<double> available, bool isBase = false,
                           bool canFulfill = true) {
  ProductPackaging p;
  p.id = id;
  p.unitName = QString("unit%1").arg(id);
  p.conversionFactor = factor;
  p.availableQuantity = available;
  p.isBase = isBase;
  p.canFulfill = canFulfill;
  return p;
}

TEST(ProductPackagingRecord, ReadsTolerantly) {
  // The id arrives as text and becomes a number, name stands in for the missing unit_name, and an
  // absent factor reads as 1.
  const ProductPackaging byName = ProductPackaging::fromJson(Json::parse(R"({"id": "5", "name": " Box "})"));
  EXPECT_EQ(byName.id, 5);
  EXPECT_EQ(byName.unitName, "Box");
  EXPECT_EQ(byName.conversionFactor, 1);
  EXPECT_TRUE(byName.canFulfill);
  EXPECT_FALSE(byName.isBase);
  EXPECT_EQ(byName.availableQuantity, std::nullopt);

  // The flags lean opposite ways on values they don't recognise: is_base stays false for "true"
  // and 1.0, while can_fulfill stays true for "no" and null. An id written as 5.0 reads as 0, and
  // price fills in for a missing sale_price but loses when both are sent.
  const struct {
    const char* json;
    qint64 id;
    double factor;
    double salePrice;
    bool isBase;
    bool canFulfill;
  } cases[] = {
      {R"({"id": 5.0, "conversion_factor": "abc"})", 0, 1, 0, false, true},
      {R"({"id": 1, "conversion_factor": " 12 ", "price": "9.5"})", 1, 12, 9.5, false, true},
      {R"({"id": 1, "sale_price": 3, "price": 9})", 1, 1, 3, false, true},
      {R"({"id": 1, "can_fulfill": 0, "is_base": "true"})", 1, 1, 0, false, false},
      {R"({"id": 1, "can_fulfill": "0", "is_base": 1})", 1, 1, 0, true, false},
      {R"({"id": 1, "can_fulfill": false, "is_base": "1"})", 1, 1, 0, true, false},
      {R"({"id": 1, "can_fulfill": "no", "is_base": true})", 1, 1, 0, true, true},
      {R"({"id": 1, "can_fulfill": null, "is_base": 1.0})", 1, 1, 0, false, true},
  };
  for (const auto& c : cases) {
    const ProductPackaging p = ProductPackaging::fromJson(Json::parse(c.json));
    EXPECT_EQ(p.id, c.id) << c.json;
    EXPECT_EQ(p.conversionFactor, c.factor) << c.json;
    EXPECT_EQ(p.salePrice, c.salePrice) << c.json;
    EXPECT_EQ(p.isBase, c.isBase) << c.json;
    EXPECT_EQ(p.canFulfill, c.canFulfill) << c.json;
  }
  // Unreadable text leaves an optional price unset instead of making it 0. A quantity of 0 is
  // kept, because deduction treats nullopt as untracked and not as sold out.
  const ProductPackaging prices = ProductPackaging::fromJson(
      Json::parse(R"({"min_price": "x", "max_price": "20", "sale_price_incl_vat": 11.5, "available_quantity": 0})"));
  EXPECT_EQ(prices.minPrice, std::nullopt);
  EXPECT_EQ(prices.maxPrice, 20);
  EXPECT_EQ(prices.salePriceInclVat, 11.5);
  EXPECT_EQ(prices.availableQuantity, 0);
}

TEST(ProductPackagingRecord, WrittenFormReadsBackEqual) {
  ProductPackaging p = packaging(3, 12, 2.5, true, false);
  p.barcode = "628100";
  p.salePrice = 10;
  p.minPrice = 8;
  p.salePriceInclVat = 11.5;
  p.allowFractional = true;
  const Json j = p.toJson();
  // The keys are compared in order, so moving a field inside toJson fails here even with the same
  // content. Json must also keep insertion order, since these names are not sorted.
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "unit_name", "barcode", "conversion_factor", "sale_price", "min_price",
                                            "max_price", "sale_price_incl_vat", "is_base", "allow_fractional",
                                            "available_quantity", "can_fulfill"}));
  EXPECT_TRUE(j["max_price"].is_null());
  EXPECT_EQ(ProductPackaging::fromJson(j), p);
  EXPECT_EQ(ProductPackaging::fromJson(ProductPackaging{}.toJson()), ProductPackaging{});
}

TEST(PackagingCodec, ListsAndMatchedPackaging) {
  EXPECT_EQ(encodePackagings({}), "[]");
  // Bad text yields an empty list, not an exception. The third text is a valid array whose entries
  // all fail: one has no id, one has id 0 and one is not an object.
  for (const char* bad : {"not json", "{}", R"([{"unit_name": "Box"}, {"id": 0}, 5])", "  ", ""}) {
    EXPECT_TRUE(decodePackagings(std::string(bad)).empty()) << bad;
  }
  EXPECT_TRUE(decodePackagings(std::nullopt).empty());
  const std::vector<ProductPackaging> list = {packaging(1, 1, 40, true), packaging(2, 12, std::nullopt)};
  EXPECT_EQ(decodePackagings(encodePackagings(list)), list);

  // Absent stays absent: no matched packaging encodes to nullopt and not to a JSON null in text.
  EXPECT_EQ(encodeMatchedPackaging(std::nullopt), std::nullopt);
  EXPECT_EQ(decodeMatchedPackaging(encodeMatchedPackaging(list[1])), list[1]);
  for (const char* bad : {"[]", R"({"id": 0})", "{", " "}) {
    EXPECT_EQ(decodeMatchedPackaging(std::string(bad)), std::nullopt) << bad;
  }
}

TEST(PreferredPackaging, MatchedBaseOrFirstThatQualifies) {
  const ProductPackaging box = packaging(2, 12, 0, false, false);
  const ProductPackaging piece = packaging(1, 1, 5, true, true);
  const ProductPackaging pack = packaging(3, 6, 1, false, true);

  EXPECT_EQ(resolvePreferredPackaging(box, {box, piece}, false), box);
  // Strict stock: a matched packaging that cannot be fulfilled gives way to the base unit.
  EXPECT_EQ(resolvePreferredPackaging(box, {box, pack, piece}, true), piece);
  // Neither entry is a base unit, so the first one that can be fulfilled is taken; box comes
  // earlier but is skipped.
  EXPECT_EQ(resolvePreferredPackaging(std::nullopt, {box, pack}, true), pack);
  // Strict mode returns nothing rather than an unfulfillable packaging, so callers must handle
  // nullopt even for a list with entries.
  EXPECT_EQ(resolvePreferredPackaging(box, {box}, true), std::nullopt);
  EXPECT_EQ(resolvePreferredPackaging(std::nullopt, {box, pack}, false), box);  // first of the list
  EXPECT_EQ(resolvePreferredPackaging(packaging(0, 1, 1), {pack}, false), pack);  // matched id below 1
  EXPECT_EQ(resolvePreferredPackaging(std::nullopt, {}, false), std::nullopt);
}

TEST(DeductPackagingAvailability, ReducesEveryTrackedStockInItsOwnUnits) {
  const std::vector<ProductPackaging> stock = {packaging(2, 12, 3), packaging(1, 1, 40, true)};
  // Sales are converted through the factors: 2 boxes of 12 are 24 pieces, which leaves 3 - 2 = 1
  // box and 40 - 24 = 16 pieces. Each entry is reduced from its own quantity, so the two need not
  // agree afterwards: 3 boxes sold leave 0 boxes but 4 pieces.
  const struct {
    double boxesSold;
    double boxesLeft;
    bool boxFulfillable;
    double piecesLeft;
  } cases[] = {
      {2, 1, true, 16},
      {3, 0, false, 4},
      {0.5, 2.5, true, 34},
      {4, 0, false, 0},  // never below zero
  };
  for (const auto& c : cases) {
    const auto after = deductPackagingAvailability(stock, 2, c.boxesSold);
    // ASSERT leaves the test on a wrong size, since the indexing below would be undefined on a
    // shorter list.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_DOUBLE_EQ(*after[0].availableQuantity, c.boxesLeft) << c.boxesSold;
    EXPECT_EQ(after[0].canFulfill, c.boxFulfillable) << c.boxesSold;
    EXPECT_DOUBLE_EQ(*after[1].availableQuantity, c.piecesLeft) << c.boxesSold;
    EXPECT_EQ(after[1].unitName, "unit1");
  }
  // The sold packaging is untracked, yet its factor still counts: 5 boxes are 60 pieces, more than
  // the 50 in stock, so pieces end at 0.
  const auto pieces = deductPackagingAvailability({packaging(1, 1, 50), packaging(2, 12, std::nullopt)}, 2, 5);
  EXPECT_EQ(pieces[0].availableQuantity, 0);
  EXPECT_FALSE(pieces[0].canFulfill);
  EXPECT_EQ(pieces[1].availableQuantity, std::nullopt);  // untracked stays untracked

  // Selling whole pieces: 1/3 of a pack left cannot be fulfilled; a factor of 0 counts as 1.
  const auto thirds = deductPackagingAvailability({packaging(1, 1, 3), packaging(3, 3, 1)}, 1, 2);
  // Two pieces are 2/3 of a pack, and the remaining 1 - 2/3 has no exact binary form, hence the
  // tolerance.
  EXPECT_NEAR(*thirds[1].availableQuantity, 1.0 / 3, 1e-12);
  EXPECT_FALSE(thirds[1].canFulfill);
  const auto zeroFactor = deductPackagingAvailability({packaging(1, 0, 5)}, 1, 2);
  EXPECT_EQ(zeroFactor[0].availableQuantity, 3);

  // Unchanged: untracked list, unknown packaging, no quantity, bad id.
  const std::vector<ProductPackaging> untracked = {packaging(1, 1, std::nullopt, true, false)};
  // This record starts with canFulfill false, so equality also shows that the flag is not
  // recomputed when nothing is tracked.
  EXPECT_EQ(deductPackagingAvailability(untracked, 1, 1), untracked);
  EXPECT_EQ(deductPackagingAvailability(stock, 9, 1), stock);
  EXPECT_EQ(deductPackagingAvailability(stock, 2, 0), stock);
  EXPECT_EQ(deductPackagingAvailability(stock, 0, 1), stock);
}

TEST(ProductRecord, DisplayPriceUnitAndAddonGroups) {
  // A displayPriceInclVat that is not blank wins over price, and displayPrice is used when price
  // is 0. 0.125 is exact in binary, so 0.13 pins halves to round up; rounding to even would give
  // 0.12.
  const struct {
    std::optional<QString> inclVat;
    double price;
    std::optional<QString> plain;
    const char* expected;
  } prices[] = {
      {QString(" 12.50 "), 9.5, std::nullopt, "12.50"},
      {QString("  "), 9.5, std::nullopt, "9.50"},
      {std::nullopt, 0.125, std::nullopt, "0.13"},
      {std::nullopt, 0, QString(" 7 "), "7"},
      {std::nullopt, 0, std::nullopt, "0.00"},
  };
  for (const auto& c : prices) {
    Product p;
    p.displayPriceInclVat = c.inclVat;
    p.price = c.price;
    p.displayPrice = c.plain;
    EXPECT_EQ(p.posDisplayPrice(), c.expected);
  }
  Product p;
  p.unit = "  ";
  EXPECT_EQ(p.displayUnit(), "ltr");
  p.unit = " kg ";
  EXPECT_EQ(p.displayUnit(), "kg");
  EXPECT_FALSE(p.hasAddonGroups());
  p.addonGroupIds = {3};
  EXPECT_TRUE(p.hasAddonGroups());
}

TEST(ProductRecord, CopyWith) {
  Product p;
  p.id = "1";
  p.name = "Tea";
  p.categoryId = "4";
  p.matchedPackaging = packaging(2, 12, 1);
  const Product same = p.copyWith({});
  EXPECT_EQ(same, p);
  // An unset patch field keeps the old value, so removing the packaging takes a separate flag,
  // which wins when both are given. Designated initialisers must follow declaration order, so
  // reordering the patch's fields breaks this call at compile time.
  const Product changed = p.copyWith({.vatRate = 5, .sortOrder = 9, .matchedPackaging = packaging(3, 6, 1),
                                      .clearMatchedPackaging = true});
  EXPECT_EQ(changed.vatRate, 5);
  EXPECT_EQ(changed.sortOrder, 9);
  EXPECT_EQ(changed.matchedPackaging, std::nullopt);
  EXPECT_EQ(changed.categoryId, "4");
  EXPECT_EQ(changed.name, "Tea");
  EXPECT_EQ(p.copyWith({.matchedPackaging = packaging(3, 6, 1)}).matchedPackaging->id, 3);
}

TEST(ProductRecord, WrittenForm) {
  Product p;
  p.id = "12";
  p.name = "Cola";
  p.price = 11.5;
  p.priceExclVat = 10;
  p.vatRate = 15;
  p.addonGroupIds = {3};
  p.packagings = {packaging(1, 1, std::nullopt, true)};
  const Json j = p.toJson();
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "price", "priceExclVat", "vatRate", "taxCode", "nameEn",
                                            "nameAr", "barcode", "productNo", "categoryId", "imageUrl", "unit",
                                            "displayPrice", "displayPriceInclVat", "addonGroupsJson",
                                            "addonGroupIdsJson", "sortOrder", "packagingsJson",
                                            "matchedPackagingJson", "isService"}));
  EXPECT_TRUE(j["nameEn"].is_null());
  EXPECT_TRUE(j["addonGroupsJson"].is_null());  // an empty list is stored as null
  // The ids are stored as a string holding JSON, not as a nested array, so a reader has to parse
  // them a second time.
  EXPECT_EQ(j["addonGroupIdsJson"], "[3]");
  EXPECT_EQ(decodePackagings(j["packagingsJson"].get<std::string>()), p.packagings);
  EXPECT_TRUE(j["matchedPackagingJson"].is_null());
  EXPECT_EQ(j["priceExclVat"], 10.0);
}

TEST(PosCategoryRecord, NamesFlagsOrderAndPrinter) {
  // Null moves on to the next key for the order and the printer, but a blank kot_printer_id gives
  // no printer even though kotPrinterId holds 9. The number 2.9 is cut to 2, while the text "2.5"
  // is not a whole number and gives 0.
  const struct {
    const char* json;
    QString name;
    // An unknown word such as "maybe" leaves the category active; case and surrounding spaces do
    // not matter for " FALSE ".
    bool active;
    qint64 sortOrder;
    std::optional<QString> printer;
  } cases[] = {
      {R"({"name": "", "name_en": "Drinks", "name_ar": "مشروبات"})", "Drinks", true, 0, std::nullopt},
      {R"({"name_ar": " مشروبات "})", "مشروبات", true, 0, std::nullopt},
      {R"({"name": "A", "is_active": "inactive"})", "A", false, 0, std::nullopt},
      {R"({"name": "A", "is_active": " FALSE "})", "A", false, 0, std::nullopt},
      {R"({"name": "A", "is_active": 0})", "A", false, 0, std::nullopt},
      {R"({"name": "A", "is_active": "maybe"})", "A", true, 0, std::nullopt},
      {R"({"name": "A", "order_index": 4})", "A", true, 4, std::nullopt},
      {R"({"name": "A", "sort_order": null, "position": "6"})", "A", true, 6, std::nullopt},
      {R"({"name": "A", "display_order": 2.9})", "A", true, 2, std::nullopt},
      {R"({"name": "A", "sort_order": "2.5"})", "A", true, 0, std::nullopt},
      {R"({"name": "A", "kot_printer_id": " 7 "})", "A", true, 0, QString("7")},
      {R"({"name": "A", "kot_printer_id": null, "kitchen_printer_id": 3})", "A", true, 0, QString("3")},
      {R"({"name": "A", "kot_printer_id": "  ", "kotPrinterId": "9"})", "A", true, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const PosCategory category = PosCategory::fromJson(Json::parse(c.json));
    EXPECT_EQ(category.name, c.name) << c.json;
    EXPECT_EQ(category.isActive, c.active) << c.json;
    EXPECT_EQ(category.sortOrder, c.sortOrder) << c.json;
    EXPECT_EQ(category.kotPrinterId, c.printer) << c.json;
  }
  // The numeric id becomes text, the count sent as text becomes a number, and an empty name_en is
  // treated as absent.
  const PosCategory c = PosCategory::fromJson(Json::parse(R"({"id": 4, "name_en": "", "products_count": "12"})"));
  EXPECT_EQ(c.id, "4");
  EXPECT_EQ(c.nameEn, std::nullopt);
  EXPECT_EQ(c.productsCount, 12);
  EXPECT_EQ(PosCategory::fromJson(Json::parse("{}")).id, "");
}

TEST(PosCategoryRecord, CopyWithKeepsIdAndClearsPrinter) {
  const PosCategory c = PosCategory::fromJson(Json::parse(R"({"id": 4, "name": "A", "kot_printer_id": 7})"));
  const PosCategory renamed = c.copyWith({.name = "B", .sortOrder = 3});
  EXPECT_EQ(renamed.id, "4");
  EXPECT_EQ(renamed.name, "B");
  EXPECT_EQ(renamed.sortOrder, 3);
  EXPECT_EQ(renamed.kotPrinterId, "7");
  // The clear flag beats a new printer id in the same patch, the rule that clearMatchedPackaging
  // follows for products.
  EXPECT_EQ(c.copyWith({.kotPrinterId = "8", .clearKotPrinterId = true}).kotPrinterId, std::nullopt);
  EXPECT_EQ(c.copyWith({.kotPrinterId = "8"}).kotPrinterId, "8");
}

}  // namespace
}  // namespace orvo
