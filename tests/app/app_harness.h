#pragma once

// The program's root view over a local back end: a temporary preference file and settings database,
// in-memory secrets, the touch keyboard's recording stand-in, and the shipped translations.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "app/root_view.h"
#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/auth/screens/auth_gate.h"
#include "core/settings/models/app_settings.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/fake_touch_keyboard_channel.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/pos_toast.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/shell_container.h"
#include "support/test_paths.h"
#include "support/widget_probe.h"

namespace orvo::test {

inline const QString kEmail = QStringLiteral("cashier@orvo.test");
inline const QString kPassword = QStringLiteral("demo1234");

class AppHarness : public LocalBackendFixture {
protected:
  void SetUp() override {
    LocalBackendFixture::SetUp();
    pointAtBackend(backend().origin());
    useShippedTranslations();
    PosSoftKeyboard::setChannel(std::make_shared<FakeTouchKeyboardChannel>());
    applyLook(Look::Classic);
  }

  void TearDown() override {
    PosToast::dismissCurrent();
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell_.stop();
    PosSoftKeyboard::setChannel(nullptr);
    PosSoftKeyboard::resetState();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    applyLook(Look::Classic);
    forgetBackend();
    LocalBackendFixture::TearDown();
  }

  // Starts the program in `language` (as a previous run would have left it under "locale").
  // The look follows the layout in the record: "modern" gives the modern look, the others the classic.
  app::RootView* open(const QString& language = QStringLiteral("en"), QSize size = {1280, 720},
                      const QString& layout = QStringLiteral("visual")) {
    storeSettings(AppSettings::builtIn().copyWith({.languageCode = language, .layout = layout}));
    return showRoot(shell_.start(), size);
  }

  // The settings record a previous run left, its language under "locale" too (the loader's copy).
  void storeSettings(const AppSettings& settings) {
    shell_.prefs()->setString(QStringLiteral("locale"), settings.languageCode);
    shell_.prefs()->setString(QStringLiteral("app_settings_v1"), QString::fromStdString(settings.toJson().dump()));
    TranslationLoader::instance().setLanguage(settings.languageCode);
  }

  // Shows the program's root view over `container` in a window of that size.
  app::RootView* showRoot(ProviderContainer& container, QSize size) {
    window_ = std::make_unique<QWidget>();
    window_->resize(size);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    root_ = new app::RootView(container, window_.get());
    column->addWidget(root_);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return root_;
  }

  ProviderContainer& container() { return shell_.container(); }
  AuthGate* gate() const { return root_->gate(); }
  QString step() const { return gate() ? gate()->currentStep() : QString(); }
  // The first widget of that type and name in the current gate.
  template <typename T>
  T* find(const QString& name = {}) const {
    return gate() ? gate()->findChild<T*>(name) : nullptr;
  }
  QString textOf(const QString& labelName) const {
    auto* label = find<QLabel>(labelName);
    return label ? label->text() : QStringLiteral("<no %1>").arg(labelName);
  }
  static bool canTakeClick(QWidget* widget) { return test::canTakeClick(widget); }
  // The first shown widget of that type and name in the current gate.
  template <typename T>
  T* shown(const QString& name = {}) const {
    return firstShown<T>(gate(), name);
  }
  // Quits the program and starts it again over the same stored data (a new provider container).
  app::RootView* restartProgram(const QString& language = QStringLiteral("en")) {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell_.stop();
    return open(language);
  }
  void signIn(const QString& email, const QString& password) {
    find<QLineEdit>(QStringLiteral("loginEmail"))->setText(email);
    find<QLineEdit>(QStringLiteral("loginPassword"))->setText(password);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("loginSignIn")), Qt::LeftButton);
  }
  // Signs in once the program has read its stored sign-in, if it asks for one (a stored session goes on
  // without).
  void signInWhenAsked(const QString& email, const QString& password) {
    const bool decided = QTest::qWaitFor(
        [this] { return !step().isEmpty() && step() != QStringLiteral("signingIn"); }, 60000);
    if (decided && step() == QStringLiteral("login")) signIn(email, password);
  }
  // Saves a picture of the still window under <build>/screenshots for a person to look at.
  void saveScreenshot(const QString& name) { saveWindowPicture(window_.get(), name); }

  ShellContainer shell_;
  std::unique_ptr<QWidget> window_;
  app::RootView* root_ = nullptr;
};

}  // namespace orvo::test
