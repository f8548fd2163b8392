/*
 * Checks the helpers that pull texts, numbers and flags out of loosely typed JSON objects. The
 * keyed readers take one key or a list of keys, and the first member that exists and is not null
 * supplies the value. The value is then converted by rules of differing strictness, and a failed
 * conversion does not move the search on to the next key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/utils/json_flags.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {
namespace {

// Present means that the member exists and is not null. The blank "deviceId" therefore wins over
// "other", because blankness is not looked at during the search.
TEST(FirstPresent, SkipsMissingAndNullMembersButNotEmptyTexts) {
  const Json j = Json::parse(R"({"device_id": null, "deviceId": "  ", "other": 3})");
  const Json* v = firstPresent(j, {"device_id", "deviceId", "other"});
  // Guards the dereference on the next line.
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, Json("  "));
  EXPECT_EQ(firstPresent(j, {"missing", "device_id"}), nullptr);
  EXPECT_EQ(*firstPresent(j, "other"), Json(3));
  // This form answers with a JSON null where firstPresent answers with a null pointer.
  EXPECT_TRUE(firstPresentValue(j, "device_id").is_null());
  // Not an object: nothing is present.
  EXPECT_EQ(firstPresent(Json::array({1}), "0"), nullptr);
  EXPECT_EQ(firstPresent(Json("text"), "x"), nullptr);
  // A member held as null exists even though it is not present.
  EXPECT_TRUE(hasMember(j, "device_id"));
  EXPECT_FALSE(hasMember(j, "missing"));
}

// The readers differ in what they do with padding and blanks. readText keeps " Tea " as it is,
// readTrimmedText gives "Tea", readOptionalText separates a blank text from an absent one, and
// readNonBlankText trims and turns a blank into nullopt.
TEST(TextReaders, DefaultsTrimmingAndBlankHandling) {
  const Json j = Json::parse(R"({"name": " Tea ", "blank": "  ", "nil": null, "num": 12, "flt": 12.0,
                                 "obj": {"a": 1}})");
  EXPECT_EQ(readText(j, "name"), " Tea ");
  EXPECT_EQ(readText(j, "num"), "12");
  // An integer and a float keep distinct texts: 12 gives "12" and 12.0 gives "12.0".
  EXPECT_EQ(readText(j, "flt"), "12.0");
  EXPECT_EQ(readText(j, "obj"), "{a: 1}");
  EXPECT_EQ(readText(j, "missing"), "");
  EXPECT_EQ(readText(j, "nil", "fallback"), "fallback");
  EXPECT_EQ(readText(j, {"nil", "missing", "name"}), " Tea ");

  EXPECT_EQ(readTrimmedText(j, "name"), "Tea");
  EXPECT_EQ(readTrimmedText(j, "blank"), "");
  // The trimming applies to the member's text. The fallback comes back exactly as it was passed.
  EXPECT_EQ(readTrimmedText(j, "nil", " kept "), " kept ");

  EXPECT_EQ(readOptionalText(j, "name"), std::optional<QString>(" Tea "));
  EXPECT_EQ(readOptionalText(j, "blank"), std::optional<QString>("  "));
  EXPECT_EQ(readOptionalText(j, "nil"), std::nullopt);
  EXPECT_EQ(readOptionalText(j, "missing"), std::nullopt);

  EXPECT_EQ(readNonBlankText(j, "name"), std::optional<QString>("Tea"));
  EXPECT_EQ(readNonBlankText(j, "blank"), std::nullopt);
  EXPECT_EQ(readNonBlankText(j, "nil"), std::nullopt);
  // The first present member decides: a blank one is not passed over.
  EXPECT_EQ(readNonBlankText(j, {"blank", "name"}), std::nullopt);
  // Null is passed over, unlike the blank member above, so "name" gets its turn.
  EXPECT_EQ(readNonBlankText(j, {"nil", "name"}), std::optional<QString>("Tea"));
}

// wholeNumberOf takes integers and digit texts. integerOf also takes JSON floats and cuts them
// toward zero, so -5.9 gives -5, yet the text "5.0" is still refused. numberOf accepts decimal and
// exponent texts as well. Booleans are not read as 1 or 0 by any of the three.
TEST(NumberReaders, WholeNumberIntegerAndNumberFromValues) {
  const std::optional<qint64> none;
  const std::optional<double> noDouble;
  const struct {
    const char* json;
    std::optional<qint64> whole;
    std::optional<qint64> integer;
    std::optional<double> number;
  } cases[] = {
      {"5", 5, 5, 5.0},
      {"-3", -3, -3, -3.0},
      {"\"5\"", 5, 5, 5.0},
      {"\" 42 \"", 42, 42, 42.0},  // texts are trimmed first
      {"5.0", none, 5, 5.0},       // text form "5.0" is not a whole number
      {"5.9", none, 5, 5.9},
      {"-5.9", none, -5, -5.9},
      {"\"5.0\"", none, none, 5.0},
      {"\"1e3\"", none, none, 1000.0},
      {"\"0x10\"", none, none, noDouble},
      {"\"12abc\"", none, none, noDouble},
      {"\"\"", none, none, noDouble},
      {"true", none, none, noDouble},
      {"null", none, none, noDouble},
      {"[1]", none, none, noDouble},
      {"{\"a\": 1}", none, none, noDouble},
      {"9223372036854775807", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
       9223372036854775807.0},
      {"18446744073709551615", none, none, 18446744073709551615.0},  // beyond the 64-bit signed range
      {"1e300", none, none, 1e300},                                  // integer part out of range
  };
  for (const auto& c : cases) {
    const Json v = Json::parse(c.json);
    EXPECT_EQ(wholeNumberOf(v), c.whole) << c.json;
    EXPECT_EQ(integerOf(v), c.integer) << c.json;
    EXPECT_EQ(numberOf(v), c.number) << c.json;
  }
  // Kept out of the table because NaN does not compare equal to itself.
  const auto nan = numberOf(Json("NaN"));
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_EQ(numberOf(Json("-Infinity")), -std::numeric_limits<double>::infinity());
}

TEST(NumberReaders, ReadTheFirstPresentKey) {
  const Json j = Json::parse(R"({"sort_order": null, "sortOrder": "7", "id": 5.0, "qty": "2.5"})");
  // The null "sort_order" is skipped and the text "7" under the second key is converted.
  EXPECT_EQ(wholeNumberOf(j, {"sort_order", "sortOrder"}), 7);
  EXPECT_EQ(wholeNumberOf(j, "id"), std::nullopt);
  EXPECT_EQ(integerOf(j, "id"), 5);
  EXPECT_EQ(numberOf(j, "qty"), 2.5);
  EXPECT_EQ(numberOf(j, "missing"), std::nullopt);
}

// Three readings of the same value. oneZeroFlag has a third answer, nullopt, for anything but a
// one or a zero. isTrueOrOne accepts "TRUE" but not " TRUE ", and refuses the float 1.0.
// isTruthyFlag is the widest: it takes nonzero numbers, padded texts and words such as "yes", "On"
// and "Enabled".
TEST(Flags, EachTruthTable) {
  const std::optional<bool> none;
  const struct {
    const char* json;
    // Empty when the value is neither one nor zero, which is not the same as false.
    std::optional<bool> oneZero;
    bool trueOrOne;
    bool truthy;
  } cases[] = {
      {"true", true, true, true},
      {"false", false, false, false},
      {"1", true, true, true},
      {"1.0", true, false, true},
      {"0", false, false, false},
      {"-0.0", false, false, false},
      {"2", none, false, true},
      {"-1", none, false, true},
      {"\"1\"", true, true, true},
      {"\"0\"", false, false, false},
      {"\" 1 \"", none, false, true},
      {"\"true\"", none, true, true},
      {"\"TRUE\"", none, true, true},
      {"\" TRUE \"", none, false, true},
      {"\"false\"", none, false, false},
      {"\"yes\"", none, false, true},
      {"\"On\"", none, false, true},
      {"\"Enabled\"", none, false, true},
      {"\"no\"", none, false, false},
      {"\"off\"", none, false, false},
      {"\"\"", none, false, false},
      {"\"null\"", none, false, false},
      {"null", none, false, false},
      {"[1]", none, false, false},
  };
  for (const auto& c : cases) {
    const Json v = Json::parse(c.json);
    EXPECT_EQ(oneZeroFlag(v), c.oneZero) << c.json;
    EXPECT_EQ(isTrueOrOne(v), c.trueOrOne) << c.json;
    EXPECT_EQ(isTruthyFlag(v), c.truthy) << c.json;
  }
  const Json j = Json::parse(R"({"is_active": null, "active": "0", "enabled": "yes"})");
  // The null is skipped and "0" is a definite false. A nullopt would not equal false, so this also
  // proves that a value was found.
  EXPECT_EQ(oneZeroFlag(j, {"is_active", "active"}), false);
  // A missing key gives nullopt, which leaves the default to the caller.
  EXPECT_EQ(oneZeroFlag(j, "missing").value_or(true), true);
  EXPECT_FALSE(isTrueOrOne(j, "missing"));
  EXPECT_TRUE(isTruthyFlag(j, {"missing", "enabled"}));
}

}  // namespace
}  // namespace orvo
