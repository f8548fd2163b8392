// The pieces of the add-on groups and tax codes clients that read answers and build requests.
#include "core/services/addon_groups_api.h"

#include <gtest/gtest.h>

#include "core/services/tax_codes_api.h"

namespace orvo {
namespace {

// The flag given to parseGroup picks the audience. With true a group must be active and have at
// least one option with a non-blank name; with false an inactive or empty group is kept too. A
// group without an id is dropped for both, as the "no id" case shows.
TEST(AddonGroupsApiTest, ParsesListElementsForEachAudience) {
  struct Case {
    const char* name;
    const char* element;
    std::optional<qint64> selling;     // the group's id with only usable groups, or none
    std::optional<qint64> management;  // the same for the back office
  };
  // In the first case the resource's own id 5 wins over the 9 in its attributes; the last case
  // shows the attributes' id used when the resource has none. An id sent as text, "6", is read as
  // the number 6.
  const Case cases[] = {
      {"JSON:API resource", R"({"id": 5, "type": "addon_groups", "attributes": {"id": 9, "name": "Size",
        "options": [{"id": 1, "name": "Large", "price": 2}]}})",
       5, 5},
      {"plain record", R"({"id": "6", "name": "Bread", "options": [{"name": "Saj"}]})", 6, 6},
      {"inactive", R"({"id": 7, "name": "Old", "is_active": false, "options": [{"name": "x"}]})", std::nullopt, 7},
      {"without options", R"({"id": 8, "name": "Empty", "options": []})", std::nullopt, 8},
      {"only blank options", R"({"id": 8, "name": "Blank", "options": [{"name": " "}]})", std::nullopt, 8},
      {"no id", R"({"name": "Nameless", "options": [{"name": "x"}]})", std::nullopt, std::nullopt},
      {"resource without id keeps the attributes' id", R"({"attributes": {"id": 3, "options": [{"name": "x"}]}})", 3,
       3},
  };
  for (const Case& c : cases) {
    const Json element = Json::parse(c.element);
    const std::optional<AddonGroup> selling = AddonGroupsApi::parseGroup(element, true);
    const std::optional<AddonGroup> management = AddonGroupsApi::parseGroup(element, false);
    // Reduced to ids so that "no group" and "wrong group" can be compared in one step.
    EXPECT_EQ(selling ? std::optional<qint64>(selling->id) : std::nullopt, c.selling) << c.name;
    EXPECT_EQ(management ? std::optional<qint64>(management->id) : std::nullopt, c.management) << c.name;
  }
}

TEST(AddonGroupsApiTest, UnwrapsWriteAnswers) {
  // The group may be the body itself or sit under "data". A bare message, a group without an id
  // and a list under "data" all give no group, so a caller must be ready for an accepted write
  // that returns none.
  const std::pair<const char*, std::optional<qint64>> cases[] = {
      {R"({"data": {"id": 4, "name": "Size"}})", 4}, {R"({"id": 4, "name": "Size"})", 4},
      {R"({"message": "Saved."})", std::nullopt},    {R"({"data": {"name": "Size"}})", std::nullopt},
      {R"({"data": [{"id": 4}]})", std::nullopt},
  };
  for (const auto& [body, id] : cases) {
    const std::optional<AddonGroup> group = AddonGroupsApi::unwrapGroup(Json::parse(body));
    EXPECT_EQ(group ? std::optional<qint64>(group->id) : std::nullopt, id) << body;
  }
}

TEST(AddonGroupsApiTest, DraftPayloadLeavesOutBlanks) {
  AddonGroupDraft draft;
  draft.name = QStringLiteral(" الحجم ");
  // Blank after trimming, so the payload has no name_en member at all, not an empty one.
  draft.nameEn = QStringLiteral("   ");
  draft.selectionType = QStringLiteral("Single Choice");
  draft.isRequired = true;
  draft.isActive = false;
  // The first option shows the id kept, both names trimmed and a price of 0 still sent. The second
  // has only a blank name and is dropped with its price of 5. The third has no id and an empty
  // English name, so both members are left out and name and price remain.
  draft.options = {AddonOptionDraft{31, QStringLiteral(" صغير "), QStringLiteral(" Small "), 0},
                   AddonOptionDraft{std::nullopt, QStringLiteral("  "), std::nullopt, 5},
                   AddonOptionDraft{std::nullopt, QStringLiteral("كبير"), QStringLiteral(""), 2.5}};
  EXPECT_EQ(AddonGroupsApi::draftPayload(draft),
            Json::parse(R"({"name": "الحجم", "selection_type": "Single Choice", "is_required": true, "is_active": false,
                            "options": [{"id": 31, "name": "صغير", "name_en": "Small", "price": 0.0},
                                        {"name": "كبير", "price": 2.5}]})"));
  // Once it holds text the member appears, trimmed to "Size", and takes its place right after the
  // name.
  draft.nameEn = QStringLiteral(" Size ");
  EXPECT_EQ(AddonGroupsApi::draftPayload(draft)["name_en"], "Size");
  // Members keep the documented order.
  EXPECT_EQ(AddonGroupsApi::draftPayload(draft).begin().key(), "name");
  EXPECT_EQ(std::next(AddonGroupsApi::draftPayload(draft).begin()).key(), "name_en");
}

TEST(TaxCodesApiTest, ReadsEveryAnswerShape) {
  struct Case {
    const char* name;
    const char* body;
    QStringList codes;
  };
  // The list may be the body, under "data", or under "data" twice. Elements that are not objects,
  // such as the 3, are skipped, and so are blank codes, but a missing rate does not drop a code:
  // "E" is kept. A body with no list gives an empty result, not an error.
  const Case cases[] = {
      {"bare list", R"([{"code": "S", "vat_rate": 15}, 3, {"code": "Z", "vat_rate": "0"}])", {"S", "Z"}},
      {"data list", R"({"data": [{"code": "S", "vat_rate": 15}, {"code": "Z", "vat_rate": 0}]})", {"S", "Z"}},
      {"nested data", R"({"data": {"data": [{"code": "E"}]}})", {"E"}},
      {"empty or missing codes dropped",
       R"({"data": [{"code": ""}, {"label": "x"}, {"code": " "}, {"code": "S"}]})",
       {"S"}},
      {"nothing usable", R"("tax codes")", {}},
      {"no body", "null", {}},
  };
  for (const Case& c : cases) {
    QStringList codes;
    for (const TaxCode& code : TaxCodesApi::readTaxCodes(Json::parse(c.body))) codes << code.code;
    EXPECT_EQ(codes, c.codes) << c.name;
  }
  // The loop above compares codes only, so the rate sent as text, "0", is checked here to arrive
  // as the number 0.
  const std::vector<TaxCode> read = TaxCodesApi::readTaxCodes(Json::parse(R"([{"code": "Z", "vat_rate": "0"}])"));
  // Stops the test before the element access below if the list is not exactly one long.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].vatRate, 0);
}

}  // namespace
}  // namespace orvo
