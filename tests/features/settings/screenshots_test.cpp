// Pictures of every section in both looks and both languages, wide and on a phone, under
// <build>/screenshots/settings for a person to look at.
#include "settings_ui_fixture.h"

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/device/pos_passcode_storage.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/settings/views/pos_terminal_settings_view.h"
#include "features/settings/widgets/settings_navigation.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Opens the settings page once per Shot and walks through the navigation's own list of entries, so
// a section added there is pictured without a change here. The stored state is prepared first,
// then the page is opened and loaded, and each section is given time to settle before its picture
// is saved. The checks cover the chosen frame and controls appearing in time, not how a picture
// looks.
struct Shot {
  bool modern;
  const char* language;
  QSize size;
};

class SettingsScreenshotsTest : public SettingsUiFixture, public ::testing::WithParamInterface<Shot> {};

TEST_P(SettingsScreenshotsTest, EverySection) {
  const Shot shot = GetParam();
  // The terminal, the settings and the passcode are all stored before openSettings, so the page
  // finds them when it loads.
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  AppSettings settings = container().read(appSettingsProvider);
  settings.layout = shot.modern ? QStringLiteral("modern") : QStringLiteral("visual");
  settings.printJobs[0].enabled = true;
  runTask(container().notifier(appSettingsProvider).save(settings));
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("1234"));
  openSettings({}, QString::fromLatin1(shot.language), shot.size);
  waitLoaded();
  EXPECT_EQ(screen()->useModern(), shot.modern);
  // Only the modern frame below 768 pixels needs its menu opened first: the modern shot at 600
  // does, the classic one at 600 does not.
  const bool drawer = shot.modern && shot.size.width() < 768;
  for (const SettingsNavItem& item : settingsNavItems()) {
    if (drawer) {
      clickNamed(QStringLiteral("settingsMenuButton"));
      // Choosing an entry closes the drawer, so it is opened again for each section, and its
      // entries can be clicked only once it is shown.
      ORVO_WAIT_TRUE(waitShown(QStringLiteral("settingsDrawerCard")) != nullptr);
    }
    selectSection(item.id);
    if (item.id == QLatin1String("terminal")) {
      // The && matters: shown() is dereferenced only after waitShown has found the view.
      ORVO_WAIT_TRUE(waitShown<PosTerminalSettingsView>(QStringLiteral("terminalSettingsView")) &&
                     !shown<PosTerminalSettingsView>(QStringLiteral("terminalSettingsView"))->isBusy());
    }
    settle();
    // For the modern Arabic shot at 600 pixels the print section gives "modern_ar_600_print". The
    // height is not part of the name, so two shots differing only in height would share their
    // files.
    const QString name = QStringLiteral("%1_%2_%3_%4").arg(shot.modern ? QStringLiteral("modern") : QStringLiteral("classic"),
                                                           QString::fromLatin1(shot.language),
                                                           QString::number(shot.size.width()), item.id);
    savePicture(name);
    if (item.id == QLatin1String("print")) {
      // The printer connection dialog of the receipt job, as a panel or a page.
      clickNamed(QStringLiteral("jobConnectButton"));
      ORVO_WAIT_TRUE(waitShown(QStringLiteral("printerConnectDialog")) != nullptr);
      // Waits until the dropdown is enabled, not merely shown, so that the picture does not catch
      // it in its disabled state.
      ORVO_WAIT_TRUE(waitShown(QStringLiteral("printerQueueDropdown")) && shown<QWidget>(QStringLiteral("printerQueueDropdown"))->isEnabled());
      settle();
      savePicture(name + QStringLiteral("_dialog"));
      clickNamed(QStringLiteral("printerCancelButton"));
      // The dialog must be gone before the loop goes on to click the next navigation entry.
      ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("printerConnectDialog")) == nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SettingsScreenshotsTest,
                         ::testing::Values(Shot{false, "en", {1280, 800}}, Shot{false, "ar", {1280, 800}},
                                           Shot{true, "en", {1280, 800}}, Shot{true, "ar", {1280, 800}},
                                           Shot{false, "en", {600, 800}}, Shot{true, "ar", {600, 800}}));

}  // namespace
}  // namespace orvo::test
