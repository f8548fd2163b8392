#pragma once

// The rules of the return-line dialog, the same in both looks: how much of one invoice line comes back and
// what happens to the returned stock. A returnable quantity within 1e-6 of a whole number of at least 1 is
// chosen in whole units from 1 up to it (a stepper and a digits-only field that keeps its value in range);
// any other is typed as a decimal number that must lie above 0 and not above the returnable quantity.
#include <QString>
#include <QStringList>

#include <optional>

#include "core/services/invoice_lines.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"

namespace orvo {

class ReturnLineQtyForm {
public:
  explicit ReturnLineQtyForm(const InvoiceReturnLine& line);

  // The three treatments in the order they are offered, and their label keys.
  static const QStringList& treatments();
  static QString treatmentLabelKey(const QString& treatment);

  double maxQty() const { return maxQty_; }
  bool wholeQty() const { return wholeQty_; }
  int maxInt() const { return maxInt_; }
  int qty() const { return qty_; }
  const QString& treatment() const { return treatment_; }
  // The maximum as the texts show it: the whole maximum, else two decimals when it has a fraction (2.50).
  QString maxLabel() const;

  bool canDecrement() const { return qty_ > 1; }
  bool canIncrement() const { return qty_ < maxInt_; }
  void decrement();
  void increment();
  // A change of the whole-quantity field: text that reads as an integer becomes the quantity, kept within
  // 1..maxInt; answers the text the field must show instead when it differs from the kept value (typing
  // 9 with a maximum of 3 answers "3"), else none. Text that does not read changes nothing.
  std::optional<QString> takeFieldText(const QString& text);
  // An empty choice is ignored; any other word replaces the treatment.
  void setTreatment(const QString& treatment);

  // The answer for the field's text: the stepper's quantity for whole quantities; otherwise the typed
  // number ("," read as ".") when it lies above 0 and not above the returnable quantity, else none (the
  // dialog stays open).
  std::optional<ReturnLineQtyResult> submit(const QString& fieldText) const;

private:
  double maxQty_;
  bool wholeQty_;
  int maxInt_;
  int qty_ = 1;
  QString treatment_ = QStringLiteral("restock");
};

}  // namespace orvo
