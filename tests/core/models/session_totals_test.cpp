/*
 * Checks how the card sales of a cashier session are found in its raw JSON, and how a refreshed
 * session keeps totals that it no longer carries. The search goes from summary members to titled
 * print lines and then to the transaction ledger. The merge tests build a previous and a refreshed
 * copy and look at both the raw JSON and the fields read from it.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/models/cashier_session.h"
#include "core/utils/session_totals.h"

namespace orvo {
namespace {

TEST(CardSalesFromSessionRaw, FirstSourceThatAnswersWins) {
  // A zero in the first summary member sends the search on to the ledger without trying
  // "card_total", so the result is 7 and not 150. A zero on a print line is a final answer, and
  // the transaction of 9 is not read. In the ledger row 40 counts by method and 10 by its label,
  // which makes 50; the refund and the entry that is not an object add nothing.
  const struct {
    const char* name;
    const char* raw;
    double expected;
  } cases[] = {
      {"summary member", R"({"card_payments": "SAR 80.25"})", 80.25},
      {"zero first member does not stop at later members",
       R"({"card_sales": "0", "card_total": 150, "transactions": [{"method": "card", "amount": 7}]})", 7},
      {"print line of zero ends the search",
       R"({"print": {"sections": [{"lines": [{"title": "Cash sales", "value": 5}]},
                                  {"lines": [{"label": " Card Sales ", "value": 0}]}]},
           "transactions": [{"method": "card", "amount": 9}]})",
       0},
      {"arabic title", R"({"print": {"sections": [{"lines": [{"title": "مبيعات البطاقة", "value": "33"}]}]}})", 33},
      {"ledger by method and label, refunds left out",
       R"({"transactions": [{"method": "mada", "amount": 40},
                            {"method": "cash", "label": "Paid by Card", "amount": 10},
                            {"method": "card", "type": "refund", "amount": -15},
                            {"payment_method": " CREDIT ", "amount": 0},
                            "row"]})",
       50},
      {"negative card sales count by magnitude",
       R"({"transactions": [{"method": "debit", "amount": -4}, {"method": "card", "amount": "-6"}]})", 10},
      {"nothing", R"({"print": "x", "transactions": {}})", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(cardSalesFromSessionRaw(Json::parse(c.raw)), c.expected) << c.name;
  }
}

TEST(IsCardSalesTitle, EnglishAndArabic) {
  EXPECT_TRUE(isCardSalesTitle(QStringLiteral(" CARD SALES ")));
  // The words may sit inside a longer title, and the singular is accepted.
  EXPECT_TRUE(isCardSalesTitle(QStringLiteral("Total card sale")));
  EXPECT_TRUE(isCardSalesTitle(QStringLiteral("إجمالي مبيعات بطاقات")));
  EXPECT_FALSE(isCardSalesTitle(QStringLiteral("Cash sales")));
  EXPECT_FALSE(isCardSalesTitle(QStringLiteral("مبيعات نقدية")));
  EXPECT_FALSE(isCardSalesTitle(QStringLiteral("  ")));
}

TEST(PreserveSessionSummaryTotals, RefreshedCopyKeepsWhatItLacks) {
  const CashierSession previous = CashierSession::fromApi(Json::parse(
      R"({"id": 5, "status": "open", "opened_at": "2024-01-02T06:00:00Z", "opening_cash": 100,
          "cash_in": "25.00", "cash_out": 10, "card_total": 70,
          "transactions": [{"type": "sale", "method": "card", "amount": 70}]})"));
  // Shows three ways of lacking a figure: "cash_in" is zero, "transactions" is null, and
  // "opening_cash" and "card_total" are missing. The previous copy fills all of them, while the 12
  // for "cash_out" is a real figure and stays.
  const CashierSession refreshed = CashierSession::fromApi(Json::parse(
      R"({"id": 5, "status": "closed", "closed_at": "2024-01-02T14:00:00Z", "cash_in": 0, "cash_out": 12,
          "transactions": null})"));

  const CashierSession merged = preserveSessionSummaryTotals(refreshed, previous);
  EXPECT_EQ(merged.id, "5");
  EXPECT_EQ(merged.raw["cash_in"], "25.00");   // taken as the previous copy holds it
  EXPECT_EQ(merged.raw["cash_out"], 12);       // the refreshed figure stays
  EXPECT_EQ(merged.raw["opening_cash"], 100);
  EXPECT_EQ(merged.raw["card_total"], 70);
  EXPECT_EQ(merged.raw["transactions"], previous.raw["transactions"]);
  // Status and closing time come from the refreshed copy, so the merge does not reopen a closed
  // session.
  EXPECT_EQ(merged.status, "closed");
  EXPECT_EQ(merged.closedAt, refreshed.closedAt);
  EXPECT_EQ(merged.openedAt, previous.openedAt);
  // The typed field agrees with the merged raw value, not just the JSON.
  EXPECT_EQ(merged.openingCash, 100);
  EXPECT_FALSE(merged.isOpen());
}

TEST(PreserveSessionSummaryTotals, CardSalesFoundElsewhereAreWrittenAsANumber) {
  // The previous copy has card sales only as a print line, so the figure must be searched for and
  // its currency text stripped before 45 replaces the refreshed zero.
  const CashierSession previous = CashierSession::fromApi(Json::parse(
      R"({"id": 5, "print": {"sections": [{"lines": [{"title": "Card sales", "value": "SAR 45"}]}]}})"));
  const CashierSession refreshed = CashierSession::fromApi(Json::parse(R"({"id": 5, "card_sales": 0, "cash_in": 10})"));
  const CashierSession merged = preserveSessionSummaryTotals(refreshed, previous);
  EXPECT_EQ(merged.raw["card_sales"], 45.0);
  EXPECT_EQ(merged.raw["cash_in"], 10);
  // Neither copy has a ledger, so no key is added for one.
  EXPECT_FALSE(merged.raw.contains("transactions"));
}

TEST(ToApiPaymentMethod, CardIsSentAsDebit) {
  EXPECT_EQ(toApiPaymentMethod(QStringLiteral(" Card ")), "debit");
  EXPECT_EQ(toApiPaymentMethod(QStringLiteral("MADA")), "mada");
  // The replacement needs the whole word "card"; other names are just trimmed and lowercased.
  EXPECT_EQ(toApiPaymentMethod(QStringLiteral("cards")), "cards");
}

}  // namespace
}  // namespace orvo
