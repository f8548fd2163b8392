#pragma once

// The dialog that asks how much of one invoice line is returned and what happens to the returned stock,
// in the classic look (an alert with a drop-down of treatments) and the modern one (a card with treatment
// chips). It closes with the quantity and the treatment, or with nothing (cancel, the modern close, a tap
// on the backdrop).
#include <QFrame>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>

#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/transactions/return_line_qty_form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvo {

class PosReturnLineQtyPanel : public QFrame {
  Q_OBJECT

public:
  PosReturnLineQtyPanel(const InvoiceReturnLine& line, bool modern, std::function<void(std::any)> close,
                        QWidget* parent = nullptr);

  const ReturnLineQtyForm& form() const { return form_; }
  QLineEdit* quantityField() const { return field_; }
  // Closes with the answer when the input holds one; otherwise stays open without a message.
  void submit();

private:
  QWidget* stepper();
  QWidget* treatmentChoice();
  void syncStepper();
  void chooseTreatment(const QString& treatment);

  ReturnLineQtyForm form_;
  bool modern_;
  std::function<void(std::any)> close_;
  QLineEdit* field_ = nullptr;
  QPushButton* minus_ = nullptr;
  QPushButton* plus_ = nullptr;
  QComboBox* treatmentBox_ = nullptr;
  QList<QPushButton*> treatmentChips_;
};

// Over a blurred backdrop that a tap closes with nothing.
QCoro::Task<std::optional<ReturnLineQtyResult>> showReturnLineQtyDialog(const QWidget* context, InvoiceReturnLine line,
                                                                        bool useModern);

}  // namespace orvo
