#pragma once

// The cash movements of one cashier session inside its summary: the list (cash in green, cash out red)
// and, where they may be managed, an add area (amount, note, cash in or out) and per-row amount edits and
// deletes. Every change asks the cash-movement passcode, goes to the back end, lets the selling screens
// catch up (session state and cash movements) and then asks the summary to reload itself silently.
//
// One panel serves both looks. The modern look: managed whenever the settings allow cash in and out,
// chips instead of type buttons and no side totals, fields that stay enabled, its messages through the
// summary's toast, the selling screens refreshed after every change, and a delete that leaves the add
// fields as they are.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/models/cash_movement.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class MovementTypeChip;

class CashierSessionsApi;
class Consumer;
class ProviderContainer;

namespace session_ui {
class SpinnerButton;
}

enum class PosMovementMode { payIn, payOut };

class PosSessionMovementsPanel : public QWidget {
  Q_OBJECT

public:
  using ChangeCallback = std::function<QCoro::Task<void>()>;
  // A message for the cashier; `error` for failures and refusals.
  using Toast = std::function<void(const QString& message, bool error)>;

  PosSessionMovementsPanel(ProviderContainer& container, QString sessionId, QList<CashMovement> movements,
                           bool allowMovementEdits, bool modern, ChangeCallback onChanged, Toast toast,
                           QWidget* parent = nullptr);
  ~PosSessionMovementsPanel() override;

  // A silent reload's movements: the mode, the typed texts and an edit in progress stay.
  void setMovements(QList<CashMovement> movements);
  // The summary is loading: every control holds back.
  void setBusyInput(bool busy);

  bool isManaged() const;
  PosMovementMode mode() const { return mode_; }
  void setMode(PosMovementMode mode);
  QLineEdit* amountField() const { return amount_; }
  QLineEdit* noteField() const { return note_; }
  bool canAdd() const;
  bool isSaving() const { return saving_; }
  bool isRowBusy() const { return rowBusy_; }
  std::optional<qint64> editingId() const { return editingId_; }
  QString editText() const { return editText_; }
  const QList<CashMovement>& movements() const { return movements_; }

  void addMovement();
  void startEdit(const CashMovement& movement);
  void saveEdit(const CashMovement& movement);
  void cancelEdit();
  void confirmDelete(const CashMovement& movement);

  // The sums beside the type buttons: "+ " and the pay-ins, "− " and all others (each only above 0).
  static std::pair<double, double> sideTotals(const QList<CashMovement>& movements);

private:
  // One change of the movements as an add, an amount edit and a delete make it: the call to the back
  // end, whether the rows hold back while it runs (else the add area), the message once it went through
  // (a translation key) and what the panel clears then.
  struct Change {
    std::function<QCoro::Task<void>(CashierSessionsApi& api, QString sessionId)> send;
    bool rows = false;
    QString doneMessage;
    std::function<void(PosSessionMovementsPanel& panel)> whenDone;
  };
  // Runs a change once the passcode is granted: the selling screens catch up where they follow, then the
  // summary reloads; a failure is told and the panel frees its controls either way.
  static QCoro::Task<void> change(QPointer<PosSessionMovementsPanel> self, ProviderContainer* container, Change change);
  static QCoro::Task<void> remove(QPointer<PosSessionMovementsPanel> self, ProviderContainer* container,
                                  CashMovement movement, bool confirmFirst);
  // The session state and the cash movements after a change (only where the selling screens follow).
  static QCoro::Task<void> catchUp(ProviderContainer* container);
  QCoro::Task<bool> passcode();

  void setChanging(bool rows, bool busy);
  void rebuildList();
  void refresh();
  bool enableCashInOut() const;

  ProviderContainer& container_;
  QString sessionId_;
  QList<CashMovement> movements_;
  bool allowMovementEdits_;
  bool modern_;
  ChangeCallback onChanged_;
  Toast toast_;

  PosMovementMode mode_ = PosMovementMode::payIn;
  bool saving_ = false;
  bool rowBusy_ = false;
  bool busyInput_ = false;
  std::optional<qint64> editingId_;
  QString editText_;

  QWidget* addArea_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QLineEdit* note_ = nullptr;
  MovementTypeChip* payIn_ = nullptr;
  MovementTypeChip* payOut_ = nullptr;
  QLabel* inTotal_ = nullptr;
  QLabel* outTotal_ = nullptr;
  session_ui::SpinnerButton* addButton_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QPointer<QLineEdit> editField_;
  Consumer* consumer_ = nullptr;
  bool cashInOutEnabled_ = true;
};

}  // namespace orvo
