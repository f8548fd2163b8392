/*
 * Follows a language choice through the places that hold it: the translation loader, the locale
 * preference and the settings record. Applying a choice updates all of them, while the sync starts
 * from the settings record and brings the loader and the preference in line with it. The switcher
 * starts a change from a combo box. The loader is one object for the whole process and the layout
 * direction belongs to the application, so the fixture resets both after each test.
 */
#include "core/localization/app_locale.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include "core/settings/providers/app_settings_notifier.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/shell_container.h"
#include "support/test_paths.h"
#include "support/wait_until.h"
#include "core/localization/locale_switcher.h"
#include <QComboBox>

namespace orvo {
namespace {

using test::runTask;

class AppLocaleTest : public ::testing::Test {
protected:
  void SetUp() override {
    TranslationLoader::instance().load(test::sourcePath(QStringLiteral("assets")));
    // A language left behind by an earlier test would make a choice of the same language count as
    // no change, so English is set and not assumed.
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    shell_.start();
  }
  void TearDown() override {
    shell_.stop();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  }
  ProviderContainer& container() { return shell_.container(); }
  AppSettings settings() { return container().read(appSettingsProvider); }
  int settingsWrites() const { return writes_; }
  // Counting starts at this call, so writes made while the shell starts are left out. Only the
  // settings key counts; the write of the locale key does not.
  void countWrites() {
    QObject::connect(shell_.prefs().get(), &PreferenceStore::valueChanged, [this](const QString& key) {
      if (key == QLatin1String("app_settings_v1")) ++writes_;
    });
  }

  test::ShellContainer shell_;
  int writes_ = 0;
};

TEST_F(AppLocaleTest, ChoosingArabicTurnsTheScreensAndStoresItInBothPlaces) {
  countWrites();
  runTask(applyAndPersistLocale(container(), QStringLiteral("ar")));
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("locale")), QStringLiteral("ar"));
  EXPECT_EQ(settings().languageCode, QStringLiteral("ar"));
  EXPECT_EQ(settingsWrites(), 1);

  // The language already shown: nothing changes, nothing is saved.
  runTask(applyAndPersistLocale(container(), QStringLiteral("ar")));
  EXPECT_EQ(settingsWrites(), 1);
}

TEST_F(AppLocaleTest, OnlyEnglishAndArabicAreTaken) {
  countWrites();
  // Created after SetUp has chosen English, so it sees only switches caused by the loop.
  QSignalSpy switched(&TranslationLoader::instance(), &TranslationLoader::languageChanged);
  for (const char* code : {"fr", "", "iw", "arabic"}) runTask(applyAndPersistLocale(container(), QString::fromLatin1(code)));
  EXPECT_EQ(switched.count(), 0);
  EXPECT_EQ(settingsWrites(), 0);
  // The old code iw is understood and becomes he, yet the loop above did not take it: a code that
  // can be normalised is not necessarily one that is offered.
  EXPECT_EQ(canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
  EXPECT_EQ(canonicalLanguageCode(QStringLiteral(" AR ")), QStringLiteral("ar"));
}

TEST_F(AppLocaleTest, TheSettingsLanguageIsCopiedIntoTheLoader) {
  // The record is changed on its own, without applyAndPersistLocale, so that the sync has a
  // difference to carry over.
  container().notifier(appSettingsProvider).setState(settings().copyWith({.languageCode = QStringLiteral("ar")}));
  syncLocaleFromSettings(container());
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("locale")), QStringLiteral("ar"));

  container().notifier(appSettingsProvider).setState(settings().copyWith({.languageCode = QStringLiteral("de")}));
  syncLocaleFromSettings(container());
  // An unsupported code in the settings leaves the last accepted language in place; it does not
  // fall back to English.
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
}

TEST_F(AppLocaleTest, AFailedSaveLeavesTheLoaderSwitchedAndTheRecordAsItWas) {
  shell_.switchablePrefs().failWrites(true);
  // The loader switches before the save is tried and is not switched back when the save throws, so
  // the screens are in Arabic while the record still says English.
  EXPECT_ANY_THROW(runTask(applyAndPersistLocale(container(), QStringLiteral("ar"))));
  shell_.switchablePrefs().failWrites(false);
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  EXPECT_EQ(settings().languageCode, QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST_F(AppLocaleTest, TheSwitcherShowsAndChoosesTheLanguage) {
  LocaleSwitcher switcher(container());
  EXPECT_EQ(switcher.subtitle(), orvo::tr(QStringLiteral("pos.menu.english")));
  EXPECT_EQ(switcher.choice()->currentData().toString(), QStringLiteral("en"));
  // Emitting activated stands for the user's pick but does not move the combo box itself. The last
  // check therefore shows that the switcher moves its selection to match the language.
  switcher.choice()->activated(1);
  // The record is saved by a task that may finish after the signal returns, so the test waits for
  // it before checking the rest.
  ORVO_WAIT_EQ(settings().languageCode, QStringLiteral("ar"));
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  EXPECT_EQ(switcher.subtitle(), u"العربية"_qs);
  EXPECT_EQ(switcher.choice()->currentData().toString(), QStringLiteral("ar"));
}

}  // namespace
}  // namespace orvo
