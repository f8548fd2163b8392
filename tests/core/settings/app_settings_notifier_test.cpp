#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <stdexcept>

#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/preference_write_error.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/repositories/settings_kv_repository.h"
#include "core/services/api_client.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::runTask;

// Records the jobs it is asked to sync, into a log shared with the test.
class RecordingPrinterFacade : public PrinterFacade {
public:
  // The log is shared, so the test can still read it after the container that holds this facade is
  // gone.
  explicit RecordingPrinterFacade(std::shared_ptr<QStringList> log, bool fail = false)
      : log_(std::move(log)), fail_(fail) {}

  QCoro::Task<void> syncJobsToDevices(QList<PrintJobSetting> jobs) override {
    QStringList queues;
    for (const PrintJobSetting& job : jobs) {
      // A job counts only if it is enabled and names a printer.
      if (job.enabled && !job.printerName.isEmpty()) queues << job.printerName;
    }
    log_->append(QStringLiteral("sync ") + queues.join(QLatin1Char(',')));
    // Thrown after the log entry, so a failing sync still leaves its trace.
    if (fail_) throw std::runtime_error("spooler unavailable");
    // Makes this a coroutine, so the exception above reaches the caller through the awaited task.
    co_return;
  }

private:
  std::shared_ptr<QStringList> log_;
  bool fail_;
};

AuthUser signedInUser() {
  AuthUser user;
  user.id = QStringLiteral("7");
  user.name = QStringLiteral("Lina");
  return user;
}

class AppSettingsNotifierTest : public ::testing::Test {
protected:
  // The deployment and environment are process-wide settings. The two hosts differ, so a base URL
  // shows which environment is in force.
  void SetUp() override {
    DeploymentConfig deployment;
    deployment.wwwHost = QStringLiteral("http://127.0.0.1:7001");
    deployment.dunelHost = QStringLiteral("http://127.0.0.2:7002");
    DeploymentConfig::install(deployment);
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  void TearDown() override {
    // The container goes first, so its objects are gone before the process-wide settings are put
    // back for the next test.
    container_.reset();
    DeploymentConfig::install({});
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }

  // A container as the program builds it at start, over this test's preference file and database;
  // `nextRun` opens both again from their files, as the next start of the program does.
  ProviderContainer& start(bool facadeFails = false, bool nextRun = false) {
    // The earlier run has to end before its files are opened again. The secrets and the log carry
    // over from one run to the next.
    container_.reset();
    auto prefs = nextRun ? prefs_.reopen() : prefs_.store();
    if (nextRun) nextRunDatabase_ = db_.reopen();
    auto secrets = secrets_;
    auto kv = std::make_shared<SettingsKvRepository>(prefs, nextRun ? nextRunDatabase_ : db_.database());
    auto log = log_;
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(prefs),
        secretStoreProvider.overrideWithValue(secrets),
        settingsKvRepositoryProvider.overrideWithValue(kv),
        printerFacadeProvider.overrideWithValue(std::make_shared<RecordingPrinterFacade>(log, facadeFails)),
    });
    return *container_;
  }

  AppSettingsNotifier& notifier() { return container_->notifier(appSettingsProvider); }
  AppSettings state() { return container_->read(appSettingsProvider); }

  // Writes the session directly, without going through authProvider, so a test calls it before it
  // first reads that provider.
  void signIn() {
    auto session = container_->read(sessionStorageProvider);
    session->saveToken(QStringLiteral("token-1"));
    session->saveUser(signedInUser());
    session->saveCompanyId(QStringLiteral("3"));
  }

  test::SwitchablePreferences prefs_;
  test::SettingsDatabaseFixture db_;
  std::shared_ptr<InMemorySecretStore> secrets_ = std::make_shared<InMemorySecretStore>();
  std::shared_ptr<QStringList> log_ = std::make_shared<QStringList>();
  std::shared_ptr<PosSettingsDatabase> nextRunDatabase_;
  // Declared last and so destroyed first, ahead of the stores its providers use.
  std::unique_ptr<ProviderContainer> container_;
};

TEST_F(AppSettingsNotifierTest, AnEmptyProfileStartsWithTheBuiltInRecord) {
  start();
  EXPECT_EQ(state(), AppSettings::builtIn());
}

TEST_F(AppSettingsNotifierTest, ASavedChangeIsStoredSyncedPublishedAndSurvivesARestart) {
  auto& container = start();
  auto subscription = container.listen(appSettingsProvider, [this](const std::optional<AppSettings>&, const AppSettings& next) {
    log_->append(QStringLiteral("published ") + next.zoom);
  });
  AppSettings next = state().copyWith({.layoutSelected = true, .zoom = QStringLiteral("110%")});
  next.printJobs[0].enabled = true;
  next.printJobs[0].printerName = QStringLiteral("EPSON TM");
  // This job has a printer but is not enabled, so its name must be missing from the sync entry.
  next.printJobs[1].printerName = QStringLiteral("Disabled queue");

  EXPECT_TRUE(runTask(notifier().save(next)));
  EXPECT_EQ(*log_, (QStringList{"sync EPSON TM", "published 110%"}));  // queues registered before watchers see it
  EXPECT_EQ(state(), next);
  // The preference and the database row must hold the same text.
  const std::string document = next.toJson().dump();
  EXPECT_EQ(prefs_.reopen()->getString(QStringLiteral("app_settings_v1")), QString::fromStdString(document));
  EXPECT_EQ(db_.row(), document);

  // Closed before start() destroys the container it listens to.
  subscription.close();
  // Moves the process to the other environment, so the www address checked below can come only
  // from loading the record.
  ApiConfig::applyEnvironment(QStringLiteral("dunel"));
  start(false, /*nextRun=*/true);
  EXPECT_EQ(state(), next);
  EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("http://127.0.0.1:7001/api/pos/v1"));  // the record's environment
}

// The program can end while a change is being written: the write finishes and the record is kept, and
// nothing of the departed notifier is touched (under valgrind or a sanitizer this also shows no freed read).
TEST_F(AppSettingsNotifierTest, AChangeStillBeingWrittenWhenTheProgramEndsIsKept) {
  start();
  const AppSettings next = state().copyWith({.zoom = QStringLiteral("90%")});
  // A QCoro task starts running when it is called, so the save is under way when the container
  // goes. The test holds the task, which therefore outlives the notifier.
  QCoro::Task<bool> saving = notifier().save(next);
  container_.reset();

  EXPECT_TRUE(runTask(std::move(saving)));
  EXPECT_EQ(db_.row(), next.toJson().dump());
  EXPECT_TRUE(log_->isEmpty()) << "nothing runs on for a notifier that is gone";
}

TEST_F(AppSettingsNotifierTest, AChangeOfEnvironmentSignsOutAndRebuildsTheClientAndSignInState) {
  auto& container = start();
  signIn();
  const auto clientBefore = container.read(apiClientProvider);
  // Read once while signed in, so the last check shows that this provider was worked out again and
  // did not keep its earlier answer.
  EXPECT_EQ(runTask(container.future(authProvider)), AuthState{signedInUser()});

  runTask(notifier().save(state().copyWith({.apiEnvironment = QStringLiteral("dunel")})));

  auto session = container.read(sessionStorageProvider);
  EXPECT_FALSE(session->isLoggedIn());
  EXPECT_EQ(session->user(), std::nullopt);
  EXPECT_EQ(session->companyId(), std::nullopt);
  const auto clientAfter = container.read(apiClientProvider);
  // Compares pointers: a new client object is required, not just a new address.
  EXPECT_NE(clientAfter, clientBefore);
  EXPECT_EQ(clientAfter->baseUrl(), QStringLiteral("http://127.0.0.2:7002/api/pos/v1"));
  EXPECT_EQ(runTask(container.future(authProvider)), std::nullopt);
}

TEST_F(AppSettingsNotifierTest, ASaveOnTheSameEnvironmentLeavesTheSessionAlone) {
  auto& container = start();
  signIn();
  const auto clientBefore = container.read(apiClientProvider);
  // The language and grid change but the environment does not, so both the session and the client
  // object must stay.
  runTask(notifier().save(state().copyWith({.languageCode = QStringLiteral("ar"), .gridRows = 3})));
  EXPECT_TRUE(container.read(sessionStorageProvider)->isLoggedIn());
  EXPECT_EQ(container.read(apiClientProvider), clientBefore);
  EXPECT_EQ(state().gridRows, 3);
}

// The preference write decides the whole save: when it is refused, save() throws before the state,
// print queues, database row or sign-in are touched.
TEST_F(AppSettingsNotifierTest, ARefusedPreferenceWriteChangesNothingElse) {
  auto& container = start();
  signIn();
  const AppSettings before = state();
  prefs_.failWrites(true);
  EXPECT_THROW(runTask(notifier().save(before.copyWith({.apiEnvironment = QStringLiteral("dunel")}))),
               PreferenceWriteError);
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(log_->isEmpty());
  EXPECT_EQ(db_.row(), std::nullopt);
  prefs_.failWrites(false);
  EXPECT_TRUE(container.read(sessionStorageProvider)->isLoggedIn());
}

// The error from the printers must not stop the new state from being published or the session from
// ending.
TEST_F(AppSettingsNotifierTest, AFailingPrintQueueSyncIsIgnored) {
  auto& container = start(/*facadeFails=*/true);
  signIn();
  runTask(notifier().save(state().copyWith({.apiEnvironment = QStringLiteral("dunel")})));
  EXPECT_EQ(state().apiEnvironment, "dunel");
  EXPECT_FALSE(container.read(sessionStorageProvider)->isLoggedIn());
}

TEST_F(AppSettingsNotifierTest, ResetDropsUnsavedEditsAndKeepsASaveWhoseRowWriteFailed) {
  start();
  runTask(notifier().save(state().copyWith({.zoom = QStringLiteral("90%")})));
  db_.refuseRowWrites();
  // A refused row write gives false, not an exception, because the preference write did succeed.
  // Now the preferences hold 120% while the row still holds 90%.
  EXPECT_FALSE(runTask(notifier().save(state().copyWith({.zoom = QStringLiteral("120%")}))));
  notifier().setState(state().copyWith({.zoom = QStringLiteral("80%")}));  // an unsaved edit
  runTask(notifier().reset());
  // Three values compete: 80% was only set in memory, 90% is in the outdated row, and 120% is the
  // last one saved to the preferences, which wins.
  EXPECT_EQ(state().zoom, "120%");
}

TEST_F(AppSettingsNotifierTest, ACorruptStoredRecordStartsWithDefaultsAndIsKeptAside) {
  // The text breaks off after the colon, so it cannot be parsed. It is stored before start(), so
  // the notifier meets it on its first load.
  ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("app_settings_v1"), QStringLiteral("{\"zoom\": ")));
  start();
  EXPECT_EQ(state(), AppSettings::builtIn());
  // The unreadable text is kept under a key of its own, so a later save to app_settings_v1 does
  // not destroy it.
  EXPECT_EQ(prefs_.store()->getString(QStringLiteral("app_settings_v1_unreadable")), QStringLiteral("{\"zoom\": "));
}

}  // namespace
}  // namespace orvo
