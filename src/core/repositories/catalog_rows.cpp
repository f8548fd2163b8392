/*
 * Translates products, categories and add-on groups between the model types and flat rows, and
 * moves those rows in and out of SQLite statements. On the way to the cache a model goes through
 * its toRow function and then the bind function of the matching insert; products and categories
 * come back through a read function and then fromRow. Nested lists travel as JSON text in a single
 * column. Column lists, inserts, bind numbers, read indexes and column kinds agree by position
 * alone, so a column that is added or moved has to change in all of them together.
 */
#include "core/repositories/catalog_rows.h"

#include <QStringList>

#include <algorithm>

#include "core/models/addon_group_codec.h"
#include "core/models/product_packaging_codec.h"
#include "core/repositories/catalog_names.h"
#include "core/repositories/sql_columns.h"

namespace orvo {

namespace {

// Folds absent, empty and whitespace-only text into the same nullopt, so callers test for presence
// only. "  Tea " comes back as "Tea".
std::optional<QString> nonBlankTrimmed(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

namespace {

// How many distinct add-on group lists a codec remembers. A catalogue has a handful; the bound keeps a
// catalogue of all-different lists from growing the memory without gain.
constexpr std::size_t kRememberedGroupLists = 8;
// The bound holds for each map of decoded texts on its own. A full map drops nothing: the texts it
// has stay remembered, and each new one is decoded again whenever it turns up.
constexpr std::size_t kRememberedGroupTexts = 256;

// Looks a stored text up by its exact characters and decodes it only when it is not found, so two
// texts that differ in spacing alone take two entries. A NULL column has no text to serve as a key
// and goes straight to the decoder. The result is a copy, so a caller may change its product's
// list without touching the remembered one.
template <typename Value, typename Decode>
Value decodeRemembered(std::unordered_map<std::string, Value>& remembered, const std::optional<std::string>& text,
                       Decode decode) {
  if (!text) return decode(text);
  const auto found = remembered.find(*text);
  if (found != remembered.end()) return found->second;
  Value value = decode(text);
  if (remembered.size() < kRememberedGroupTexts) remembered.emplace(*text, value);
  return value;
}

}  // namespace

// The codec lives for this one call and so remembers nothing for the next; a loop over many
// products should keep one ProductRowCodec and call that.
ProductRow productToRow(const CatalogScope& scope, const Product& product) {
  return ProductRowCodec().toRow(scope, product);
}

Product productFromRow(const ProductRow& row) { return ProductRowCodec().fromRow(row); }

// Besides building the row, this may add to the codec's memory of encoded lists, so one codec must
// not be used from two threads at once without a lock.
ProductRow ProductRowCodec::toRow(const CatalogScope& scope, const Product& product) {
  ProductRow row;
  row.id = product.id;
  row.companyId = scope.companyId;
  row.branchId = scope.branchId;
  row.categoryId = product.categoryId;
  row.name = product.name;
  row.nameEn = product.nameEn;
  row.nameAr = product.nameAr;
  row.price = product.price;
  // Presence is tested, not value: a stored price of 0 excluding VAT is kept as 0 and not worked
  // out again.
  if (product.priceExclVat) {
    row.priceExclVat = product.priceExclVat;
  } else if (product.vatRate > 0 && product.price > 0) {
    // The rate is a percentage contained in the price: 115 at a rate of 15 gives 115 / 1.15 = 100.
    // The check above keeps a zero or negative rate out of this division.
    row.priceExclVat = product.price / (1 + product.vatRate / 100);
  } else {
    row.priceExclVat = product.price;
  }
  row.vatRate = product.vatRate;
  row.taxCode = product.taxCode;
  row.barcode = product.barcode;
  row.productNo = product.productNo;
  row.imageUrl = product.imageUrl;
  row.unit = product.unit;
  row.displayPrice = product.displayPrice;
  row.displayPriceInclVat = product.displayPriceInclVat;

  // The lists are compared in full, one entry after the other, which stays cheap because at most
  // kRememberedGroupLists entries are held. A ninth different list is encoded afresh for each
  // product that has it.
  const auto encoded = std::find_if(encodedGroups_.begin(), encodedGroups_.end(),
                                    [&](const auto& entry) { return entry.first == product.addonGroups; });
  if (encoded != encodedGroups_.end()) {
    row.addonGroupsJson = encoded->second;
  } else {
    row.addonGroupsJson = encodeAddonGroups(product.addonGroups);
    if (encodedGroups_.size() < kRememberedGroupLists) encodedGroups_.emplace_back(product.addonGroups, row.addonGroupsJson);
  }
  // The product's own ids win even when they differ from those of its groups. With no own ids,
  // groups 4 and 9 give the ids 4 and 9 in that order; with neither, an empty list is encoded.
  if (!product.addonGroupIds.empty()) {
    row.addonGroupIdsJson = encodeAddonGroupIds(product.addonGroupIds);
  } else {
    std::vector<qint64> ids;
    ids.reserve(product.addonGroups.size());
    for (const AddonGroup& group : product.addonGroups) ids.push_back(group.id);
    row.addonGroupIdsJson = encodeAddonGroupIds(ids);
  }
  row.packagingsJson = encodePackagings(product.packagings);
  row.matchedPackagingJson = encodeMatchedPackaging(product.matchedPackaging);
  row.isService = product.isService ? 1 : 0;
  // The search text is derived from the product each time a row is made and fromRow does not read
  // it back, so code that changes a name, barcode or number directly in the table would leave it
  // stale.
  row.searchText = buildProductSearchText(product);
  row.sortOrder = product.sortOrder;
  return row;
}

Product ProductRowCodec::fromRow(const ProductRow& row) {
  Product product;
  product.id = row.id;
  product.nameEn = row.nameEn;
  product.nameAr = row.nameAr;
  // The stored name stands; only a blank one is made up from the English, then the Arabic name.
  const QString name = row.name.trimmed();
  product.name = name.isEmpty() ? localizedCatalogName(QStringLiteral("en"), name, row.nameAr, row.nameEn) : name;
  // NULL turns into a plain default where the product has no way to say "absent", such as 0 here
  // and an empty text for the tax code. Fields that are optional in the product, such as the price
  // excluding VAT, keep the difference.
  product.price = row.price.value_or(0);
  product.priceExclVat = row.priceExclVat;
  product.vatRate = row.vatRate.value_or(0);
  product.taxCode = row.taxCode.value_or(QString());
  product.barcode = row.barcode.value_or(QString());
  product.productNo = row.productNo;
  product.categoryId = row.categoryId;
  product.imageUrl = row.imageUrl;
  product.unit = row.unit.value_or(QString());
  product.displayPrice = row.displayPrice;
  product.displayPriceInclVat = row.displayPriceInclVat;
  // Groups and ids have separate memories, since the same text, for example an empty list, decodes
  // to a different type in each.
  product.addonGroups = decodeRemembered(decodedGroups_, row.addonGroupsJson, decodeAddonGroups);
  product.addonGroupIds = decodeRemembered(decodedGroupIds_, row.addonGroupIdsJson, decodeAddonGroupIds);
  product.sortOrder = row.sortOrder.value_or(0);
  // The packagings must be decoded before takeBasePackagingPrice is called at the end, because
  // that step takes the price from them.
  product.packagings = decodePackagings(row.packagingsJson);
  product.matchedPackaging = decodeMatchedPackaging(row.matchedPackagingJson);
  // Only a stored 1 marks a service; NULL and other numbers mean an ordinary product.
  product.isService = row.isService.value_or(0) == 1;
  // A row stored before the prices were taken from the base packaging may still hold the product's own. Which of
  // a record's two prices sells was settled when the record came in: the rate a cached tax code gives a row
  // changes its rate only, never its price.
  product.takeBasePackagingPrice();
  return product;
}

// Lower-cases the joined text as a whole, so a search term has to be lower-cased too before it is
// compared. The name "Tea" with product number "A7" and id "12" gives "tea a7 12".
QString buildProductSearchText(const Product& product) {
  QStringList parts{product.name};
  if (const std::optional<QString> english = nonBlankTrimmed(product.nameEn)) parts << *english;
  if (const std::optional<QString> arabic = nonBlankTrimmed(product.nameAr)) parts << *arabic;
  if (!product.barcode.isEmpty()) parts << product.barcode;
  if (product.productNo && !product.productNo->isEmpty()) parts << *product.productNo;
  if (!product.id.isEmpty()) parts << product.id;
  return parts.join(QLatin1Char(' ')).toLower();
}

// Values are stored as they stand; the trimming of the printer id happens on the way back, in
// categoryFromRow.
CategoryRow categoryToRow(const CatalogScope& scope, const PosCategory& category) {
  return CategoryRow{.id = category.id,
                     .companyId = scope.companyId,
                     .branchId = scope.branchId,
                     .name = category.name,
                     .nameEn = category.nameEn,
                     .nameAr = category.nameAr,
                     .isActive = category.isActive ? 1 : 0,
                     .productsCount = category.productsCount,
                     .sortOrder = category.sortOrder,
                     .kotPrinterId = category.kotPrinterId};
}

PosCategory categoryFromRow(const CategoryRow& row) {
  PosCategory category;
  category.id = row.id;
  category.name = row.name;
  category.nameEn = row.nameEn;
  category.nameAr = row.nameAr;
  // A NULL flag counts as 1, so a row that never had the flag is shown as active, while a stored 0
  // is not.
  category.isActive = row.isActive.value_or(1) == 1;
  category.productsCount = row.productsCount.value_or(0);
  category.sortOrder = row.sortOrder.value_or(0);
  category.kotPrinterId = nonBlankTrimmed(row.kotPrinterId);
  return category;
}

// The id is written twice, as the row's key and within the JSON. Reading trusts the one in the
// JSON, so the two must not be changed apart from each other.
AddonGroupRow addonGroupToRow(const CatalogScope& scope, const AddonGroup& group) {
  return AddonGroupRow{.id = QString::number(group.id),
                       .companyId = scope.companyId,
                       .branchId = scope.branchId,
                       .groupJson = QString::fromStdString(group.toJson().dump())};
}

std::optional<AddonGroup> addonGroupFromRow(const AddonGroupRow& row) {
  if (!row.groupJson || row.groupJson->trimmed().isEmpty()) return std::nullopt;
  // With exceptions off, a text that cannot be parsed gives a discarded value. That is not an
  // object either, so the next check turns away both broken JSON and valid JSON of another shape,
  // such as a list.
  const Json decoded = Json::parse(row.groupJson->toStdString(), nullptr, /*allow_exceptions=*/false);
  if (!decoded.is_object()) return std::nullopt;
  AddonGroup group = AddonGroup::fromJson(decoded);
  if (group.id <= 0) return std::nullopt;
  return group;
}

namespace catalog_sql {

// productRowOf and productColumnKinds address these columns by index from 0, so a column put in
// the middle shifts all the indexes after it.
const char* const kProductColumns =
    "id, company_id, branch_id, category_id, name, name_en, name_ar, price, price_excl_vat, vat_rate, tax_code, "
    "barcode, product_no, image_url, unit, display_price, display_price_incl_vat, addon_groups_json, "
    "addon_group_ids_json, packagings_json, matched_packaging_json, is_service, search_text, sort_order";

// Has 24 columns and 24 placeholders, bound by number in bindProductRow. REPLACE removes the
// conflicting row before it inserts, so a column left out here would fall back to its default
// instead of keeping its old value.
const char* const kInsertProduct =
    "INSERT OR REPLACE INTO pos_products (id, company_id, branch_id, category_id, name, name_en, name_ar, price, "
    "price_excl_vat, vat_rate, tax_code, barcode, product_no, image_url, unit, display_price, "
    "display_price_incl_vat, addon_groups_json, addon_group_ids_json, packagings_json, matched_packaging_json, "
    "is_service, search_text, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?)";

// The ten columns in the order readCategoryRow expects them.
const char* const kCategoryColumns =
    "id, company_id, branch_id, name, name_en, name_ar, is_active, products_count, sort_order, kot_printer_id";

const char* const kInsertCategory =
    "INSERT OR REPLACE INTO pos_categories (id, company_id, branch_id, name, name_en, name_ar, is_active, "
    "products_count, sort_order, kot_printer_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char* const kInsertAddonGroup =
    "INSERT OR REPLACE INTO pos_addon_groups (id, company_id, branch_id, group_json) VALUES (?, ?, ?, ?)";

// Parameters count from 1 while the columns of a read count from 0: the price is parameter 8 here
// and column 7 in productRowOf.
void bindProductRow(SQLite::Statement& s, const ProductRow& row) {
  sql::bindText(s, 1, row.id);
  sql::bindText(s, 2, row.companyId);
  sql::bindText(s, 3, row.branchId);
  sql::bindText(s, 4, row.categoryId);
  sql::bindText(s, 5, row.name);
  sql::bindText(s, 6, row.nameEn);
  sql::bindText(s, 7, row.nameAr);
  sql::bindReal(s, 8, row.price);
  sql::bindReal(s, 9, row.priceExclVat);
  sql::bindReal(s, 10, row.vatRate);
  sql::bindText(s, 11, row.taxCode);
  sql::bindText(s, 12, row.barcode);
  sql::bindText(s, 13, row.productNo);
  sql::bindText(s, 14, row.imageUrl);
  sql::bindText(s, 15, row.unit);
  sql::bindText(s, 16, row.displayPrice);
  sql::bindText(s, 17, row.displayPriceInclVat);
  // The four JSON fields are held as UTF-8 in std::string and use the matching bind, which spares
  // large texts a detour through QString.
  sql::bindUtf8(s, 18, row.addonGroupsJson);
  sql::bindUtf8(s, 19, row.addonGroupIdsJson);
  sql::bindUtf8(s, 20, row.packagingsJson);
  sql::bindUtf8(s, 21, row.matchedPackagingJson);
  sql::bindInteger(s, 22, row.isService);
  sql::bindText(s, 23, row.searchText);
  sql::bindInteger(s, 24, row.sortOrder);
}

namespace {

// A template so that a live statement and a copied row share one mapping of indexes to fields and
// cannot drift apart.
template <typename Source>
ProductRow productRowOf(Source& s) {
  ProductRow row;
  row.id = sql::text(s, 0);
  row.companyId = sql::text(s, 1);
  row.branchId = sql::text(s, 2);
  row.categoryId = sql::optionalText(s, 3);
  row.name = sql::text(s, 4);
  row.nameEn = sql::optionalText(s, 5);
  row.nameAr = sql::optionalText(s, 6);
  row.price = sql::optionalNumber(s, 7);
  row.priceExclVat = sql::optionalNumber(s, 8);
  row.vatRate = sql::optionalNumber(s, 9);
  row.taxCode = sql::optionalText(s, 10);
  row.barcode = sql::optionalText(s, 11);
  row.productNo = sql::optionalText(s, 12);
  row.imageUrl = sql::optionalText(s, 13);
  row.unit = sql::optionalText(s, 14);
  row.displayPrice = sql::optionalText(s, 15);
  row.displayPriceInclVat = sql::optionalText(s, 16);
  row.addonGroupsJson = sql::optionalUtf8(s, 17);
  row.addonGroupIdsJson = sql::optionalUtf8(s, 18);
  row.packagingsJson = sql::optionalUtf8(s, 19);
  row.matchedPackagingJson = sql::optionalUtf8(s, 20);
  row.isService = sql::optionalInteger(s, 21);
  row.searchText = sql::text(s, 22);
  row.sortOrder = sql::optionalInteger(s, 23);
  return row;
}

}  // namespace

ProductRow readProductRow(SQLite::Statement& statement) { return productRowOf(statement); }

ProductRow readProductRow(const sql::CopiedRows::Row& row) { return productRowOf(row); }

// Tells the copying code how to take each column, so that productRowOf finds numbers where it asks
// for numbers. It has to follow kProductColumns in length and order.
std::vector<sql::ColumnKind> productColumnKinds() {
  using sql::ColumnKind;
  std::vector<ColumnKind> kinds(24, ColumnKind::text);
  // The indexes are price, price_excl_vat and vat_rate, then is_service and sort_order; the other
  // columns stay text.
  for (const int number : {7, 8, 9, 21, 23}) kinds[static_cast<std::size_t>(number)] = ColumnKind::number;
  return kinds;
}

// The numbers follow the column order of kInsertCategory, up to the printer id at 10, which
// readCategoryRow reads at index 9.
void bindCategoryRow(SQLite::Statement& s, const CategoryRow& row) {
  sql::bindText(s, 1, row.id);
  sql::bindText(s, 2, row.companyId);
  sql::bindText(s, 3, row.branchId);
  sql::bindText(s, 4, row.name);
  sql::bindText(s, 5, row.nameEn);
  sql::bindText(s, 6, row.nameAr);
  sql::bindInteger(s, 7, row.isActive);
  sql::bindInteger(s, 8, row.productsCount);
  sql::bindInteger(s, 9, row.sortOrder);
  sql::bindText(s, 10, row.kotPrinterId);
}

CategoryRow readCategoryRow(SQLite::Statement& s) {
  CategoryRow row;
  row.id = sql::text(s, 0);
  row.companyId = sql::text(s, 1);
  row.branchId = sql::text(s, 2);
  row.name = sql::text(s, 3);
  row.nameEn = sql::optionalText(s, 4);
  row.nameAr = sql::optionalText(s, 5);
  row.isActive = sql::optionalInteger(s, 6);
  row.productsCount = sql::optionalInteger(s, 7);
  row.sortOrder = sql::optionalInteger(s, 8);
  row.kotPrinterId = sql::optionalText(s, 9);
  return row;
}

// Follows the four columns of kInsertAddonGroup.
void bindAddonGroupRow(SQLite::Statement& s, const AddonGroupRow& row) {
  sql::bindText(s, 1, row.id);
  sql::bindText(s, 2, row.companyId);
  sql::bindText(s, 3, row.branchId);
  sql::bindText(s, 4, row.groupJson);
}

}  // namespace catalog_sql

}  // namespace orvo
