#pragma once

// The settings page against the local back end: the selling state signed in at the demo branch with a
// window, the program's session dialogs and the real settings page behind posSettingsPageProvider, saved
// printers and settings in a temporary settings database, a fake network printer on 127.0.0.1 and the
// recording spooler (two queues) in place of the machine's print queues.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "core/repositories/settings_database_fixture.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/settings/screens/settings_screen.h"
#include "platform/system/fake_print_queues.h"
#include "support/selling_ui_fixture.h"
#include "support/wait_until.h"

namespace orvo {
class PrinterFacade;
}

namespace orvo::test {

class SettingsUiFixture : public SellingUiFixture {
protected:
  void SetUp() override;

  // Opens the window (`language`, `size`) and pushes the settings page at `section` on its page stack.
  void openSettings(const QString& section = {}, const QString& language = QStringLiteral("en"),
                    QSize size = {1280, 800});
  SettingsScreen* screen() const { return shown<SettingsScreen>(QStringLiteral("settingsScreen")); }
  // Waits until the page has read the stored record.
  void waitLoaded();
  void selectSection(const QString& id);
  // The stored record as the next start reads it.
  AppSettings storedSettings();
  std::shared_ptr<PrinterFacade> facade();
  // The shown widget of that type and name once there is one (nullptr after a generous wait).
  template <typename T = QWidget>
  T* waitShown(const QString& name) {
    (void)QTest::qWaitFor([&] { return shown<T>(name) != nullptr; }, 60000);
    return shown<T>(name);
  }
  // Clicks the widget of that name once it is shown and can take the click.
  void clickNamed(const QString& name) {
    QWidget* target = waitShown<QWidget>(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    scrollIntoView(target);
    click(target);
  }
  void typeInto(QLineEdit* field, const QString& text);
  // The page's picture as <build>/screenshots/settings/<name>.png.
  void savePicture(const QString& name) { saveWindowPicture(QStringLiteral("settings/") + name); }

  SettingsDatabaseFixture settingsDb_;
  tools::FakeThermalPrinter printer_;
  std::shared_ptr<FakePrintQueues> queues_ =
      std::make_shared<FakePrintQueues>(QStringList{QStringLiteral("Counter Receipt"), QStringLiteral("Kitchen Pass")});
  RunningFlow page_;
};

}  // namespace orvo::test
