/*
 * Decides from one invoice line whether a return is counted in whole units or typed as a decimal,
 * and holds the choice until it is submitted. The constructor fixes the mode and the bounds; the
 * stepper and takeFieldText change qty_, which submit answers with in whole mode, while in decimal
 * mode submit reads the typed text instead. A returnable quantity that is not finite counts as 0,
 * so submit then accepts no number.
 */
#include "features/pos/transactions/return_line_qty_form.h"

#include <algorithm>
#include <cmath>

#include "core/utils/clamp_safe.h"

namespace orvo {

ReturnLineQtyForm::ReturnLineQtyForm(const InvoiceReturnLine& line)
    : maxQty_(std::isfinite(line.returnableQuantity) ? line.returnableQuantity : 0) {
  // 2.9999999 lies within 1e-6 of 3 and counts as whole; 0 is whole too but fails the lower bound
  // and falls to decimal mode.
  wholeQty_ = std::abs(maxQty_ - std::round(maxQty_)) < 0.000001 && maxQty_ >= 1;
  if (wholeQty_) {
    maxInt_ = static_cast<int>(std::min(std::round(maxQty_), 999999.0));
  } else {
    // The inner clamp keeps a huge value inside int before the cast. 0.5 truncates to 0 and is
    // raised to 1, so the range 1..maxInt_ in takeFieldText stays valid.
    maxInt_ = clampSafe(static_cast<int>(std::clamp(std::trunc(maxQty_), -1e9, 1e9)), 1, 999999);
  }
}

const QStringList& ReturnLineQtyForm::treatments() {
  static const QStringList kTreatments = {QStringLiteral("restock"), QStringLiteral("damaged"), QStringLiteral("none")};
  return kTreatments;
}

QString ReturnLineQtyForm::treatmentLabelKey(const QString& treatment) {
  return QStringLiteral("pos.transactions.inventory_") + treatment;
}

QString ReturnLineQtyForm::maxLabel() const {
  if (wholeQty_) return QString::number(maxInt_);
  if (maxQty_ != std::floor(maxQty_)) return QString::number(maxQty_, 'f', 2);
  return QString::number(static_cast<qint64>(maxQty_));
}

void ReturnLineQtyForm::decrement() {
  if (canDecrement()) --qty_;
}

void ReturnLineQtyForm::increment() {
  if (canIncrement()) ++qty_;
}

std::optional<QString> ReturnLineQtyForm::takeFieldText(const QString& text) {
  bool ok = false;
  const qlonglong read = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  qty_ = static_cast<int>(std::clamp<qlonglong>(read, 1, maxInt_));
  const QString shown = QString::number(qty_);
  if (shown != text) return shown;
  return std::nullopt;
}

void ReturnLineQtyForm::setTreatment(const QString& treatment) {
  if (treatment.isEmpty()) return;
  treatment_ = treatment;
}

std::optional<ReturnLineQtyResult> ReturnLineQtyForm::submit(const QString& fieldText) const {
  if (wholeQty_) return ReturnLineQtyResult{static_cast<double>(qty_), treatment_};
  QString text = fieldText.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double quantity = text.toDouble(&ok);
  if (!ok || !std::isfinite(quantity) || quantity <= 0 || quantity > maxQty_) return std::nullopt;
  return ReturnLineQtyResult{quantity, treatment_};
}

}  // namespace orvo
