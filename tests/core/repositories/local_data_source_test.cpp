/*
 * Tests the JSON layer over a preference store: reading a key as an object or as a list, and
 * writing either one as compact text. A value of the wrong kind reads as nothing, whereas text
 * that does not parse, or a list holding something other than objects, throws.
 */
#include <gtest/gtest.h>

#include "core/repositories/local_data_source.h"
#include "core/repositories/preference_write_error.h"
#include "core/repositories/stored_json_error.h"
#include "core/repositories/preference_fixtures.h"

namespace orvo {
namespace {

class LocalDataSourceTest : public ::testing::Test {
protected:
  void put(const QString& text) { ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("k"), text)); }

  test::SwitchablePreferences prefs_;
  LocalDataSource local_{prefs_.store()};
};

TEST_F(LocalDataSourceTest, ReadsOnlyTheShapeItIsAskedFor) {
  struct Case {
    const char* stored;  // nullptr: key absent
    bool hasObject;
    int listSize;
  };
  // Both readers run on each text. An empty list gives 0 items just as an absent key does, so
  // readList() alone cannot tell the two apart.
  const Case cases[] = {
      {nullptr, false, 0}, {"", false, 0},           {R"({"a":1})", true, 0},
      {"[]", false, 0},    {R"([{"a":1},{}])", false, 2}, {"42", false, 0},
      {"null", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    // Keeps the absent case independent of its place in the table; text left by an earlier case
    // would otherwise still be there.
    prefs_.store()->remove(QStringLiteral("k"));
    if (c.stored) put(QString::fromUtf8(c.stored));
    EXPECT_EQ(local_.readJson(QStringLiteral("k")).has_value(), c.hasObject);
    EXPECT_EQ(local_.readList(QStringLiteral("k")).size(), c.listSize);
  }
}

TEST_F(LocalDataSourceTest, TextThatIsNotJsonOrAListWithANonObjectFails) {
  put(QStringLiteral("{not json"));
  EXPECT_THROW(local_.readJson(QStringLiteral("k")), StoredJsonError);
  EXPECT_THROW(local_.readList(QStringLiteral("k")), StoredJsonError);
  put(QStringLiteral(R"([{"a":1}, 2])"));
  EXPECT_THROW(local_.readList(QStringLiteral("k")), StoredJsonError);
}

TEST_F(LocalDataSourceTest, WritesCompactTextAndReportsARefusedWrite) {
  // The keys stay in the order given, b before a, and ü is stored as itself, not as an escape.
  local_.writeJson(QStringLiteral("k"), Json{{"b", 1}, {"a", "ü"}});
  EXPECT_EQ(prefs_.store()->getString(QStringLiteral("k")), QStringLiteral(R"({"b":1,"a":"ü"})"));
  local_.writeList(QStringLiteral("list"), {Json{{"x", true}}, Json::object()});
  EXPECT_EQ(prefs_.store()->getString(QStringLiteral("list")), QStringLiteral(R"([{"x":true},{}])"));

  prefs_.failWrites(true);
  EXPECT_THROW(local_.writeJson(QStringLiteral("k"), Json::object()), PreferenceWriteError);
  EXPECT_THROW(local_.writeList(QStringLiteral("list"), {}), PreferenceWriteError);
  // The refused write must leave the earlier object in place, not an empty or missing one.
  EXPECT_EQ(local_.readJson(QStringLiteral("k")), (Json{{"b", 1}, {"a", "ü"}}));
}

}  // namespace
}  // namespace orvo
