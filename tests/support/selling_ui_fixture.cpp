/*
 * Runs selling tests against a real top-level window. A test calls openWindow first, because the
 * helpers that find, click or type search below window_ and find nothing while it is null.
 * TearDown resets the toast, language, layout direction and look, which are process-wide and would
 * otherwise leak into the next test.
 */
#include "support/selling_ui_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "core/device/device_store_providers.h"
#include "core/device/pos_passcode_storage.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo::test {

void SellingUiFixture::SetUp() {
  SellingFixture::SetUp();
  applyLook(Look::Classic);
  PosToast::setDisplayDuration(std::chrono::milliseconds(60000));
}

void SellingUiFixture::TearDown() {
  PosToast::dismissCurrent();
  PosToast::setDisplayDuration(PosToast::kDefaultDuration);
  // Deletes screen_ too, as a child of the window, so that raw pointer is stale until openWindow
  // runs again.
  window_.reset();
  // A null receiver means every object; pending deleteLater calls finish here, before the base
  // fixture tears down.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  applyLook(Look::Classic);
  SellingFixture::TearDown();
}

void SellingUiFixture::openWindow(const QString& language, QSize size) {
  language_ = language;
  TranslationLoader::instance().setLanguage(language);
  window_ = std::make_unique<QWidget>();
  window_->setLayoutDirection(TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  window_->resize(size);
  auto* column = new QVBoxLayout(window_.get());
  column->setContentsMargins(0, 0, 0, 0);
  screen_ = new QWidget(window_.get());
  screen_->setObjectName(QStringLiteral("testScreen"));
  column->addWidget(screen_);
  host_ = new OverlayHost(window_.get());
  window_->show();
  window_->activateWindow();
  // A failed assertion returns from this function only; the calling test runs on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void SellingUiFixture::setSettings(const std::function<void(AppSettings&)>& change) {
  AppSettings settings = container().read(appSettingsProvider);
  change(settings);
  container().notifier(appSettingsProvider).setState(settings);
}

void SellingUiFixture::requirePasscodeFor(const std::function<void(AppSettings&)>& ask) {
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("1234"));
  setSettings(ask);
}

void SellingUiFixture::click(QWidget* target) { ASSERT_TRUE(clickWhenReady(target)); }

void SellingUiFixture::typePasscode(const QString& code) {
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("passcodeDialog")) != nullptr);
  // Each key is looked up just before its click: "12" clicks passcodeKey1, then passcodeKey2. A
  // missing key fails the click's assertion.
  for (QChar digit : code) click(shown<QAbstractButton>(QStringLiteral("passcodeKey") + digit));
}

}  // namespace orvo::test
