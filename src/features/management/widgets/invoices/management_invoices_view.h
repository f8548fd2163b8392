#pragma once

// The invoices section of the back office. It keeps no list of its own: it shows and drives the selling
// side's issued-invoice list (posTransactionsProvider), so the list, its paging and its filters are the
// ones of the selling screen's transaction list. Three search fields (customer name, phone, IRN) and the
// branch's custom fields narrow it at the back end 400 ms after the last change; the row actions are the
// selling side's invoice actions with their dialogs.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/models/invoice_custom_field_filter.h"
#include "core/models/invoice_record.h"
#include "features/management/widgets/shared/management_list_body.h"
#include "features/pos/checkout/pos_transactions_provider.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvo {

class Consumer;
class InvoicesTable;
class ManagementSectionFrame;
class ManagementToolbarRow;
class PosInvoiceCustomFieldsFilter;
class ProviderContainer;

class ManagementInvoicesView : public QWidget {
  Q_OBJECT

public:
  static constexpr int kSearchDelayMs = 400;

  explicit ManagementInvoicesView(ProviderContainer& container, QWidget* parent = nullptr);

  ManagementSectionFrame* frame() const { return frame_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  InvoicesTable* table() const { return table_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* irnField() const { return irn_; }
  QLabel* countLabel() const { return count_; }
  QPushButton* loadMoreButton() const { return body_->loadMoreButton(); }
  QPushButton* retryButton() const { return body_->retryButton(); }
  QLabel* errorLabel() const { return body_->errorLabel(); }
  PosInvoiceCustomFieldsFilter* customFieldsFilter() const { return customFields_; }
  // The pending search (active while a change waits for its pause).
  const QTimer* searchTimer() const { return searchTimer_; }
  QString selectedId() const { return selectedId_; }
  // The invoices shown: the list's invoices that pass its filters, in the list's order.
  const QList<InvoiceRecord>& visibleInvoices() const { return visible_; }

  void refresh();
  void scheduleSearch();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void redraw();
  void updateSwitches();
  void arrangeFilterBar();
  void runSearch();
  void showMessage(const QString& text, bool isError);

  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  QWidget* filterBar_;
  QBoxLayout* filterLayout_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* irn_;
  QLabel* count_;
  PosInvoiceCustomFieldsFilter* customFields_;
  ManagementListBody* body_;
  InvoicesTable* table_;
  QTimer* searchTimer_;
  CustomFieldValueList customValues_;
  PosTransactionsState state_;
  QList<InvoiceRecord> visible_;
  QString selectedId_;
  bool refreshing_ = false;
  bool phoneLayout_ = false;
};

}  // namespace orvo
