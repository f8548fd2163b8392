#pragma once

// How a product, a category and an add-on group become rows of the catalogue cache and back.
#include <QString>
#include <QtGlobal>

#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include <string>

#include "core/database/catalog_scope.h"
#include "core/models/addon_group.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/repositories/sql_columns.h"

namespace orvo {

// One row of pos_products. Reads tolerate NULL in every column (older or hand-edited files).
struct ProductRow {
  QString id;
  QString companyId;
  QString branchId;
  std::optional<QString> categoryId;
  QString name;
  std::optional<QString> nameEn;
  std::optional<QString> nameAr;
  std::optional<double> price;
  std::optional<double> priceExclVat;
  std::optional<double> vatRate;
  std::optional<QString> taxCode;
  std::optional<QString> barcode;
  std::optional<QString> productNo;
  std::optional<QString> imageUrl;
  std::optional<QString> unit;
  std::optional<QString> displayPrice;
  std::optional<QString> displayPriceInclVat;
  std::optional<std::string> addonGroupsJson;
  std::optional<std::string> addonGroupIdsJson;
  std::optional<std::string> packagingsJson;
  std::optional<std::string> matchedPackagingJson;
  std::optional<qint64> isService;
  QString searchText;
  std::optional<qint64> sortOrder;

  bool operator==(const ProductRow&) const = default;
};

// The product's row in the scope. The price excluding VAT is the product's own, else worked out from the
// price and a VAT rate above 0, else the price; the add-on group ids are the product's, else those of its
// groups.
ProductRow productToRow(const CatalogScope& scope, const Product& product);
// The product of a row: the name trimmed, falling back to the English and then the Arabic name; the
// stored JSON decoded (unreadable JSON gives empty lists and no matched packaging).
Product productFromRow(const ProductRow& row);

// productToRow and productFromRow for a whole catalogue: most products share one of a few add-on group
// lists, whose JSON each side makes once and reuses.
class ProductRowCodec {
public:
  ProductRow toRow(const CatalogScope& scope, const Product& product);
  Product fromRow(const ProductRow& row);

private:
  std::vector<std::pair<std::vector<AddonGroup>, std::optional<std::string>>> encodedGroups_;
  std::unordered_map<std::string, std::vector<AddonGroup>> decodedGroups_;
  std::unordered_map<std::string, std::vector<qint64>> decodedGroupIds_;
};
// The name, then the trimmed English and Arabic names, the barcode, the product number and the id (each
// left out when blank or empty), joined with blanks and lower-cased.
QString buildProductSearchText(const Product& product);

struct CategoryRow {
  QString id;
  QString companyId;
  QString branchId;
  QString name;
  std::optional<QString> nameEn;
  std::optional<QString> nameAr;
  std::optional<qint64> isActive;
  std::optional<qint64> productsCount;
  std::optional<qint64> sortOrder;
  std::optional<QString> kotPrinterId;

  bool operator==(const CategoryRow&) const = default;
};

CategoryRow categoryToRow(const CatalogScope& scope, const PosCategory& category);
// Active unless the stored flag is a number other than 1; the printer id trimmed, absent when empty.
PosCategory categoryFromRow(const CategoryRow& row);

struct AddonGroupRow {
  QString id;  // the group id as decimal text
  QString companyId;
  QString branchId;
  std::optional<QString> groupJson;

  bool operator==(const AddonGroupRow&) const = default;
};

AddonGroupRow addonGroupToRow(const CatalogScope& scope, const AddonGroup& group);
// Nothing for blank or unreadable JSON, JSON that is not an object, or a group without an id above 0.
std::optional<AddonGroup> addonGroupFromRow(const AddonGroupRow& row);

// The statements of these rows. The column lists are constants; values are always bound.
namespace catalog_sql {

// "INSERT OR REPLACE INTO pos_products (...) VALUES (?, ...)" with every column of ProductRow.
extern const char* const kInsertProduct;
// The columns of ProductRow in its order, for "SELECT <kProductColumns> FROM pos_products ...".
extern const char* const kProductColumns;
extern const char* const kInsertCategory;
extern const char* const kCategoryColumns;
extern const char* const kInsertAddonGroup;

// Binds every parameter of the matching insert.
void bindProductRow(SQLite::Statement& statement, const ProductRow& row);
void bindCategoryRow(SQLite::Statement& statement, const CategoryRow& row);
void bindAddonGroupRow(SQLite::Statement& statement, const AddonGroupRow& row);

// The current row of a SELECT of the matching columns.
ProductRow readProductRow(SQLite::Statement& statement);
// The same from a copied row; the rows are copied with productColumnKinds().
ProductRow readProductRow(const sql::CopiedRows::Row& row);
std::vector<sql::ColumnKind> productColumnKinds();
CategoryRow readCategoryRow(SQLite::Statement& statement);

}  // namespace catalog_sql

}  // namespace orvo
