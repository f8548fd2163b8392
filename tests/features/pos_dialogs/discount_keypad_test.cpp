/*
 * Checks how key presses and existing discounts become the discount the keypad hands back. The
 * tests share one small cart and drive PosDiscountKeypad directly: its inputs decide the opening
 * tab, mode and buffer, keys or setText change the buffer, and apply() turns the buffer into a
 * DiscountApply whose value is held within limits. Switching mode or tab can replace the buffer,
 * so a test that needs its text to survive has to type after switching.
 */
#include "features/pos/dialogs/pos_discount_keypad.h"

#include <gtest/gtest.h>

#include "printers.h"

namespace orvo {
namespace {

// The id serves as both the line id and the product id, so a test can select a line by the same
// short text.
CartLine line(const char* id, double price, double quantity) {
  Product product;
  product.id = QString::fromLatin1(id);
  product.name = QStringLiteral("Tea");
  product.price = price;
  return CartLine{.id = QString::fromLatin1(id), .product = product, .quantity = quantity};
}

// Line a is worth 100 * 2 = 200 and line b 60 * 2 = 120, which gives the 320. No line is selected
// and no discount is set, so tests add just the fields they are about.
DiscountKeypadInputs cartOf320() {
  DiscountKeypadInputs inputs;
  inputs.lines = {line("a", 100, 2), line("b", 60, 2)};
  return inputs;
}

TEST(DiscountKeypad, KeysBuildTheBuffer) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    const char* buffer;
  };
  const Case cases[] = {
      {"leading zeros go", {"0", "0", "7"}, "7"},
      {"a point after 0", {".", "5"}, "0.5"},
      {"a second point is ignored", {"1", ".", "2", ".", "5"}, "1.25"},
      {"backspace on one digit gives 0", {"7", "back"}, "0"},
      {"backspace on two digits", {"1", "2", "back"}, "1"},
      {"the minus key", {"-", "5"}, "-5"},
  };
  for (const Case& c : cases) {
    // A new keypad for each case starts from the buffer "0", so keys from one case can't leak into
    // the next.
    PosDiscountKeypad keypad(cartOf320());
    for (const char* key : c.keys) {
      // "back" is a marker in the table for a call to backspace(); other entries go to appendKey()
      // as they are.
      if (QLatin1String(key) == QLatin1String("back")) {
        keypad.backspace();
      } else {
        keypad.appendKey(QString::fromLatin1(key));
      }
    }
    EXPECT_EQ(keypad.buffer(), QString::fromLatin1(c.buffer)) << c.name;
  }
}

TEST(DiscountKeypad, OpensOnWhatIsThere) {
  DiscountKeypadInputs line15 = cartOf320();
  line15.selectedLineId = QStringLiteral("a");
  line15.lineDiscountPercent = 15;
  PosDiscountKeypad a(line15);
  // The selected line is what opens the item tab; without one, as in the third block below, the
  // keypad opens on the cart.
  EXPECT_EQ(a.tab(), DiscountTab::item);
  EXPECT_EQ(a.mode(), DiscountInputMode::percent);
  EXPECT_EQ(a.buffer(), QStringLiteral("15"));

  DiscountKeypadInputs amount = cartOf320();
  amount.selectedLineId = QStringLiteral("a");
  amount.lineDiscountAmount = 2.5;
  PosDiscountKeypad b(amount);
  EXPECT_EQ(b.mode(), DiscountInputMode::amount);
  EXPECT_EQ(b.buffer(), QStringLiteral("2.5"));

  // With both kinds of cart discount set, the percent wins and the amount of 5 isn't shown.
  DiscountKeypadInputs both = cartOf320();
  both.cartDiscountPercent = 10;
  both.cartDiscountAmount = 5;
  PosDiscountKeypad c(both);
  EXPECT_EQ(c.tab(), DiscountTab::cart);
  EXPECT_EQ(c.mode(), DiscountInputMode::percent);
  EXPECT_EQ(c.buffer(), QStringLiteral("10"));

  PosDiscountKeypad none(cartOf320());
  EXPECT_EQ(none.buffer(), QStringLiteral("0"));
  EXPECT_EQ(none.mode(), DiscountInputMode::percent);
}

TEST(DiscountKeypad, ModesAndTabs) {
  DiscountKeypadInputs inputs = cartOf320();
  inputs.cartDiscountAmount = 3.25;
  inputs.selectedLineId = QStringLiteral("b");
  PosDiscountKeypad keypad(inputs);
  // Line b has no discount, so the buffer is "0" here and the first digit replaces it instead of
  // making "05".
  keypad.appendKey(QStringLiteral("5"));
  keypad.switchMode(DiscountInputMode::percent);  // the mode in force: nothing
  EXPECT_EQ(keypad.buffer(), QStringLiteral("5"));
  // A real change of mode drops the typed 5, so a percent can't be carried over as an amount of
  // money.
  keypad.switchMode(DiscountInputMode::amount);
  EXPECT_EQ(keypad.buffer(), QStringLiteral("0"));
  // The cart tab loads its own stored discount, which brings back both the amount mode and 3.25.
  keypad.switchTab(DiscountTab::cart);
  EXPECT_EQ(keypad.mode(), DiscountInputMode::amount);
  EXPECT_EQ(keypad.buffer(), QStringLiteral("3.25"));
}

TEST(DiscountKeypad, ApplyClampsTheValue) {
  struct Case {
    const char* name;
    std::optional<QString> selected;
    DiscountTab tab;
    DiscountInputMode mode;
    QString typed;
    double value;
  };
  // The upper limit depends on what is discounted: 100 for a percent, 320 for the cart, 60 * 2 =
  // 120 for line b. The lower limit is 0, and text that gives no finite number ends at 0 as well.
  const Case cases[] = {
      {"150 % applies as 100 %", std::nullopt, DiscountTab::cart, DiscountInputMode::percent, QStringLiteral("150"), 100},
      {"500 on a cart of 320 applies 320", std::nullopt, DiscountTab::cart, DiscountInputMode::amount, QStringLiteral("500"), 320},
      {"a line's amount is held to the line", QStringLiteral("b"), DiscountTab::item, DiscountInputMode::amount, QStringLiteral("500"), 120},
      {"-5 applies 0", std::nullopt, DiscountTab::cart, DiscountInputMode::percent, QStringLiteral("-5"), 0},
      {"unreadable applies 0", std::nullopt, DiscountTab::cart, DiscountInputMode::percent, QStringLiteral("1.2.3"), 0},
      {"an endless number applies 0", std::nullopt, DiscountTab::cart, DiscountInputMode::amount, QString(400, QLatin1Char('9')), 0},
      {"0 removes the discount", std::nullopt, DiscountTab::cart, DiscountInputMode::percent, QStringLiteral("0"), 0},
  };
  for (const Case& c : cases) {
    DiscountKeypadInputs inputs = cartOf320();
    inputs.selectedLineId = c.selected;
    PosDiscountKeypad keypad(inputs);
    keypad.switchTab(c.tab);
    keypad.switchMode(c.mode);
    // The text goes in last because both switches above can overwrite the buffer.
    keypad.setText(c.typed);
    const DiscountApply apply = keypad.apply();
    EXPECT_FALSE(apply.missingLine) << c.name;
    EXPECT_EQ(apply.target, c.tab) << c.name;
    EXPECT_EQ(apply.isPercent, c.mode == DiscountInputMode::percent) << c.name;
    EXPECT_DOUBLE_EQ(apply.value, c.value) << c.name;
    if (c.selected) {
      EXPECT_EQ(apply.lineId, *c.selected) << c.name;
    }
  }
  // Applying on the item tab with no line selected is reported through missingLine, which the
  // cases above expect to stay false.
  PosDiscountKeypad noLine(cartOf320());
  noLine.switchTab(DiscountTab::item);
  EXPECT_TRUE(noLine.apply().missingLine);
}

}  // namespace
}  // namespace orvo
