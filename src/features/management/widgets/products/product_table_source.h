#pragma once

// The rows of the products page's table: one back-office product each, under the 13 product columns.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/mgmt_product.h"
#include "core/search/product_search_mode.h"
#include "features/management/widgets/shared/management_table_model.h"

namespace orvo {

class ProductSearchIndex;

// The 13 columns with their widths and alignment, labels from "tables.products.<id>".
QList<ManagementTableColumn> productTableColumns();

// Two decimals, rounded, no grouping.
QString formatProductAmount(double value);
// day-month-year hour:minute as stored (05-03-2024 09:07); empty for none.
QString formatProductTime(const std::optional<QDateTime>& time);

// The rows are positions in the whole product list, which the source shares with the page rather than
// copies: a keystroke of the search lists thousands of rows.
// The search index of a product list (code, name, barcode and group of each), made when the list arrives.
std::shared_ptr<const ProductSearchIndex> productSearchIndex(const QList<MgmtProduct>& products);
// The same index made on a worker thread; the first search takes it, waiting only if it is not made yet.
using PendingProductSearchIndex = std::shared_future<std::shared_ptr<const ProductSearchIndex>>;
PendingProductSearchIndex productSearchIndexAside(QList<MgmtProduct> products);
// The products a search finds, as positions in `products`, ascending; a blank query finds every product.
// The wildcard search looks at the code, name, barcode and group. `index` is the list's search index:
// made here when empty, kept by the caller for the next keystroke while the list stays the same.
std::vector<int> searchedProductRows(const QList<MgmtProduct>& products, const QString& query, ProductSearchMode mode,
                                     std::shared_ptr<const ProductSearchIndex>& index);

class ProductTableSource final : public ManagementTableSource {
public:
  // Every product, in list order.
  ProductTableSource(QList<MgmtProduct> products, QHash<QString, QString> kotLabels, QString kotDefaultLabel);
  // The products at `rows` (positions in `products`), in that order.
  ProductTableSource(QList<MgmtProduct> products, std::vector<int> rows, QHash<QString, QString> kotLabels,
                     QString kotDefaultLabel);
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  QString rowKey(int row) const override { return QString::number(product(row).code); }
  QString cellText(int row, const QString& columnId) const override;
  // Times sort by their ISO form, so the order is the time's and not the day's number.
  QString sortText(int row, const QString& columnId) const override;
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override;
  const MgmtProduct& product(int row) const { return products_.at(rows_[static_cast<std::size_t>(row)]); }

private:
  QList<MgmtProduct> products_;
  std::vector<int> rows_;
  QHash<QString, QString> kotLabels_;
  QString kotDefault_;
};

}  // namespace orvo
