/*
 * Pins how ApiJson reads response bodies of differing shapes. One group of tests finds the list of
 * records in a body, another flattens a record whose fields sit under "attributes", and the last
 * joins records with the "included" resources they refer to through an index keyed by type and id.
 * Most tests are tables of JSON texts, parsed and compared with a parsed expectation. Where member
 * order matters the dumped text is compared.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/utils/api_json.h"

namespace orvo {
namespace {

// Turns a JSON list into the vector type that the extract functions return, so an expectation can
// be written as one text. "[]" gives an empty vector.
std::vector<Json> objects(const char* listJson) {
  std::vector<Json> out;
  for (const Json& element : Json::parse(listJson)) out.push_back(element);
  return out;
}

// A list under "data" wins. If "data" is an object, its "data", "items" and "order_types" are
// tried in that order: a null is passed over, but the first other value that is not a list ends
// the inner search. The top level is searched next, and there a non-list is merely skipped, so
// {"items": {"id": 1}, "order_types": [{"id": 4}]} still gives id 4. Elements that are not objects
// are dropped from the list found.
TEST(ApiJsonExtractList, EveryAcceptedShapeAndItsOrder) {
  const struct {
    const char* name;
    const char* body;
    const char* expected;  // a JSON list of the extracted objects
  } cases[] = {
      {"data list keeps only objects", R"({"data": [{"id": 1}, 2, "x", {"id": 3}, null, [4]]})",
       R"([{"id": 1}, {"id": 3}])"},
      {"data object holding data", R"({"data": {"data": [{"id": 1}], "items": [{"id": 2}]}})", R"([{"id": 1}])"},
      {"data object holding items", R"({"data": {"items": [{"id": 2}], "order_types": [{"id": 9}]}})",
       R"([{"id": 2}])"},
      {"data object holding order_types", R"({"data": {"order_types": [{"id": 5}]}})", R"([{"id": 5}])"},
      {"inner null is passed over", R"({"data": {"data": null, "items": [{"id": 2}]}})", R"([{"id": 2}])"},
      {"inner non-list stops the inner keys and falls to the top level",
       R"({"data": {"data": {"id": 1}, "items": [{"id": 2}]}, "items": [{"id": 7}]})", R"([{"id": 7}])"},
      {"inner non-list with nothing at the top level", R"({"data": {"data": 5, "items": [{"id": 2}]}})", "[]"},
      {"top-level items", R"({"items": [{"id": 1}], "results": [{"id": 2}]})", R"([{"id": 1}])"},
      {"top-level non-list items do not stop order_types",
       R"({"items": {"id": 1}, "order_types": [{"id": 4}], "results": [{"id": 2}]})", R"([{"id": 4}])"},
      {"top-level results only", R"({"results": [{"id": 2}, "skip"]})", R"([{"id": 2}])"},
      {"data list wins over top-level items", R"({"data": [{"id": 1}], "items": [{"id": 2}]})", R"([{"id": 1}])"},
      {"empty object", "{}", "[]"},
      {"data absent, other members only", R"({"meta": {"total": 3}, "links": []})", "[]"},
      {"data null", R"({"data": null})", "[]"},
      {"data a text", R"({"data": "rows"})", "[]"},
      {"bare list is not a body", R"([{"id": 1}])", "[]"},
      {"a number", "5", "[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiJson::extractList(Json::parse(c.body)), objects(c.expected)) << c.name;
  }
}

// "z" stands before "a" so that a JSON type sorting its members would fail. The dumped text is
// compared because it shows the order.
TEST(ApiJsonExtractList, KeepsMemberOrderOfEachRecord) {
  const auto list = ApiJson::extractList(Json::parse(R"({"data": [{"z": 1, "a": 2}]})"));
  // Stops the test before list[0] would be read from an empty vector.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].dump(), R"({"z":1,"a":2})");
}

// Differs from extractList in one input shown here: a bare list is accepted, and its non-objects
// are dropped as well. Other bodies follow the same search, and null, texts and booleans give an
// empty list.
TEST(ApiJsonExtractListDynamic, AcceptsBareListsAndBodies) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {R"([{"id": 1}, 2, {"id": 3}])", R"([{"id": 1}, {"id": 3}])"},
      {R"({"data": [{"id": 1}]})", R"([{"id": 1}])"},
      {R"({"results": [{"id": 2}]})", R"([{"id": 2}])"},
      {"[]", "[]"},
      {"null", "[]"},
      {R"("text")", "[]"},
      {"true", "[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiJson::extractListDynamic(Json::parse(c.value)), objects(c.expected)) << c.value;
  }
}

// The attributes form the result and only the resource id is carried over. With id 7 outside and 3
// inside, the result has 7 in the place where the attributes had 3. If the attributes have no id,
// it is appended last, as in {"name": "x", "id": "a"}. Without an attributes object nothing is
// removed, not even "type".
TEST(ApiJsonFlattenRecord, ResourceObjectsAndPlainRecords) {
  const struct {
    const char* name;
    const char* record;
    const char* expected;
  } cases[] = {
      {"resource id wins over the attributes' id, type dropped",
       R"({"id": 7, "type": "products", "attributes": {"id": 3, "name": "Tea"}})", R"({"id": 7, "name": "Tea"})"},
      {"relationships, links and meta dropped",
       R"({"id": "a", "type": "t", "attributes": {"name": "x"}, "relationships": {"r": {}}, "links": {}, "meta": {}})",
       R"({"name": "x", "id": "a"})"},
      {"no resource id keeps the attributes' id", R"({"attributes": {"id": 3, "name": "x"}})",
       R"({"id": 3, "name": "x"})"},
      {"a null resource id counts as absent", R"({"id": null, "attributes": {"id": 3}})", R"({"id": 3})"},
      {"no attributes: the record as it is", R"({"id": 1, "type": "t", "name": "x"})",
       R"({"id": 1, "type": "t", "name": "x"})"},
      {"attributes not an object: the record as it is", R"({"id": 1, "attributes": [1]})",
       R"({"id": 1, "attributes": [1]})"},
      {"not an object at all", "[1, 2]", "[1, 2]"},
  };
  for (const auto& c : cases) {
    const Json flat = ApiJson::flattenRecord(Json::parse(c.record));
    EXPECT_EQ(flat, Json::parse(c.expected)) << c.name;
    // Member order follows the attributes, with the id where the attributes had it.
    EXPECT_EQ(flat.dump(), Json::parse(c.expected).dump()) << c.name;
  }
}

// An object under "data" is taken out and flattened. If "data" is a list, null or absent, the body
// itself is treated as the record: it is flattened when it has attributes and otherwise returned
// whole, "data" included.
TEST(ApiJsonUnwrapRecord, DataObjectOrTheBodyItself) {
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {R"({"data": {"id": 4, "type": "t", "attributes": {"name": "x"}}})", R"({"name": "x", "id": 4})"},
      {R"({"data": {"id": 4, "name": "y"}})", R"({"id": 4, "name": "y"})"},
      {R"({"id": 5, "attributes": {"name": "z"}})", R"({"name": "z", "id": 5})"},
      {R"({"data": [1], "id": 6})", R"({"data": [1], "id": 6})"},
      {R"({"data": null, "name": "n"})", R"({"data": null, "name": "n"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiJson::unwrapRecord(Json::parse(c.body)), Json::parse(c.expected)) << c.body;
  }
}

TEST(ApiJsonIncludedIndex, KeysByTrimmedTypeAndIdAndFlattens) {
  // Seven entries leave three keys. The ids "6" and " 6 " trim to the same key and the later entry
  // wins. The entry with a blank id, the one without a type and the plain text are skipped.
  const Json included = Json::parse(R"([
      {"type": " categories ", "id": 5, "attributes": {"name": "Drinks"}},
      {"type": "categories", "id": "6", "attributes": {"name": "Old"}},
      {"type": "categories", "id": " 6 ", "attributes": {"name": "New"}},
      {"type": "tags", "id": " ", "attributes": {"name": "blank id"}},
      {"id": 9, "attributes": {"name": "no type"}},
      "not a map",
      {"type": "units", "id": 2.0, "name": "flat already"}
  ])");
  const ApiIncludedIndex index = ApiJson::includedIndex(included);
  ASSERT_EQ(index.size(), 3);
  EXPECT_EQ(index.value("categories:5"), Json::parse(R"({"name": "Drinks", "id": 5})"));
  // Trimming affects only the key; the stored record keeps its id as " 6 ".
  EXPECT_EQ(index.value("categories:6"), Json::parse(R"({"name": "New", "id": " 6 "})"));
  // The id is keyed by its text form, so a floating id keeps its ".0".
  EXPECT_EQ(index.value("units:2.0"), Json::parse(R"({"type": "units", "id": 2.0, "name": "flat already"})"));

  // Anything but a list gives an empty index, even a single object that has both a type and an id.
  for (const char* other : {"null", "{}", R"({"type": "a", "id": 1})", R"("x")"}) {
    EXPECT_TRUE(ApiJson::includedIndex(Json::parse(other)).isEmpty()) << other;
  }
}

// The relationship's type and id are trimmed to form the key, here "categories:5". The record
// found is stored under the relationship's name, "category", not under its type. The
// "relationships" member stays in place.
TEST(ApiJsonAttachIncluded, ToOneRelationshipsFoundInTheIndex) {
  // "tags:2" is present on purpose: the to-many row then attaches nothing because its data is a
  // list, not because the lookup fails.
  const ApiIncludedIndex index = ApiJson::includedIndex(Json::parse(R"([
      {"type": "categories", "id": 5, "attributes": {"name": "Drinks"}},
      {"type": "brand", "id": 1, "attributes": {"name": "Acme"}},
      {"type": "tags", "id": 2, "attributes": {"name": "Hot"}}
  ])"));
  const struct {
    const char* name;
    const char* record;
    const char* expected;
  } cases[] = {
      {"padded id and type match",
       R"({"id": 1, "relationships": {"category": {"data": {"type": " categories", "id": " 5 "}}}})",
       R"({"id": 1, "relationships": {"category": {"data": {"type": " categories", "id": " 5 "}}},
           "category": {"name": "Drinks", "id": 5}})"},
      {"type defaults to the relationship name", R"({"relationships": {"brand": {"data": {"id": 1}}}})",
       R"({"relationships": {"brand": {"data": {"id": 1}}}, "brand": {"name": "Acme", "id": 1}})"},
      {"replaces a member of the same name",
       R"({"category": 5, "relationships": {"category": {"data": {"type": "categories", "id": 5}}}})",
       R"({"category": {"name": "Drinks", "id": 5}, "relationships": {"category": {"data": {"type": "categories", "id": 5}}}})"},
      {"a to-many relationship attaches nothing",
       R"({"relationships": {"tags": {"data": [{"type": "tags", "id": 2}]}}})",
       R"({"relationships": {"tags": {"data": [{"type": "tags", "id": 2}]}}})"},
      {"an id missing from the index attaches nothing",
       R"({"relationships": {"category": {"data": {"type": "categories", "id": 99}}}})",
       R"({"relationships": {"category": {"data": {"type": "categories", "id": 99}}}})"},
      {"relationships not a map", R"({"id": 1, "relationships": [1]})", R"({"id": 1, "relationships": [1]})"},
      {"relationship value not a map", R"({"relationships": {"category": 5}})", R"({"relationships": {"category": 5}})"},
      {"not a record", "[1]", "[1]"},
  };
  for (const auto& c : cases) {
    const Json attached = ApiJson::attachIncluded(Json::parse(c.record), index);
    // Comparing dumps also checks the position: a new member goes to the end, while one that
    // replaces a member of the same name, such as "category": 5, keeps that member's place.
    EXPECT_EQ(attached.dump(), Json::parse(c.expected).dump()) << c.name;
  }

  const Json record = Json::parse(R"({"relationships": {"category": {"data": {"type": "categories", "id": 5}}}})");
  // With nothing to look up, the record comes back equal to what went in, so a body without
  // "included" needs no special case.
  EXPECT_EQ(ApiJson::attachIncluded(record, ApiIncludedIndex{}), record);
}

// Only the joined resource is flattened. The record itself keeps "type" and "attributes", so a
// caller that wants it flat must still flatten it. A relationship whose data is null attaches
// nothing, and a body with only "included" gives an empty list, as that member is never taken for
// the records.
TEST(ApiJsonExtractListWithIncluded, JoinsEveryElementOfEveryListShape) {
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {R"({"data": [{"id": 1, "type": "products", "attributes": {"name": "Tea"},
                     "relationships": {"category": {"data": {"type": "categories", "id": "5"}}}},
                    {"id": 2, "relationships": {"category": {"data": null}}}],
           "included": [{"type": "categories", "id": "5", "attributes": {"name": "Drinks"}}]})",
       R"([{"id": 1, "type": "products", "attributes": {"name": "Tea"},
            "relationships": {"category": {"data": {"type": "categories", "id": "5"}}},
            "category": {"name": "Drinks", "id": "5"}},
           {"id": 2, "relationships": {"category": {"data": null}}}])"},
      {R"({"items": [{"relationships": {"unit": {"data": {"type": "units", "id": 3}}}}],
           "included": [{"type": "units", "id": 3, "name": "kg"}]})",
       R"([{"relationships": {"unit": {"data": {"type": "units", "id": 3}}},
            "unit": {"type": "units", "id": 3, "name": "kg"}}])"},
      {R"({"data": [{"id": 1, "relationships": {"unit": {"data": {"type": "units", "id": 3}}}}]})",
       R"([{"id": 1, "relationships": {"unit": {"data": {"type": "units", "id": 3}}}}])"},
      {R"({"included": [{"type": "units", "id": 3}]})", "[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiJson::extractListWithIncluded(Json::parse(c.body)), objects(c.expected)) << c.body;
  }
}

}  // namespace
}  // namespace orvo
