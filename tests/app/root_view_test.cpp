/*
 * Checks how the root view follows the settings and the language, along with two plain functions
 * it starts from: the zoom text's reading and the choice of the first language. The view tests
 * open the whole program through the harness, wait for the sign-in step, change a setting or the
 * language through the container, and then look at the widgets. Waiting for that step comes first
 * because the login widgets are looked up by name and used without a null check.
 */
#include "app/root_view.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/app_entry.h"
#include "app/app_harness.h"
#include "core/layout/app_ui_zoom.h"
#include "core/localization/app_locale.h"
#include "support/qcoro_test.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/ui/overlay_host.h"
#include "support/wait_until.h"

namespace orvo::app {
namespace {

// The factor stays within 0.7 and 1.4: "50%" would be 0.5 and is raised to 0.7, "200%" would be
// 2.0 and is lowered to 1.4. Zero, negative and unreadable texts give 1.0 instead of the nearest
// limit, and so does exponent notation such as "1e2%".
TEST(ZoomFactor, ReadsPercentTextsWithinTheirLimits) {
  struct Case {
    const char* text;
    double factor;
  };
  const Case cases[] = {
      {"100%", 1.0}, {"125%", 1.25}, {"125", 1.25}, {" 90 % ", 0.9}, {"50%", 0.7},  {"200%", 1.4},
      {"0%", 1.0},   {"-20%", 1.0},  {"", 1.0},     {"large", 1.0},  {"1e2%", 1.0}, {"nan", 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(zoomFactor(QString::fromLatin1(c.text)), c.factor) << c.text;
}

// A saved language wins over the system's, and a saved but empty one counts as none. The system's
// region is ignored, so "ar_EG" gives "ar", while "fr_FR" falls back to "en".
TEST(AppEntry, StartsInTheSavedLanguageElseTheSystemsWhenItIsOneOfOurs) {
  struct Case {
    std::optional<QString> saved;
    const char* system;
    const char* expected;
  };
  const Case cases[] = {
      {QStringLiteral("ar"), "en_US", "ar"}, {QStringLiteral("en"), "ar_SA", "en"}, {std::nullopt, "ar_EG", "ar"},
      {std::nullopt, "fr_FR", "en"},         {QStringLiteral(""), "ar", "ar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppEntry::startingLanguage(c.saved, QString::fromLatin1(c.system)), QString::fromLatin1(c.expected))
        << c.system;
  }
  EXPECT_NO_THROW(checkSqliteLoads());
}

class RootViewTest : public test::AppHarness {};

// The program starts without any style sheet; the look the record names is put on at once, also when it
// is the look remembered as current (the classic one of a new install).
TEST_F(RootViewTest, PutsOnTheLookOfTheRecordAtStart) {
  const struct {
    const char* layout;
    Look look;
  } cases[] = {{"visual", Look::Classic}, {"modern", Look::Modern}};
  for (const auto& c : cases) {
    // Cleared so that the comparison below can't pass on a sheet left by the harness or the round
    // before.
    qApp->setStyleSheet(QString());
    // The window goes before the shell stops, because its root view was built over the shell's
    // container.
    window_.reset();
    shell_.stop();
    open(QStringLiteral("en"), {1280, 720}, QString::fromLatin1(c.layout));
    EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(lookTokens(c.look))) << c.layout;
    EXPECT_EQ(currentLook(), c.look) << c.layout;
  }
}

TEST_F(RootViewTest, FollowsTheZoomAndTheKeyboardSwitchOfTheSettings) {
  RootView* root = open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  auto* title = find<QLabel>(QStringLiteral("loginTitle"));
  const int before = title->font().pixelSize();
  EXPECT_FALSE(PosSoftKeyboard::virtualKeyboardEnabled);

  AppSettingsNotifier& settings = container().notifier(appSettingsProvider);
  settings.setState(container().read(appSettingsProvider).copyWith({.enableVirtualKeyboard = true, .zoom = QStringLiteral("125%")}));
  ORVO_WAIT_EQ(root->zoom()->factor(), 1.25);
  EXPECT_TRUE(PosSoftKeyboard::virtualKeyboardEnabled);
  // The same label is measured before and after, so the zoom must reach widgets already built, not
  // just new ones.
  EXPECT_EQ(title->font().pixelSize(), qRound(before * 1.25));
}

TEST_F(RootViewTest, ALanguageChangeClosesDialogsAndShowsTheGateAgainRightToLeft) {
  RootView* root = open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  // These guarded pointers turn null when their objects are destroyed, which is how the test sees
  // that the old gate and the dialog are gone.
  QPointer<AuthGate> before = root->gate();
  auto* dialog = new QWidget;
  root->overlayHost()->showOverlay(dialog, OverlayHost::Layer::Dialog);
  QPointer<QWidget> open = dialog;

  test::runTask(applyAndPersistLocale(container(), QStringLiteral("ar")));
  // Deletions put off with deleteLater are carried out here, before the pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull());
  EXPECT_TRUE(before.isNull());
  EXPECT_TRUE(root->isRightToLeft());
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  EXPECT_EQ(textOf(QStringLiteral("loginTitle")), tr(QStringLiteral("pos.login.title")));
  // The check above would also pass if both texts had stayed English; this one rules that out.
  EXPECT_NE(textOf(QStringLiteral("loginTitle")), QStringLiteral("Welcome back"));
}

// A change of language builds the screens afresh; the sign-in form keeps what was typed.
TEST_F(RootViewTest, ALanguageChangeKeepsWhatWasTypedOnTheSignInForm) {
  open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  find<QLineEdit>(QStringLiteral("loginEmail"))->setText(QStringLiteral("cashier@orvo.test"));
  find<QLineEdit>(QStringLiteral("loginPassword"))->setText(QStringLiteral("secret"));
  find<QLineEdit>(QStringLiteral("loginPassword"))->actions().last()->trigger();  // show the password

  test::runTask(applyAndPersistLocale(container(), QStringLiteral("ar")));
  // The old form also has a field of this name, so the wait ends only when the field found runs
  // right to left.
  ORVO_WAIT_TRUE(find<QLineEdit>(QStringLiteral("loginEmail")) != nullptr &&
                 find<QLineEdit>(QStringLiteral("loginEmail"))->isRightToLeft());
  EXPECT_EQ(find<QLineEdit>(QStringLiteral("loginEmail"))->text(), QStringLiteral("cashier@orvo.test"));
  EXPECT_EQ(find<QLineEdit>(QStringLiteral("loginPassword"))->text(), QStringLiteral("secret"));
  // The shown password is part of what is kept: the new field would otherwise be back to hiding
  // it.
  EXPECT_EQ(find<QLineEdit>(QStringLiteral("loginPassword"))->echoMode(), QLineEdit::Normal);
}

}  // namespace
}  // namespace orvo::app
