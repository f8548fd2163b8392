/*
 * Turns a list of products into the table's cells and the search's results. The columns and
 * cellText() are tied together by the column ids: an id that cellText() does not know gives an
 * empty cell. Search and table are tied together by positions: the index holds one record per
 * product in list order, searchedProductRows() returns positions in that list, and
 * ProductTableSource reaches its products through them.
 */
#include "features/management/widgets/products/product_table_source.h"

#include <QThreadPool>

#include <numeric>

#include "core/localization/labels.h"
#include "core/search/product_search_index.h"
#include "core/utils/money.h"
#include "features/management/providers/mgmt_products_provider.h"

namespace orvo {

QList<ManagementTableColumn> productTableColumns() {
  struct Def {
    const char* id;
    double width;
    bool centred;
    bool right;
  };
  // The order here is the order of the returned columns. The ids are matched again in cellText()
  // and sortText(), so a renamed id has to change there too.
  static const Def defs[] = {{"code", 44, true, false},     {"name", 100, false, false},   {"group", 88, false, false},
                             {"barcode", 120, false, false}, {"cost", 70, false, true},     {"saleEx", 100, false, true},
                             {"taxes", 60, true, false},     {"salePrice", 80, false, true}, {"active", 54, true, false},
                             {"kotPrinter", 110, false, false}, {"unit", 50, false, false}, {"created", 120, false, false},
                             {"updated", 120, false, false}};
  QList<ManagementTableColumn> columns;
  for (const Def& d : defs) {
    const QString id = QString::fromLatin1(d.id);
    columns.append({.id = id,
                    .label = tableColumnLabel(QStringLiteral("products"), id),
                    .width = d.width,
                    .centred = d.centred,
                    .rightAligned = d.right,
                    .bold = id == QStringLiteral("active")});
  }
  return columns;
}

QString formatProductAmount(double value) { return formatMoney(value); }

QString formatProductTime(const std::optional<QDateTime>& time) {
  if (!time) return {};
  return time->toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

std::shared_ptr<const ProductSearchIndex> productSearchIndex(const QList<MgmtProduct>& products) {
  std::vector<ProductSearchRecord> records;
  records.reserve(static_cast<std::size_t>(products.size()));
  // No product may be skipped: a match comes back as a record's position and is used as the
  // product's position. Leaving out the second of three would make a match on the third point at
  // the second.
  for (const MgmtProduct& p : products) {
    records.push_back({.code = QString::number(p.code), .name = p.name, .barcode = p.barcode, .group = p.group});
  }
  return std::make_shared<const ProductSearchIndex>(std::move(records));
}

PendingProductSearchIndex productSearchIndexAside(QList<MgmtProduct> products) {
  // QThreadPool takes the task as a std::function, which has to be copyable. A promise can only be
  // moved, so the task holds it through a shared pointer.
  auto promise = std::make_shared<std::promise<std::shared_ptr<const ProductSearchIndex>>>();
  PendingProductSearchIndex pending = promise->get_future().share();
  // The worker holds its own copy of the list; the page's copy may change meanwhile.
  QThreadPool::globalInstance()->start([promise, products = std::move(products)] {
    try {
      promise->set_value(productSearchIndex(products));
    } catch (...) {
      // A failure travels through the future and is thrown again from its get(), instead of
      // escaping on the pool's thread.
      promise->set_exception(std::current_exception());
    }
  });
  return pending;
}

std::vector<int> searchedProductRows(const QList<MgmtProduct>& products, const QString& query, ProductSearchMode mode,
                                     std::shared_ptr<const ProductSearchIndex>& index) {
  std::vector<int> rows;
  // Tested before the index is touched: for three products a query of two spaces gives 0, 1, 2 and
  // builds no index.
  if (query.trimmed().isEmpty()) {
    rows.resize(static_cast<std::size_t>(products.size()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
  }
  if (!index) index = productSearchIndex(products);
  const std::vector<std::size_t> found = index->matching(query, mode);
  rows.reserve(found.size());
  for (const std::size_t at : found) rows.push_back(static_cast<int>(at));
  return rows;
}

ProductTableSource::ProductTableSource(QList<MgmtProduct> products, QHash<QString, QString> kotLabels,
                                       QString kotDefaultLabel)
    : ProductTableSource(products, std::vector<int>(), std::move(kotLabels), std::move(kotDefaultLabel)) {
  // The constructor called above has already set products_, so its size is known here.
  rows_.resize(static_cast<std::size_t>(products_.size()));
  std::iota(rows_.begin(), rows_.end(), 0);
}

// Each entry of rows has to be a position in products, because product() uses it directly as an
// index into the list.
ProductTableSource::ProductTableSource(QList<MgmtProduct> products, std::vector<int> rows,
                                       QHash<QString, QString> kotLabels, QString kotDefaultLabel)
    : products_(std::move(products)),
      rows_(std::move(rows)),
      kotLabels_(std::move(kotLabels)),
      kotDefault_(std::move(kotDefaultLabel)) {}

QString ProductTableSource::cellText(int row, const QString& id) const {
  const MgmtProduct& p = product(row);
  if (id == u"code") return QString::number(p.code);
  if (id == u"name") return p.name;
  if (id == u"group") return p.group;
  if (id == u"kotPrinter") return kotPrinterLabelForProduct(p.categoryId, p.group, kotLabels_, kotDefault_);
  if (id == u"barcode") return p.barcode;
  if (id == u"cost") return formatProductAmount(p.cost);
  if (id == u"saleEx") return formatProductAmount(p.salePriceExTax);
  if (id == u"taxes") return p.taxes;
  if (id == u"salePrice") return formatProductAmount(p.salePrice);
  if (id == u"active") return p.active ? QStringLiteral("✓") : QString();
  if (id == u"unit") return p.unit;
  if (id == u"created") return formatProductTime(p.createdAt);
  if (id == u"updated") return formatProductTime(p.updatedAt);
  // The grip of a row's drag handle in reorder mode.
  if (id == u"__handle") return QStringLiteral("\u2261");
  return {};
}

// Only the two times need a text other than the shown one: as text 05-03-2024 comes before
// 06-01-2023, while 2024-03-05 comes after 2023-01-06. A missing time gives an empty text.
QString ProductTableSource::sortText(int row, const QString& id) const {
  const MgmtProduct& p = product(row);
  if (id == u"created") return p.createdAt ? p.createdAt->toString(Qt::ISODateWithMs) : QString();
  if (id == u"updated") return p.updatedAt ? p.updatedAt->toString(Qt::ISODateWithMs) : QString();
  return cellText(row, id);
}

ManagementCellEmphasis ProductTableSource::cellEmphasis(int, const QString&) const { return {}; }

}  // namespace orvo
