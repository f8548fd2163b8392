#pragma once

// What the open- and the close-session dialogs are built in: the card in the classic or the modern look,
// the title bar with its close control, a scrolling body that holds the dialog's own rows and then an
// inline error box, and the button bar (classic: the shared dialog footer; modern: cancel and a confirm
// button whose icon yields to a spinner while the step runs). A dialog names what sets it apart in a
// CashDialogTraits, adds its rows to body() and content(), then calls addButtons().
#include <QList>
#include <QString>

#include <functional>

#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look_icon.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvo {

class PosDialogFooter;

namespace session_ui {

class BusyLabelButton;

struct CashDialogTraits {
  QString name;  // the start of every object name: <name>Dialog, <name>Amount, <name>Error, <name>Confirm, ...
  LineIcon icon;                      // of the title bar
  LookIcon::Role modernIconColour;    // the modern title bar's icon colour
  QString title;
  QString confirmText;
  LineIcon modernConfirmIcon;
  QString modernConfirmVariant;       // "primary", "danger"
  PosDialogTone classicTone;
};

class CashDialogFrame {
public:
  // Sets `card` up and builds the title bar and the body; `onClose` runs from the close control and
  // from cancel.
  CashDialogFrame(QFrame* card, const QWidget* context, bool modern, CashDialogTraits traits, std::function<void()> onClose);
  CashDialogFrame(const CashDialogFrame&) = delete;
  CashDialogFrame& operator=(const CashDialogFrame&) = delete;

  QWidget* body() const { return body_; }
  QVBoxLayout* content() const { return content_; }
  // The cash amount field ("0", digits and "." only) in a row of the body's content; the modern look puts
  // a stepper beside it that moves the amount by 1, never below 0, keeping the decimals as typed (12.345
  // becomes 13.345, 12.50 becomes 13.50; an amount that does not read counts as 0).
  QLineEdit* addAmountRow();
  QLineEdit* amountField() const { return amount_; }

  // Ends the body with the error box and puts the buttons below it; `onConfirm` runs from confirm.
  void addButtons(const std::function<void()>& onConfirm);

  // While busy the close control and cancel hold back and confirm shows its spinner; the modern look
  // holds the amount back too.
  void setBusy(bool busy);
  // An empty text hides the error box.
  void setError(const QString& text);
  QString errorText() const;

private:
  QFrame* card_;
  bool modern_;
  CashDialogTraits traits_;
  std::function<void()> onClose_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QList<QAbstractButton*> steppers_;  // modern
  QWidget* errorBox_ = nullptr;
  QLabel* error_ = nullptr;
  QAbstractButton* headerClose_ = nullptr;
  PosDialogFooter* footer_ = nullptr;  // classic
  QPushButton* cancel_ = nullptr;      // modern
  BusyLabelButton* confirm_ = nullptr;  // modern
};

}  // namespace session_ui
}  // namespace orvo
