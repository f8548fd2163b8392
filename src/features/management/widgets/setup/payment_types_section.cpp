/*
 * Turns a fixed list of payment types into a read-only table page. One column table,
 * kPaymentTypeColumns, drives the headers, the widths and the choice of tick columns, while
 * paymentTypeCellValue supplies the text for the same ids. The view wraps the built-in list in a
 * row source once, in its constructor, and hands it to the table. After that only the selection
 * changes: a clicked row comes back through select() as its row key, which is the payment type's
 * name.
 */
#include "features/management/widgets/setup/payment_types_section.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"

namespace orvo {
namespace {

// Written by paymentTypeCellValue and compared again in cellEmphasis, so both must use this one
// constant for ticks to turn bold.
const QString kPaymentTypeTick = QStringLiteral("✓");

struct PaymentTypeColumnDef {
  const char* id;
  double width;
  bool centred;
  bool check;
};

// The order here is the column order on screen. Each id needs a matching branch in
// paymentTypeCellValue; without one the column still gets its header but its cells stay empty.
const PaymentTypeColumnDef kPaymentTypeColumns[] = {
    {"name", 120, false, false},          {"position", 64, true, false},      {"code", 64, true, false},
    {"enabled", 64, true, true},          {"quickPayment", 96, true, true},   {"customerRequired", 110, true, true},
    {"changeAllowed", 100, true, true},   {"markPaid", 150, true, true},      {"printReceipt", 88, true, true},
    {"shortcutKey", 88, true, false},
};

// An id that is not in the column table counts as a plain text column.
bool isPaymentTypeCheckColumn(const QString& columnId) {
  for (const PaymentTypeColumnDef& def : kPaymentTypeColumns) {
    if (columnId == QLatin1String(def.id)) return def.check;
  }
  return false;
}

class PaymentTypeRowsSource final : public ManagementTableSource {
public:
  explicit PaymentTypeRowsSource(QList<MgmtPaymentType> types) : types_(std::move(types)) {}
  int rowCount() const override { return static_cast<int>(types_.size()); }
  // The name is the key of a row, so two types with the same name could not be told apart by the
  // selection.
  QString rowKey(int row) const override { return types_[row].name; }
  QString cellText(int row, const QString& columnId) const override {
    return paymentTypeCellValue(types_[row], columnId);
  }
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override {
    // Both tests are needed: a tick column that is off yields empty text and stays plain, and a
    // text column stays plain whatever it holds. Cash under "changeAllowed" gives the tick and is
    // bold.
    return {.bold = isPaymentTypeCheckColumn(columnId) && cellText(row, columnId) == kPaymentTypeTick};
  }

private:
  QList<MgmtPaymentType> types_;
};

// A white page under the toolbar.
class PaymentTypesPage final : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
  }
};

}  // namespace

// Fields not named here keep the defaults of MgmtPaymentType. The rows follow the order of this
// list; position is only a value shown in its own column.
QList<MgmtPaymentType> builtInPaymentTypes() {
  return {
      {.name = QStringLiteral("Cash"), .position = 1, .changeAllowed = true},
      {.name = QStringLiteral("Card"), .position = 2},
      {.name = QStringLiteral("Check"), .position = 3},
  };
}

// Flags become a tick or an empty string, and an unknown column id gives an empty string too.
QString paymentTypeCellValue(const MgmtPaymentType& type, const QString& columnId) {
  const auto tick = [](bool on) { return on ? kPaymentTypeTick : QString(); };
  if (columnId == u"name") return type.name;
  if (columnId == u"position") return QString::number(type.position);
  if (columnId == u"code") return type.code;
  if (columnId == u"enabled") return tick(type.enabled);
  if (columnId == u"quickPayment") return tick(type.quickPayment);
  if (columnId == u"customerRequired") return tick(type.customerRequired);
  if (columnId == u"changeAllowed") return tick(type.changeAllowed);
  if (columnId == u"markPaid") return tick(type.markTransactionAsPaid);
  if (columnId == u"printReceipt") return tick(type.printReceipt);
  if (columnId == u"shortcutKey") return type.shortcutKey;
  return {};
}

QList<ManagementTableColumn> paymentTypeTableColumns() {
  QList<ManagementTableColumn> columns;
  for (const PaymentTypeColumnDef& def : kPaymentTypeColumns) {
    const QString id = QString::fromLatin1(def.id);
    columns << ManagementTableColumn{.id = id, .label = tableColumnLabel(QStringLiteral("payment_types"), id),
                                     .width = def.width, .centred = def.centred};
  }
  return columns;
}

std::shared_ptr<ManagementTableSource> makePaymentTypeRows(QList<MgmtPaymentType> types) {
  return std::make_shared<PaymentTypeRowsSource>(std::move(types));
}

ManagementPaymentTypesView::ManagementPaymentTypesView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("managementPaymentTypesView"));
  setProperty("sectionId", QStringLiteral("payment_types"));
  auto* page = new PaymentTypesPage(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolbar_ = new ManagementToolbarRow(paymentTypeTools(), 76, 96, page);
  layout->addWidget(toolbar_);
  table_ = new ManagementTable(page);
  table_->setObjectName(QStringLiteral("paymentTypesTable"));
  table_->setColumns(paymentTypeTableColumns());
  table_->setMinimumColumnWidth(48);
  table_->setShortenLabels(true);
  table_->setHeaderFontSizes(11, 11);
  table_->setSource(makePaymentTypeRows(builtInPaymentTypes()));
  // The stretch of 1 gives the table all the height the toolbar leaves.
  layout->addWidget(table_, 1);
  connect(table_, &ManagementTable::rowClicked, this, &ManagementPaymentTypesView::select);
}

void ManagementPaymentTypesView::select(const QString& name) {
  selectedName_ = name;
  table_->setSelectedKey(name);
}

}  // namespace orvo
