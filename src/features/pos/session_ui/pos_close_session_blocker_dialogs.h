#pragma once

// What keeps a session from closing, told to the cashier:
// - the open-invoices dialog, after the back end refused a close: each open invoice or held draft with
//   its release (drafts) or pay action, then close again once none is left, or close anyway;
// - the order-tabs dialog, before anything is sent: the order tabs that are open, to deal with first.
#include <QFrame>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <vector>

#include "core/models/open_invoice_blocker.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/session_ui/close_session_dialog_outcome.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvo {

namespace session_ui {
class SpinnerButton;
}

using PosBlockerRowAction = std::function<QCoro::Task<void>(OpenInvoiceBlocker)>;

// A row action or a close the cashier declined (the release's passcode was refused, the cash was not
// counted again): nothing was done, so the rows stay, without a message.
class PosBlockerActionDeclined : public std::exception {
public:
  const char* what() const noexcept override { return "declined"; }
};
using PosBlockerCloseAction = std::function<QCoro::Task<void>()>;

class PosCloseSessionOpenInvoicesDialog : public QFrame {
  Q_OBJECT

public:
  struct Actions {
    PosBlockerRowAction release;
    PosBlockerRowAction pay;
    PosBlockerCloseAction closeAnyway;
    PosBlockerCloseAction closeAgain;  // once no row is left
  };

  PosCloseSessionOpenInvoicesDialog(const QWidget* context, const QString& message, QList<OpenInvoiceBlocker> blockers,
                                    Actions actions, std::function<void(PosCloseSessionOpenInvoicesResult)> finish,
                                    QWidget* parent = nullptr);

  const QList<OpenInvoiceBlocker>& rows() const { return rows_; }
  QString errorText() const;
  bool isBusy() const { return rowBusy_ || closing_; }

  // The row's release or pay, as its button runs it.
  void runRowAction(int row, bool release);
  // The filled button: close anyway while rows remain, close again once none is left.
  void runClose();

private:
  static QCoro::Task<void> rowAction(QPointer<PosCloseSessionOpenInvoicesDialog> self, PosBlockerRowAction action,
                                     OpenInvoiceBlocker blocker);
  static QCoro::Task<void> closeAction(QPointer<PosCloseSessionOpenInvoicesDialog> self, PosBlockerCloseAction action);
  void rebuildRows();
  void refresh();
  void setError(const QString& text);
  void finish(bool closed);

  QList<OpenInvoiceBlocker> rows_;
  Actions actions_;
  std::function<void(PosCloseSessionOpenInvoicesResult)> finish_;
  bool rowBusy_ = false;
  bool closing_ = false;
  bool finished_ = false;

  QWidget* rowsBox_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* error_ = nullptr;
  QAbstractButton* headerClose_ = nullptr;
  QPushButton* back_ = nullptr;
  session_ui::SpinnerButton* close_ = nullptr;
  QList<QPushButton*> rowButtons_;
};

// The failure text of a row action or a close in the open-invoices dialog.
QString blockerFailureText(std::exception_ptr error);

class PosCloseSessionOrderTabsDialog : public QFrame {
  Q_OBJECT

public:
  PosCloseSessionOrderTabsDialog(const QWidget* context, const std::vector<OrderTabCloseBlocker>& blockers, bool modern,
                                 std::function<void()> close, QWidget* parent = nullptr);
};

}  // namespace orvo
