#pragma once

// The close-session dialog, in the classic and the modern look: the cash counted in the drawer. It runs
// the close step its opener hands it and ends with a CloseSessionDialogOutcome: success once the step
// completed, blocked (with the typed amount) when the back end refused for open invoices, cancelled
// from cancel and the close control. Any other failure stays in the dialog. A note, when given, is shown
// above the amount (why the cash is asked for again).
#include <QFrame>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

#include "features/pos/session_ui/cash_dialog_frame.h"
#include "features/pos/session_ui/close_session_dialog_outcome.h"

class QLineEdit;

namespace orvo {

using PosCloseSessionStep = std::function<QCoro::Task<void>(double)>;

class PosCloseSessionDialog : public QFrame {
  Q_OBJECT

public:
  PosCloseSessionDialog(const QWidget* context, PosCloseSessionStep close, bool modern,
                        std::function<void(CloseSessionDialogOutcome)> finish, QWidget* parent = nullptr,
                        const QString& note = {});

  QLineEdit* amountField() const { return frame_.amountField(); }
  QString errorText() const;
  bool isBusy() const { return busy_; }
  void submit();

private:
  static QCoro::Task<void> runClose(QPointer<PosCloseSessionDialog> self, PosCloseSessionStep close, double amount);
  void setBusy(bool busy);
  void setError(const QString& text);
  void finish(CloseSessionDialogOutcome outcome);

  PosCloseSessionStep close_;
  std::function<void(CloseSessionDialogOutcome)> finish_;
  bool busy_ = false;
  bool finished_ = false;

  session_ui::CashDialogFrame frame_;
};

}  // namespace orvo
