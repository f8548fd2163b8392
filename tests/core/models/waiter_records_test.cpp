/*
 * Covers waiters in both directions: reading them from the API, choosing the label to show for a
 * language, and writing the payload. Reading forgives odd types by falling back to defaults. The
 * Arabic name is stored as it came and trimmed when a label is made from it.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/models/pos_waiter.h"
#include "core/models/waiter_payload.h"

namespace orvo {
namespace {

TEST(PosWaiterFromApi, ActiveFlag) {
  // Switching a waiter off takes 0, "0" or false; null and other texts, even "false", leave the
  // waiter active.
  const struct {
    const char* value;
    bool active;
  } cases[] = {
      {"1", true}, {"\"1\"", true}, {"true", true}, {"null", true}, {"\"yes\"", true}, {"\"false\"", true},
      {"0", false}, {"\"0\"", false}, {"false", false},
  };
  for (const auto& c : cases) {
    // The value is spliced in as raw JSON, so the escaped quotes in a row decide between a text
    // and a number.
    EXPECT_EQ(PosWaiter::fromApi(Json::parse(std::string(R"({"is_active": )") + c.value + "}")).active, c.active)
        << c.value;
  }
  EXPECT_TRUE(PosWaiter::fromApi(Json::object()).active);
}

TEST(PosWaiterFromApi, SortOrderAndTexts) {
  // A fraction is not cut down to a whole number: 2.5 gives 0, while -4 is kept.
  const struct {
    const char* value;
    qint64 sortOrder;
  } cases[] = {{"3", 3}, {"\"3\"", 3}, {"\"x\"", 0}, {"2.5", 0}, {"null", 0}, {"-4", -4}};
  for (const auto& c : cases) {
    EXPECT_EQ(PosWaiter::fromApi(Json::parse(std::string(R"({"sort_order": )") + c.value + "}")).sortOrder, c.sortOrder)
        << c.value;
  }

  const PosWaiter w = PosWaiter::fromApi(
      Json::parse(R"({"id": 7, "name": "  Omar ", "name_ar": " عمر ", "code": " W1 ", "sort_order": 2})"));
  EXPECT_EQ(w.id, "7");
  EXPECT_EQ(w.name, "Omar");
  EXPECT_EQ(w.nameAr, " عمر ");
  EXPECT_EQ(w.code, "W1");
  EXPECT_EQ(PosWaiter::fromApi(Json::parse(R"({"name_ar": null})")).nameAr, std::nullopt);
  EXPECT_EQ(PosWaiter::fromApi(Json::parse(R"({"name": "x"})")).id, "");
}

TEST(PosWaiterLabel, ByLanguageWithFallbacks) {
  const PosWaiter named = PosWaiter::fromApi(Json::parse(R"({"id": 1, "name": "Omar", "name_ar": " عمر "})"));
  const PosWaiter blankArabic = PosWaiter::fromApi(Json::parse(R"({"id": 2, "name": "Lina", "name_ar": "  "})"));
  const PosWaiter codeOnly = PosWaiter::fromApi(Json::parse(R"({"id": 3, "name": " ", "code": "W3"})"));
  const PosWaiter nothing = PosWaiter::fromApi(Json::parse(R"({"id": 7, "name": "", "code": " "})"));
  // The label falls from the Arabic name to the name, then the code, then a text with the id,
  // skipping blanks. The language is matched by a lowercase "ar" at its start, so "ar_SA" picks
  // Arabic and "AR" does not.
  const struct {
    const PosWaiter* waiter;
    const char* language;
    QString label;
  } cases[] = {
      {&named, "ar_SA", "عمر"},   {&named, "en", "Omar"},       {&blankArabic, "ar", "Lina"},
      {&codeOnly, "ar", "W3"},    {&nothing, "en", "Waiter #7"}, {&named, "AR", "Omar"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.waiter->labelForLocale(QString::fromLatin1(c.language)), c.label) << c.language;
  }
}

TEST(WaiterPayloadJson, BlankOptionalTextsAreLeftOut) {
  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // commas inside the braces. The name and the sort order are written even when empty or 0.
  EXPECT_EQ((WaiterPayload{QStringLiteral(" Sami "), QStringLiteral("  "), QStringLiteral(""), 0}).toJson(),
            Json::parse(R"({"name": "Sami", "sort_order": 0})"));
  EXPECT_EQ((WaiterPayload{QString(), QStringLiteral(" سامي "), QStringLiteral(" W3 "), 4}).toJson(),
            Json::parse(R"({"name": "", "name_ar": "سامي", "code": "W3", "sort_order": 4})"));
}

}  // namespace
}  // namespace orvo
