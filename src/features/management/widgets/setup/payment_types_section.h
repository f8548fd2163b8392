#pragma once

// The payment types section of the back office: three built-in payment types (cash, card and check) with
// their fixed properties. It reads and writes nothing: the list is the section's own constant, no tool has
// an action, and the payment methods the selling side offers come from the back end untouched.
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

#include "core/models/mgmt_payment_type.h"
#include "features/management/widgets/shared/management_table_model.h"

namespace orvo {

class ManagementTable;
class ManagementToolbarRow;

// Cash, Card and Check, in this order.
QList<MgmtPaymentType> builtInPaymentTypes();
QString paymentTypeCellValue(const MgmtPaymentType& type, const QString& columnId);
QList<ManagementTableColumn> paymentTypeTableColumns();
std::shared_ptr<ManagementTableSource> makePaymentTypeRows(QList<MgmtPaymentType> types);

class ManagementPaymentTypesView : public QWidget {
  Q_OBJECT

public:
  explicit ManagementPaymentTypesView(QWidget* parent = nullptr);

  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementTable* table() const { return table_; }
  QString selectedName() const { return selectedName_; }
  void select(const QString& name);

private:
  ManagementToolbarRow* toolbar_;
  ManagementTable* table_;
  QString selectedName_;
};

}  // namespace orvo
