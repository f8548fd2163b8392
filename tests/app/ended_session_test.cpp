// The back end ends the session while the selling screen is open (it was restarted, or the token was
// revoked elsewhere): the next request it refuses brings the sign-in form back with the reason instead of
// a selling screen whose every load fails, and the cashier signing in again finds the open order.
#include <gtest/gtest.h>

#include "app/app_harness.h"
#include "core/models/product.h"
#include "core/providers/global_providers.h"
#include "core/providers/local_settings_bootstrap.h"
#include "core/services/session_storage.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/sign_out_from_app.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "platform/async/spawn.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

class EndedSession : public test::AppHarness, public ::testing::WithParamInterface<const char*> {
protected:
  QString language() const { return QString::fromLatin1(GetParam()); }
  bool shownPosScreen() const {
    const QWidget* screen = find<QWidget>(QStringLiteral("posScreen"));
    return screen && screen->isVisible();
  }
};

TEST_P(EndedSession, ARefusedRequestBringsTheSignInFormBackWithTheReason) {
  // A till whose layout was chosen: the selling screen opens after the sign-in.
  storeSettings(AppSettings::builtIn().copyWith({.languageCode = language(), .layoutSelected = true}));
  shell_.prefs()->setInt(QString::fromLatin1(kLayoutOnboardingVersionKey), kLayoutOnboardingVersion);
  showRoot(shell_.start(), {1280, 720});
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_TRUE_FOR(shownPosScreen(), 15000);
  Product tea;
  tea.id = QStringLiteral("7001");
  tea.nameEn = QStringLiteral("Tea");
  tea.price = 5;
  container().notifier(cartProvider).addProduct(tea);

  backend().revokeToken(container().read(sessionStorageProvider)->token().value_or(QString()));
  spawn(Lifetime::unowned(), [&] { return container().notifier(posSessionProvider).refresh(); }, "session refresh");
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("login"), 60000);
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("loginErrorBox")) != nullptr);
  EXPECT_EQ(textOf(QStringLiteral("loginErrorText")), tr(QStringLiteral("pos.login.session_ended")));
  saveScreenshot(QStringLiteral("session-ended-") + language());

  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_TRUE_FOR(shownPosScreen(), 15000);
  ASSERT_EQ(container().read(cartProvider).lines.size(), 1);
  EXPECT_EQ(container().read(cartProvider).lines.first().product.id, QStringLiteral("7001"));
}

// The form that comes back after a sign-out is laid out for the till's window, whatever its width: one
// column with the card 16 from each edge on a phone-sized till, the two halves on a wide one.
class SignedOutForm : public test::AppHarness,
                      public ::testing::WithParamInterface<std::tuple<const char*, QSize>> {};

TEST_P(SignedOutForm, IsLaidOutForTheWindow) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size = std::get<1>(GetParam());
  storeSettings(AppSettings::builtIn().copyWith({.languageCode = language, .layoutSelected = true}));
  shell_.prefs()->setInt(QString::fromLatin1(kLayoutOnboardingVersionKey), kLayoutOnboardingVersion);
  showRoot(shell_.start(), size);
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_TRUE_FOR(shown<QWidget>(QStringLiteral("posScreen")) != nullptr, 15000);

  spawn(Lifetime::unowned(), [&] { return signOutFromApp(&container(), QPointer<QWidget>(gate())); }, "sign out");
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("login"), 60000);
  auto* form = shown<LoginScreen>();
  ASSERT_NE(form, nullptr);
  ORVO_WAIT_EQ(form->size(), size);
  auto* card = shown<QWidget>(QStringLiteral("loginFormCard"));
  ASSERT_NE(card, nullptr);
  ORVO_WAIT_TRUE(card->width() >= std::min(400, size.width() - 32) - 20);  // less a scroll bar at most
  EXPECT_EQ(form->isWide(), size.width() >= LoginScreen::kWideFrom);
  EXPECT_TRUE(form->rect().contains(QRect(card->mapTo(form, QPoint(0, 0)), card->size())));
  saveScreenshot(QStringLiteral("signed-out-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, SignedOutForm,
                         ::testing::Combine(::testing::Values("en", "ar"),
                                            ::testing::Values(QSize(420, 860), QSize(1024, 600), QSize(1366, 768))));

INSTANTIATE_TEST_SUITE_P(Languages, EndedSession, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace orvo
