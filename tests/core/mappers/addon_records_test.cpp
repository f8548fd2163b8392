/*
 * Checks how add-on groups and options are read from JSON, written back, filtered, combined by id
 * and recovered from invoice rows. Reading is lenient: values that cannot be used become defaults
 * or are dropped without an error, and the tables pin which ones count as usable. Hydration
 * combines a branch's groups with those supplied inline. Invoice rows take a separate path, which
 * ends in the add-ons and the note of a cart line.
 */
#include <gtest/gtest.h>

#include "core/models/addon_group.h"
#include "core/models/addon_group_codec.h"
#include "core/models/addon_group_hydration.h"
#include "core/models/cart_line_food_options.h"
#include "core/models/invoice_row_food_options.h"

namespace orvo {
namespace {

// The defaults give an active group. An id of 0, an empty option list or active set to false each
// turn it into one that the filters below leave out.
AddonGroup groupWith(qint64 id, std::vector<AddonOption> options, bool active = true, QString name = "G") {
  AddonGroup g;
  g.id = id;
  g.name = std::move(name);
  g.options = std::move(options);
  g.isActive = active;
  return g;
}

TEST(AddonGroupRecord, FlagsSelectionTypeAndDefaults) {
  const struct {
    const char* json;
    QString selectionType;
    bool multi;
    bool required;
    bool active;
  } cases[] = {
      {R"({"id": 1})", "Single Choice", false, false, true},
      {R"({"selection_type": "Multiple Choice"})", "Multiple Choice", true, false, true},
      {R"({"selection_type": "MULTIPLE"})", "MULTIPLE", true, false, true},
      {R"({"selection_type": null})", "Single Choice", false, false, true},
      {R"({"is_active": 0})", "Single Choice", false, false, true},  // only the boolean false deactivates
      {R"({"is_active": "0"})", "Single Choice", false, false, true},
      {R"({"is_active": false})", "Single Choice", false, false, false},
      {R"({"is_required": "1"})", "Single Choice", false, false, true},
      {R"({"is_required": 1})", "Single Choice", false, true, true},
      {R"({"is_required": true})", "Single Choice", false, true, true},
  };
  // The selection type is kept as received, and multiple choice is recognised in it whatever the
  // case. The two flags lean opposite ways: a group is active unless told false, but required only
  // when told true or the number 1, so the text "1" is not enough.
  for (const auto& c : cases) {
    const AddonGroup g = AddonGroup::fromJson(Json::parse(c.json));
    EXPECT_EQ(g.selectionType, c.selectionType) << c.json;
    EXPECT_EQ(g.isMultiSelect(), c.multi) << c.json;
    EXPECT_EQ(g.isRequired, c.required) << c.json;
    EXPECT_EQ(g.isActive, c.active) << c.json;
  }
}

TEST(AddonGroupRecord, OptionsDropBlankNamesAndReadPriceTexts) {
  // Of the three options only Cheese remains: the first has a blank name and the last is not an
  // object. The price is the number at the start of its text, and the group's id may be text as
  // well.
  const AddonGroup g = AddonGroup::fromJson(Json::parse(R"({
      "id": "12", "name": " Extras ", "name_en": "  ",
      "addon_options": [{"name": "  ", "price": 1}, {"id": 7, "name": "Cheese", "price": "2.50 SAR"}, "x"]})"));
  EXPECT_EQ(g.id, 12);
  EXPECT_EQ(g.name, " Extras ");  // not trimmed
  EXPECT_EQ(g.nameEn, std::nullopt);
  ASSERT_EQ(g.options.size(), 1u);
  EXPECT_EQ(g.options[0].name, "Cheese");
  EXPECT_EQ(g.options[0].price, 2.5);
  EXPECT_EQ(g.options[0].id, 7);
  // The first present options key wins even when it is not a list.
  EXPECT_TRUE(AddonGroup::fromJson(Json::parse(R"({"options": {}, "addonOptions": [{"name": "A"}]})")).options.empty());
  // 5.0 is not an integer in JSON terms, so the id counts as unreadable and becomes 0. The id list
  // further down drops 5.0 for the same reason.
  EXPECT_EQ(AddonGroup::fromJson(Json::parse(R"({"id": 5.0})")).id, 0);
}

TEST(AddonOptionRecord, IdFromTextFormAndOmittedWhenUnreadable) {
  EXPECT_EQ(AddonOption::fromJson(Json::parse(R"({"id": "7"})")).id, 7);
  // An option with an unreadable id has none at all, unlike a group, whose id becomes 0.
  const AddonOption noId = AddonOption::fromJson(Json::parse(R"({"id": "seven", "name": "Onion"})"));
  EXPECT_EQ(noId.id, std::nullopt);
  EXPECT_EQ(noId.price, 0);
  const Json written = noId.toJson();
  // Absent values are left out of the written form, not written as null.
  EXPECT_FALSE(written.contains("id"));
  EXPECT_FALSE(written.contains("name_en"));
  EXPECT_EQ(written, Json::parse(R"({"name": "Onion", "price": 0.0})"));
}

TEST(AddonGroupRecord, WrittenFormReadsBackEqual) {
  // The second option has neither an id nor an English name, so the round trip covers omitted keys
  // too.
  AddonGroup g = groupWith(4, {{3, "Cheese", "Cheese EN", 2.5}, {std::nullopt, "Onion", std::nullopt, 0}});
  g.nameEn = "Extras";
  g.selectionType = "Multiple Choice";
  g.isRequired = true;
  const Json j = g.toJson();
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  // The order of the keys is compared as well, so Json must keep them as inserted; sorted by name,
  // is_active would come right after id.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "name_en", "selection_type", "is_required", "options",
                                            "is_active"}));
  EXPECT_EQ(AddonGroup::fromJson(j), g);
}

TEST(AddonDisplayName, LanguageAndFallbacks) {
  AddonGroup g = groupWith(1, {});
  g.name = "جبن";
  g.nameEn = "Cheese";
  EXPECT_EQ(g.displayName("en"), "Cheese");
  EXPECT_EQ(g.displayName("ar"), "جبن");
  g.name = "  ";
  EXPECT_EQ(g.displayName("ar"), "Cheese");  // a blank name falls back to the English one
  g.nameEn.reset();
  EXPECT_EQ(g.displayName("en"), "  ");  // nothing better: the blank name unchanged
  const AddonOption o{1, " Onion ", " ", 0};
  // The blank English name is passed over and the other one is trimmed, whereas the blank name
  // above came back with its spaces.
  EXPECT_EQ(o.displayName("en"), "Onion");
}

TEST(AddonCodec, EncodeDecodeAndFilters) {
  // An empty list encodes to no text at all, not to "[]", and absent text decodes to an empty
  // list, so the two directions agree.
  EXPECT_EQ(encodeAddonGroups({}), std::nullopt);
  EXPECT_EQ(encodeAddonGroupIds({}), std::nullopt);
  EXPECT_EQ(encodeAddonGroupIds({3, 4}), "[3,4]");

  const struct {
    std::optional<std::string> text;
    std::vector<qint64> ids;
  } idCases[] = {
      {R"([3, "4", 0, -1, "x", 5.0, null])", {3, 4}},
      {"5", {}},  // a lone number is not a list
      {"not json", {}},
      {"  ", {}},
      {std::nullopt, {}},
  };
  // In the first case 3 and the text "4" survive. The zero, the negative, the word, the fraction
  // form and the null are dropped one by one without losing the rest of the list.
  for (const auto& c : idCases) EXPECT_EQ(decodeAddonGroupIds(c.text), c.ids) << c.text.value_or("<absent>");

  const std::vector<AddonGroup> groups = {groupWith(2, {{1, "A", std::nullopt, 1.5}})};
  EXPECT_EQ(decodeAddonGroups(encodeAddonGroups(groups)), groups);
  // Kept: id above 0, active, with options.
  const Json mixed = Json::parse(R"([
      {"id": 1, "options": [{"name": "A"}]},
      {"id": 0, "options": [{"name": "A"}]},
      {"id": 2, "is_active": false, "options": [{"name": "A"}]},
      {"id": 3, "options": []},
      "junk"])");
  // The first of the five entries passes. The others fall out in turn for an id of 0, being
  // inactive, having no options and not being an object.
  const std::vector<AddonGroup> parsed = parseAddonGroups(mixed);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].id, 1);
  EXPECT_TRUE(decodeAddonGroups(std::string("{")).empty());
  EXPECT_TRUE(parseAddonGroups(Json::object()).empty());
}

TEST(HydrateAddonGroups, BranchGroupsAndInlineCandidates) {
  const AddonGroup branch5 = groupWith(5, {{1, "Branch option", std::nullopt, 1}}, true, "Branch");
  const AddonGroup inline5Empty = groupWith(5, {}, true, "Inline");
  const AddonGroup inline5Full = groupWith(5, {{2, "Inline option", std::nullopt, 2}}, true, "Inline");
  const AddonGroupsById branch = {{5, branch5}};

  // An inline group replaces the branch's copy only when it has options of its own. It then wins
  // whole: the two option lists are not merged.
  EXPECT_EQ(hydrateAddonGroups(branch, {5}, {inline5Empty}), (std::vector<AddonGroup>{branch5}));
  EXPECT_EQ(hydrateAddonGroups(branch, {5}, {inline5Full}), (std::vector<AddonGroup>{inline5Full}));
  // Asking for id 5 is not enough, because the branch's group is inactive.
  EXPECT_TRUE(hydrateAddonGroups({{5, groupWith(5, {{1, "x", std::nullopt, 0}}, false)}}, {5}, {}).empty());
  // An inline group without options and no branch copy is not offered; nor is an inactive one.
  EXPECT_TRUE(hydrateAddonGroups({}, {5}, {inline5Empty, groupWith(6, {{1, "x", std::nullopt, 0}}, false)}).empty());

  // A replaced group keeps the position of the first one with its id.
  const AddonGroup branch7 = groupWith(7, {{1, "Seven", std::nullopt, 0}});
  const AddonGroup inline8 = groupWith(8, {{1, "Eight", std::nullopt, 0}});
  // Id 99 has no group anywhere and is skipped. The inline 5 takes the branch's place at the
  // front, 7 stays second, 8 is added at the end although its id was not asked for, and the group
  // with id 0 is dropped.
  const std::vector<AddonGroup> ordered =
      hydrateAddonGroups({{5, branch5}, {7, branch7}}, {5, 7, 99}, {inline8, inline5Full, groupWith(0, {{1, "z", std::nullopt, 0}})});
  EXPECT_EQ(ordered, (std::vector<AddonGroup>{inline5Full, branch7, inline8}));
}

TEST(FoodOptionsFromInvoiceRow, CurrentForm) {
  // Two of the five options are usable: the object with a name, which is trimmed, and the plain
  // text, which gets a price of 0. The blank text, the number and the object without a name are
  // dropped.
  const auto options = foodOptionsFromInvoiceRow(Json::parse(R"({
      "addons": [{"id": 9, "options": [{"name": " Cheese ", "price": "2.5"}, "Onion", "  ", 4, {"price": 1}]}],
      "narration": "Note: no salt"})"));
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->addons,
            (std::vector<InvoiceAddonGroup>{{9, {{"Cheese", 2.5}, {"Onion", 0}}}}));
  // The same options are also listed flat, by name alone, without their group or price.
  EXPECT_EQ(options->flatAddons, (std::vector<CartFlatAddon>{{"Cheese"}, {"Onion"}}));
  EXPECT_EQ(options->note, "no salt");
  // Prices go back out as text, with no trailing decimals: 0 is written as "0".
  EXPECT_EQ(options->addons[0].toJson(),
            Json::parse(R"({"id": 9, "options": [{"name": "Cheese", "price": "2.5"}, {"name": "Onion", "price": "0"}]})"));
}

TEST(FoodOptionsFromInvoiceRow, NumbersMissingGroupIdsAndOlderForms) {
  // A group whose id is unreadable or 0 gets a running number instead, counted from 1 over the
  // groups that are kept.
  const auto numbered = foodOptionsFromInvoiceRow(Json::parse(R"({"addons": [
      {"id": "x", "options": ["A"]},
      {"id": 5, "options": ["  "]},
      {"id": 0, "options": ["B"]}]})"));
  ASSERT_TRUE(numbered.has_value());
  ASSERT_EQ(numbered->addons.size(), 2u);
  EXPECT_EQ(numbered->addons[0].id, 1);
  EXPECT_EQ(numbered->addons[1].id, 2);  // the group without options was skipped, not counted

  // The older form lists the add-ons directly, with no groups, so only the flat list is filled.
  // The name is used first and option stands in when the name is absent or null; an empty name and
  // a bare number are dropped.
  const auto older = foodOptionsFromInvoiceRow(
      Json::parse(R"({"addons": [" Extra sauce ", {"option": "Large"}, {"name": null, "option": "Hot"}, {"name": ""}, 3]})"));
  ASSERT_TRUE(older.has_value());
  EXPECT_TRUE(older->addons.empty());
  EXPECT_EQ(older->flatAddons, (std::vector<CartFlatAddon>{{"Extra sauce"}, {"Large"}, {"Hot"}}));
  EXPECT_EQ(older->note, std::nullopt);
}

TEST(FoodOptionsFromInvoiceRow, Notes) {
  const struct {
    const char* json;
    bool present;
    std::optional<QString> note;
  } cases[] = {
      // A line without add-ons keeps its note: lost, a reopened draft drops it and the kitchen is sent the
      // line again as a line it never had.
      {R"({"narration": "Note: hot"})", true, QString("hot")},
      {R"({"addons": [], "narration": "Note: hot"})", true, QString("hot")},
      {R"({"narration": "hot"})", false, std::nullopt},
      {R"({"addons": [" "], "narration": "NOTE:   hot "})", true, QString("hot")},
      {R"({"addons": [" "], "narration": "Note:"})", false, std::nullopt},
      {R"({"addons": [" "], "narration": "hot"})", false, std::nullopt},
      {R"({"addons": ["A"], "narration": "note:x"})", true, QString("x")},
  };
  // A narration counts as a note only behind the prefix "note:", in any case, and is trimmed. When
  // neither an add-on nor a note remains, as with "Note:" alone, there is no result at all.
  for (const auto& c : cases) {
    const auto options = foodOptionsFromInvoiceRow(Json::parse(c.json));
    EXPECT_EQ(options.has_value(), c.present) << c.json;
    // Reading through an empty optional is undefined, so the note is compared only when there is a
    // result.
    if (options) {
      EXPECT_EQ(options->note, c.note) << c.json;
    }
  }
}

TEST(CartLineFoodOptions, SummaryAndHasAddons) {
  CartLineFoodOptions options;
  EXPECT_FALSE(options.hasAddons());
  EXPECT_EQ(options.addonSummary(), "");
  options.flatAddons = {{"Cheese"}, {"Onion"}};
  EXPECT_TRUE(options.hasAddons());
  EXPECT_EQ(options.addonSummary(), "Cheese, Onion");
  EXPECT_EQ(options.addonSummary(" · "), "Cheese · Onion");
  // A group in the grouped list is enough, even one without options.
  EXPECT_TRUE((CartLineFoodOptions{{}, {{1, {}}}, std::nullopt}).hasAddons());
}

}  // namespace
}  // namespace orvo
