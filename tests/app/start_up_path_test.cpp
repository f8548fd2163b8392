// The start-up path as a cashier meets it, against the local back end, in English and in Arabic.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/app_harness.h"
#include "backend/auth/password_hash.h"
#include "core/localization/app_locale.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/widgets/global_loader.h"
#include "features/auth/screens/company_branch_selection_screen.h"
#include "features/auth/sign_out_from_app.h"
#include "features/auth/screens/layout_selection_screen.h"
#include "features/auth/screens/pos_workspace_loading_screen.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/ui/overlay_host.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

class StartUpPath : public test::AppHarness, public ::testing::WithParamInterface<const char*> {
protected:
  QString language() const { return QString::fromLatin1(GetParam()); }
};

class TenantChoice : public test::AppHarness {};

TEST_P(StartUpPath, FromSignInToPreparingThePos) {
  app::RootView* root = open(language());
  EXPECT_EQ(root->isRightToLeft(), language() == QLatin1String("ar"));
  const auto shownPosScreen = [this] {
    const QWidget* screen = find<QWidget>(QStringLiteral("posScreen"));
    return screen && screen->isVisible();
  };
  QList<int> percents;  // every percent the workspace loading shows, each once in a row
  const auto progress = container().listen(
      posWorkspaceBootstrapProgressProvider,
      [&percents](const std::optional<PosWorkspaceBootstrapState>&, const PosWorkspaceBootstrapState& next) {
        if (percents.isEmpty() || percents.last() != next.percent()) percents << next.percent();
      },
      true);
  QStringList steps;
  QObject::connect(gate(), &AuthGate::stepChanged, [&steps](const QString& step) { steps << step; });
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  EXPECT_EQ(textOf(QStringLiteral("loginTitle")), tr(QStringLiteral("pos.login.title")));

  // A wrong password shows the mapped message and keeps what was typed.
  signIn(test::kEmail, QStringLiteral("wrong-password"));
  ORVO_WAIT_TRUE(find<QWidget>(QStringLiteral("loginErrorBox")) && find<QWidget>(QStringLiteral("loginErrorBox"))->isVisible());
  EXPECT_EQ(textOf(QStringLiteral("loginErrorText")), tr(QStringLiteral("pos.login.invalid_credentials")));
  EXPECT_EQ(find<QLineEdit>(QStringLiteral("loginEmail"))->text(), test::kEmail);

  // The right one goes through the settings to the layout choice (this account has one company with one
  // branch, which the sign-in answer names: the workspace is known at once).
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("ready"), 30000);
  EXPECT_EQ(steps, (QStringList{"settingsLoading", "ready"}));
  ORVO_WAIT_TRUE(find<LayoutSelectionScreen>() != nullptr);
  LayoutSelectionScreen* layouts = find<LayoutSelectionScreen>();
  EXPECT_EQ(textOf(QStringLiteral("layoutScreenTitle")), tr(QStringLiteral("pos.onboarding.layout.title")));

  // While the loader is up, nothing below it can be clicked.
  container().notifier(globalLoaderProvider).show();
  ORVO_WAIT_EQ(root->overlayHost()->overlays(OverlayHost::Layer::GlobalLoader).size(), 1);
  auto* next = find<QPushButton>(QStringLiteral("layoutContinue"));
  const QPoint centre = next->mapTo(window_.get(), next->rect().center());
  QTest::mouseClick(window_->childAt(centre), Qt::LeftButton);
  // A click that reached the button would have started saving at once; whatever it queued runs here (the
  // workspace, loading behind, may keep the loop busy on a slow machine, so idleness is not required).
  (void)test::runUntilIdle();
  EXPECT_FALSE(layouts->isSaving());
  EXPECT_FALSE(container().read(appSettingsProvider).layoutSelected);
  container().notifier(globalLoaderProvider).hide();
  ORVO_WAIT_TRUE(root->overlayHost()->overlays(OverlayHost::Layer::GlobalLoader).isEmpty());

  // The layout is stored; the workspace, loading behind the layout choice, counts its steps to 100 % and
  // opens the selling screen.
  QTest::mouseClick(find<LayoutOptionCard>(), Qt::LeftButton);  // the first card: modern
  QTest::mouseClick(find<QPushButton>(QStringLiteral("layoutContinue")), Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(shownPosScreen(), 15000);
  ASSERT_GE(percents.size(), 4);
  EXPECT_EQ(percents.mid(percents.size() - 4), (QList<int>{0, 11, 22, 100}));
  const auto stored = shell_.prefs()->getString(QStringLiteral("app_settings_v1"));
  ASSERT_TRUE(stored.has_value());
  const AppSettings saved = AppSettings::fromJson(Json::parse(stored->toStdString()));
  EXPECT_EQ(saved.layout, QStringLiteral("modern"));
  EXPECT_TRUE(saved.layoutSelected);
  EXPECT_EQ(saved.languageCode, language());

  // A failed workspace load shows its error and "Retry", which runs the load again.
  PosWorkspaceBootstrapNotifier& bootstrap = container().notifier(posWorkspaceBootstrapProvider);
  const int runs = bootstrap.runNumber();
  PosWorkspaceBootstrapState failed;
  failed.phase = PosWorkspaceBootstrapPhase::failed;
  failed.step = 0;
  failed.error = QStringLiteral("Workspace not ready");
  bootstrap.setState(failed);
  const auto shownRetry = [this]() -> QPushButton* {
    for (QPushButton* button : gate()->findChildren<QPushButton*>(QStringLiteral("loadingRetry"))) {
      if (button->isVisible()) return button;
    }
    return nullptr;
  };
  ORVO_WAIT_TRUE(shownRetry() != nullptr);
  EXPECT_EQ(shownRetry()->text(), QStringLiteral("Retry"));
  EXPECT_EQ(textOf(QStringLiteral("loadingHeading")), QStringLiteral("Preparing POS"));
  EXPECT_EQ(textOf(QStringLiteral("loadingPercent")), QStringLiteral("0%"));
  QTest::mouseClick(shownRetry(), Qt::LeftButton);
  ORVO_WAIT_EQ(bootstrap.runNumber(), runs + 1);
  ORVO_WAIT_TRUE_FOR(shownRetry() == nullptr && shownPosScreen(), 15000);
  EXPECT_EQ(container().read(posWorkspaceBootstrapProvider).percent(), 100);
}

INSTANTIATE_TEST_SUITE_P(Languages, StartUpPath, ::testing::Values("en", "ar"));

// A terminal whose loader kept Arabic from an earlier run while its settings record says English (the
// record was reset, or an older version kept the language only in the loader): the first start that
// reaches the workspace carries the Arabic into the record, and the screens stay Arabic meanwhile.
TEST_F(TenantChoice, ArabicKeptByTheLoaderIsCarriedIntoTheRecordAtStart) {
  storeSettings(AppSettings::builtIn().copyWith({.languageCode = QStringLiteral("en"), .layoutSelected = true}));
  shell_.prefs()->setString(QStringLiteral("locale"), QStringLiteral("ar"));
  TranslationLoader::instance().setLanguage(QStringLiteral("ar"));  // the program starts in the kept language
  showRoot(shell_.start(), {1280, 720});
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  (void)test::runUntilIdle();  // the gate's first frame has been drawn and followed
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("ready"), 30000);
  EXPECT_EQ(container().read(appSettingsProvider).languageCode, QStringLiteral("ar"));
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("locale")), QStringLiteral("ar"));
  const auto stored = shell_.prefs()->getString(QStringLiteral("app_settings_v1"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(AppSettings::fromJson(Json::parse(stored->toStdString())).languageCode, QStringLiteral("ar"));
}

// A language chosen on the sign-in form is the user's choice: the one the loader kept before is not
// carried over it.
TEST_F(TenantChoice, ALanguageChosenOnTheSignInFormIsKept) {
  storeSettings(AppSettings::builtIn().copyWith({.languageCode = QStringLiteral("en"), .layoutSelected = true}));
  shell_.prefs()->setString(QStringLiteral("locale"), QStringLiteral("ar"));
  TranslationLoader::instance().setLanguage(QStringLiteral("ar"));
  showRoot(shell_.start(), {1280, 720});
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  test::runTask(applyAndPersistLocale(container(), QStringLiteral("en")));
  ORVO_WAIT_TRUE(gate() != nullptr && step() == QStringLiteral("login") && !root_->isRightToLeft());
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("ready"), 30000);
  EXPECT_EQ(container().read(appSettingsProvider).languageCode, QStringLiteral("en"));
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("en"));
}

// An account with two companies, the second with two branches.
Json twoCompanies() {
  const std::string hash = backend::PasswordHash::create(test::kPassword, 1000).encoded().toStdString();
  return Json::parse(R"({
    "users": [{"id": 5, "name": "Multi Owner", "email": "owner@orvo.test", "company_ids": [1, 2],
               "password_hash": ")" + hash + R"("}],
    "companies": [
      {"id": 1, "name": "North Foods", "address": "King Road 1", "branches": [{"id": 11, "name": "Harbour"}]},
      {"id": 2, "name": "South Foods", "branches": [
        {"id": 21, "name": "Old Town", "address": "Gate Street 4"},
        {"id": 22, "name": "Airport", "phone": "+966 11 000 0000"}]}
    ]})");
}

TEST_F(TenantChoice, ACompanyAndBranchAreChosenWhenTheAccountHasSeveral) {
  QString error;
  ASSERT_TRUE(backend().data().load(twoCompanies(), &error)) << error.toStdString();
  open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  QStringList steps;
  QObject::connect(gate(), &AuthGate::stepChanged, [&steps](const QString& step) { steps << step; });
  signIn(QStringLiteral("owner@orvo.test"), test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("selection"), 60000);
  auto* screen = find<CompanyBranchSelectionScreen>();
  ASSERT_NE(screen, nullptr);
  ORVO_WAIT_EQ(screen->findChildren<SelectableTile*>().size(), 2);  // the companies; no branches yet

  auto tileNamed = [&](const QString& title) -> SelectableTile* {
    for (SelectableTile* tile : screen->findChildren<SelectableTile*>()) {
      if (tile->isVisible() && tile->title() == title) return tile;
    }
    return nullptr;
  };
  const auto confirm = [this] { return shown<QPushButton>(QStringLiteral("tenantConfirm")); };
  ORVO_WAIT_TRUE(canTakeClick(tileNamed(QStringLiteral("South Foods"))));
  QTest::mouseClick(tileNamed(QStringLiteral("South Foods")), Qt::LeftButton);
  ORVO_WAIT_TRUE(canTakeClick(tileNamed(QStringLiteral("Airport"))));
  EXPECT_FALSE(confirm()->isEnabled());
  QTest::mouseClick(tileNamed(QStringLiteral("Airport")), Qt::LeftButton);
  ORVO_WAIT_TRUE(canTakeClick(confirm()));
  QTest::mouseClick(confirm(), Qt::LeftButton);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("ready"), 30000);
  EXPECT_EQ(steps, (QStringList{"tenantLoading", "selection", "settingsLoading", "ready"}));
  EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("selected_company_id")), QStringLiteral("2"));
  EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("selected_branch_id")), QStringLiteral("22"));
}

// Quit on the company screen, and the back end no longer knows the stored token (it was restarted):
// the next start ends the session and shows the sign-in form with the reason, not an error screen.
TEST_F(TenantChoice, ARefusedTokenAtStartShowsTheSignInFormWithTheReason) {
  QString error;
  ASSERT_TRUE(backend().data().load(twoCompanies(), &error)) << error.toStdString();
  open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  signIn(QStringLiteral("owner@orvo.test"), test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("selection"), 60000);
  const std::optional<QString> token = container().read(sessionStorageProvider)->token();
  ASSERT_TRUE(token.has_value());
  backend().revokeToken(*token);

  restartProgram();
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("login"), 60000);
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("loginErrorBox")) != nullptr);
  EXPECT_EQ(textOf(QStringLiteral("loginErrorText")), tr(QStringLiteral("pos.login.session_ended")));
  EXPECT_FALSE(container().read(sessionStorageProvider)->token().has_value());

  // Signing in again goes on as usual, without the notice.
  signIn(QStringLiteral("owner@orvo.test"), test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("selection"), 60000);
}

// A load that fails on the company screen offers "Retry" and a way out.
TEST_F(TenantChoice, AFailedLoadOffersRetryAndSignOut) {
  QString error;
  ASSERT_TRUE(backend().data().load(twoCompanies(), &error)) << error.toStdString();
  open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  signIn(QStringLiteral("owner@orvo.test"), test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("selection"), 60000);

  // Quit, and start again while the back end cannot answer the company list.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies"), 503);
  restartProgram();
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("selection"), 60000);
  ORVO_WAIT_TRUE(canTakeClick(shown<QPushButton>(QStringLiteral("tenantRetryLoad"))));
  EXPECT_NE(shown<QWidget>(QStringLiteral("tenantErrorAlert")), nullptr);
  EXPECT_TRUE(shown<QPushButton>(QStringLiteral("tenantSignOut")) != nullptr);
  EXPECT_TRUE(find<CompanyBranchSelectionScreen>()->findChildren<SelectableTile*>().isEmpty());

  QTest::mouseClick(shown<QPushButton>(QStringLiteral("tenantRetryLoad")), Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(step() == QStringLiteral("selection") && shown<SelectableTile>() != nullptr, 60000);
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("tenantErrorAlert")) == nullptr);

  // The branches of the picked company fail: "Retry" asks for them again.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/2/branches"), 503);
  auto* screen = find<CompanyBranchSelectionScreen>();
  const auto tileNamed = [&](const QString& title) -> SelectableTile* {
    for (SelectableTile* tile : screen->findChildren<SelectableTile*>()) {
      if (tile->isVisible() && tile->title() == title) return tile;
    }
    return nullptr;
  };
  ORVO_WAIT_TRUE(canTakeClick(tileNamed(QStringLiteral("South Foods"))));
  QTest::mouseClick(tileNamed(QStringLiteral("South Foods")), Qt::LeftButton);
  ORVO_WAIT_TRUE(canTakeClick(shown<QPushButton>(QStringLiteral("tenantRetryLoad"))));
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("tenantRetryLoad")), Qt::LeftButton);
  ORVO_WAIT_TRUE(canTakeClick(tileNamed(QStringLiteral("Airport"))));

  // And the user may always leave for the sign-in form.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/1/branches"), 503);
  QTest::mouseClick(tileNamed(QStringLiteral("North Foods")), Qt::LeftButton);
  ORVO_WAIT_TRUE(canTakeClick(shown<QPushButton>(QStringLiteral("tenantSignOut"))));
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("tenantSignOut")), Qt::LeftButton);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("login"), 60000);
  EXPECT_FALSE(container().read(sessionStorageProvider)->token().has_value());
}

// The sign-out the screens call leaves whatever was opened over them, so the sign-in form is what shows.
TEST_F(TenantChoice, SignOutFromAPanelClosesItAndShowsTheSignInForm) {
  app::RootView* root = open();
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("ready"), 30000);
  auto* panel = new QWidget;
  root->overlayHost()->showOverlay(panel, OverlayHost::Layer::SidePanel, OverlayHost::Placement::Free);
  auto* dialog = new QWidget;
  root->overlayHost()->showOverlay(dialog, OverlayHost::Layer::Dialog);

  spawn(Lifetime::unowned(), [&] { return signOutFromApp(&container(), QPointer<QWidget>(panel)); }, "sign out");
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("login"), 60000);
  ORVO_WAIT_TRUE(root->overlayHost()->overlays(OverlayHost::Layer::SidePanel).isEmpty() &&
                 root->overlayHost()->overlays(OverlayHost::Layer::Dialog).isEmpty());
  EXPECT_FALSE(container().read(sessionStorageProvider)->token().has_value());
}

}  // namespace
}  // namespace orvo
