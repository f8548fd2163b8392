/*
 * Holds what the discount form is editing, without any widgets: the tab, the percent or amount
 * mode and the typed text. The constructor and each change of tab load the discount already in
 * force, the key methods edit the text, and apply() turns it into a clamped value with its target.
 * Editing goes through buffer() and setBuffer(), which put "0" in place of an empty text. Nothing
 * here changes the cart.
 */
#include "features/pos/dialogs/pos_discount_keypad.h"

#include <QRegularExpression>

#include <cmath>

#include "core/utils/fixed_decimals.h"
#include "core/utils/number_parsing.h"
#include "features/pos/services/pos_discount_utils.h"

namespace orvo {

// The tab is chosen before the load, because loadInitialValue() picks the cart's or the line's
// discount by it.
PosDiscountKeypad::PosDiscountKeypad(DiscountKeypadInputs inputs) : inputs_(std::move(inputs)) {
  if (inputs_.selectedLineId) tab_ = DiscountTab::item;
  loadInitialValue();
}

QString PosDiscountKeypad::buffer() const {
  const QString trimmed = text_.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

void PosDiscountKeypad::setBuffer(const QString& text) { text_ = text.isEmpty() ? QStringLiteral("0") : text; }

// A percent wins when both are set. With neither, the text becomes "0" and the mode stays, so
// moving to a tab without a discount keeps the mode in use.
void PosDiscountKeypad::loadInitialValue() {
  const bool cart = tab_ == DiscountTab::cart;
  const std::optional<double> percent = cart ? inputs_.cartDiscountPercent : inputs_.lineDiscountPercent;
  const std::optional<double> amount = cart ? inputs_.cartDiscountAmount : inputs_.lineDiscountAmount;
  if (percent) {
    mode_ = DiscountInputMode::percent;
    setBuffer(formatInitial(*percent));
  } else if (amount) {
    mode_ = DiscountInputMode::amount;
    setBuffer(formatInitial(*amount));
  } else {
    setBuffer(QStringLiteral("0"));
  }
}

// Whole values print without decimals, and the 1e15 bound keeps the cast within qint64. Others get
// two decimals and lose trailing zeros: 12.5 becomes "12.50", then "12.5"; 10.001 becomes "10.00",
// then "10".
QString PosDiscountKeypad::formatInitial(double value) {
  if (value == std::floor(value) && std::abs(value) < 1e15) return QString::number(static_cast<qint64>(value));
  QString text = formatDecimal(value, 2);
  static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
  text.remove(trailing);
  return text;
}

// A lone "0" is replaced rather than extended: 7 gives "7", while a point gives "0.". A second
// point is ignored.
void PosDiscountKeypad::appendKey(const QString& key) {
  const QString current = buffer();
  if (current == QLatin1String("0") && key != QLatin1String(".")) {
    setBuffer(key);
    return;
  }
  if (key == QLatin1String(".") && current.contains(QLatin1Char('.'))) return;
  setBuffer(current + key);
}

// Removing the last character leaves "0": "12" becomes "1", then "0".
void PosDiscountKeypad::backspace() {
  const QString current = buffer();
  setBuffer(current.size() > 1 ? current.left(current.size() - 1) : QStringLiteral("0"));
}

// Choosing the current mode again keeps the typed text; a real change drops it, as a number typed
// as a percent means something else as an amount.
void PosDiscountKeypad::switchMode(DiscountInputMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  setBuffer(QStringLiteral("0"));
}

// A real change of tab drops unsaved typing and loads the other tab's discount.
void PosDiscountKeypad::switchTab(DiscountTab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  loadInitialValue();
}

std::optional<CartLine> PosDiscountKeypad::selectedLine() const {
  if (!inputs_.selectedLineId) return std::nullopt;
  for (const CartLine& line : inputs_.lines) {
    if (line.id == *inputs_.selectedLineId) return line;
  }
  return std::nullopt;
}

// An amount is clamped with the subtotal it applies to, so cart lines of 30 and 20 pass a base of
// 50; a percent passes none. Text that is not a finite number counts as 0. On the item tab without
// a selected id, `missingLine` is set and `lineId` is left unset, so callers must test the flag
// first.
DiscountApply PosDiscountKeypad::apply() const {
  DiscountApply out;
  out.target = tab_;
  out.isPercent = mode_ == DiscountInputMode::percent;
  const double typed = parseNumber(buffer()).value_or(0.0);
  double base = 0;
  if (tab_ == DiscountTab::cart) {
    for (const CartLine& line : inputs_.lines) base += line.lineSubtotal();
  } else if (const std::optional<CartLine> line = selectedLine()) {
    base = line->lineSubtotal();
  }
  const double value = std::isfinite(typed) ? typed : 0.0;
  out.value = clampDiscountInput(out.isPercent, out.isPercent ? std::nullopt : std::optional<double>(base), value);
  if (tab_ == DiscountTab::item) {
    if (!inputs_.selectedLineId) {
      out.missingLine = true;
      return out;
    }
    out.lineId = *inputs_.selectedLineId;
  }
  return out;
}

}  // namespace orvo
