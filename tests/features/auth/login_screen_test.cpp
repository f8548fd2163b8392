/*
 * Runs the login form against a local back end and checks field validation, what is sent, how
 * failures are worded, the switch between wide and narrow layouts, mirroring for Arabic, the top
 * bar chips and the busy state. The fixture starts the back end first, points the program at it
 * and then starts the shell on which the form is built. Tests act on the form, wait until it is no
 * longer signing in, and then compare the visible result with the requests the back end recorded
 * or with the session in the container.
 */
#include "features/auth/screens/login_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>
#include <QVBoxLayout>

#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/overlay_host.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/shell_container.h"
#include "support/test_paths.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

class LoginScreenTest : public test::LocalBackendFixture {
protected:
  // The base class goes first because the back end's origin is needed for the configuration, and
  // the configuration is in place before the shell starts.
  void SetUp() override {
    LocalBackendFixture::SetUp();
    test::pointAtBackend(backend().origin(), QStringLiteral("http://127.0.0.1:1"));
    test::useShippedTranslations();
    shell_.start();
  }
  // Undoes the setup in reverse, with the window gone before the shell whose container its screen
  // uses. Language, layout direction and style sheet belong to the whole application, so a test
  // that changed them would otherwise affect the next one.
  void TearDown() override {
    window_.reset();
    shell_.stop();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    qApp->setStyleSheet(QString());
    test::forgetBackend();
    LocalBackendFixture::TearDown();
  }

  // Opening again deletes the previous window together with its form and moves screen_ to the new
  // one. Widgets looked up earlier must be looked up again.
  LoginScreen* open(int width = 1280, Qt::LayoutDirection direction = Qt::LeftToRight) {
    window_ = std::make_unique<QWidget>();
    window_->setLayoutDirection(direction);
    window_->resize(width, 760);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen_ = new LoginScreen(shell_.container(), window_.get());
    layout->addWidget(screen_);
    new OverlayHost(window_.get());
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return screen_;
  }
  // This and the lookups below search from screen_ at each call, so they follow the latest form.
  QLineEdit* email() { return screen_->findChild<QLineEdit*>(QStringLiteral("loginEmail")); }
  QLineEdit* password() { return screen_->findChild<QLineEdit*>(QStringLiteral("loginPassword")); }
  QLabel* label(const QString& name) { return screen_->findChild<QLabel*>(name); }
  int signInRequests() {
    int n = 0;
    // Adds 1 for each recorded path that ends in /login, whatever answer the request got.
    for (const auto& request : backend().requests()) n += request.path.endsWith(QLatin1String("/login"));
    return n;
  }
  std::optional<AuthUser> signedIn() {
    const auto value = shell_.container().read(authProvider).valueOrNull();
    // Two levels can be empty: the provider may have no value yet, or it may have a value that
    // says nobody is signed in. Both count as not signed in.
    if (!value || !*value) return std::nullopt;
    return value->value().user;
  }

  test::ShellContainer shell_;
  std::unique_ptr<QWidget> window_;
  LoginScreen* screen_ = nullptr;
};

TEST_F(LoginScreenTest, EmptyFieldsAreRefusedBeforeAnythingIsSent) {
  open();
  // Blanks alone count as an empty e-mail, while the password field is left untouched. Both errors
  // must show after one attempt, so the check does not stop at the first bad field.
  email()->setText(QStringLiteral("   "));
  screen_->login();
  EXPECT_TRUE(label(QStringLiteral("loginEmailError"))->isVisible());
  EXPECT_EQ(label(QStringLiteral("loginEmailError"))->text(), tr(QStringLiteral("pos.login.required_email")));
  EXPECT_TRUE(label(QStringLiteral("loginPasswordError"))->isVisible());
  EXPECT_EQ(label(QStringLiteral("loginPasswordError"))->text(), tr(QStringLiteral("pos.login.required_password")));
  // A sign-in it started would be counted by the back end before it ended.
  ORVO_WAIT_TRUE(!screen_->isSigningIn());
  EXPECT_EQ(signInRequests(), 0);
}

TEST_F(LoginScreenTest, TheEmailIsSentTrimmedAndThePasswordAsTypedOnce) {
  open();
  email()->setText(QStringLiteral("  cashier@orvo.test "));
  // A single blank is a valid password here: it passes the required check and must arrive
  // unchanged, unlike the blanks around the e-mail.
  password()->setText(QStringLiteral(" "));
  QTest::keyClick(password(), Qt::Key_Return);
  QTest::keyClick(password(), Qt::Key_Return);  // a second done key while the first runs
  EXPECT_TRUE(screen_->isSigningIn());
  ORVO_WAIT_TRUE(!screen_->isSigningIn());
  // Exactly one request shows that the second Return was ignored. Counting after the sign-in has
  // ended also catches a request that was sent late.
  ASSERT_EQ(signInRequests(), 1);
  for (const auto& request : backend().requests()) {
    if (!request.path.endsWith(QLatin1String("/login"))) continue;
    const Json body = Json::parse(request.body.toStdString());
    // The empty default makes a missing field fail the comparison instead of throwing.
    EXPECT_EQ(body.value("email", ""), "cashier@orvo.test");
    EXPECT_EQ(body.value("password", ""), " ");
  }
  EXPECT_EQ(screen_->errorText(), tr(QStringLiteral("pos.login.invalid_credentials")));
  EXPECT_EQ(password()->echoMode(), QLineEdit::Password);  // hiding survives a failed sign-in
}

TEST_F(LoginScreenTest, FailuresShowTheirMappedMessage) {
  struct Case {
    const char* name;
    int status;
    std::optional<Json> body;
    QString expected;
  };
  // 422 and 401 give the same credentials message and drop the server's text, while 403 passes the
  // server's text on. A 500 without a body falls back to a general message, and a 200 without a
  // token is still a failure.
  const Case cases[] = {
      {"422 with a detailed message", 422, Json{{"message", "The password field must be 8 characters."}},
       tr(QStringLiteral("pos.login.invalid_credentials"))},
      {"401", 401, Json{{"message", "Locked."}}, tr(QStringLiteral("pos.login.invalid_credentials"))},
      {"500 without a message", 500, std::nullopt, QStringLiteral("Server error. Please try again later.")},
      {"403 with the server's message", 403, Json{{"message", "Terminal blocked."}}, QStringLiteral("Terminal blocked.")},
      {"an answer without a token", 200, Json{{"data", Json::object()}}, QStringLiteral("No authentication token received.")},
  };
  open();
  for (const Case& c : cases) {
    // The fault is set before each attempt and applies to the next matching request, so every case
    // needs its own.
    backend().failNext("POST", QStringLiteral("/api/pos/v1/login"), c.status, c.body);
    email()->setText(QStringLiteral("cashier@orvo.test"));
    password()->setText(QStringLiteral("demo1234"));
    screen_->login();
    ORVO_WAIT_TRUE(!screen_->isSigningIn());
    EXPECT_EQ(screen_->errorText(), c.expected) << c.name;
    EXPECT_TRUE(screen_->findChild<QWidget*>(QStringLiteral("loginErrorBox"))->isVisible()) << c.name;
    // A failure must not clear the e-mail, so the cashier can correct the password alone.
    EXPECT_EQ(email()->text(), QStringLiteral("cashier@orvo.test")) << c.name;
  }
  backend().clearFaults();
  // Signs in with the text left in the fields by the last case. Success must also remove the
  // earlier error, so errorText() is empty rather than an empty string.
  screen_->login();
  ORVO_WAIT_TRUE(!screen_->isSigningIn());
  EXPECT_EQ(screen_->errorText(), std::nullopt);
  // Checked with ASSERT because the next line dereferences the value.
  ASSERT_TRUE(signedIn().has_value());
  EXPECT_EQ(signedIn()->email, QStringLiteral("cashier@orvo.test"));
}

TEST_F(LoginScreenTest, TheLayoutSwitchesAtNineHundredPixels) {
  struct Case {
    int width;
    bool wide;
  };
  // 899 and 900 are the two sides of the switch: 900 itself is already wide. The other two widths
  // lie well inside each range.
  for (const Case& c : {Case{899, false}, Case{900, true}, Case{700, false}, Case{1280, true}}) {
    open(c.width);
    EXPECT_EQ(screen_->isWide(), c.wide) << c.width;
    auto* brand = screen_->findChild<QWidget*>(QStringLiteral("loginBrandPanel"));
    auto* header = screen_->findChild<QWidget*>(QStringLiteral("loginMobileHeader"));
    EXPECT_EQ(brand->isVisible(), c.wide) << c.width;
    // The compact header may not exist at all in a wide window, so a null pointer counts as not
    // visible.
    EXPECT_EQ(header != nullptr && header->isVisible(), !c.wide) << c.width;
    auto* card = screen_->findChild<QWidget*>(QStringLiteral("loginFormCard"));
    EXPECT_TRUE(card->isVisible()) << c.width;
    EXPECT_LE(card->width(), 400) << c.width;
  }
}

// After a sign-out or an ended session the gate puts a new form in place of the selling screen, in a
// window that is already shown: the form lays out for that window's width as a fresh start does.
TEST_F(LoginScreenTest, AFormPutInPlaceOfAShownScreenLaysOutForTheWindow) {
  // Each window size comes in both directions. Only the 420 wide window is below the 900 pixel
  // switch, so it alone expects the narrow form.
  const struct {
    QSize window;
    Qt::LayoutDirection direction;
    bool wide;
  } cases[] = {{{420, 860}, Qt::LeftToRight, false},  {{420, 860}, Qt::RightToLeft, false},
               {{1024, 600}, Qt::LeftToRight, true},  {{1024, 600}, Qt::RightToLeft, true},
               {{1366, 768}, Qt::LeftToRight, true},  {{1366, 768}, Qt::RightToLeft, true}};
  applyLook(Look::Classic);  // the pictures show the form as the program dresses it
  for (const auto& c : cases) {
    const bool arabic = c.direction == Qt::RightToLeft;
    TranslationLoader::instance().setLanguage(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(c.direction);
    // Built by hand instead of through open(), because here the window must be on screen before
    // the form exists.
    window_ = std::make_unique<QWidget>();
    window_->setLayoutDirection(c.direction);
    window_->resize(c.window);
    auto* stack = new QStackedLayout(window_.get());
    stack->setContentsMargins(0, 0, 0, 0);
    auto* previous = new QWidget;
    stack->addWidget(previous);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Created without a parent; adding it to the stacked layout makes it a child of the window,
    // which then owns it.
    screen_ = new LoginScreen(shell_.container());
    stack->addWidget(screen_);
    stack->setCurrentWidget(screen_);
    // The old page is deleted from the event loop, so it goes away during the waits below, while
    // the new form is being laid out.
    previous->deleteLater();
    // Sizes are read only after the layout has given the form the whole window; a new widget
    // starts with a default size that would make the checks meaningless.
    ORVO_WAIT_EQ(screen_->size(), c.window);
    ASSERT_TRUE(test::runUntilIdle());
    EXPECT_EQ(screen_->isWide(), c.wide) << c.window.width();
    auto* card = screen_->findChild<QWidget*>(QStringLiteral("loginFormCard"));
    // The card's rectangle is moved into the form's coordinates so that it can be compared with
    // the form's own rectangle.
    const QRect onScreen(card->mapTo(screen_, QPoint(0, 0)), card->size());
    EXPECT_TRUE(card->isVisible()) << c.window.width();
    // In the 420 wide window the card can take 420 - 2 * 16 = 388 pixels, which is above the limit
    // of 360.
    EXPECT_GE(card->width(), 360) << c.window.width();  // 400 at most, 16 from each edge of a narrow window
    EXPECT_TRUE(screen_->rect().contains(onScreen)) << c.window.width();
    // Allows 56 pixels in all beside the field, so a card of 400 needs a field of at least 344.
    EXPECT_GE(email()->width(), card->width() - 56) << c.window.width();
    test::saveWindowPicture(window_.get(), QStringLiteral("auth/after_sign_out_%1_%2")
                                               .arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"))
                                               .arg(c.window.width()));
  }
}

TEST_F(LoginScreenTest, InArabicTheChipsSitTopLeftAndTheBrandPanelOnTheRight) {
  TranslationLoader::instance().setLanguage(QStringLiteral("ar"));
  open(1280, Qt::RightToLeft);
  auto* chips = screen_->findChild<QWidget*>(QStringLiteral("loginChips"));
  EXPECT_EQ(chips->x(), 16);
  auto* brand = screen_->findChild<QWidget*>(QStringLiteral("loginBrandPanel"));
  // In a 1280 wide form, a left edge beyond 600 places the panel in the right part.
  EXPECT_GT(brand->mapTo(screen_, QPoint(0, 0)).x(), 600);
  auto* localeChip = screen_->findChild<LoginTopBarChip*>(QStringLiteral("loginLocaleToggle"));
  EXPECT_EQ(localeChip->text(), QStringLiteral("AR"));

  // The language stays Arabic while the direction changes back, so the chips' place is shown to
  // follow the layout direction and not the language.
  open(1280, Qt::LeftToRight);
  chips = screen_->findChild<QWidget*>(QStringLiteral("loginChips"));
  // QRect::right() is left + width - 1, so 1 is added to get the real edge, expected at 1280 - 16
  // = 1264.
  EXPECT_EQ(chips->geometry().right() + 1, 1280 - 16);
}

TEST_F(LoginScreenTest, ChoosingTheCurrentEnvironmentLeavesTheSessionAlone) {
  auto session = shell_.container().read(sessionStorageProvider);
  session->saveToken(QStringLiteral("kept-token"));
  open();
  auto* chip = screen_->findChild<LoginTopBarChip*>(QStringLiteral("loginApiToggle"));
  const QList<QAction*> actions = chip->choices()->actions();
  // The test picks actions by index, so their number and order are pinned first: the default
  // environment, then the other one.
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), tr(QStringLiteral("pos.api_env.default")));
  EXPECT_EQ(actions[1]->text(), tr(QStringLiteral("pos.api_env.dunel")));
  actions[0]->trigger();
  // Gives any work that the choice might have queued time to run; a token checked straight away
  // could still be cleared later.
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(session->token(), std::optional<QString>(QStringLiteral("kept-token")));

  actions[1]->trigger();
  ORVO_WAIT_EQ(shell_.container().read(appSettingsProvider).apiEnvironment, QStringLiteral("dunel"));
  // Changing the environment ends the session. A missing token and an empty one both count as
  // cleared.
  EXPECT_FALSE(session->token().has_value() && !session->token()->isEmpty());
  ORVO_WAIT_EQ(chip->text(), tr(QStringLiteral("pos.api_env.dunel")));
}

// Laid out once, at the real size: a wide window never builds the compact header; the e-mail field has
// the focus, and Tab goes on to the password and the button.
TEST_F(LoginScreenTest, OpensLaidOutForItsSizeWithTheFocusInTheEmailField) {
  const struct {
    int width;
    bool compactHeader;
  } cases[] = {{1280, false}, {700, true}};
  for (const auto& c : cases) {
    open(c.width);
    // A widget has keyboard focus only while its window is active, so the wait for the field
    // depends on this.
    window_->activateWindow();
    // Tests whether the header exists, not whether it is visible: a header that was built and then
    // hidden fails the wide case.
    EXPECT_EQ(screen_->findChild<QWidget*>(QStringLiteral("loginMobileHeader")) != nullptr, c.compactHeader) << c.width;
    ORVO_WAIT_TRUE(email()->hasFocus());
    // The key goes to whichever widget has the focus, so a field that swallowed Tab or passed it
    // to the wrong place would show up in the next check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(password()->hasFocus()) << c.width;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen_->findChild<QPushButton*>(QStringLiteral("loginSignIn"))) << c.width;
  }
}

// Each chip's menu marks the current choice and opens below the chip, inside the window, in both
// directions.
TEST_F(LoginScreenTest, TheChipMenusMarkTheCurrentChoiceAndStayInsideTheWindow) {
  const struct {
    const char* language;
    Qt::LayoutDirection direction;
  } cases[] = {{"en", Qt::LeftToRight}, {"ar", Qt::RightToLeft}};
  for (const auto& c : cases) {
    // Set before the form is built, so that the locale chip starts with this language as its
    // current choice.
    TranslationLoader::instance().setLanguage(QString::fromLatin1(c.language));
    open(1280, c.direction);
    for (const char* name : {"loginApiToggle", "loginLocaleToggle"}) {
      auto* chip = screen_->findChild<LoginTopBarChip*>(QLatin1String(name));
      QStringList checked;
      for (QAction* action : chip->choices()->actions()) {
        if (action->isChecked()) checked << action->data().toString();
      }
      // The action data holds the stored value, not the label: www for the default environment and
      // the language code for the locale chip.
      const QString current = QLatin1String(name) == QLatin1String("loginApiToggle") ? QStringLiteral("www")
                                                                                    : QString::fromLatin1(c.language);
      // Comparing the whole list also fails when a second entry is marked or none is.
      EXPECT_EQ(checked, QStringList{current}) << name << " " << c.language;
      // The menu is not opened; its preferred size is enough for the chip to compute where it
      // would go.
      const QSize menu = chip->choices()->sizeHint();
      const QPoint at = chip->menuPosition(menu);
      const QRect window(window_->mapToGlobal(QPoint(0, 0)), window_->size());
      // Both rectangles are in global coordinates. The two top corners cover the left, right and
      // top edges, which are the ones that mirroring could push out of the window.
      EXPECT_TRUE(window.contains(QRect(at, menu).topLeft()) && window.contains(QRect(at, menu).topRight()))
          << name << " " << c.language;
    }
  }
}

TEST_F(LoginScreenTest, WhileSigningInTheButtonKeepsItsFillUnderASpinner) {
  // Holds the answer back for 400 ms, so the busy state is still there when the checks below read
  // it.
  backend().setDelay("POST", QStringLiteral("/api/pos/v1/login"), 400);
  open();
  email()->setText(QStringLiteral("cashier@orvo.test"));
  password()->setText(QStringLiteral("wrong"));
  screen_->login();
  auto* button = screen_->findChild<QPushButton*>(QStringLiteral("loginSignIn"));
  EXPECT_TRUE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());
  // The button is disabled as well as busy, and the busy property tells this state apart from a
  // plain disabled one.
  EXPECT_TRUE(button->property("busy").toBool());
  EXPECT_TRUE(screen_->findChild<QWidget*>(QStringLiteral("loginSignInSpinner"))->isVisible());
  ORVO_WAIT_TRUE(!screen_->isSigningIn());
  // The failed sign-in must also clear the busy state, or the form could not be used for another
  // attempt.
  EXPECT_FALSE(button->property("busy").toBool());
  EXPECT_TRUE(button->isEnabled());
}

}  // namespace
}  // namespace orvo
