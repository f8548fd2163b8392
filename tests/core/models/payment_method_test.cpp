/*
 * Covers payment methods from the API record to the amounts that are sent: reading keys, labels
 * and colours, choosing the two methods of a split payment, and rounding its rows. Records come
 * either from JSON or from a helper that fills in just the key. The split tests depend on list
 * order, and the row tests check that rounding keeps the paid total to the cent.
 */
#include <gtest/gtest.h>

#include "core/models/pos_payment_method.h"
#include "core/utils/money.h"
#include "core/utils/split_payment.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

PosPaymentMethod methodOf(const char* json) { return PosPaymentMethod::fromApi(Json::parse(json)); }

// Keeps the order given, because the pair and the default method are chosen partly by position.
std::vector<PosPaymentMethod> methodsWithKeys(std::initializer_list<const char*> keys) {
  std::vector<PosPaymentMethod> methods;
  for (const char* key : keys) {
    PosPaymentMethod m;
    m.methodKey = QString::fromUtf8(key);
    methods.push_back(m);
  }
  return methods;
}

TEST(PaymentMethodRecord, KeyLabelIdAndOrder) {
  // The key is trimmed and lowercased, and stands in for a missing id. When there is nothing but
  // an id, the key is made from it, so "X1" gives "x1" with a dash as label. A sort order of "3"
  // is read as 3, but 2.0 is not taken as a whole number and gives 0.
  const struct {
    const char* json;
    QString id;
    QString key;
    QString label;
    qint64 sortOrder;
  } cases[] = {
      {R"({"id": 7, "method": " Cash ", "sort_order": "3"})", "7", "cash", "Cash", 3},
      {R"({"code": "MADA", "name": "  "})", "mada", "mada", "Mada", 0},
      {R"({"id": "X1"})", "X1", "x1", "—", 0},
      {R"({"method": "apple_pay"})", "apple_pay", "apple_pay", "apple_pay", 0},  // raw text, not formatted
      {R"({"payment_method": "stc", "title": "STC Pay", "sort_order": 2.0})", "stc", "stc", "STC Pay", 0},
      {R"({"id": 4, "name": "Bank Transfer"})", "4", "bank transfer", "Bank Transfer", 0},
  };
  for (const auto& c : cases) {
    const PosPaymentMethod m = methodOf(c.json);
    EXPECT_EQ(m.id, c.id) << c.json;
    EXPECT_EQ(m.methodKey, c.key) << c.json;
    EXPECT_EQ(m.label, c.label) << c.json;
    EXPECT_EQ(m.sortOrder, c.sortOrder) << c.json;
  }
}

TEST(PaymentMethodRecord, ActivityIconAndColours) {
  // The two keys follow different rules. For "is_active" the number 0 and the exact text "0"
  // switch the method off, but the text "false" does not. For "enabled" false works and the number
  // 0 is ignored.
  const struct {
    const char* json;
    bool active;
  } cases[] = {
      {R"({"is_active": "0"})", false}, {R"({"is_active": "false"})", true}, {R"({"enabled": false})", false},
      {R"({"is_active": 0.0})", false}, {R"({"is_active": false})", false}, {R"({"enabled": 0})", true},
      {R"({})", true},
  };
  for (const auto& c : cases) EXPECT_EQ(methodOf(c.json).isActive, c.active) << c.json;

  const PosPaymentMethod m = methodOf(R"({"method": "card", "icon": " ", "icon_name": "credit-card",
      "text_color": " #fff ", "bg_color": "1e88e5"})");
  EXPECT_EQ(m.icon, std::nullopt);  // a blank first value is not passed over
  // Colours are kept as trimmed text, with or without the hash; parseHexColor accepts both.
  EXPECT_EQ(m.textColor, "#fff");
  EXPECT_EQ(m.backgroundColor, "1e88e5");
}

TEST(PaymentMethodRecord, BareValues) {
  // A bare text gets a formatted label, "Apple Pay", whereas an object with the same method name
  // keeps its raw text as label.
  const PosPaymentMethod named = PosPaymentMethod::fromApiValue(Json(" Apple_pay "));
  EXPECT_EQ(named.id, "apple_pay");
  EXPECT_EQ(named.methodKey, "apple_pay");
  EXPECT_EQ(named.label, "Apple Pay");
  EXPECT_TRUE(named.isActive);
  // A blank text or a number gives a default record instead of an error.
  EXPECT_EQ(PosPaymentMethod::fromApiValue(Json("  ")), PosPaymentMethod{});
  EXPECT_EQ(PosPaymentMethod::fromApiValue(Json(5)), PosPaymentMethod{});
  EXPECT_EQ(PosPaymentMethod::fromApiValue(Json::parse(R"({"code": "cash"})")).label, "cash");  // the raw text
}

TEST(PaymentMethodLabels, FixedAndFormatted) {
  // Known names match regardless of case, outer blanks, and underscore or space. Other names have
  // their words capitalised with the inner spacing kept, so the double blank in "tabby  later"
  // survives.
  const struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"", "—"},          {"  ", "—"},         {" CARD ", "Card"},           {"Bank_Transfer", "Bank transfer"},
      {"wire transfer", "Bank transfer"},      {"STC pay", "STC Pay"},       {"apple_pay", "Apple Pay"},
      {"tabby  later", "Tabby  Later"},        {"debit", "Debit"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatPaymentMethodLabel(QString::fromUtf8(c.text)), QString::fromUtf8(c.label)) << c.text;
  EXPECT_TRUE(isCashLikePaymentMethod(QStringLiteral(" CASH")));
  // The whole key has to match; a common beginning is not enough.
  EXPECT_FALSE(isCashLikePaymentMethod(QStringLiteral("cash2")));
}

TEST(PaymentMethodColours, HexTexts) {
  EXPECT_EQ(parseHexColor(QStringLiteral("#1e88e5")), QColor(0x1e, 0x88, 0xe5, 255));
  // With eight digits the alpha comes first: 80 is 128, then FF, 00 and 00 are red, green and
  // blue.
  EXPECT_EQ(parseHexColor(QStringLiteral("80FF0000")), QColor(255, 0, 0, 128));
  // Each of three digits is doubled, so f0a means ff00aa.
  EXPECT_EQ(parseHexColor(QStringLiteral("f0a")), QColor(0xff, 0x00, 0xaa, 255));
  // Wrong lengths, blanks, letters beyond f and a leading sign give no colour.
  for (const char* bad : {"#12345", "", "   ", "#ggg", "12345678a", "+1e88e5"}) {
    EXPECT_EQ(parseHexColor(QString::fromUtf8(bad)), std::nullopt) << bad;
  }
  EXPECT_EQ(parseHexColor(std::nullopt), std::nullopt);
}

TEST(SplitPaymentPair, CashFirstThenCardLike) {
  // Cash comes first wherever it is listed, and a card-like method is its partner: from debit,
  // cash, credit the pair is cash and debit. Without cash the first two are taken in list order.
  // Blank keys are skipped before counting, so cash between two blanks gives no pair. Two cash
  // entries do give one, so the two halves may be equal.
  const struct {
    std::initializer_list<const char*> keys;
    std::optional<SplitPaymentPair> pair;
  } cases[] = {
      {{"card", "cash"}, SplitPaymentPair{"cash", "card"}},
      {{"debit", "cash", "credit"}, SplitPaymentPair{"cash", "debit"}},
      {{"cash", "mada"}, SplitPaymentPair{"cash", "mada"}},
      {{"mada", "stc"}, SplitPaymentPair{"mada", "stc"}},
      {{"cash"}, std::nullopt},
      {{"cash", "cash"}, SplitPaymentPair{"cash", "cash"}},
      {{"", "cash", ""}, std::nullopt},
      {{"", "mada", "", "cash"}, SplitPaymentPair{"cash", "mada"}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveSplitPaymentPair(methodsWithKeys(c.keys)), c.pair);

  // Takes the first key that is not blank, with no preference for cash.
  EXPECT_EQ(pickDefaultOpenPaymentMethod(methodsWithKeys({"", "mada", "cash"})), "mada");
  EXPECT_EQ(pickDefaultOpenPaymentMethod(methodsWithKeys({""})), std::nullopt);
}

TEST(SplitPaymentRows, RoundedRowsAddUpToThePaidTotal) {
  // In the first row 50.005 becomes 50.01 and the second row gets the rest, 100 - 50.01 = 49.99. A
  // row without an amount is dropped and the others still go out. Amounts given as text are read
  // as numbers, and a value that is not a list gives no result.
  const struct {
    const char* rows;
    std::optional<Json> expected;
  } cases[] = {
      // Each row rounded alone would send 50.01 + 50.0 for a total of 100.
      {R"([{"payment_method": "Cash", "amount": 50.005}, {"payment_method": " CARD ", "amount": 49.995}])",
       Json::parse(R"([{"payment_method": "cash", "amount": 50.01}, {"payment_method": "card", "amount": 49.99}])")},
      {R"([{"payment_method": "cash", "amount": 100.004}, {"payment_method": "card", "amount": 0.02}])", std::nullopt},
      {R"([{"payment_method": "cash", "amount": 60}, {"payment_method": "card", "amount": 40.5}])",
       Json::parse(R"([{"payment_method": "cash", "amount": 60.0}, {"payment_method": "card", "amount": 40.5}])")},
      {R"([{"payment_method": "cash", "amount": 10}, {"payment_method": "card"}, {"payment_method": "mada", "amount": "5"}])",
       Json::parse(R"([{"payment_method": "cash", "amount": 10.0}, {"payment_method": "mada", "amount": 5.0}])")},
      {R"([])", std::nullopt},
      {R"({"payment_method": "cash"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeSplitPaymentsForApi(Json::parse(c.rows)), c.expected) << c.rows;

  // Three thirds of 100 go out as 33.33, 33.34, 33.33: never more or less than was paid.
  const double third = 100.0 / 3;
  // The results match rounding the running total: 33.33, 66.67 and 100.00, whose steps are 33.33,
  // 33.34 and 33.33.
  const std::optional<Json> thirds = normalizeSplitPaymentsForApi(Json::array(
      {{{"payment_method", "cash"}, {"amount", third}}, {{"payment_method", "card"}, {"amount", third}},
       {{"payment_method", "mada"}, {"amount", third}}}));
  ASSERT_TRUE(thirds.has_value());
  // Adding whole cents keeps binary fractions out of the comparison: 3333 + 3334 + 3333 = 10000.
  qint64 cents = 0;
  for (const Json& row : *thirds) cents += moneyCents(row["amount"].get<double>());
  EXPECT_EQ(cents, 10000);
}

TEST(MoneyRounding, TwoDecimalsHalvesAwayFromZero) {
  // 0.125 is exact in binary, so this is a true half; rounding halves to even would give 0.12.
  EXPECT_EQ(roundMoney2(0.125), 0.13);
  EXPECT_EQ(roundMoney2(-0.125), -0.13);
  EXPECT_EQ(roundMoney2(1.005), 1.01);  // the half 1.005 stands for, though held as 1.00499999...
  EXPECT_EQ(roundMoney2(0), 0);
}

}  // namespace
}  // namespace orvo
