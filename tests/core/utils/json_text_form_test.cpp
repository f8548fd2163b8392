/*
 * Checks the text given to doubles by numberTextForm and to any JSON value by jsonTextForm.
 * Numbers are printed with the fewest digits that read back to the same double, and containers are
 * printed with unquoted keys and texts. The result is therefore for display or comparison and is
 * not JSON that can be parsed again.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// from_chars does not depend on the locale. Text that it cannot parse leaves the value at 0.
double readBack(const char* text) {
  double value = 0;
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

// Whole values keep ".0", which sets them apart from integers. Plain notation covers magnitudes
// from 1e-6 up to but not including 1e21, so 1e20 is written out in full while 1e21 becomes
// "1e+21".
TEST(NumberTextForm, ShortestDigitsWholeValuesKeepPointExponentOutsidePlainRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {5.0, "5.0"},
      {-5.0, "-5.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100.0, "100.0"},
      {114.99999999999999, "114.99999999999999"},
      {123456.789, "123456.789"},
      // Plain notation up to, not including, 1e21.
      {1e20, "100000000000000000000.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {-1e21, "-1e+21"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      // Plain notation down to 1e-6, exponent form below.
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-1e-7, "-1e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberTextForm(c.value), QString::fromLatin1(c.text)) << c.text;
    // NaN would fail an equality check, so the read-back covers finite values. It also cannot tell
    // -0.0 from 0.0, which leaves the sign to the text comparison above.
    if (std::isfinite(c.value)) {
      // The printed digits read back to the very same double.
      EXPECT_EQ(readBack(c.text), c.value) << c.text;
    }
  }
}

// A top-level text comes back unchanged, without quotes, so Json("null") and Json(nullptr) would
// look the same. The two 64-bit limits show that integers do not pass through a double.
TEST(JsonTextForm, EachKindOfValue) {
  const struct {
    Json value;
    const char* text;
  } cases[] = {
      {Json("abc"), "abc"},
      {Json(""), ""},
      {Json("  padded "), "  padded "},
      {Json(nullptr), "null"},
      {Json(true), "true"},
      {Json(false), "false"},
      {Json(5), "5"},
      {Json(-3), "-3"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Json(5.0), "5.0"},
      {Json(0.1), "0.1"},
      {Json::object(), "{}"},
      {Json::array(), "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonTextForm(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(JsonTextForm, ParsedDocumentsKeepIntegersApartFromFloatsAndMemberOrder) {
  // "z" stands before "a" so that sorting the members by key would be noticed.
  const Json doc = Json::parse(
      R"({"z": 5, "a": 5.0, "list": [1, 2.50, "x y", null, true], "inner": {"k": "v", "n": {}},
          "big": 18446744073709551615, "exp": 1e3, "ar": "مرحبا"})");
  EXPECT_EQ(jsonTextForm(doc.at("z")), "5");
  EXPECT_EQ(jsonTextForm(doc.at("a")), "5.0");
  // An exponent makes the parsed value a float, hence the ".0".
  EXPECT_EQ(jsonTextForm(doc.at("exp")), "1000.0");
  EXPECT_EQ(jsonTextForm(doc.at("big")), "18446744073709551615");
  EXPECT_EQ(jsonTextForm(doc.at("ar")), QStringLiteral("مرحبا"));
  EXPECT_EQ(jsonTextForm(doc.at("list")), "[1, 2.5, x y, null, true]");
  // Nested containers use the same form as the outer one, and an empty object inside stays "{}".
  EXPECT_EQ(jsonTextForm(doc),
            QStringLiteral("{z: 5, a: 5.0, list: [1, 2.5, x y, null, true], inner: {k: v, n: {}}, "
                           "big: 18446744073709551615, exp: 1000.0, ar: مرحبا}"));
}

}  // namespace
}  // namespace orvo
