// The user profile page over the selling screen, against the local back end: what it shows of the
// signed-in user and the branch access, the picture's address rules, and the reload button.
#include "settings_ui_fixture.h"

#include <QToolButton>

#include "app/app_pos_screen_routes.h"
#include "core/config/api_config.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_toast_stack.h"
#include "features/pos/screens/user_profile_screen.h"
#include "features/pos/widgets/product_image_cache.h"

namespace orvo::test {
namespace {

// Opens the profile page through the route object the selling screen uses, feeds it chosen answers
// for the signed-in user and reads its labels by object name. A typical step sets up the back
// end's next answer, presses the reload button and waits for the reload to start and then to end.
// The flow in opening_ stays pending while the page is open, so a test that opens the page several
// times closes it, waits for opening_ and drops routes_ before the next round. TearDown does the
// same for a page that is still open.
const QString kMe = QStringLiteral("/api/pos/v1/auth/me");

class UserProfileTest : public SettingsUiFixture {
protected:
  // The page is closed and its flow awaited while routes_ and the window still exist; the
  // fixture's own clean-up comes last. The result of the wait is dropped, so a flow that does not
  // end within 15 seconds does not hold up the rest. Tests that closed the page themselves have
  // already reset routes_ and skip this part, so profile() is not asked about a window they let
  // go.
  void TearDown() override {
    if (routes_) {
      if (UserProfileScreen* page = profile()) Q_EMIT page->closeRequested();
      (void)QTest::qWaitFor([&] { return opening_.done(); }, 15000);
    }
    routes_.reset();
    SettingsUiFixture::TearDown();
  }

  // Called before openProfile, so that the page is built in the chosen look; the look stored as
  // "visual" is the one the traces call classic.
  void useLook(bool modern) {
    setSettings([modern](AppSettings& settings) {
      settings.layout = modern ? QStringLiteral("modern") : QStringLiteral("visual");
    });
  }

  // Opens the window and the profile page from the selling screen's route.
  void openProfile(const QString& language = QStringLiteral("en")) {
    openWindow(language);
    ASSERT_FALSE(HasFatalFailure());
    routes_ = std::make_unique<AppPosScreenRoutes>(container());
    // The flow ends when the page is closed, so it is kept in a member for the test or TearDown to
    // wait on.
    opening_ = start(routes_->openUserProfile(screenView()));
    ORVO_WAIT_TRUE_FOR(profile() != nullptr && profile()->isVisible(), 60000);
  }

  // Null without a window or a page stack, and also when another kind of page is on top, so a
  // result is there to use once openProfile has passed without a fatal failure.
  UserProfileScreen* profile() const {
    PosPageStack* stack = screen_ ? PosPageStack::of(screen_) : nullptr;
    return stack ? qobject_cast<UserProfileScreen*>(stack->top()) : nullptr;
  }

  // The value shown in the row of `key`; nothing when the row is not shown.
  std::optional<QString> row(const QString& key) const {
    auto* value = profile()->findChild<QLabel*>(QStringLiteral("profileValue_") + key);
    // A missing label and a hidden one give the same answer. Visibility is asked relative to the
    // page, so the state of the window around it has no influence.
    if (!value || !value->isVisibleTo(profile())) return std::nullopt;
    return value->text();
  }
  // Counts the value labels at any depth in the card, hidden ones included. A missing card gives
  // -1, so an expected count of 0 cannot be met by a card that is not there.
  int rowsIn(const QString& card) const {
    auto* frame = profile()->findChild<QWidget*>(card);
    return frame ? static_cast<int>(frame->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^profileValue_"))).size())
                 : -1;
  }

  // The next reading of the signed-in user answers `user`; the page's button reloads it.
  void refreshWith(const backend::Json& user) {
    // Despite its name, failNext here supplies a complete answer carrying the user. It has to be
    // in place before the press, and no other reading of the user may be under way, or that one
    // could take the answer.
    backend().failNext("GET", kMe, backend::HttpResponse::json(backend::Json{{"data", user}}));
    clickRefresh();
    ORVO_WAIT_TRUE(!profile()->isRefreshing());
  }
  void clickRefresh() {
    QToolButton* button = profile()->refreshButton();
    ORVO_WAIT_TRUE(canTakeClick(button));
    click(button);
    // Seeing the reload start gives the callers' wait for its end a meaning: without this,
    // !isRefreshing() could hold before the reload had begun.
    ORVO_WAIT_TRUE(profile()->isRefreshing());
  }
  QString shownName() const {
    auto* name = profile()->findChild<QLabel*>(QStringLiteral("userProfileName"));
    return name ? name->text() : QString();
  }

  std::unique_ptr<AppPosScreenRoutes> routes_;
  RunningFlow opening_;
};

TEST_F(UserProfileTest, AUserWithOnlyANameAndEmailShowsTheEmailRowTheAccessAndAnEmptyTenantCard) {
  openProfile();
  ASSERT_FALSE(HasFatalFailure());
  refreshWith({{"id", 1}, {"name", "Mona Saleh"}, {"email", "mona@orvo.test"}});
  ASSERT_FALSE(HasFatalFailure());
  ORVO_WAIT_TRUE(shownName() == QStringLiteral("Mona Saleh"));
  EXPECT_EQ(row(QStringLiteral("pos.profile.email")), QStringLiteral("mona@orvo.test"));
  for (const char* absent : {"pos.profile.username", "pos.profile.phone", "pos.profile.status"}) {
    EXPECT_FALSE(row(QString::fromLatin1(absent))) << absent;
  }
  EXPECT_EQ(profile()->findChild<QLabel*>(QStringLiteral("userProfileRole")), nullptr);
  // The access row is there although the answer above says nothing about access: it does not
  // depend on the reloaded user's fields.
  EXPECT_TRUE(row(QStringLiteral("pos.profile.access")).has_value());
  QWidget* tenant = profile()->findChild<QWidget*>(QStringLiteral("profileTenantCard"));
  ASSERT_NE(tenant, nullptr);
  EXPECT_TRUE(tenant->isVisibleTo(profile()));
  // The card itself is visible, yet has no value rows, because the answer names neither a company
  // nor a branch.
  EXPECT_EQ(rowsIn(QStringLiteral("profileTenantCard")), 0);
  EXPECT_TRUE(profile()->avatarUrl().isEmpty());
  // The whole program follows the reloaded user.
  EXPECT_EQ(container().read(authProvider).value()->user.name, QStringLiteral("Mona Saleh"));
}

TEST_F(UserProfileTest, TheRoleAndPictureAreShownAndAPictureInTheClearFromAnyHostIsNotFetched) {
  // The cache is shared by the whole process, so a picture left by an earlier test could stand in
  // for the fetch that is checked here.
  ProductImageCache::instance().clear();
  openProfile();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* avatar;
    QString url;
    bool shown;
  };
  const Case cases[] = {
      {"products/chicken-shawarma.png", ApiConfig::storageUrl(QStringLiteral("products/chicken-shawarma.png")), true},
      {"http://pictures.example.test/me.png", QStringLiteral("http://pictures.example.test/me.png"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avatar);
    refreshWith({{"id", 1},
                 {"name", "Demo Cashier"},
                 {"email", "cashier@orvo.test"},
                 {"avatar", c.avatar},
                 {"role", {{"id", 3}, {"name", "Supervisor"}}},
                 {"company", {{"id", 1}, {"name", "Orvo Foods"}}},
                 {"branch", {{"id", 1}, {"name", "Downtown"}}}});
    ASSERT_FALSE(HasFatalFailure());
    // Checked in both cases: the page keeps the address of the refused picture as well, and the
    // refusal shows in the cache's status and the absent picture.
    ORVO_WAIT_TRUE(profile()->avatarUrl() == c.url);
    auto* role = profile()->findChild<QLabel*>(QStringLiteral("userProfileRole"));
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->text(), QStringLiteral("Supervisor"));
    if (c.shown) {
      ORVO_WAIT_TRUE(profile()->showsAvatarPicture());
      EXPECT_TRUE(c.url.startsWith(backend().origin() + QStringLiteral("/storage/")));
    } else {
      // A picture that must not appear cannot be waited for, so pending work gets its chance to
      // run before the check.
      settle();
      EXPECT_EQ(ProductImageCache::instance().request(c.url), ProductImageCache::Status::failed);
      EXPECT_FALSE(profile()->showsAvatarPicture());
    }
  }
}

TEST_F(UserProfileTest, PermissionsAreListedSortedOnePerLineWithTheBranchRole) {
  openProfile();
  ASSERT_FALSE(HasFatalFailure());
  // The access the page's opening loads is in first, so that the answer below goes to the reload.
  ORVO_WAIT_TRUE_FOR(!container().read(userAccessProvider).isLoading(), 60000);
  // The permissions are sent with "pos.sell" first and "cash.drawer" last, the reverse of their
  // sorted places, so a page that kept the order of arrival would fail. The role sent here belongs
  // to the access and fills the branch role row.
  backend().failNext("GET", branchPath("access"),
                     backend::HttpResponse::json(backend::Json{
                         {"data",
                          {{"id", 7},
                           {"user_id", 1},
                           {"role", {{"id", 4}, {"name", "Shift lead"}}},
                           {"permissions", {"pos.sell", "customers.view", "invoices.refund", "cash.drawer"}},
                           {"allow_all", false}}}}));
  // The reload goes through the provider and not through the page's button, which shows that the
  // open page follows a change of the access by itself.
  RunningFlow reloading = start(container().notifier(userAccessProvider).refresh());
  ORVO_WAIT_TRUE_FOR(reloading.done(), 60000);
  ORVO_WAIT_TRUE_FOR(row(QStringLiteral("pos.profile.permissions")).has_value(), 60000);
  EXPECT_EQ(row(QStringLiteral("pos.profile.permissions")),
            QStringLiteral("cash.drawer\ncustomers.view\ninvoices.refund\npos.sell"));
  EXPECT_EQ(row(QStringLiteral("pos.profile.branch_role")), QStringLiteral("Shift lead"));
}

TEST_F(UserProfileTest, ARefreshSendsOneRequestAndASecondPressWhileItRunsDoesNothing) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    useLook(modern);
    openProfile();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(profile()->isModern(), modern);
    // Opening the page may have read the user already; clearing makes the count below cover the
    // presses alone.
    backend().clearRequests();
    // Holding the answer back keeps the reload running long enough for the second press to fall
    // inside it.
    backend().delayNext("GET", kMe, 800);
    clickRefresh();
    ASSERT_FALSE(HasFatalFailure());
    QToolButton* button = profile()->refreshButton();
    if (modern) {
      // The modern button stays pressable but does nothing while the reload runs.
      ASSERT_TRUE(canTakeClick(button));
      click(button);
    } else {
      EXPECT_FALSE(button->isEnabled());
    }
    ORVO_WAIT_TRUE(!profile()->isRefreshing());
    // Gives a request wrongly sent by the second press time to arrive before the requests are
    // counted.
    settle();
    EXPECT_EQ(requestsTo(kMe).size(), 1u);
    EXPECT_TRUE(button->isEnabled());
    Q_EMIT profile()->closeRequested();
    ORVO_WAIT_TRUE(opening_.done());
    routes_.reset();
  }
}

TEST_F(UserProfileTest, AFailedRefreshKeepsTheUserAndShowsWhyInEachLook) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    useLook(modern);
    openProfile();
    ASSERT_FALSE(HasFatalFailure());
    // Read anew in each round, because the round before ends by reloading the user under another
    // name.
    const QString before = shownName();
    // The client reads the user from "/auth/me", then from the older "/me"; both fail here.
    for (const QString& path : {kMe, QStringLiteral("/api/pos/v1/me")}) {
      backend().failNext("GET", path, 500, backend::Json{{"message", "Profile service is down."}});
    }
    clickRefresh();
    ASSERT_FALSE(HasFatalFailure());
    ORVO_WAIT_TRUE(!profile()->isRefreshing());
    EXPECT_EQ(shownName(), before);
    // The label exists in both looks; the classic one leaves it hidden with an empty failure text
    // and reports through the toast instead.
    auto* failure = profile()->findChild<QLabel*>(QStringLiteral("userProfileFailure"));
    ASSERT_NE(failure, nullptr);
    if (modern) {
      EXPECT_EQ(profile()->failureText(), QStringLiteral("Profile service is down."));
      EXPECT_TRUE(failure->isVisible());
      EXPECT_EQ(failure->text(), QStringLiteral("Profile service is down."));
      PosModernToastStack* toasts = PosModernToastStack::of(screen_);
      ASSERT_NE(toasts, nullptr);
      ORVO_WAIT_TRUE(toasts->messages().contains(QStringLiteral("Profile service is down.")));
      EXPECT_TRUE(toasts->errors().last());
      toasts->clear();
    } else {
      EXPECT_TRUE(profile()->failureText().isEmpty());
      EXPECT_FALSE(failure->isVisible());
      ORVO_WAIT_TRUE(toast() == QStringLiteral("Profile service is down."));
      PosToast::dismissCurrent();
    }
    // The page stays usable: the next reload works.
    refreshWith({{"id", 1}, {"name", "Back Again"}, {"email", "cashier@orvo.test"}});
    ASSERT_FALSE(HasFatalFailure());
    ORVO_WAIT_TRUE(shownName() == QStringLiteral("Back Again"));
    EXPECT_TRUE(profile()->failureText().isEmpty());
    Q_EMIT profile()->closeRequested();
    ORVO_WAIT_TRUE(opening_.done());
    routes_.reset();
  }
}

// Which way an arrow icon points: the side of its centre that holds more of its ink (the head's two
// strokes lie on the side it points to); -1 left, 1 right.
int pointingSide(const QIcon& icon, const QSize& size) {
  const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
  double left = 0;
  double right = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Weighing by alpha makes the result independent of the icon's colour. In a picture 24
      // pixels wide, columns 0 to 11 count as left and 12 to 23 as right; at a width of 25 the
      // middle column, 12, goes left because 24 < 25.
      const int alpha = qAlpha(image.pixel(x, y));
      (2 * x < image.width() ? left : right) += alpha;
    }
  }
  // Equal sums, including those of an empty picture, give 1.
  return left > right ? -1 : 1;
}

TEST_F(UserProfileTest, TheClassicBackArrowPointsToTheStartEdgeInEachLanguage) {
  useLook(false);
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    SCOPED_TRACE(language.toStdString());
    const bool rtl = language == QStringLiteral("ar");
    openProfile(language);
    ASSERT_FALSE(HasFatalFailure());
    auto* back = profile()->findChild<QToolButton*>(QStringLiteral("userProfileBack"));
    auto* title = profile()->findChild<QLabel*>(QStringLiteral("userProfileTitle"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(title, nullptr);
    // The positions below come from the widgets' geometry, so the button must be visible and have
    // a width first.
    ORVO_WAIT_TRUE(back->isVisible() && back->width() > 0);
    // At the start edge, before the title, and pointing out of the page that way.
    const int backX = back->mapTo(profile(), QPoint(0, 0)).x();
    const int titleX = title->mapTo(profile(), QPoint(0, 0)).x();
    // Both positions are mapped to the page, so they compare even if the widgets have different
    // parents. In English the button must be left of the title and in Arabic right of it.
    EXPECT_EQ(backX > titleX, rtl);
    EXPECT_EQ(pointingSide(back->icon(), back->iconSize()), rtl ? 1 : -1);
    Q_EMIT profile()->closeRequested();
    ORVO_WAIT_TRUE(opening_.done());
    routes_.reset();
    // The language is given when the window is opened, so the next round needs a new one. This
    // window is let go last, when the page's flow has ended and the route object is gone.
    window_.reset();
  }
}

TEST_F(UserProfileTest, PicturesInBothLooksAndLanguages) {
  for (const bool modern : {false, true}) {
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
      SCOPED_TRACE((modern ? "modern " : "classic ") + language.toStdString());
      useLook(modern);
      openProfile(language);
      ASSERT_FALSE(HasFatalFailure());
      // Every optional field is filled, so the pictures show the page with its rows, role and
      // avatar present.
      refreshWith({{"id", 1},
                   {"name", "Demo Cashier"},
                   {"email", "cashier@orvo.test"},
                   {"username", "cashier"},
                   {"phone", "+971 50 000 0000"},
                   {"status", "active"},
                   {"avatar", "products/chicken-shawarma.png"},
                   {"role", {{"id", 3}, {"name", "Supervisor"}}},
                   {"company", {{"id", 1}, {"name", "Orvo Foods"}}},
                   {"branch", {{"id", 1}, {"name", "Downtown"}}}});
      ASSERT_FALSE(HasFatalFailure());
      // The avatar arrives separately from the user's data, so the picture is taken after it is
      // shown.
      ORVO_WAIT_TRUE(profile()->showsAvatarPicture());
      EXPECT_EQ(row(QStringLiteral("pos.profile.company")), QStringLiteral("Orvo Foods"));
      EXPECT_EQ(row(QStringLiteral("pos.profile.branch_id")), QStringLiteral("1"));
      EXPECT_EQ(profile()->layoutDirection(), language == QStringLiteral("ar") ? Qt::RightToLeft : Qt::LeftToRight);
      settle();
      // The four rounds give four names: classic_en, classic_ar, modern_en and modern_ar.
      saveWindowPicture(QStringLiteral("profile/%1_%2").arg(modern ? QStringLiteral("modern") : QStringLiteral("classic"),
                                                            language));
      Q_EMIT profile()->closeRequested();
      ORVO_WAIT_TRUE(opening_.done());
      routes_.reset();
      window_.reset();
    }
  }
}

}  // namespace
}  // namespace orvo::test
