/*
 * Checks how point-of-sale switches are read from settings answers that come as plain members,
 * key-value rows, nested objects or lists. Two tests run whole answers through
 * BranchPosSettings::fromJson and compare the resulting switches. The other two call
 * flattenBranchSettings directly, to pin how deep it follows nesting, in which order it collects
 * keys and which value stays when a key repeats.
 */
#include <gtest/gtest.h>

#include "core/models/branch_pos_settings.h"
#include "core/utils/flatten_branch_settings.h"

namespace orvo {
namespace {

// The arguments go by position, and six bools in a row are easily swapped unnoticed. A switch that
// an answer does not mention is expected as false for the first four and true for the two message
// buttons.
BranchPosSettings settings(bool packaging, bool strict, bool email, bool phone, bool sms, bool whatsapp) {
  return BranchPosSettings{packaging, strict, email, phone, sms, whatsapp};
}

// Values are read loosely: "Yes", "on", "enabled", "1", " TRUE " and 2 switch on, 0 and "off"
// switch off. Null depends on its place: a row with a null value is skipped, so the SMS button
// keeps its default of true, while a null under show_sms_button itself counts as present and gives
// false without a look at showSmsButton.
TEST(BranchPosSettingsFromJson, AnswerShapes) {
  const struct {
    const char* name;
    const char* body;
    BranchPosSettings expected;
  } cases[] = {
      {"key-value rows", R"({"data": [{"key": "strict_inventory", "value": "Yes"}, {"key": "show_sms_button", "value": 0}]})",
       settings(false, true, false, false, false, true)},
      {"nested two levels down", R"({"data": {"settings": {"product_packaging_enabled": "1"}}})",
       settings(true, false, false, false, true, true)},
      {"top level written first", R"({"product_packaging_enabled": false, "data": {"product_packaging_enabled": true}})",
       settings(false, false, false, false, true, true)},
      {"enabled member of a named row", R"({"settings": [{"name": "whatsapp_enabled", "enabled": "off"}]})",
       settings(false, false, false, false, true, false)},
      {"null value is not a row", R"({"data": [{"key": "sms_button", "value": null}]})",
       settings(false, false, false, false, true, true)},
      {"present null hides the button", R"({"show_sms_button": null, "showSmsButton": true})",
       settings(false, false, false, false, false, true)},
      {"JSON:API attributes", R"({"data": {"id": 1, "attributes": {"customer_phone_is_required": 2,
                                  "customer_email_is_required": " TRUE "}}})",
       settings(false, false, true, true, true, true)},
      {"pos list with other row keys", R"({"pos": [{"code": " strict_inventory ", "val": "on"},
                                                   {"setting_key": "customer_email_is_required", "setting_value": 1}]})",
       settings(false, true, true, false, true, true)},
      {"bare list", R"([{"setting": "product_packaging_enabled", "value": "enabled"}, 4, "x"])",
       settings(true, false, false, false, true, true)},
      {"text body", R"("nothing here")", BranchPosSettings::defaults()},
      {"absent body", R"(null)", BranchPosSettings::defaults()},
  };
  // Where a setting occurs twice, the one found first stays: the top-level false for packaging
  // beats the true inside data. List entries that are not objects, such as 4 and "x", are passed
  // over, and a body without any settings yields the defaults.
  for (const auto& c : cases) {
    EXPECT_EQ(BranchPosSettings::fromJson(Json::parse(c.body)), c.expected) << c.name;
  }
}

TEST(BranchPosSettingsFromJson, AttributesAreReadFromTheDataObject) {
  // "attributes" of the data object are merged; of the top-level object too.
  const BranchPosSettings s = BranchPosSettings::fromJson(
      Json::parse(R"({"attributes": {"strict_inventory": 1}, "data": {"attributes": {"customer_phone_is_required": 1}}})"));
  EXPECT_TRUE(s.strictInventory);
  EXPECT_TRUE(s.customerPhoneRequired);
}

TEST(FlattenBranchSettings, NestingIsFollowedFiveLevelsDown) {
  // Builds from the inside out: the setting sits in the innermost object and each round wraps it
  // in one more "data" object, so levels is the number of wrappers.
  auto nestedData = [](int levels, const char* key) {
    Json node = {{key, "1"}};
    for (int i = 0; i < levels; ++i) node = Json{{"data", node}};
    return node;
  };
  // Five wrappers is the deepest that is still read; a setting under a sixth is left out of the
  // flat object without an error.
  EXPECT_TRUE(flattenBranchSettings(nestedData(5, "strict_inventory")).contains("strict_inventory"));
  EXPECT_FALSE(flattenBranchSettings(nestedData(6, "strict_inventory")).contains("strict_inventory"));

  // The limit counts wrappers of different names together. Five "settings" objects are followed,
  // and putting one "pos_settings" around them makes six, which is too deep.
  Json settingsChain = {{"strict_inventory", "1"}};
  for (int i = 0; i < 5; ++i) settingsChain = Json{{"settings", settingsChain}};
  EXPECT_TRUE(flattenBranchSettings(settingsChain).contains("strict_inventory"));
  settingsChain = Json{{"pos_settings", settingsChain}};
  EXPECT_FALSE(flattenBranchSettings(settingsChain).contains("strict_inventory"));
}

TEST(FlattenBranchSettings, KeysKeepTheOrderTheyWereFoundIn) {
  // Containers such as data stay in the result as keys of their own, ahead of what is found inside
  // them. Row keys are trimmed, so " b " and "b" are the same key; the first row sets it to 2 and
  // the later 3 neither replaces it nor moves it.
  const Json flat = flattenBranchSettings(
      Json::parse(R"({"meta": 1, "data": [{"key": " b ", "value": 2}, {"key": "a", "value": 1}, {"key": "b", "value": 3}]})"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : flat.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"meta", "data", "b", "a"}));
  EXPECT_EQ(flat["b"], 2);
}

}  // namespace
}  // namespace orvo
