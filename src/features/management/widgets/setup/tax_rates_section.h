#pragma once

// The tax rates section of the back office: the branch's tax codes as the back end defines them, read-only.
// Its one working tool reloads them (MgmtTaxRatesNotifier::syncWithCloud); the table is keyed by code.
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

#include "core/models/mgmt_tax_rate.h"
#include "features/management/widgets/shared/management_table_model.h"

namespace orvo {

class Consumer;
class ManagementSectionFrame;
class ManagementTable;
class ManagementToolbarRow;
class ProviderContainer;

QString taxRateCellValue(const MgmtTaxRate& rate, const QString& columnId);
QList<ManagementTableColumn> taxRateTableColumns();
std::shared_ptr<ManagementTableSource> makeTaxRateRows(QList<MgmtTaxRate> rates);

class ManagementTaxRatesView : public QWidget {
  Q_OBJECT

public:
  explicit ManagementTaxRatesView(ProviderContainer& container, QWidget* parent = nullptr);

  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementSectionFrame* frame() const { return frame_; }
  ManagementTable* table() const { return table_; }
  QString selectedCode() const { return selectedCode_; }

  void select(const QString& code);
  void reload();

private:
  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  ManagementTable* table_;
  QString selectedCode_;
};

}  // namespace orvo
