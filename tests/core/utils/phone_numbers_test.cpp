/*
 * Pins down how typed phone numbers become the digits sent to the API, and how the Saudi local
 * part is composed from an input field and shown in it again.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/utils/phone_numbers.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

TEST(PhoneNumbers, NormalizeForApi) {
  struct Case {
    QString typed, country, sent;
  };
  // For SA a leading 966 is dropped, nine digits starting with 5 gain a 0, and the result is cut
  // to ten digits, so 05512345678 loses its last 8. With AE the digits stay as typed, 966
  // included. Arabic-Indic digits do not count as digits and leave nothing.
  const Case cases[] = {
      {"966551234567", "SA", "0551234567"},
      {"551234567", "SA", "0551234567"},
      {"+966 55 123 4567", "sa", "0551234567"},
      {"0551234567", "SA", "0551234567"},
      {"05512345678", "SA", "0551234567"},
      {"00966551234567", "SA", "0096655123"},
      {"9665", "SA", "5"},
      {"12345678", "SA", "12345678"},
      {"+971 50 123 4567", "ae", "971501234567"},
      {"+966 55 123 4567", "AE", "966551234567"},
      {"٠٥٥١٢٣٤٥٦٧", "SA", ""},
      {"", "SA", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizePhoneForApi(c.typed, c.country), c.sent) << c.typed.toStdString() << " " << c.country.toStdString();
  }
  // Without a country the number is treated as a Saudi one.
  EXPECT_EQ(normalizePhoneForApi(QStringLiteral("551234567")), QStringLiteral("0551234567"));
  EXPECT_TRUE(hasPhoneDigits(QStringLiteral("a1")));
  EXPECT_FALSE(hasPhoneDigits(QStringLiteral("+ -")));
  EXPECT_EQ(digitsOnlyPhone(QStringLiteral("+966 (55) 1-2")), QStringLiteral("9665512"));
}

TEST(PhoneNumbers, LocalPartBehindTheSaudiPrefix) {
  struct Case {
    QString typed, composed;
  };
  const Case composeCases[] = {
      {"55 123 4567", "0551234567"},
      {"", ""},
      {" - ", ""},
      {"0551234567", "0551234567"},
      {"966551234567", "0551234567"},
      {"5512345678", "5512345678"},
  };
  for (const Case& c : composeCases) EXPECT_EQ(composeSaPhoneFromLocalInput(c.typed), c.composed) << c.typed.toStdString();

  // Here `typed` is the full number and `composed` the text to show. A lone "0" or "966" stays,
  // because removing it would leave nothing.
  const Case displayCases[] = {
      {"0551234567", "551234567"},
      {"+966551234567", "551234567"},
      {"551234567", "551234567"},
      {"0", "0"},
      {"966", "966"},
      {"abc", ""},
  };
  for (const Case& c : displayCases) EXPECT_EQ(saLocalPhoneDisplay(c.typed), c.composed) << c.typed.toStdString();
}

}  // namespace
}  // namespace orvo
