/*
 * Checks how one JSON settings record is read and written when it lives in two places, a database
 * row and a preference. Reads take the row first and fall back to the preference, copying a usable
 * preference back into the row. A failed row write sets a stale flag in the preferences, and while
 * it is set the row is passed over. The tests drive this through readJson and writeJson, then look
 * at the row and the flag directly.
 */
#include <gtest/gtest.h>

#include "core/repositories/preference_fixtures.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/repositories/settings_kv_repository.h"
#include "core/repositories/stored_json_error.h"

namespace orvo {
namespace {

using test::runTask;

class SettingsKvRepositoryTest : public ::testing::Test {
protected:
  void putPreference(const QString& text) {
    ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("app_settings_v1"), text));
  }
  // An absent flag counts as not stale, the same as a stored false.
  bool rowMarkedStale() const {
    return prefs_.store()->getBool(QStringLiteral("app_settings_row_stale_v1")).value_or(false);
  }

  // The repository's initializer uses both members above it, and members are built in declaration
  // order, so these must stay declared before it.
  test::SwitchablePreferences prefs_;
  test::SettingsDatabaseFixture db_;
  SettingsKvRepository repo_{prefs_.store(), db_.database()};
};

TEST_F(SettingsKvRepositoryTest, NothingStoredAnywhereGivesNothingAndWritesNoRow) {
  EXPECT_EQ(runTask(repo_.readJson()), std::nullopt);
  EXPECT_EQ(db_.row(), std::nullopt);
}

TEST_F(SettingsKvRepositoryTest, TheRowIsPreferredAndAnUnusableRowFallsBackToThePreference) {
  struct Case {
    const char* row;  // nullptr: no row
    const char* preference;
    Json expected;
    const char* rowAfter;
  };
  // "[1,2]" parses but is not an object, so it is as unusable as broken text. In the last case
  // neither place holds an object: nothing is read and the bad row is left as it was.
  const Case cases[] = {
      {R"({"zoom":"90%"})", R"({"zoom":"110%"})", Json{{"zoom", "90%"}}, R"({"zoom":"90%"})"},
      {nullptr, R"({"zoom":"110%"})", Json{{"zoom", "110%"}}, R"({"zoom":"110%"})"},
      {"not json", R"({"zoom":"110%"})", Json{{"zoom", "110%"}}, R"({"zoom":"110%"})"},
      {"[1,2]", R"({"zoom":"110%"})", Json{{"zoom", "110%"}}, R"({"zoom":"110%"})"},
      {"", R"({"zoom":"110%"})", Json{{"zoom", "110%"}}, R"({"zoom":"110%"})"},
      {"not json", "[]", Json(), "not json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row ? c.row : "(no row)");
    test::SettingsDatabaseFixture db;
    SettingsKvRepository repo(prefs_.store(), db.database());
    if (c.row) db.putRow(c.row);
    putPreference(QString::fromUtf8(c.preference));
    const std::optional<Json> read = runTask(repo.readJson());
    // The fallback value makes "nothing read" compare equal to a JSON null.
    EXPECT_EQ(read.value_or(Json()), c.expected);
    EXPECT_EQ(db.row(), std::string(c.rowAfter));
  }
}

TEST_F(SettingsKvRepositoryTest, AnUnavailableDatabaseFallsBackAndAWriteSaysItFailed) {
  db_.makeUnavailable();
  putPreference(QStringLiteral(R"({"zoom":"80%"})"));
  EXPECT_EQ(runTask(repo_.readJson()), (Json{{"zoom", "80%"}}));
  EXPECT_FALSE(runTask(repo_.writeJson(Json{{"zoom", "90%"}})));
  EXPECT_TRUE(rowMarkedStale());
}

TEST_F(SettingsKvRepositoryTest, APreferenceThatIsNotJsonFailsOnlyWhenTheRowDoesNotHelp) {
  putPreference(QStringLiteral("{oops"));
  // With no row to answer, the broken preference has to be reported instead of being taken for an
  // empty record.
  EXPECT_THROW(runTask(repo_.readJson()), StoredJsonError);
  db_.putRow(R"({"zoom":"90%"})");
  EXPECT_EQ(runTask(repo_.readJson()), (Json{{"zoom", "90%"}}));
}

// A row left behind by a failed write is older than the preference: it must not be read as the record.
TEST_F(SettingsKvRepositoryTest, ARowWhoseWriteFailedIsNotReadUntilItIsWrittenAgain) {
  db_.putRow(R"({"zoom":"90%"})");
  // The trigger stops inserts, and putRow inserts, so the old row has to be in place before this
  // call.
  db_.refuseRowWrites();
  putPreference(QStringLiteral(R"({"zoom":"120%"})"));
  EXPECT_FALSE(runTask(repo_.writeJson(Json{{"zoom", "120%"}})));
  EXPECT_TRUE(rowMarkedStale());

  // Still unwritable: the preference is answered and the row stays marked.
  EXPECT_EQ(runTask(repo_.readJson()), (Json{{"zoom", "120%"}}));
  EXPECT_TRUE(rowMarkedStale());

  db_.allowRowWrites();
  // This read also repairs: it writes the preference's 120% over the old 90% row and then drops
  // the flag.
  EXPECT_EQ(runTask(repo_.readJson()), (Json{{"zoom", "120%"}}));
  EXPECT_EQ(db_.row(), std::string(R"({"zoom":"120%"})"));
  EXPECT_FALSE(rowMarkedStale());
  EXPECT_FALSE(prefs_.store()->contains(QStringLiteral("app_settings_row_stale_v1")));
}

}  // namespace
}  // namespace orvo
