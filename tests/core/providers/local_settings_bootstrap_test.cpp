/*
 * Checks the start-up step that loads the saved settings, adjusts them and warms up the fonts.
 * Each test first leaves data behind as an earlier run would, then starts a new container over the
 * same storage and runs the bootstrap to its end. Results are read both from the published
 * settings and from the repository, since a change may reach one and not the other. Failing or
 * hanging steps must not keep the bootstrap from completing.
 */
#include "core/providers/local_settings_bootstrap.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/repositories/app_settings_repository.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/completer.h"
#include "support/qcoro_test.h"
#include "support/shell_container.h"

namespace orvo {
namespace {

using test::runTask;

// A printer service whose every call fails. The co_return lines are never reached, but they make
// the functions coroutines, so the exception comes out when the task is awaited and not at the
// call.
class ThrowingPrinters : public PrinterFacade {
public:
  QCoro::Task<void> ensureLoaded() override {
    throw std::runtime_error("printer database locked");
    co_return;
  }
  QCoro::Task<void> syncJobsToDevices(QList<PrintJobSetting>) override {
    throw std::runtime_error("spooler down");
    co_return;
  }
};

// Holds no copy of the completer: once the test lets it go, the wait is released.
QCoro::Task<void> waitForever(const Completer<bool>& never) {
  QCoro::Task<bool> waiting = never.future();
  co_await std::move(waiting);
}

class LocalSettingsBootstrapTest : public ::testing::Test {
protected:
  // Stores `record` as a previous run left it (preference and database row).
  void storeRecord(const AppSettings& record) {
    // The record is saved through a complete container that is then stopped, so the next start
    // finds it in storage and not in memory.
    auto& container = shell_.start();
    runTask(container.read(appSettingsRepositoryProvider)->save(record));
    shell_.stop();
  }
  ProviderContainer& start(LocalSettingsBootstrapOptions options = {}, std::vector<ProviderOverride> extra = {}) {
    // Unless a test brings its own warm-up, one that does nothing is used, so the settings tests
    // do not depend on fonts.
    if (!options.warmUpFonts) options.warmUpFonts = [] { return noFonts(); };
    // The options are captured by value because the provider runs later, when start has already
    // returned.
    extra.push_back(localSettingsBootstrapProvider.overrideWith(
        [options](Ref& ref) { return runLocalSettingsBootstrap(ref, options); }));
    return shell_.start(std::move(extra));
  }
  static QCoro::Task<void> noFonts() { co_return; }
  // Runs the bootstrap until it finishes and returns its result; without this call start alone
  // leaves it unread.
  bool run() { return runTask(shell_.container().future(localSettingsBootstrapProvider)); }
  AppSettings published() { return shell_.container().read(appSettingsProvider); }
  AppSettings stored() { return shell_.container().read(appSettingsRepositoryProvider)->load(); }

  test::ShellContainer shell_;
};

TEST_F(LocalSettingsBootstrapTest, ALayoutChosenBeforeTheChoiceScreenIsAskedForOnceMore) {
  storeRecord(AppSettings::builtIn().copyWith({.layout = QStringLiteral("modern"), .layoutSelected = true}));
  start();
  EXPECT_TRUE(run());
  EXPECT_FALSE(published().layoutSelected);
  EXPECT_FALSE(stored().layoutSelected);
  EXPECT_EQ(published().layout, QStringLiteral("modern"));
  // The stored version records that the question was put again. It is what keeps the second run
  // below from clearing the new choice.
  EXPECT_EQ(shell_.prefs()->getInt(QStringLiteral("pos_layout_onboarding_version")), 2);

  // Chosen again; the next run leaves it alone.
  runTask(shell_.container().notifier(appSettingsProvider).save(published().copyWith({.layoutSelected = true})));
  shell_.stop();
  start();
  run();
  EXPECT_TRUE(published().layoutSelected);
}

TEST_F(LocalSettingsBootstrapTest, OnlyArabicIsCarriedFromTheLoadersLanguage) {
  struct Case {
    const char* stored;
    QString recordLanguage;
    QString expected;
  };
  // Regional forms with either separator count as Arabic. English leaves a record in Arabic as it
  // is, and French does not replace English.
  const Case cases[] = {
      {"ar", "en", "ar"}, {"ar_SA", "en", "ar"}, {"ar-EG", "en", "ar"}, {"en", "ar", "ar"}, {"fr", "en", "en"},
  };
  for (const Case& c : cases) {
    storeRecord(AppSettings::builtIn().copyWith({.languageCode = c.recordLanguage}));
    shell_.prefs()->setString(QStringLiteral("locale"), QString::fromLatin1(c.stored));
    start();
    run();
    EXPECT_EQ(published().languageCode, c.expected) << c.stored;
    EXPECT_EQ(stored().languageCode, c.expected) << c.stored;
    // The next round calls storeRecord, which starts a container of its own, so this one has to be
    // stopped first.
    shell_.stop();
  }
}

TEST_F(LocalSettingsBootstrapTest, TheSettingsDatabaseRowComesFirst) {
  storeRecord(AppSettings::builtIn().copyWith({.zoom = QStringLiteral("120%")}));
  // The preference alone is changed afterwards (as an older program would have left it).
  shell_.prefs()->setString(QStringLiteral("app_settings_v1"),
                            QString::fromStdString(AppSettings::builtIn().copyWith({.zoom = QStringLiteral("90%")}).toJson().dump()));
  start();
  run();
  // The row still says 120% while the preference says 90%, so this value shows which of the two
  // was read.
  EXPECT_EQ(published().zoom, QStringLiteral("120%"));
}

TEST_F(LocalSettingsBootstrapTest, FailingStepsAreSkippedAndTheBootstrapCompletes) {
  storeRecord(AppSettings::builtIn().copyWith({.layoutSelected = true}));
  shell_.prefs()->setString(QStringLiteral("locale"), QStringLiteral("ar"));
  // Writes are made to fail after the record and the language are in place, as the preparation
  // needs them to work.
  shell_.switchablePrefs().failWrites(true);
  start({}, {printerFacadeProvider.overrideWithValue(std::make_shared<ThrowingPrinters>())});
  EXPECT_TRUE(run());
  shell_.switchablePrefs().failWrites(false);
  // The changes could not be written to the preferences, yet they must hold for the current run,
  // so just the published settings are checked.
  EXPECT_FALSE(published().layoutSelected);
  EXPECT_EQ(published().languageCode, QStringLiteral("ar"));
}

TEST_F(LocalSettingsBootstrapTest, AFontWarmUpThatHangsIsCutOffAtItsLimit) {
  auto never = std::make_shared<Completer<bool>>();
  // Set when the warm-up is entered. Without it the test would also pass if the warm-up were never
  // called.
  auto started = std::make_shared<bool>(false);
  LocalSettingsBootstrapOptions options;
  options.warmUpLimit = std::chrono::milliseconds(30);
  // The lambda owns a share of the completer, while waitForever gets a mere reference, so the wait
  // lasts no longer than the options that hold the lambda.
  options.warmUpFonts = [never, started]() -> QCoro::Task<void> {
    *started = true;
    return waitForever(*never);
  };
  start(options);
  // The warm-up cannot finish by itself, so returning at all shows that the 30 ms limit ended the
  // wait.
  EXPECT_TRUE(run());
  EXPECT_TRUE(*started);
}

}  // namespace
}  // namespace orvo
