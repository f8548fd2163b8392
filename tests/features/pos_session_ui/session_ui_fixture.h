#pragma once

// The session dialogs against the local back end: the selling state signed in at the demo branch with a
// window the flows run over, the passcode pad in place, the receipt printer a fake network printer, and
// the settings page answered by the test.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "core/repositories/settings_database_fixture.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/services/pos_settings_page.h"
#include "core/settings/models/app_settings.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/pos_blurred_dialog_shell.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_toast.h"
#include "support/selling_ui_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {

// The settings page: runs what the test gives while it is "open", then counts as closed.
class ScriptedSettingsPage final : public PosSettingsPage {
public:
  std::function<QCoro::Task<>()> whileOpen;
  QStringList sections;

  QCoro::Task<> open(std::shared_ptr<PosViewContext>, std::optional<QString> section) override {
    sections << section.value_or(QStringLiteral("<none>"));
    if (whileOpen) {
      auto running = whileOpen();
      co_await std::move(running);
    }
  }
};

class SessionUiFixture : public SellingUiFixture {
protected:
  void SetUp() override;

  // The passcode 1234 on, asked before opening, closing and cash movements.
  void requirePasscode();
  // This device as the demo branch's front counter (terminal 1).
  void registerTerminal();
  // Opens a session through the notifier (no dialog); answers its id.
  qint64 openSessionDirectly(double openingCash = 100);
  // The receipt printer: the fake printer on 127.0.0.1, the receipt job on.
  void useReceiptPrinter();

  // A dialog whose answer the test does not need.
  template <typename T>
  RunningFlow startDiscarding(QCoro::Task<T> flow) {
    return start(discard(std::move(flow)));
  }
  template <typename T>
  static QCoro::Task<> discard(QCoro::Task<T> flow) {
    co_await std::move(flow);
  }

  QColor toastColour() const { return PosToast::current() ? PosToast::current()->background() : QColor(); }
  void saveScreenshot(const QString& name) { saveWindowPicture(name); }

  SettingsDatabaseFixture settingsDb_;
  tools::FakeThermalPrinter printer_;
  std::shared_ptr<ScriptedSettingsPage> settingsPage_ = std::make_shared<ScriptedSettingsPage>();
};

}  // namespace orvo::test
