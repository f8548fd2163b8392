/*
 * Checks how product records become MgmtProduct values, from back-end JSON or from a selling
 * Product, and how those values survive storage and copying. Most tests push JSON text through
 * fromApi into MgmtProductMapper, then compare single fields, often from a table of cases. Reading
 * from the back end is lenient and accepts numbers sent as text, while MgmtProduct::fromJson
 * expects the exact JSON kinds that toJson writes; in both, a value of a wrong kind raises
 * RecordFormatError. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/config/api_config.h"
#include "core/mappers/mgmt_product_mapper.h"
#include "core/models/new_product_draft.h"
#include "core/models/record_format_error.h"
#include "core/models/sync_status.h"

namespace orvo {
namespace {

// Malformed text throws inside Json::parse, before the mapper sees it, so a typo in a test's JSON
// shows up as a parse error and not as a RecordFormatError.
MgmtProduct fromApi(const char* json) { return MgmtProductMapper::fromApiJson(Json::parse(json)); }

TEST(SyncStatus, NamesAndStoredNames) {
  const struct {
    std::optional<QString> stored;
    SyncStatus expected;
  } cases[] = {
      {QString("pending"), SyncStatus::pending},
      {QString("synced"), SyncStatus::synced},
      {QString("failed"), SyncStatus::failed},
      {QString("Failed"), SyncStatus::synced},  // exact names only
      {QString("deleted"), SyncStatus::synced},
      {std::nullopt, SyncStatus::synced},
  };
  // An unknown, differently cased or absent name reads as synced, so an odd stored status does not
  // stop the record from loading.
  for (const auto& c : cases) EXPECT_EQ(syncStatusFromStorage(c.stored), c.expected);
  // Ties the two functions together: changing a name in one of them alone would turn a stored
  // pending or failed into synced without an error.
  for (SyncStatus s : {SyncStatus::pending, SyncStatus::synced, SyncStatus::failed})
    EXPECT_EQ(syncStatusFromStorage(syncStatusName(s)), s);
}

TEST(MgmtProductMapper, BackEndRecord) {
  const MgmtProduct p = fromApi(R"({"id": 7, "product_name": "Tea", "price": 10, "vat_rate": 15})");
  EXPECT_EQ(p.code, 7);
  EXPECT_EQ(p.name, "Tea");
  EXPECT_EQ(p.salePriceExTax, 10);
  // 10 * 1.15 is computed from a rounded factor, so this check allows a few units in the last
  // place instead of exact equality.
  EXPECT_DOUBLE_EQ(p.salePrice, 11.5);
  EXPECT_EQ(p.taxes, "15%");
  EXPECT_EQ(p.group, "Products");
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.barcode, "");
  EXPECT_EQ(p.syncStatus, SyncStatus::synced);
  EXPECT_EQ(p.categoryId, std::nullopt);
  EXPECT_TRUE(p.addonGroupIds.empty());
  EXPECT_EQ(p.stock, std::nullopt);
  EXPECT_EQ(p.imageUrl, std::nullopt);
}

TEST(MgmtProductMapper, PricesTaxesAndStatus) {
  // A stated price_incl_vat wins over the computed price, 12 instead of 11.5, and an unreadable
  // one gives 0 without falling back to price. The tax text is tax_display unless that is empty,
  // then the rate with "%", or nothing without a rate. Status ignores case, and an empty or null
  // status counts as active.
  const struct {
    const char* json;
    double salePrice;
    const char* taxes;
    bool active;
  } cases[] = {
      {R"({"price": 10, "vat_rate": 15, "price_incl_vat": 12})", 12, "15%", true},
      {R"({"price": 10, "vat_rate": 7.5})", 10 * (7.5 / 100 + 1), "7.5%", true},
      {R"({"price": "10", "vat_rate": "0", "tax_display": "Exempt"})", 10, "Exempt", true},
      {R"({"price": 10, "vat_rate": 15, "tax_display": ""})", 10 * (15.0 / 100 + 1), "15%", true},
      {R"({"price": 10, "price_incl_vat": "abc"})", 0, "", true},
      {R"({"price": 10, "status": "Inactive"})", 10, "", false},
      {R"({"price": 10, "status": "ACTIVE"})", 10, "", true},
      {R"({"price": 10, "status": ""})", 10, "", true},
      {R"({"price": 10, "status": null})", 10, "", true},
  };
  for (const auto& c : cases) {
    const MgmtProduct p = fromApi(c.json);
    // This comparison is exact, so the expected values spell out the arithmetic, such as 7.5 / 100
    // + 1. Regrouping the same formula in the mapper could change the last bit and fail here.
    EXPECT_EQ(p.salePrice, c.salePrice) << c.json;
    EXPECT_EQ(p.taxes, c.taxes) << c.json;
    EXPECT_EQ(p.active, c.active) << c.json;
  }
}

TEST(MgmtProductMapper, CodeFromIdOrProductNumber) {
  // A positive id wins; otherwise product_no is read as a whole number, and 0 means neither gave
  // one. Id -3 with product_no 15 gives 15, "0042" gives 42, and 7.9 is cut to 7.
  const struct {
    const char* json;
    qint64 code;
  } cases[] = {
      {R"({"id": 0, "product_no": "0042"})", 42},
      {R"({"product_no": "A1"})", 0},
      {R"({"id": 7.9})", 7},
      {R"({"id": -3, "product_no": 15})", 15},
      // Ids sent as text are read, not refused.
      {R"({"id": "7"})", 7},
      {R"({"id": " 12 "})", 12},
      {R"({"id": "abc", "product_no": "9"})", 9},
      {R"({})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fromApi(c.json).code, c.code) << c.json;
}

TEST(MgmtProductMapper, IdsAndStockAsNumbersOrTexts) {
  // Of the six add-on entries two survive, 3 and "4": a zero id, a missing id, a bare number and
  // the text "x" are each skipped. The product_id "0" counts as absent, so the nested product's 9
  // becomes the parent.
  const MgmtProduct p = fromApi(R"({"id": "7", "stock": "12.000", "product_sku_id": "31",
      "product_id": "0", "product": {"id": "9"},
      "addon_groups": [{"id": 3}, {"id": "4"}, {"id": 0}, {"name": "no id"}, 5, {"id": "x"}]})");
  EXPECT_EQ(p.code, 7);
  EXPECT_EQ(p.stock, 12);
  EXPECT_EQ(p.productSkuId, 31);
  EXPECT_EQ(p.parentProductId, 9);
  EXPECT_EQ(p.addonGroupIds, (std::vector<qint64>{3, 4}));

  // Fractions are cut off, and a stock of 0 is a real amount. Empty text and null mean that no
  // stock is known, which must stay distinct from being sold out.
  EXPECT_EQ(fromApi(R"({"stock": 4.7})").stock, 4);
  EXPECT_EQ(fromApi(R"({"stock": 0})").stock, 0);
  EXPECT_EQ(fromApi(R"({"stock": ""})").stock, std::nullopt);
  EXPECT_EQ(fromApi(R"({"stock": null})").stock, std::nullopt);
  EXPECT_EQ(fromApi(R"({"product_id": 0, "product": {"id": 9}})").parentProductId, 9);
  EXPECT_EQ(fromApi(R"({"product_id": 4, "product": {"id": 9}})").parentProductId, 4);
  EXPECT_EQ(fromApi(R"({"product_id": -1, "product": {"id": 0}})").parentProductId, std::nullopt);

  // A flag, list or object where a number belongs is refused.
  for (const char* bad : {R"({"id": true})", R"({"stock": [1]})", R"({"product": {"id": {}}})",
                          R"({"addon_groups": [{"id": false}]})"}) {
    // Unreadable text and a wrong JSON kind differ: the add-on id "x" above drops its own entry,
    // while false in the same place rejects the whole record.
    EXPECT_THROW(fromApi(bad), RecordFormatError) << bad;
  }
}

TEST(MgmtProductMapper, TextFieldsGroupUnitCategoryImageAndTimes) {
  const MgmtProduct p = fromApi(R"({
      "name": "Tea", "product_no": "P-1", "cost_price": "4.5", "tax_code": "S", "narration": "hot",
      "category": {"id": 5, "name": "Drinks"}, "unit": {"name": "Kilogram", "short_name": "kg"},
      "image": "products/tea.png", "position": 3,
      "created_at": "2024-01-02T03:04:05.000000Z", "updated_at": "yesterday"})");
  EXPECT_EQ(p.name, "Tea");
  EXPECT_EQ(p.barcode, "P-1");
  EXPECT_EQ(p.cost, 4.5);
  EXPECT_EQ(p.taxCode, "S");
  EXPECT_EQ(p.narration, "hot");
  EXPECT_EQ(p.group, "Drinks");
  // Category ids are held as text even when the back end sends a number, unlike the add-on group
  // ids, which are integers.
  EXPECT_EQ(p.categoryId, "5");
  EXPECT_EQ(p.unit, "kg");
  EXPECT_EQ(p.imageUrl, ApiConfig::apiOrigin() + "/storage/products/tea.png");
  EXPECT_EQ(p.sortOrder, 3);
  EXPECT_EQ(p.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
  // An unreadable time leaves the field unset and does not fail the record.
  EXPECT_EQ(p.updatedAt, std::nullopt);

  // A unit sent as plain text is ignored; the mapper wants an object, from which it takes
  // short_name first and then name.
  EXPECT_EQ(fromApi(R"({"unit": "kg"})").unit, "");
  EXPECT_EQ(fromApi(R"({"unit": {"name": "Kilogram"}})").unit, "Kilogram");
  EXPECT_EQ(fromApi(R"({"category_id": 4, "category": {"id": 5}})").categoryId, "4");
  EXPECT_EQ(fromApi(R"({"category": {"id": 5}})").group, "Products");  // no name: the root group
  EXPECT_EQ(fromApi(R"({"product_name": null, "name": "N"})").name, "N");
}

TEST(MgmtProductRecord, StoredFormRoundTrip) {
  // The parent id and order index are given values here so that their loss in the stored form can
  // be seen; left at their defaults, the round trip would prove nothing about them.
  MgmtProduct bare = fromApi(R"({"id": 7, "product_name": "Tea", "price": 10, "vat_rate": 15,
      "product_id": 3, "order_index": 4})");
  const Json j = bare.toJson();
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  // The comparison covers order as well as presence. Unset category, SKU, stock and image leave no
  // key at all, while unset times are written as null.
  EXPECT_EQ(keys, (std::vector<std::string>{"code", "name", "group", "barcode", "cost", "salePriceExTax", "taxes",
                                            "taxCode", "vatRate", "salePrice", "active", "unit", "narration",
                                            "addonGroupIds", "createdAt", "updatedAt", "syncStatus"}));
  EXPECT_TRUE(j["createdAt"].is_null());
  EXPECT_TRUE(j["updatedAt"].is_null());
  // The parent product id and the sort order are not stored.
  MgmtProduct expected = bare;
  expected.parentProductId.reset();
  expected.sortOrder = 0;
  EXPECT_EQ(MgmtProduct::fromJson(j), expected);

  MgmtProduct full = expected;
  full.categoryId = "5";
  full.addonGroupIds = {3, 4};
  full.productSkuId = 31;
  full.stock = -2;
  full.imageUrl = "https://cdn.test/a.png";
  // The 120 milliseconds show that the stored text keeps fractions of a second.
  full.createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 120), Qt::UTC);
  // Qt compares the instant, so 10:00 at +03:00 equals 07:00 UTC. The round trip therefore passes
  // whether or not the offset itself is kept.
  full.updatedAt = QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::OffsetFromUTC, 3 * 3600);
  full.active = false;
  full.syncStatus = SyncStatus::failed;
  const Json fullJson = full.toJson();
  EXPECT_EQ(fullJson["createdAt"], "2024-01-02T03:04:05.120Z");
  EXPECT_EQ(MgmtProduct::fromJson(fullJson), full);
  // Going through text as well catches values that match in memory but change when written out and
  // parsed again.
  EXPECT_EQ(MgmtProduct::fromJson(Json::parse(fullJson.dump())), full);
}

TEST(MgmtProductRecord, StoredFormDefaultsAndWrongKinds) {
  const MgmtProduct defaults = MgmtProduct::fromJson(Json::parse(R"({"name": "Tea", "group": "Products",
      "syncStatus": "archived", "createdAt": "not a time", "code": 7.9})"));
  EXPECT_EQ(defaults.code, 7);
  EXPECT_TRUE(defaults.active);
  EXPECT_EQ(defaults.syncStatus, SyncStatus::synced);
  EXPECT_EQ(defaults.createdAt, std::nullopt);
  EXPECT_EQ(defaults.barcode, "");
  EXPECT_EQ(defaults.stock, std::nullopt);

  // Stored records are read strictly: "7" is accepted as an id from the back end but refused here
  // as a code. The 1e30 lies far beyond the qint64 limit of about 9.2e18, and converting such a
  // double to an integer is undefined in C++, so it has to be refused first.
  for (const char* bad : {R"({"code": "7"})", R"({"cost": "1"})", R"({"active": 1})", R"({"addonGroupIds": 3})",
                          R"({"addonGroupIds": ["3"]})", R"({"stock": "2"})", R"({"syncStatus": 1})",
                          R"({"code": 1e30})"}) {
    EXPECT_THROW(MgmtProduct::fromJson(Json::parse(bad)), RecordFormatError) << bad;
  }
}

TEST(MgmtProductRecord, CopyWithMarksPending) {
  MgmtProduct p = fromApi(R"({"id": 7, "product_name": "Tea", "price": 10, "barcode": "111", "stock": 5,
      "category_id": 4})");
  const QDateTime now(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
  // Group and time are passed on each call, and fields not named in the braces keep their old
  // value. Designated initialisers must follow the declaration order of the struct, so reordering
  // its members can stop this line from compiling.
  const MgmtProduct changed = p.copyWith("Drinks", now, {.name = "Green tea", .categoryId = "6"});
  EXPECT_EQ(changed.group, "Drinks");
  EXPECT_EQ(changed.updatedAt, now);
  EXPECT_EQ(changed.name, "Green tea");
  EXPECT_EQ(changed.categoryId, "6");
  EXPECT_EQ(changed.barcode, "111");
  EXPECT_EQ(changed.stock, 5);
  EXPECT_EQ(changed.code, 7);
  // The source was synced; an edited copy turns pending.
  EXPECT_EQ(changed.syncStatus, SyncStatus::pending);
  EXPECT_EQ(p.copyWith("Products", std::nullopt).categoryId, "4");
}

TEST(MgmtProductMapper, FromSellingProduct) {
  Product product;
  product.id = "P-1";
  product.productNo = "15";
  product.name = "Tea";
  product.price = 115;
  product.vatRate = 15;
  product.barcode = "628";
  product.unit = "cup";
  product.categoryId = "4";
  product.addonGroupIds = {3};
  product.sortOrder = 2;
  product.imageUrl = "https://cdn.test/tea.png";
  const MgmtProduct p = MgmtProductMapper::fromPosProduct(product, "Drinks");
  EXPECT_EQ(p.code, 15);
  // Worked back from the price with VAT, 115 / 1.15, about 100. The expected value is left as a
  // division because the comparison is exact.
  EXPECT_EQ(p.salePriceExTax, 115 / 1.15);
  EXPECT_EQ(p.salePrice, 115);
  EXPECT_EQ(p.taxes, "15%");
  EXPECT_EQ(p.taxCode, "");
  EXPECT_EQ(p.group, "Drinks");
  EXPECT_EQ(p.barcode, "628");
  EXPECT_EQ(p.unit, "cup");
  EXPECT_EQ(p.categoryId, "4");
  EXPECT_EQ(p.addonGroupIds, (std::vector<qint64>{3}));
  EXPECT_EQ(p.sortOrder, 2);
  EXPECT_EQ(p.imageUrl, "https://cdn.test/tea.png");
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.syncStatus, SyncStatus::synced);
  EXPECT_EQ(p.stock, std::nullopt);

  // A numeric id beats the product number, 21 over 15, and text in both gives code 0. An
  // excluding-VAT price of 0 counts as missing, so 23 at 7.5% becomes 23 / 1.075. A zero rate
  // gives an empty tax text.
  const struct {
    QString id;
    std::optional<QString> productNo;
    std::optional<double> exclVat;
    double price;
    double rate;
    qint64 code;
    double salePriceExTax;
    const char* taxes;
  } cases[] = {
      {"21", QString("15"), 100, 115, 15, 21, 100, "15%"},
      {"x", std::nullopt, std::nullopt, 20, 0, 0, 20, ""},
      {"x", QString("y"), 0, 23, 7.5, 0, 23 / 1.075, "7.5%"},
      {"x", std::nullopt, std::nullopt, 0, 15, 0, 0, "15%"},
  };
  for (const auto& c : cases) {
    Product q;
    q.id = c.id;
    q.productNo = c.productNo;
    q.priceExclVat = c.exclVat;
    q.price = c.price;
    q.vatRate = c.rate;
    const MgmtProduct m = MgmtProductMapper::fromPosProduct(q, "G");
    EXPECT_EQ(m.code, c.code) << c.id.toStdString();
    EXPECT_EQ(m.salePriceExTax, c.salePriceExTax) << c.id.toStdString();
    EXPECT_EQ(m.taxes, c.taxes) << c.id.toStdString();
  }
}

TEST(NewProductDraft, IsAPlainValue) {
  NewProductDraft a;
  a.name = "Tea";
  a.addonGroupIds = {3};
  a.imageBytes = QByteArray("png");
  NewProductDraft b = a;
  EXPECT_EQ(a, b);
  // The copy differs from the original in the image bytes alone, which shows that equality covers
  // them and that changing the copy leaves the original as it was.
  b.imageBytes = QByteArray("jpg");
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace orvo
