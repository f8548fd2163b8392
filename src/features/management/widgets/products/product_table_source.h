#pragma once

// The rows of the products page's table: one back-office product each, under the 13 product columns.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/mgmt_product.h"
#include "features/management/widgets/shared/management_table_model.h"

namespace orvo {

// The 13 columns with their widths and alignment, labels from "tables.products.<id>".
QList<ManagementTableColumn> productTableColumns();

// Two decimals, rounded, no grouping.
QString formatProductAmount(double value);
// day-month-year hour:minute as stored (05-03-2024 09:07); empty for none.
QString formatProductTime(const std::optional<QDateTime>& time);

class ProductTableSource final : public ManagementTableSource {
public:
  ProductTableSource(QList<MgmtProduct> products, QHash<QString, QString> kotLabels, QString kotDefaultLabel);
  int rowCount() const override { return static_cast<int>(products_.size()); }
  QString rowKey(int row) const override { return QString::number(products_[row].code); }
  QString cellText(int row, const QString& columnId) const override;
  // Times sort by their ISO form, so the order is the time's and not the day's number.
  QString sortText(int row, const QString& columnId) const override;
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override;
  const MgmtProduct& product(int row) const { return products_[row]; }

private:
  QList<MgmtProduct> products_;
  QHash<QString, QString> kotLabels_;
  QString kotDefault_;
};

}  // namespace orvo
