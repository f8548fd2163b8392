#pragma once

// The open-session dialog, in the classic and the modern look: the opening cash and, where the branch
// works in business shifts, the shift. It runs the open step its opener hands it, shows a failure
// inline and closes with true only once the step completed (false from cancel and the close control).
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/models/business_shift.h"
#include "features/pos/session_ui/cash_dialog_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvo {

class BusySpinner;

using PosShiftLoader = std::function<QCoro::Task<QList<BusinessShift>>()>;
// Opening cash and the chosen shift id (none: the automatic shift).
using PosOpenSessionStep = std::function<QCoro::Task<void>(double, std::optional<QString>)>;
// The name of the terminal this device holds now; none when it holds none.
using PosTerminalNamer = std::function<std::optional<QString>()>;

class PosOpenSessionDialog : public QFrame {
  Q_OBJECT

public:
  PosOpenSessionDialog(const QWidget* context, const QString& registerName, PosShiftLoader loadShifts,
                       PosOpenSessionStep open, bool modern, std::function<void(bool)> close,
                       QWidget* parent = nullptr);

  QLineEdit* amountField() const { return frame_.amountField(); }
  QString errorText() const;
  bool isBusy() const { return busy_; }
  bool isLoadingShifts() const { return loading_; }
  const QList<BusinessShift>& shifts() const { return shifts_; }
  const std::optional<QString>& selectedShiftId() const { return selectedShiftId_; }
  // Chooses a shift by id (none: the automatic one), as the drop-down or a chip does.
  void selectShift(const std::optional<QString>& shiftId);
  // The confirm button: checks the amount and runs the open step.
  void submit();
  // Where the dialog asks, after a failed open, which terminal the device holds now: the terminal line
  // follows it (and goes when there is none), so it never contradicts the failure shown below it.
  void setTerminalNamer(PosTerminalNamer namer) { terminalNamer_ = std::move(namer); }
  QLabel* terminalLine() const { return terminal_; }

private:
  static QCoro::Task<void> loadShifts(QPointer<PosOpenSessionDialog> self, PosShiftLoader loader);
  static QCoro::Task<void> runOpen(QPointer<PosOpenSessionDialog> self, PosOpenSessionStep open, double amount,
                                   std::optional<QString> shiftId);
  void showShiftChoice();
  void followTerminal();
  void setBusy(bool busy);
  void setError(const QString& text);
  void finish(bool opened);

  bool modern_;
  PosOpenSessionStep open_;
  std::function<void(bool)> close_;
  PosTerminalNamer terminalNamer_;
  QList<BusinessShift> shifts_;
  std::optional<QString> selectedShiftId_;
  bool loading_ = true;
  bool busy_ = false;
  bool finished_ = false;

  session_ui::CashDialogFrame frame_;
  QLabel* terminal_ = nullptr;
  QWidget* shiftArea_ = nullptr;
  BusySpinner* shiftSpinner_ = nullptr;
  QComboBox* shiftCombo_ = nullptr;
  QList<QToolButton*> shiftChips_;
};

}  // namespace orvo
