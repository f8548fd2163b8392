/*
 * Prepares the settings page for tests and drives it as a user would. SetUp fills the provider
 * overrides, rebuilds the container with them and signs in; after that openSettings pushes the
 * page and waitLoaded waits for its data. Page, repositories and printer facade are all read from
 * that one container, so they share the same state.
 */
#include "settings_ui_fixture.h"

#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/repositories/settings_kv_repository.h"
#include "core/settings/printers/printer_settings_store.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/services/pos_settings_page.h"
#include "features/pos/session_ui/pos_session_dialog_actions.h"
#include "features/pos/session_ui/pos_session_ui_dialogs.h"
#include "features/settings/screens/settings_screen_page.h"
#include "support/qcoro_test.h"

namespace orvo::test {

void SettingsUiFixture::SetUp() {
  SellingUiFixture::SetUp();
  // A zero from start() means that the fake printer isn't running, and setup stops here.
  ASSERT_NE(printer_.start(), 0);
  // The overrides must be in place before restart(), which builds the container from them. The
  // settings and printer stores get the same preferences and database.
  extraOverrides_ = {
      posSessionDialogsProvider.overrideWithValue(
          std::make_shared<PosSessionDialogsWithSplit>(std::make_shared<PosSessionUiDialogs>())),
      posSessionActionsProvider.overrideWithValue(std::make_shared<PosSessionDialogActions>()),
      settingsKvRepositoryProvider.overrideWithValue(std::make_shared<SettingsKvRepository>(prefs_, settingsDb_.database())),
      printerSettingsStoreProvider.overrideWithValue(std::make_shared<PrinterSettingsStore>(prefs_, settingsDb_.database())),
      printQueuesProvider.overrideWithValue(std::shared_ptr<PrintQueues>(queues_)),
      // The real page, made over the container it lives in once that is built.
      posSettingsPageProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosSettingsPage> {
        // container() is called when the provider is first read, not while this list is being
        // built, so the page gets the restarted container.
        return std::make_shared<SettingsScreenPage>(container());
      }),
  };
  restart();
  signIn();
}

void SettingsUiFixture::openSettings(const QString& section, const QString& language, QSize size) {
  // The window is made once, so a later call in the same test ignores its language and size.
  if (!window_) {
    openWindow(language, size);
    // A failed ASSERT in openWindow returns only from there, so it has to be checked before the
    // page is opened.
    if (HasFatalFailure()) return;
  }
  // An empty section is passed as no section at all. The flow is kept in page_ and not awaited, so
  // the test can act while the page is open.
  page_ = start(container().read(posSettingsPageProvider)->open(screenView(), section.isEmpty() ? std::nullopt : std::optional<QString>(section)));
  ORVO_WAIT_TRUE(screen() != nullptr);
}

void SettingsUiFixture::waitLoaded() { ORVO_WAIT_TRUE(screen() && screen()->isLoaded()); }

void SettingsUiFixture::selectSection(const QString& id) {
  clickNamed(QStringLiteral("settingsNav_") + id);
  ORVO_WAIT_TRUE(screen()->selectedId() == id);
}

AppSettings SettingsUiFixture::storedSettings() {
  // Reads through the repository, so unsaved edits in the page's draft don't show here.
  return runTask(container().read(appSettingsRepositoryProvider)->loadAsync());
}

std::shared_ptr<PrinterFacade> SettingsUiFixture::facade() { return container().read(printerFacadeProvider); }

// The field must already be in view. Key presses are used because setText doesn't emit textEdited;
// an empty text just clears the field.
void SettingsUiFixture::typeInto(QLineEdit* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(canTakeClick(field));
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

}  // namespace orvo::test
