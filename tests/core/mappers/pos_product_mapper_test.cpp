/*
 * Checks how PosProductMapper turns back-end records, flat or in JSON:API form, into the Product
 * values that are sold. Fields come from the record or its attributes, with relationships filling
 * the gaps. Add-on groups are gathered from the response's included list, from inline groups and
 * from the branch's own groups. Packagings can then replace the product's price. Single records go
 * through fromApiJson, and pages go through fromApiList, which drops unusable products. Two tests
 * also check that the input JSON stays as it was.
 */
#include <gtest/gtest.h>

#include "core/config/api_config.h"
#include "core/mappers/pos_product_mapper.h"

namespace orvo {
namespace {

// The option text marks where a group came from, so a test can tell the branch's copy from an
// included one with the same id.
AddonGroup branchGroup(qint64 id, QString option) {
  AddonGroup g;
  g.id = id;
  g.name = QString("Branch %1").arg(id);
  g.options = {{1, std::move(option), std::nullopt, 1}};
  return g;
}

// Keeps the order of the groups, so comparing the result checks sorting as well as membership.
std::vector<qint64> groupIds(const std::vector<AddonGroup>& groups) {
  std::vector<qint64> ids;
  for (const AddonGroup& g : groups) ids.push_back(g.id);
  return ids;
}

// Gives no included list, so add-on groups can come just from the record itself and from the
// branch groups passed in.
Product map(const char* json, const AddonGroupsById& groups = {}) {
  return PosProductMapper::fromApiJson(Json::parse(json), groups);
}

TEST(PosProductMapper, JsonApiProductWithIncludedAddonGroupsAndPackagings) {
  // Ids appear both as numbers and as text, in the links as in the packagings, because both have
  // to match. Group 8 is listed twice, once in the attributes and once as a link, and must come
  // out once.
  const Json response = Json::parse(R"({
    "data": [{
      "type": "products", "id": 12,
      "attributes": {
        "name": "Cola", "name_ar": "كولا", "price": 10, "vat_rate": 15, "product_no": "P-12",
        "unit": {"short_name": "can", "name": "Can"}, "display_price": " 10.00 ",
        "thumb_nail": " ", "image": "https://cdn.example.test/cola.png", "order_index": "3",
        "addon_group_ids": [8],
        "packagings": [
          {"id": 1, "unit_name": "Can", "barcode": "111", "conversion_factor": 1, "sale_price": 10,
           "is_base": true, "available_quantity": 40},
          {"id": "2", "unit_name": "Pack", "barcode": "222", "conversion_factor": "6", "sale_price": "55",
           "can_fulfill": 0},
          {"unit_name": "No id"}],
        "matched_packaging": {"id": 2, "unit_name": "Pack", "conversion_factor": 6}
      },
      "relationships": {
        "category": {"data": {"type": "categories", "id": 4}},
        "tax_code": {"data": {"type": "tax-codes", "code": "S"}},
        "addon_groups": {"data": [
          {"type": "addon-groups", "id": "8"},
          {"type": "addon-groups", "id": 9},
          {"type": "addon-groups", "id": "10"},
          {"type": "addon-groups", "id": "404"}]}
      }
    }],
    "included": [
      {"type": "addon-groups", "id": "8", "attributes": {"name": "Extras", "selection_type": "Multiple Choice",
        "options": [{"id": 81, "name": "Ice", "price": "0.50"}, {"id": 82, "name": "Lemon", "price": 1}]}},
      {"type": "addon-groups", "id": "10", "attributes": {"name": "Off", "is_active": false,
        "options": [{"name": "x"}]}}
    ]})");
  // Group 8 is given a second, older copy here to show which source wins.
  const AddonGroupsById branch = {{9, branchGroup(9, "Straw")}, {8, branchGroup(8, "Old ice")}};
  // The included list is passed by pointer because no list and an empty list mean different
  // things, as the LinkedAddonGroups test shows.
  const std::vector<Product> products =
      PosProductMapper::fromApiList(response["data"], branch, &response["included"]);
  ASSERT_EQ(products.size(), 1u);
  const Product& p = products[0];

  EXPECT_EQ(p.id, "12");
  EXPECT_EQ(p.name, "Cola");
  EXPECT_EQ(p.nameAr, "كولا");
  EXPECT_EQ(p.nameEn, std::nullopt);
  EXPECT_EQ(p.price, 10 * 1.15);
  EXPECT_EQ(p.priceExclVat, 10);
  EXPECT_EQ(p.vatRate, 15);
  EXPECT_EQ(p.taxCode, "S");
  EXPECT_EQ(p.categoryId, "4");
  EXPECT_EQ(p.barcode, "P-12");  // no barcode: the product number
  EXPECT_EQ(p.productNo, "P-12");
  EXPECT_EQ(p.unit, "can");
  EXPECT_EQ(p.displayPrice, "10.00");
  EXPECT_EQ(p.displayPriceInclVat, std::nullopt);
  // The blank thumbnail is passed over, and a full web address is kept unchanged.
  EXPECT_EQ(p.imageUrl, "https://cdn.example.test/cola.png");
  EXPECT_EQ(p.sortOrder, 3);
  EXPECT_FALSE(p.isService);

  // Ids from the attributes and the relationship, ascending; the unresolvable 404 is still an id.
  EXPECT_EQ(p.addonGroupIds, (std::vector<qint64>{8, 9, 10, 404}));
  // 8 from "included" (wins over the branch's copy), 9 from the branch, 10 inactive, 404 nowhere.
  ASSERT_EQ(groupIds(p.addonGroups), (std::vector<qint64>{8, 9}));
  EXPECT_EQ(p.addonGroups[0].name, "Extras");
  EXPECT_TRUE(p.addonGroups[0].isMultiSelect());
  ASSERT_EQ(p.addonGroups[0].options.size(), 2u);
  EXPECT_EQ(p.addonGroups[0].options[0].price, 0.5);
  // The whole group is compared, so it must be the branch's copy with its option and not just the
  // same id.
  EXPECT_EQ(p.addonGroups[1], branch.at(9));

  // The third packaging has no id and is dropped.
  ASSERT_EQ(p.packagings.size(), 2u);
  EXPECT_EQ(p.packagings[0].unitName, "Can");
  EXPECT_TRUE(p.packagings[0].isBase);
  EXPECT_EQ(p.packagings[0].availableQuantity, 40);
  EXPECT_EQ(p.packagings[1].id, 2);
  EXPECT_EQ(p.packagings[1].conversionFactor, 6);
  EXPECT_EQ(p.packagings[1].salePrice, 55);
  // A numeric 0 must read as false, although the first packaging sends no such flag at all.
  EXPECT_FALSE(p.packagings[1].canFulfill);
  ASSERT_TRUE(p.matchedPackaging.has_value());
  EXPECT_EQ(p.matchedPackaging->id, 2);

  // The mapper leaves its input alone.
  EXPECT_FALSE(response["data"][0]["attributes"].contains("category_id"));
}

TEST(PosProductMapper, PlainRecordIsNotChanged) {
  const Json record = Json::parse(R"({"id": 1, "name": "Tea", "price": 5,
      "relationships": {"category": {"data": {"id": 4}}, "tax": {"data": {"id": 3}}}})");
  const Json before = record;
  const Product p = PosProductMapper::fromApiJson(record);
  EXPECT_EQ(p.categoryId, "4");
  // The linked tax resource has no code, so its id is used as text.
  EXPECT_EQ(p.taxCode, "3");
  // The relationship values are needed to fill fields, and this shows that they are not written
  // back into the caller's record.
  EXPECT_EQ(record, before);
}

TEST(PosProductMapper, CategoryFromFieldsAndRelationships) {
  // A 0, a "0" and the text "null" all count as no category, so the search moves on: from
  // category_id to sub_category_id, to the relationships, to group_id and to nested objects. In
  // the ninth case both category_id and category hold "0", and product_category gives 8. A
  // category that is a bare number is ignored.
  const struct {
    const char* json;
    std::optional<QString> category;
  } cases[] = {
      {R"({"attributes": {"category_id": 7}, "relationships": {"category": {"data": {"id": 4}}}})", QString("7")},
      {R"({"attributes": {"category_id": 0}, "relationships": {"category": {"data": {"id": 4}}}})", QString("4")},
      {R"({"attributes": {"category_id": "null"}, "relationships": {"category": {"data": {"id": "4"}}}})", QString("4")},
      {R"({"sub_category_id": 9, "category_id": "null"})", QString("9")},
      {R"({"category_id": 3, "sub_category_id": 9})", QString("3")},
      {R"({"relationships": {"subCategory": {"data": {"id": 6}}}})", QString("6")},
      {R"({"relationships": {"category": {"data": {"id": null}}}, "group_id": " 2 "})", QString("2")},
      {R"({"category": {"id": 5, "name": "Drinks"}})", QString("5")},
      {R"({"category_id": "0", "category": {"id": "0"}, "product_category": {"id": 8}})", QString("8")},
      {R"({"category": 5})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(map(c.json).categoryId, c.category) << c.json;
}

TEST(PosProductMapper, TaxCodeFromRelationships) {
  // The record's own field wins over the relationship, and a linked code wins over its id. A code
  // of "null" is skipped, so the next link gives "Z". Linked data in a list is not read.
  const struct {
    const char* json;
    const char* taxCode;
  } cases[] = {
      {R"({"relationships": {"tax_code": {"data": {"code": "S"}}}})", "S"},
      {R"({"relationships": {"tax_code": {"data": {"id": 3}}}})", "3"},
      {R"({"relationships": {"taxCode": {"data": {"code": "null"}}, "tax": {"data": {"code": "Z"}}}})", "Z"},
      {R"({"attributes": {"tax_code": "E"}, "relationships": {"tax_code": {"data": {"code": "S"}}}})", "E"},
      {R"({"relationships": {"tax_code": {"data": [{"code": "S"}]}}})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(map(c.json).taxCode, c.taxCode) << c.json;
}

TEST(PosProductMapper, NamesUnitsAndServiceFlag) {
  // The empty product_name ends the search among the plain names, so the result comes from
  // name_en, trimmed. The Arabic name serves when there is neither a plain nor an English one, as
  // the next record shows.
  const Product named = map(R"({"product_name": "", "name": "Cola", "name_en": " Cola EN ", "product_name_ar": "ك"})");
  EXPECT_EQ(named.name, "Cola EN");  // an empty product_name hides "name"
  EXPECT_EQ(named.nameEn, "Cola EN");
  EXPECT_EQ(named.nameAr, "ك");
  EXPECT_EQ(map(R"({"name_ar": "شاي"})").name, "شاي");
  EXPECT_EQ(map(R"({"product_name": " Tea ", "name": "Other"})").name, "Tea");

  // The unit object is read first, short_name before name, with blanks skipped. An empty object
  // falls through to unit_name, but an empty unit_name still counts as present and hides
  // unit_short_name.
  const struct {
    const char* json;
    const char* unit;
  } units[] = {
      {R"({"unit": "kg"})", ""},
      {R"({"unit": {"short_name": "kg", "name": "Kilogram"}})", "kg"},
      {R"({"unit": {"short_name": " ", "name": "Kilogram"}})", "Kilogram"},
      {R"({"unit": {}, "unit_name": " box "})", "box"},
      {R"({"unit_name": "", "unit_short_name": "pc"})", ""},
      {R"({"unit_short_name": "pc"})", "pc"},
  };
  for (const auto& c : units) EXPECT_EQ(map(c.json).unit, c.unit) << c.json;

  // The first type field present decides, so "goods" overrules a product_type of "service". The
  // flag accepts true and "1" but not the text "true".
  const struct {
    const char* json;
    bool service;
  } services[] = {
      {R"({"type": "Service"})", true},
      {R"({"type": " S "})", true},
      {R"({"product_type": "service"})", true},
      {R"({"type": "goods", "product_type": "service"})", false},
      {R"({"is_service": "1"})", true},
      {R"({"is_service": true})", true},
      {R"({"is_service": "true"})", false},
      {R"({})", false},
  };
  for (const auto& c : services) EXPECT_EQ(map(c.json).isService, c.service) << c.json;
}

TEST(PosProductMapper, PricesAndBarcode) {
  // The rate is read from the text "15%", and the price without VAT is worked back as 115 / 1.15,
  // about 100.
  const Product byInclVat = map(R"({"price_incl_vat": "115", "tax": {"rate": "15%"}})");
  EXPECT_EQ(byInclVat.price, 115);
  EXPECT_EQ(byInclVat.priceExclVat, 115 / 1.15);
  EXPECT_EQ(byInclVat.vatRate, 15);
  const Product noPrice = map(R"({"display_price": "  "})");
  EXPECT_EQ(noPrice.price, 0);
  // A missing price gives a selling price of 0 but leaves the price without VAT unset, so an
  // unknown price can still be told from a real zero.
  EXPECT_EQ(noPrice.priceExclVat, std::nullopt);
  EXPECT_EQ(noPrice.displayPrice, std::nullopt);
  EXPECT_EQ(noPrice.barcode, "");
  EXPECT_EQ(map(R"({"barcode": "", "product_no": "P1"})").barcode, "");  // a present barcode wins
  // The cap makes the price 11.5; at the stated 30 it would be 13.
  EXPECT_EQ(map(R"({"vat_rate": 30, "price": 10})").price, 10 * 1.15);  // rate clamped to 15
}

TEST(PosProductMapper, ImageAddresses) {
  // Built from the configured origin, so the expectations hold whichever server the configuration
  // names.
  const QString storage = ApiConfig::apiOrigin() + "/storage/";
  // A thumbnail that is not blank beats the image. Relative paths get the storage prefix, http and
  // https addresses stay as they are, and blanks in both fields give no image.
  const struct {
    std::optional<QString> thumb;
    std::optional<QString> image;
    std::optional<QString> expected;
  } cases[] = {
      {QString(" "), QString("products/a.png"), storage + "products/a.png"},
      {QString(" thumbs/t.png "), QString("products/a.png"), storage + "thumbs/t.png"},
      {std::nullopt, QString("/products/a.png"), storage + "/products/a.png"},
      {std::nullopt, QString("https://cdn.test/a.png"), QString("https://cdn.test/a.png")},
      {std::nullopt, QString("http://cdn.test/a.png"), QString("http://cdn.test/a.png")},
      {std::nullopt, std::nullopt, std::nullopt},
      {QString(""), QString("  "), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PosProductMapper::resolveImageUrl(c.thumb, c.image), c.expected);
  EXPECT_EQ(map(R"({"image": "products/a.png"})").imageUrl, storage + "products/a.png");
}

TEST(PosProductMapper, OrderIndex) {
  // Numbers and text are read differently: 2.9 is cut to 2, but "3.5" is not a whole number and
  // gives 0, without trying sort_order. A null does pass the search on to the next field.
  const struct {
    const char* json;
    qint64 expected;
  } cases[] = {
      {R"({"position": "7"})", 7},
      {R"({"sequence": 2.9})", 2},
      {R"({"order_index": "3.5", "sort_order": 4})", 0},  // the first present decides
      {R"({"order_index": null, "sort_order": 4})", 4},
      {R"({"display_order": true})", 0},
      {R"({})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PosProductMapper::parseOrderIndex(Json::parse(c.json)), c.expected) << c.json;
}

TEST(PosProductMapper, AddonGroupIdsAndInlineGroups) {
  // Both spellings are merged, unusable entries are dropped, and the result is sorted without
  // duplicates: 5, "3", 0, "x" and 3 become 3 and 5.
  EXPECT_EQ(map(R"({"addon_group_ids": [5, "3", 0, "x"], "addonGroupIds": 3})").addonGroupIds,
            (std::vector<qint64>{3, 5}));
  // A single value is accepted where a list is usual.
  EXPECT_EQ(map(R"({"addonGroupIds": "7"})").addonGroupIds, (std::vector<qint64>{7}));

  // The empty list under the first spelling must not hide the groups under the second. Group 6 is
  // inactive and is not offered.
  const Product inlineGroups = map(R"({"addon_groups": [], "addonGroups": [
      {"id": 4, "name": "Sauces", "options": [{"name": "Ketchup"}]},
      {"id": 6, "is_active": false, "options": [{"name": "x"}]}]})");
  EXPECT_EQ(groupIds(inlineGroups.addonGroups), (std::vector<qint64>{4}));
  EXPECT_TRUE(inlineGroups.addonGroupIds.empty());  // inline groups are offered, not listed as ids

  // An inline group without options is completed from the branch's groups.
  const AddonGroupsById branch = {{5, branchGroup(5, "Straw")}};
  const Product completed = map(R"({"addon_groups": [{"id": 5, "name": "Bare"}]})", branch);
  ASSERT_EQ(completed.addonGroups.size(), 1u);
  // The branch's group replaces the inline one entirely; the name "Bare" is lost.
  EXPECT_EQ(completed.addonGroups[0], branch.at(5));
  // Listed ids are resolved against the branch's groups.
  EXPECT_EQ(groupIds(map(R"({"addon_group_ids": [5, 6]})", branch).addonGroups), (std::vector<qint64>{5}));
}

TEST(PosProductMapper, LinkedAddonGroups) {
  const AddonGroupsById branch = {{8, branchGroup(8, "Branch")}, {11, branchGroup(11, "Eleven")}};
  // The record's own "included" serves when the response gives none; no type means "addon_groups".
  const Json record = Json::parse(R"({
      "id": 1, "name": "Tea",
      "relationships": {"addonGroups": {"data": [
          {"id": 8}, {"id": "12"}, {"id": 13, "name": "Embedded", "options": [{"name": "E"}]},
          {"type": "addon-groups", "id": " "}, {"id": 11}]}},
      "included": [
          {"type": "addon_groups", "id": 8, "attributes": {"name": "Included", "options": [{"name": "I"}]}},
          {"type": "addon_groups", "id": "12", "name": "Flat", "options": [{"name": "F"}]}]})");
  // The links come in the order 8, 12, 13, a blank id, 11. The blank is skipped and the rest are
  // sorted. Groups 8 and 12 come from the included list, 11 from the branch, and 13 carries its
  // own content inside the link.
  const Product p = PosProductMapper::fromApiJson(record, branch);
  EXPECT_EQ(groupIds(p.addonGroups), (std::vector<qint64>{8, 11, 12, 13}));
  EXPECT_EQ(p.addonGroups[0].name, "Included");
  EXPECT_EQ(p.addonGroups[1], branch.at(11));
  // This included resource has no attributes object, so its fields are read from the resource
  // itself.
  EXPECT_EQ(p.addonGroups[2].name, "Flat");
  EXPECT_EQ(p.addonGroups[3].name, "Embedded");

  // An included list given by the response replaces the record's own, even when empty.
  const Json empty = Json::array();
  const Product withoutIncluded = PosProductMapper::fromApiJson(record, branch, &empty);
  // Group 12 was known from the record's own list alone, so it disappears, while 8 falls back to
  // the branch's copy.
  EXPECT_EQ(groupIds(withoutIncluded.addonGroups), (std::vector<qint64>{8, 11, 13}));
  EXPECT_EQ(withoutIncluded.addonGroups[0], branch.at(8));

  // The included resource's id replaces an id inside its attributes.
  const Json noIdIncluded = Json::parse(R"([{"type": "g", "id": "20", "attributes": {"id": 99, "name": "N",
      "options": [{"name": "o"}]}}])");
  // The link's number 20 has to match the included text "20" of the same type. Keeping the 99 from
  // the attributes would give the product a group that its link does not name.
  const Product relinked = PosProductMapper::fromApiJson(
      Json::parse(R"({"id": 2, "name": "X", "relationships": {"addon_groups": {"data": [{"type": "g", "id": 20}]}}})"),
      {}, &noIdIncluded);
  EXPECT_EQ(groupIds(relinked.addonGroups), (std::vector<qint64>{20}));
}

TEST(PosProductMapper, PagesDropInvalidProducts) {
  // A product needs an id and at least one name that is not blank. The first two records fail on
  // that and "junk" is not an object; the other two stay in page order.
  const Json page = Json::parse(R"([
      {"name": "No id"},
      {"id": 2, "name": " ", "name_en": "", "name_ar": null},
      {"id": 3, "name_ar": "شاي"},
      "junk",
      {"id": "4", "product_name": "Tea"}])");
  const std::vector<Product> products = PosProductMapper::fromApiList(page);
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].id, "3");
  EXPECT_EQ(products[1].id, "4");
  // Mapping a single record does not refuse it. The validity check is separate, so callers of
  // fromApiJson have to make it themselves.
  EXPECT_FALSE(PosProductMapper::isValidProduct(PosProductMapper::fromApiJson(page[0])));
  // An id keeps the number as JSON writes it, so 5.0 becomes "5.0" and would not match a product
  // sent with id 5.
  EXPECT_EQ(PosProductMapper::fromApiJson(Json::parse(R"({"id": 5.0, "name": "F"})")).id, "5.0");
}

// A product with a priced base packaging sells at that packaging's price (the price its cart line takes),
// so its tile shows that price too, even when the product's own price says otherwise.
TEST(PosProductMapper, TheBasePackagingGivesTheSellingPrice) {
  struct Case {
    const char* name;
    const char* packagings;
    double price;  // with VAT
    std::optional<double> priceExclVat;
    QString tile;
  };
  // At 15% VAT a base packaging at 20 sells for 23, and one stated at 23 with VAT gives 20 without
  // it. Once the price has changed, the tile shows the new amount with two decimals; if it is the
  // same, the product's own text "11.50 SAR" stays. A packaging that is not the base, or a base
  // priced at 0, changes nothing.
  const Case cases[] = {
      {"a base packaging at a newer price, with VAT stated",
       R"([{"id": 1, "sale_price": 12, "sale_price_incl_vat": 13.8, "is_base": true},
           {"id": 2, "sale_price": 60, "conversion_factor": 6}])",
       13.8, 12, QStringLiteral("13.80")},
      {"a base packaging at a newer price, VAT added", R"([{"id": 1, "sale_price": 20, "is_base": "1"}])", 23, 20,
       QStringLiteral("23.00")},
      {"a base packaging priced with VAT only", R"([{"id": 1, "sale_price_incl_vat": 23, "is_base": 1}])", 23, 20,
       QStringLiteral("23.00")},
      {"a base packaging at the product's price", R"([{"id": 1, "sale_price": 10, "is_base": true}])", 11.5, 10,
       QStringLiteral("11.50 SAR")},
      {"no base packaging", R"([{"id": 2, "sale_price": 60, "conversion_factor": 6}])", 11.5, 10,
       QStringLiteral("11.50 SAR")},
      {"an unpriced base packaging", R"([{"id": 1, "sale_price": 0, "is_base": true}])", 11.5, 10,
       QStringLiteral("11.50 SAR")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json record = Json::parse(R"({"id": 7, "name": "Juice", "price": 10, "vat_rate": 15,
                                  "display_price_incl_vat": "11.50 SAR"})");
    // Added to a record whose own price and tile text are the same in each case, so a difference
    // in the result comes from the packagings.
    record["packagings"] = Json::parse(c.packagings);
    const Product p = PosProductMapper::fromApiJson(record);
    // Multiplying or dividing by 1.15 leaves rounding errors, so prices are compared within a
    // small tolerance.
    EXPECT_NEAR(p.price, c.price, 1e-9);
    // Stops before the next line dereferences an unset price.
    ASSERT_TRUE(p.priceExclVat.has_value());
    EXPECT_NEAR(*p.priceExclVat, *c.priceExclVat, 1e-9);
    EXPECT_EQ(p.posDisplayPrice(), c.tile);
  }
}

}  // namespace
}  // namespace orvo
