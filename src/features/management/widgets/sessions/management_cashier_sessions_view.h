#pragma once

// The cashier sessions section of the back office: the branch's sessions newest first, twenty at a time
// (the cached newest twenty, then pages from the back end), each viewed in the session summary dialog
// (without adding cash movements) or printed as a session summary on the receipt printers. One print
// runs at a time; a print asked for meanwhile is ignored.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/models/cashier_session.h"
#include "features/management/providers/mgmt_cashier_sessions_provider.h"
#include "features/management/widgets/shared/management_list_body.h"

class QLabel;
class QPushButton;

namespace orvo {

class CashierSessionsTable;
class Consumer;
class ManagementSectionFrame;
class ManagementToolbarRow;
class ProviderContainer;

class ManagementCashierSessionsView : public QWidget {
  Q_OBJECT

public:
  explicit ManagementCashierSessionsView(ProviderContainer& container, QWidget* parent = nullptr);

  ManagementSectionFrame* frame() const { return frame_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  CashierSessionsTable* table() const { return table_; }
  QLabel* offlineNote() const { return offlineNote_; }
  bool showsOfflineNote() const;
  QPushButton* loadMoreButton() const { return body_->loadMoreButton(); }
  QPushButton* retryButton() const { return body_->retryButton(); }
  QLabel* errorLabel() const { return body_->errorLabel(); }
  QString printingId() const { return printingId_; }
  QString selectedId() const { return selectedId_; }

  void refresh();
  void viewSession(const CashierSession& session);
  void printSession(const CashierSession& session);

private:
  static QCoro::Task<> runView(QPointer<ManagementCashierSessionsView> self, ProviderContainer* container,
                               CashierSession session);
  static QCoro::Task<> runPrint(QPointer<ManagementCashierSessionsView> self, ProviderContainer* container,
                                CashierSession session);
  void redraw();
  void updateNote();
  void showMessage(const QString& text, bool isError);

  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  QLabel* offlineNote_;
  ManagementListBody* body_;
  CashierSessionsTable* table_;
  MgmtCashierSessionsState state_;
  bool offline_ = false;
  bool toolbarBusy_ = false;
  bool toolbarBuilt_ = false;
  QString printingId_;
  QString selectedId_;
};

}  // namespace orvo
