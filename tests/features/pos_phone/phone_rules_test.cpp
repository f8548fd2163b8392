// The phone layout's rules without a widget: the item count, the discount field's filter, the payment
// choices and requests, which invoice "print last" prints and the customer sheet's filter.
#include <gtest/gtest.h>

#include <limits>

#include "features/pos/phone/pos_mobile_rules.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

// Passes plain values straight to the phone selling rules and compares what comes back, so no
// window, provider container or back end takes part. Three small builders fill in the fields the
// cases vary, and the tests keep no state between them. Most cases sit at an edge: no lines, no
// payment methods, no dates, blank search text, or amounts too large for an int.
CartLine lineOf(double quantity) {
  CartLine line;
  line.id = QString::number(quantity);
  line.quantity = quantity;
  return line;
}

// The id and the key are the same text, while the label is its upper-case form, so "card" gets
// "CARD" and a check can tell the label from the key.
PosPaymentMethod method(const QString& key) {
  PosPaymentMethod m;
  m.id = key;
  m.methodKey = key;
  m.label = key.toUpper();
  return m;
}

InvoiceRecord invoice(const QString& id, const char* createdAt) {
  InvoiceRecord record;
  record.id = id;
  record.raw = Json{{"id", id.toStdString()}};
  // The date goes into the raw JSON alone. A null pointer leaves the key out altogether, which is
  // how the tests make an undated invoice.
  if (createdAt) record.raw["created_at"] = createdAt;
  return record;
}

TEST(PhoneRules, ItemCountRoundsEachLineUp) {
  struct Case {
    QList<double> quantities;
    int items;
  };
  // A quantity typed far past what a count holds (the add-on sheet takes any run of digits) counts as the
  // most a count holds.
  constexpr int kMost = std::numeric_limits<int>::max();
  // Rounding comes before adding: 0.25 and 0.25 make 1 + 1 = 2, where rounding their sum would
  // give 1. A hair above a whole number, 1.0000000001, still counts as 1. Two lines of 2e9 each
  // fit an int but their sum does not, so the running total needs the cap as well as each line.
  const Case cases[] = {{{}, 0},           {{2.5, 1}, 4},          {{1}, 1},
                        {{0.25, 0.25}, 2}, {{3}, 3},               {{1.0000000001}, 1},
                        {{99999999999}, kMost}, {{2e9, 2e9}, kMost}};
  for (const Case& c : cases) {
    QList<CartLine> lines;
    for (double q : c.quantities) lines.append(lineOf(q));
    EXPECT_EQ(posMobileItemCount(lines), c.items) << "case with " << c.quantities.size() << " lines, items " << c.items;
  }
}

TEST(PhoneRules, DiscountFieldKeepsLeadingDigitsAndTwoDecimals) {
  // Extra decimals are cut off and the text ends at the first character that does not fit. "5."
  // keeps its point, or a cashier could never type the decimals after it.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("12.345"), QStringLiteral("12.34")}, {QStringLiteral("a12"), QString()},
      {QStringLiteral("5"), QStringLiteral("5")},          {QStringLiteral("5."), QStringLiteral("5.")},
      {QStringLiteral("1.2.3"), QStringLiteral("1.2")},    {QStringLiteral(".5"), QStringLiteral(".5")},
      {QStringLiteral("7x8"), QStringLiteral("7")},        {QString(), QString()},
  };
  for (const auto& [typed, kept] : cases) EXPECT_EQ(posMobileDiscountText(typed), kept) << typed.toStdString();
}

TEST(PhoneRules, PaymentOptionsEndWithKeepOpenAndSplit) {
  // Without any method from the branch, cash is still offered ahead of the two fixed entries.
  const QList<PosMobilePaymentOption> none = posMobilePaymentOptions({});
  ASSERT_EQ(none.size(), 3);
  EXPECT_EQ(none[0].key, QStringLiteral("cash"));
  EXPECT_EQ(none[1].key, PosMobilePaymentOption::kOpenKey);
  EXPECT_EQ(none[2].key, PosMobilePaymentOption::kSplitKey);

  const QList<PosMobilePaymentOption> two = posMobilePaymentOptions({method("card"), method("cash")});
  ASSERT_EQ(two.size(), 4);
  EXPECT_EQ(two[0].key, QStringLiteral("card"));
  EXPECT_EQ(two[0].label, QStringLiteral("CARD"));  // a method's own label, untranslated
  EXPECT_EQ(two[1].key, QStringLiteral("cash"));
  EXPECT_NE(two[0].accent, two[1].accent);  // cash green, the others blue
}

TEST(PhoneRules, RequestsOfPlainMethodsAndKeepOpen) {
  const QList<PosPaymentMethod> methods{method("card"), method("cash")};
  // The amount handed in travels as cash paid for the cash method; the card request leaves it
  // unset.
  const MobileCheckoutRequest cash = posMobileRequestFor(QStringLiteral("cash"), methods, 23.5);
  EXPECT_EQ(cash.paymentMethod, QStringLiteral("cash"));
  EXPECT_EQ(cash.paymentStatus, QStringLiteral("close"));
  EXPECT_EQ(cash.cashPaid, std::optional<double>(23.5));
  const MobileCheckoutRequest card = posMobileRequestFor(QStringLiteral("card"), methods, 23.5);
  EXPECT_EQ(card.cashPaid, std::nullopt);
  const MobileCheckoutRequest open = posMobileRequestFor(PosMobilePaymentOption::kOpenKey, methods, 23.5);
  EXPECT_EQ(open.paymentMethod, QStringLiteral("card"));  // the branch's first method
  EXPECT_EQ(open.paymentStatus, QStringLiteral("open"));
  EXPECT_EQ(open.cashPaid, std::nullopt);
  // Keep open has no first method to borrow here, so it falls back to cash.
  EXPECT_EQ(posMobileRequestFor(PosMobilePaymentOption::kOpenKey, {}, 5).paymentMethod, QStringLiteral("cash"));
}

TEST(PhoneRules, PrintLastTakesTheNewestInvoiceNotTheFirstRow) {
  // A list loaded further back, or narrowed by a search, need not start with the newest invoice.
  const QList<InvoiceRecord> list{invoice("older", "2026-03-01T10:00:00+03:00"),
                                  invoice("newest", "2026-03-02T09:00:00+03:00"),
                                  invoice("oldest", "2026-02-01T10:00:00+03:00")};
  ASSERT_TRUE(posNewestIssuedInvoice(list).has_value());
  EXPECT_EQ(posNewestIssuedInvoice(list)->id, QStringLiteral("newest"));
  // With no dates to compare, the earlier row wins; a dated invoice beats an undated one even from
  // a later row.
  EXPECT_EQ(posNewestIssuedInvoice({invoice("a", nullptr), invoice("b", nullptr)})->id, QStringLiteral("a"));
  EXPECT_EQ(posNewestIssuedInvoice({invoice("a", nullptr), invoice("b", "2026-01-01T00:00:00Z")})->id,
            QStringLiteral("b"));
  EXPECT_FALSE(posNewestIssuedInvoice({}).has_value());
}

TEST(PhoneRules, CustomerFilterAndChosenRow) {
  MgmtCustomer sara;
  sara.id = QStringLiteral("7");
  sara.name = QStringLiteral("Sara Ahmed");
  sara.phone = QStringLiteral("0551234567");
  MgmtCustomer firm;
  firm.id = QStringLiteral("8");
  firm.name = QStringLiteral("Nakheel Trading");
  firm.taxNumber = QStringLiteral("300123456700003");
  const QList<MgmtCustomer> all{sara, firm};
  // Blank text keeps everyone, and case is ignored. "1234" finds both customers, one by phone and
  // the other by tax number, while "3001" occurs in the tax number alone.
  const std::pair<QString, QStringList> cases[] = {
      {QStringLiteral("  "), {sara.name, firm.name}},
      {QStringLiteral("SARA"), {sara.name}},
      {QStringLiteral("1234"), {sara.name, firm.name}},
      {QStringLiteral("3001"), {firm.name}},
      {QStringLiteral("nobody"), {}},
  };
  for (const auto& [text, names] : cases) {
    QStringList found;
    for (const MgmtCustomer& c : posMobileFilterCustomers(all, text)) found.append(c.name);
    EXPECT_EQ(found, names) << text.toStdString();
  }
  // The guest has a name but no id, so the name is what it can be matched by.
  MgmtCustomer guest;
  guest.name = sara.name;
  EXPECT_TRUE(posMobileIsChosenCustomer(sara, sara));
  EXPECT_FALSE(posMobileIsChosenCustomer(sara, firm));
  EXPECT_TRUE(posMobileIsChosenCustomer(guest, sara));  // a guest counts on every row of its name
  EXPECT_FALSE(posMobileIsChosenCustomer(std::nullopt, sara));
}

}  // namespace
}  // namespace orvo
