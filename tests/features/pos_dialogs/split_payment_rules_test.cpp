/*
 * Checks the rules for paying one total with two methods. Typed texts go in as strings, and
 * buildSplitPaymentResult gives either a SplitPaymentResult or a SplitPaymentError with a message
 * key and arguments. The tables cover both outcomes, a sweep over totals checks that the rows of a
 * split add up in cents, and the last tests look at the smaller steps: which method takes the cash
 * part, and what remains or is given back as change.
 */
#include "features/pos/dialogs/pos_split_payment_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utils/money.h"
#include "printers.h"

namespace orvo {
namespace {

// The pair has cash first, so in the tests that use it the first typed text is cash and the second
// is card.
const SplitPaymentPair kCashCard{QStringLiteral("cash"), QStringLiteral("card")};

// Builds the expected rows as a JSON array. Order counts when arrays are compared, so the cash row
// has to be listed before the card row.
Json rows(std::initializer_list<std::pair<const char*, double>> list) {
  Json out = Json::array();
  for (const auto& [method, amount] : list) out.push_back(Json{{"payment_method", method}, {"amount", amount}});
  return out;
}

TEST(SplitPaymentRules, ResultsForTheAmountsTyped) {
  struct Case {
    const char* name;
    double total;
    const char* cash;
    const char* card;
    QString method;
    // Left empty when one method settles the total; rows exist just for a real split.
    std::optional<Json> rows;
    // The cash handed over, not the part kept: for a total of 100 with 150 in cash it is 150. It
    // is empty when the card pays alone.
    std::optional<double> cashPaid;
  };
  // In the split of 50 cash and 60 card, the card leaves 100 - 60 = 40, so the cash row is 40
  // while 50 stays the tendered cash. A split still reports cash as its method.
  const Case cases[] = {
      {"cash covers", 100, "100", "", "cash", std::nullopt, 100.0},
      {"cash with change", 100, "150", "", "cash", std::nullopt, 150.0},
      {"card covers", 100, "", "100", "card", std::nullopt, std::nullopt},
      {"card covers, cash ignored", 100, "20", "100", "card", std::nullopt, std::nullopt},
      {"split: the cash row is the part paid in cash", 100, "50", "60", "cash", rows({{"cash", 40}, {"card", 60}}), 50.0},
      {"card up to 0.02 over the total", 100, "", "100.02", "card", std::nullopt, std::nullopt},
      {"a card part of 0.02 or less counts as none", 100, "100", "0.01", "cash", std::nullopt, 100.0},
      {"split with cents", 100, "40.5", "59.5", "cash", rows({{"cash", 40.5}, {"card", 59.5}}), 40.5},
  };
  for (const Case& c : cases) {
    const auto outcome = buildSplitPaymentResult(kCashCard, c.total, QString::fromLatin1(c.cash), QString::fromLatin1(c.card));
    // ASSERT ends the test here on a refusal; std::get below would throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<SplitPaymentResult>(outcome)) << c.name;
    const auto& result = std::get<SplitPaymentResult>(outcome);
    EXPECT_EQ(result.paymentMethod, c.method) << c.name;
    EXPECT_EQ(result.splitRows, c.rows) << c.name << " " << (result.splitRows ? result.splitRows->dump() : "none");
    EXPECT_EQ(result.tenderedCash, c.cashPaid) << c.name;
  }
}

// 400 nines: beyond the largest double, so it reads as an infinity.
const std::string kPastAnyNumber(400, '9');

TEST(SplitPaymentRules, RefusalsSayWhy) {
  struct Case {
    const char* name;
    double total;
    const char* cash;
    const char* card;
    SplitPaymentError error;
  };
  // Cash is measured against what the card leaves: 100 - 60 = 40, so 30 is short and the message
  // names 40.00. A card amount of 100.03 is refused because it passes the total by more than the
  // 0.02 allowed.
  const Case cases[] = {
      {"cash short of what the card leaves", 100, "30", "60",
       {QStringLiteral("pos.checkout.split_cash_cover"), {{QStringLiteral("amount"), QStringLiteral("40.00")}}}},
      {"card above the total", 100, "", "100.03",
       {QStringLiteral("pos.checkout.split_card_max"), {{QStringLiteral("total"), QStringLiteral("100.00")}}}},
      {"nothing entered", 100, "", "", {QStringLiteral("pos.checkout.split_enter_amount"), {}}},
      {"two amounts of 0.02", 100, "0.02", "0.02", {QStringLiteral("pos.checkout.split_enter_amount"), {}}},
      {"unreadable texts count as 0", 100, ".", "abc", {QStringLiteral("pos.checkout.split_enter_amount"), {}}},
      {"amounts past any number count as 0", 100, kPastAnyNumber.c_str(), "Infinity",
       {QStringLiteral("pos.checkout.split_enter_amount"), {}}},
  };
  for (const Case& c : cases) {
    const auto outcome = buildSplitPaymentResult(kCashCard, c.total, QString::fromLatin1(c.cash), QString::fromLatin1(c.card));
    ASSERT_TRUE(std::holds_alternative<SplitPaymentError>(outcome)) << c.name;
    EXPECT_EQ(std::get<SplitPaymentError>(outcome), c.error) << c.name;
  }
}

TEST(SplitPaymentRules, ASplitAlwaysAddsUpToTheTotal) {
  // Whatever the cashier types that completes as a split, the two rows add up to the total in cents.
  for (double total : {0.05, 19.99, 100.0, 123.45, 999.99}) {
    // Starts at 0.03, the first whole cent above the 0.02 that counts as no card part. Steps of a
    // seventh of the total land between cents, so rounding to two decimals gets exercised too.
    for (double card = 0.03; card < total; card += total / 7) {
      const QString cardText = QString::number(card, 'f', 2);
      // The cash text is the full total, which covers whatever the card leaves, so no step should
      // be refused.
      const auto outcome = buildSplitPaymentResult(kCashCard, total, QString::number(total, 'f', 2), cardText);
      ASSERT_TRUE(std::holds_alternative<SplitPaymentResult>(outcome)) << total << " " << card;
      const auto& result = std::get<SplitPaymentResult>(outcome);
      // A payment settled by one method has no rows to add up.
      if (!result.splitRows) continue;
      const Json& split = *result.splitRows;
      ASSERT_EQ(split.size(), 2U);
      // Whole cents are summed because doubles such as 0.1 aren't exact, and a direct sum could
      // miss the total by a tiny fraction.
      const qint64 sum = moneyCents(split[0]["amount"].get<double>()) + moneyCents(split[1]["amount"].get<double>());
      EXPECT_EQ(sum, moneyCents(total)) << total << " " << cardText.toStdString();
    }
  }
}

TEST(SplitPaymentRules, TheCashPartIsTheCashKeyOfThePair) {
  struct Case {
    SplitPaymentPair pair;
    SplitPaymentMethods methods;
  };
  const Case cases[] = {
      {{QStringLiteral("cash"), QStringLiteral("mada")}, {QStringLiteral("cash"), QStringLiteral("mada")}},
      {{QStringLiteral("card"), QStringLiteral("cash")}, {QStringLiteral("cash"), QStringLiteral("card")}},
      // Two methods that are not cash: the second takes the cash part.
      {{QStringLiteral("mada"), QStringLiteral("visa")}, {QStringLiteral("visa"), QStringLiteral("mada")}},
  };
  for (const Case& c : cases) {
    // The cash key is recognised in either position of the pair, so card and cash given in that
    // order come back swapped.
    const SplitPaymentMethods methods = splitPaymentMethods(c.pair);
    EXPECT_EQ(methods.cash, c.methods.cash);
    EXPECT_EQ(methods.card, c.methods.card);
  }
}

TEST(SplitPaymentRules, RemainingAndChangeFollowTheTyping) {
  // The spaces around 50 are ignored. The card leaves 100 - 60 = 40, and the change is 50 - 40 =
  // 10.
  const SplitPaymentAmounts amounts = splitPaymentAmounts(100, QStringLiteral(" 50 "), QStringLiteral("60"));
  EXPECT_DOUBLE_EQ(amounts.cashTender, 50);
  EXPECT_DOUBLE_EQ(amounts.cardAmount, 60);
  EXPECT_DOUBLE_EQ(amounts.remainingAfterCard, 40);
  EXPECT_DOUBLE_EQ(amounts.change, 10);
  // A card amount above the total leaves 0, not -20, so the overshoot doesn't turn into cash
  // change.
  const SplitPaymentAmounts over = splitPaymentAmounts(100, QString(), QStringLiteral("120"));
  EXPECT_DOUBLE_EQ(over.remainingAfterCard, 0);
  EXPECT_DOUBLE_EQ(over.change, 0);
  // No infinite change for a cash amount past any number.
  const SplitPaymentAmounts huge = splitPaymentAmounts(100, QString::fromStdString(kPastAnyNumber), QString());
  EXPECT_DOUBLE_EQ(huge.cashTender, 0);
  EXPECT_DOUBLE_EQ(huge.change, 0);
}

}  // namespace
}  // namespace orvo
