/*
 * Checks how the app settings record moves between its two places, the preference app_settings_v1
 * and a database row, and how loading or saving it also switches the base URL in ApiConfig. The
 * same expectations are put to load() and loadAsync() after saves, refused writes, unreadable text
 * and a restart. The fixture installs two local hosts, so that each environment has a base URL of
 * its own to compare with.
 */
#include <gtest/gtest.h>

#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "core/repositories/app_settings_repository.h"
#include "core/repositories/local_data_source.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/preference_write_error.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/repositories/settings_kv_repository.h"

namespace orvo {
namespace {

using test::runTask;

const QString kWwwBase = QStringLiteral("http://127.0.0.1:7001/api/pos/v1");
const QString kDunelBase = QStringLiteral("http://127.0.0.2:7002/api/pos/v1");

class AppSettingsRepositoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    DeploymentConfig deployment;
    deployment.wwwHost = QStringLiteral("http://127.0.0.1:7001");
    deployment.dunelHost = QStringLiteral("http://127.0.0.2:7002");
    DeploymentConfig::install(deployment);
  }
  // Both calls change state shared by the whole process; without them one test's hosts and
  // environment would carry over into the next.
  void TearDown() override {
    DeploymentConfig::install({});
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }

  // Both halves work on the same preference store. The restart test calls this again with reopened
  // stores to get a second repository.
  AppSettingsRepository repository(const std::shared_ptr<PreferenceStore>& prefs,
                                   const std::shared_ptr<PosSettingsDatabase>& db) {
    return AppSettingsRepository(std::make_shared<LocalDataSource>(prefs),
                                 std::make_shared<SettingsKvRepository>(prefs, db));
  }
  std::optional<QString> preference() const { return prefs_.store()->getString(QStringLiteral("app_settings_v1")); }

  // The dunel environment makes a load or save of this record show in the base URL too. Setting
  // printJobs[0] relies on a default record having at least one print job.
  static AppSettings edited() {
    AppSettings s;
    s.apiEnvironment = QStringLiteral("dunel");
    s.zoom = QStringLiteral("120%");
    s.layout = QStringLiteral("modern");
    s.printJobs[0].enabled = true;
    return s;
  }

  test::SwitchablePreferences prefs_;
  test::SettingsDatabaseFixture db_;
  // Declared last because its initializer uses prefs_ and db_, and members are built in the order
  // of their declaration.
  AppSettingsRepository repo_ = repository(prefs_.store(), db_.database());
};

TEST_F(AppSettingsRepositoryTest, AFreshDeviceGetsTheBuiltInRecordOnTheMainEnvironment) {
  ApiConfig::applyEnvironment(QStringLiteral("dunel"));
  EXPECT_EQ(repo_.load(), AppSettings::builtIn());
  EXPECT_EQ(ApiConfig::baseUrl(), kWwwBase);

  // Set to dunel again, or the check after loadAsync() would only see the switch that load() made.
  ApiConfig::applyEnvironment(QStringLiteral("dunel"));
  EXPECT_EQ(runTask(repo_.loadAsync()), AppSettings::builtIn());
  EXPECT_EQ(ApiConfig::baseUrl(), kWwwBase);
  // Neither load stores the built-in record: a device that never saved keeps both places empty.
  EXPECT_EQ(db_.row(), std::nullopt);
  EXPECT_FALSE(preference().has_value());
}

TEST_F(AppSettingsRepositoryTest, ASavedRecordIsInBothPlacesAndSurvivesARestart) {
  EXPECT_TRUE(runTask(repo_.save(edited())));
  EXPECT_EQ(ApiConfig::baseUrl(), kDunelBase);
  const std::string document = edited().toJson().dump();
  EXPECT_EQ(preference(), QString::fromStdString(document));
  EXPECT_EQ(db_.row(), document);

  // Moves the URL away from the saved environment, so that finding kDunelBase below can only come
  // from the load.
  ApiConfig::applyEnvironment(QStringLiteral("www"));
  auto nextRunDatabase = db_.reopen();
  AppSettingsRepository nextRun = repository(prefs_.reopen(), nextRunDatabase);
  EXPECT_EQ(nextRun.load(), edited());
  EXPECT_EQ(ApiConfig::baseUrl(), kDunelBase);
  EXPECT_EQ(runTask(nextRun.loadAsync()), edited());
}

TEST_F(AppSettingsRepositoryTest, ADeviceWithOnlyThePreferenceCopiesItIntoTheDatabase) {
  ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("app_settings_v1"), QStringLiteral(R"({"zoom":"90%"})")));
  const AppSettings loaded = runTask(repo_.loadAsync());
  EXPECT_EQ(loaded.zoom, "90%");
  EXPECT_TRUE(loaded.layoutSelected);
  // The row gets the preference's text as it stood, not the loaded record written out again with
  // its other fields.
  EXPECT_EQ(db_.row(), std::string(R"({"zoom":"90%"})"));

  // From now on the row is read first.
  ASSERT_TRUE(prefs_.store()->remove(QStringLiteral("app_settings_v1")));
  EXPECT_EQ(runTask(repo_.loadAsync()).zoom, "90%");
}

TEST_F(AppSettingsRepositoryTest, ARefusedPreferenceWriteFailsTheSaveAndWritesNoRow) {
  prefs_.failWrites(true);
  EXPECT_THROW(runTask(repo_.save(edited())), PreferenceWriteError);
  EXPECT_EQ(db_.row(), std::nullopt);
  EXPECT_EQ(ApiConfig::baseUrl(), kDunelBase);  // switched before the write, as every save does
}

// A refused preference makes save() throw, but a refused row only makes it give false, as the
// preference already holds the new record. The row is then stale, still holding the default record
// of the first save, and loadAsync() must not choose it just because it is there.
TEST_F(AppSettingsRepositoryTest, AFailedRowWriteIsReportedAndTheNewerRecordStillLoads) {
  EXPECT_TRUE(runTask(repo_.save(AppSettings())));
  db_.refuseRowWrites();
  EXPECT_FALSE(runTask(repo_.save(edited())));
  EXPECT_EQ(repo_.load(), edited());
  EXPECT_EQ(runTask(repo_.loadAsync()), edited());
}

TEST_F(AppSettingsRepositoryTest, AnUnreadablePreferenceGivesTheBuiltInRecordAndIsKeptAside) {
  // The first text does not parse; the second is valid JSON with the wrong type in gridRows. Both
  // count as unreadable.
  const QString texts[] = {QStringLiteral("{not json"), QStringLiteral(R"({"gridRows":"six"})")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("app_settings_v1"), text));
    EXPECT_EQ(repo_.load(), AppSettings::builtIn());
    EXPECT_EQ(prefs_.store()->getString(QStringLiteral("app_settings_v1_unreadable")), text);
    EXPECT_FALSE(preference().has_value());

    // load() moved the text out of app_settings_v1, so it is put back to give loadAsync() the same
    // start.
    ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("app_settings_v1"), text));
    EXPECT_EQ(runTask(repo_.loadAsync()), AppSettings::builtIn());
    EXPECT_EQ(prefs_.store()->getString(QStringLiteral("app_settings_v1_unreadable")), text);
  }
}

TEST_F(AppSettingsRepositoryTest, ARowOfTheWrongShapeFallsBackToThePreference) {
  ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("app_settings_v1"), QStringLiteral(R"({"zoom":"80%"})")));
  // Here zoom is a number where the record keeps text, so the 80% can only come from the
  // preference.
  db_.putRow(R"({"zoom": 80})");
  EXPECT_EQ(runTask(repo_.loadAsync()).zoom, "80%");
}

}  // namespace
}  // namespace orvo
