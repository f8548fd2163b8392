#pragma once

// The state and rules of the discount keypad, apart from its view: what it applies to (the cart or the
// selected line), percent or amount, and the typed buffer; the keys and the value an apply hands on.
#include <QList>
#include <QString>

#include <optional>

#include "core/models/cart_line.h"

namespace orvo {

enum class DiscountTab { cart, item };
enum class DiscountInputMode { percent, amount };

struct DiscountKeypadInputs {
  QList<CartLine> lines;
  std::optional<QString> selectedLineId;
  std::optional<double> cartDiscountPercent;
  std::optional<double> cartDiscountAmount;
  std::optional<double> lineDiscountPercent;
  std::optional<double> lineDiscountAmount;
};

// What an apply does: nothing is applied without a selected line on the item tab (the keypad says so
// and stays open); otherwise the clamped value goes to the cart or to the line.
struct DiscountApply {
  bool missingLine = false;
  DiscountTab target = DiscountTab::cart;
  QString lineId;
  bool isPercent = true;
  double value = 0;
};

class PosDiscountKeypad {
public:
  explicit PosDiscountKeypad(DiscountKeypadInputs inputs);

  DiscountTab tab() const { return tab_; }
  DiscountInputMode mode() const { return mode_; }
  // The field's text as it stands (the view keeps it in step).
  const QString& text() const { return text_; }
  void setText(const QString& text) { text_ = text; }
  // The text trimmed, "0" when empty.
  QString buffer() const;

  // A character key ("0" to "9", "." or "-").
  void appendKey(const QString& key);
  void backspace();
  void switchMode(DiscountInputMode mode);
  void switchTab(DiscountTab tab);
  // The selected line, when one is selected and found.
  std::optional<CartLine> selectedLine() const;
  DiscountApply apply() const;

  // 10 as "10", 12.5 as "12.5", 3.25 as "3.25".
  static QString formatInitial(double value);

private:
  void loadInitialValue();
  void setBuffer(const QString& text);

  DiscountKeypadInputs inputs_;
  DiscountTab tab_ = DiscountTab::cart;
  DiscountInputMode mode_ = DiscountInputMode::percent;
  QString text_;
};

}  // namespace orvo
