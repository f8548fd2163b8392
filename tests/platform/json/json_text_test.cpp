/*
 * Checks the JSON reader, the writer and the object type that keeps members in insertion order.
 * The reader must refuse malformed or too deeply nested text by returning a discarded value, and
 * can keep integers too wide for 64 bits. The writer is compared with the library's own dump, and
 * must also give kept wide integers back digit for digit. The last tests change objects by
 * erasing, replacing, copying and merging, then check both order and lookup by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json_text.h"

namespace orvo {
namespace {

// `depth` lists inside each other around `inner`.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ReadJsonTest, NestingBeyondTheCapIsRefusedAsMalformed) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // The cap is on depth, not on the number of brackets: the row with two lists side by side opens
  // almost twice the cap in total but is never deeper than the cap, so it is accepted.
  const Case cases[] = {
      {"at the cap", nested(kJsonMaxDepth), true},
      {"one past the cap", nested(kJsonMaxDepth + 1), false},
      {"an answer nested 2,000 deep", R"({"x":)" + nested(2000) + R"(,"data":[]})", false},
      {"one member nested 30,000 deep", R"({"k":)" + nested(30000, "") + "}", false},
      {"deep but closed before the cap is reached again", "[" + nested(kJsonMaxDepth - 1) + "," + nested(kJsonMaxDepth - 1) + "]",
       true},
      {"not JSON", "{\"a\": 1,", false},
      {"two values", "{} {}", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json value = readJson(c.text);
    EXPECT_EQ(!value.is_discarded(), c.accepted);
  }
}

TEST(ReadJsonTest, NestedObjectsAtTheCapAreReadWhole) {
  std::string text;
  // Opens one object per level, so the innermost value 7 sits inside exactly kJsonMaxDepth
  // objects.
  for (int i = 0; i < kJsonMaxDepth; ++i) text += R"({"a":)";
  text += "7";
  text += std::string(kJsonMaxDepth, '}');
  const Json value = readJson(text);
  ASSERT_FALSE(value.is_discarded());
  const Json* at = &value;
  // Going down through every level shows that nothing was cut off near the cap, which the
  // discarded flag alone would not tell.
  for (int i = 0; i < kJsonMaxDepth; ++i) at = &(*at)["a"];
  EXPECT_EQ(*at, 7);

  // One more object around the same text goes one past the cap, so objects are counted like lists.
  EXPECT_TRUE(readJson(R"({"a":)" + text + "}").is_discarded());
}

TEST(ReadJsonTest, MembersKeepTheirOrderAndNumbersTheirKind) {
  const Json value = readJson(R"({"z": 1, "a": 1.0, "m": -2, "b": 18446744073709551615, "dup": 1, "dup": 2})");
  ASSERT_TRUE(value.is_object());
  std::string order;
  for (const auto& [name, member] : value.items()) order += name + ",";
  EXPECT_EQ(order, "z,a,m,b,dup,");
  EXPECT_TRUE(value["z"].is_number_integer());
  EXPECT_TRUE(value["a"].is_number_float());
  // 18446744073709551615 is the largest unsigned 64-bit value; it does not fit a signed one and
  // would lose digits as a double.
  EXPECT_TRUE(value["b"].is_number_unsigned());
  EXPECT_EQ(value["dup"], 2);  // a repeated member keeps its first place and its last value
  EXPECT_EQ(value.dump(), R"({"z":1,"a":1.0,"m":-2,"b":18446744073709551615,"dup":2})");
}

TEST(ReadJsonTest, WideIntegersAreKeptOnlyWhenAsked) {
  // Each long integer lies outside the 64-bit ranges: even the shortest, twenty nines, is above
  // 18446744073709551615. The 1.5 is there to show that ordinary fractions stay floats.
  const std::string text = R"({"wide":123456789012345678901234567890,"neg":-98765432109876543210,"f":1.5,"list":[99999999999999999999]})";
  JsonReadOptions keep;
  keep.keepWideIntegers = true;

  const Json kept = readJson(text, keep);
  ASSERT_TRUE(kept.is_object());
  // A kept wide integer is held as a binary value, so code that reads such a document must not
  // expect a number there. writeJson turns it back into bare digits.
  EXPECT_TRUE(kept["wide"].is_binary());
  EXPECT_TRUE(kept["f"].is_number_float());
  EXPECT_EQ(writeJson(kept), text);

  const Json plain = readJson(text);
  EXPECT_TRUE(plain["wide"].is_number_float());
}

TEST(WriteJsonTest, IndentsLikeTheLibrary) {
  const Json value = readJson(R"({"a":[1,"x",{"b":null}],"e":{},"l":[],"t":"\u00e9\n"})");
  // -1 gives one compact line, while 0 gives line breaks without indentation, so the two are
  // different cases.
  for (int indent : {-1, 0, 2, 4}) {
    SCOPED_TRACE(indent);
    EXPECT_EQ(writeJson(value, indent), value.dump(indent));
  }
}

TEST(OrderedMembersTest, ErasingAndReplacingKeepTheOrderOfTheRest) {
  Json value = Json::object();
  for (const char* name : {"one", "two", "three", "four"}) value[name] = std::string(name);
  value.erase("two");
  // Assigning to an existing name changes the value in place, so "one" stays first, while the new
  // name "five" goes to the end.
  value["one"] = 1;
  value["five"] = 5;
  EXPECT_EQ(value.dump(), R"({"one":1,"three":"three","four":"four","five":5})");
  EXPECT_EQ(value.count("two"), 0u);
  EXPECT_THROW(static_cast<void>(value.at("two")), nlohmann::json::out_of_range);

  Json copy = value;
  copy.erase(copy.begin());
  EXPECT_EQ(copy.dump(), R"({"three":"three","four":"four","five":5})");
  EXPECT_NE(copy, value);
}

TEST(OrderedMembersTest, EveryNameIsFoundHoweverManyAndAbsentOnesAreNot) {
  Json value = Json::object();
  std::vector<std::string> names;
  // 7919 and 1000 share no factor, so the 300 names are distinct and out of numeric order: 0, 919,
  // 838 and so on. The numbers stay below 1000, which keeps member_1000 absent.
  for (int i = 0; i < 300; ++i) names.push_back("member_" + std::to_string(i * 7919 % 1000));
  for (const std::string& name : names) value[name] = name;
  const Json copy = value;  // built from the members one by one
  const Json parsed = readJson(value.dump());
  for (const Json* object : std::vector<const Json*>{&value, &copy, &parsed}) {
    for (const std::string& name : names) {
      ASSERT_TRUE(object->contains(name)) << name;
      EXPECT_EQ((*object)[name], name);
    }
    // Near misses: a bare prefix, a number just out of range, the empty name, another letter case
    // and a trailing space.
    for (const char* absent : {"member_", "member_1000", "", "Member_1", "member_10 "}) {
      EXPECT_FALSE(object->contains(absent)) << absent;
    }
  }

  Json small = Json{{"a", 1}, {"bb", 2}};
  small.erase("a");
  EXPECT_FALSE(small.contains("a"));
  // A name that was erased and added again counts as new, so "a" now comes after "bb".
  small["a"] = 3;
  EXPECT_EQ(small.dump(), R"({"bb":2,"a":3})");
  small.clear();
  EXPECT_FALSE(small.contains("bb"));
  // Filling the object again after clear shows that lookup works for both a name used before and a
  // new one.
  small.update(Json{{"bb", 4}, {"c", 5}});
  EXPECT_EQ(small["bb"], 4);
  EXPECT_TRUE(small.contains("c"));
}

}  // namespace
}  // namespace orvo
