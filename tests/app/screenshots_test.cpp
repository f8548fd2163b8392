// Pictures of every start-up screen in both looks and both languages, saved under <build>/screenshots
// for a person to look at. Nothing here compares pixels.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/app_harness.h"
#include "backend/auth/password_hash.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/global_loader.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "core/widgets/pos_notifications.h"
#include "features/auth/screens/company_branch_selection_screen.h"
#include "features/auth/screens/layout_selection_screen.h"
#include "features/auth/screens/pos_workspace_loading_screen.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "platform/async/spawn.h"
#include "platform/ui/overlay_host.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// One run of each picture test. The look is only a word for the file and test names, so it has to
// agree with what the layout brings: "visual" gives the classic look, "modern" the modern one.
struct Variant {
  const char* language;
  const char* layout;  // the record's layout picks the look
  const char* look;
};

class Screenshots : public test::AppHarness, public ::testing::WithParamInterface<Variant> {
protected:
  QString language() const { return QString::fromLatin1(GetParam().language); }
  // The look and language are part of the name so that the four variants don't overwrite each
  // other: "login-wide" becomes "login-wide-classic-en" in the first one.
  void shoot(const char* screen) {
    saveScreenshot(QStringLiteral("%1-%2-%3").arg(QLatin1String(screen), QLatin1String(GetParam().look), language()));
  }
  // Waits for the root view as well as the window, since the layout passes the new size on later
  // and a picture taken before that would show the old arrangement.
  void resize(QSize size) {
    window_->resize(size);
    ORVO_WAIT_TRUE(window_->size() == size && root_->size() == size);
  }
  // The widget of that name is shown and can take a click (laid out, not covered).
  bool ready(const char* name) const { return canTakeClick(shown<QWidget>(QString::fromLatin1(name))); }
  // Dialogs and loaders lie on separate overlay layers, so each count is unaffected by the other.
  int dialogsOpen() const { return static_cast<int>(root_->overlayHost()->overlays(OverlayHost::Layer::Dialog).size()); }
  int loadersShown() const {
    return static_cast<int>(root_->overlayHost()->overlays(OverlayHost::Layer::GlobalLoader).size());
  }
};

// Shows a small dialog and stays suspended until it is answered, so a test has to start it without
// waiting for its end. The callback builds the content, and the button finishes the dialog with
// true.
QCoro::Task<void> sampleDialog(QWidget* context) {
  auto waiting = showPosBlurredDialog<bool>(context, [](PosBlurredDialogShell& dialog) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sampleDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box alone, which keeps the white background and the rounded corners
    // off the label and button inside it.
    box->setStyleSheet(QStringLiteral("#sampleDialog { background: white; border-radius: 14px; }"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new QLabel(tr(QStringLiteral("pos.onboarding.layout.title"))));
    auto* ok = new QPushButton(tr(QStringLiteral("pos.onboarding.layout.continue")));
    ok->setProperty("variant", QStringLiteral("primary"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.finish(true); });
    layout->addWidget(ok);
    box->setFixedSize(360, 160);
    return box;
  });
  co_await std::move(waiting);
}

// Walks one sign-in from the empty form to the selling screen and takes a picture at each stop.
// Before most pictures it waits for the widget that marks the state, and it slows chosen back end
// answers so that passing states last long enough to be caught.
TEST_P(Screenshots, EveryStartUpScreen) {
  open(language(), {1280, 720}, QString::fromLatin1(GetParam().layout));
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  ORVO_WAIT_TRUE(ready("loginSignIn"));
  shoot("login-wide");

  resize({700, 900});
  // Clicked with nothing typed, so that the form shows its message for a required field.
  QTest::mouseClick(find<QPushButton>(QStringLiteral("loginSignIn")), Qt::LeftButton);  // empty fields
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("loginEmailError")) != nullptr);
  shoot("login-compact-required");
  resize({1280, 720});

  // Holds the refusal back for 600 ms, during which the spinner is up; without the delay the busy
  // state could be over before the picture. It is set back to 0 before the sign-in that succeeds.
  backend().setDelay("POST", QStringLiteral("/api/pos/v1/login"), 600);
  signIn(test::kEmail, QStringLiteral("wrong-password"));
  ORVO_WAIT_TRUE(find<QWidget>(QStringLiteral("loginSignInSpinner"))->isVisible());
  shoot("login-busy");
  ORVO_WAIT_TRUE(find<QWidget>(QStringLiteral("loginErrorBox"))->isVisible());
  backend().setDelay("POST", QStringLiteral("/api/pos/v1/login"), 0);
  shoot("login-error");

  // The workspace loads behind the layout choice; its payment methods (always asked for) come slowly, so
  // that its progress shows.
  const QString methods = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/payment-methods");
  backend().setDelay("GET", methods, 3000);
  signIn(test::kEmail, test::kPassword);
  ORVO_WAIT_TRUE_FOR(find<LayoutSelectionScreen>() != nullptr, 60000);
  ORVO_WAIT_TRUE(ready("layoutContinue"));
  shoot("layout-choice");
  resize({700, 900});
  shoot("layout-choice-compact");
  resize({1280, 720});

  container().notifier(globalLoaderProvider).show();
  ORVO_WAIT_TRUE(loadersShown() == 1 && test::firstShown<QWidget>(window_.get(), QStringLiteral("globalLoaderCard")) != nullptr);
  shoot("global-loader");
  // The loader has to be gone before the next pictures, as it would cover them.
  container().notifier(globalLoaderProvider).hideAll();
  ORVO_WAIT_EQ(loadersShown(), 0);

  showPosErrorNotification(find<LayoutSelectionScreen>(), tr(QStringLiteral("pos.onboarding.layout.save_failed")));
  ORVO_WAIT_TRUE(PosToast::current() != nullptr && PosToast::current()->isVisible());
  shoot("toast");
  PosToast::dismissCurrent();

  // Spawned, not awaited: nobody clicks the sample's button, so waiting for its result would block
  // the test.
  spawn(Lifetime::unowned(), [&] { return sampleDialog(find<LayoutSelectionScreen>()); }, "sample dialog");
  ORVO_WAIT_TRUE(dialogsOpen() == 1 && test::firstShown<QWidget>(window_.get(), QStringLiteral("sampleDialog")) != nullptr);
  shoot("blurred-dialog");
  // Takes the unanswered dialog off by hand, since it would otherwise cover the button clicked
  // next.
  for (QWidget* dialog : root_->overlayHost()->overlays(OverlayHost::Layer::Dialog)) root_->overlayHost()->removeOverlay(dialog);
  ORVO_WAIT_EQ(dialogsOpen(), 0);

  backend().setDelay("PUT", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/settings"), 600);
  QTest::mouseClick(find<QPushButton>(QStringLiteral("layoutContinue")), Qt::LeftButton);
  // Taken only if the save is still under way. On a slow machine it may already be over, and
  // waiting for it would then fail the test, so this picture can be absent from a run.
  if (find<LayoutSelectionScreen>() && find<LayoutSelectionScreen>()->isSaving()) shoot("layout-choice-busy");
  // The choice has to be in the settings before the workspace screen can take the place of the
  // layout choice.
  ORVO_WAIT_TRUE_FOR(container().read(appSettingsProvider).layoutSelected, 15000);
  // On a slow machine the workspace may have finished behind the screenshots above: it loads again (its
  // payment methods still slow), so that its progress shows whatever the machine's pace.
  container().notifier(posWorkspaceBootstrapProvider).retry();
  ORVO_WAIT_TRUE_FOR(shown<PosWorkspaceLoadingScreen>() != nullptr, 15000);
  shoot("preparing-pos");
  // The picture is taken, so the payment methods may answer at once; later requests would
  // otherwise still take 3 seconds each.
  backend().setDelay("GET", methods, 0);
  ORVO_WAIT_TRUE_FOR(find<QWidget>(QStringLiteral("posScreen")) != nullptr, 15000);
}

// Signs in with an account that has two companies, which makes the program ask for one, and takes
// the choice at several window sizes. Names in both scripts, and entries with and without an
// address or phone, show how the tiles cope with mixed content.
TEST_P(Screenshots, CompanyAndBranchChoice) {
  // The hash is made from the password the test signs in with and is spliced into the JSON text
  // below, so the two can't drift apart.
  const std::string hash = backend::PasswordHash::create(test::kPassword, 1000).encoded().toStdString();
  QString error;
  ASSERT_TRUE(backend().data().load(Json::parse(R"({
    "users": [{"id": 5, "name": "Multi Owner", "email": "owner@orvo.test", "company_ids": [1, 2],
               "password_hash": ")" + hash + R"("}],
    "companies": [
      {"id": 1, "name": "Orvo Demo Foods", "address": "King Fahd Road, Riyadh", "branches": [{"id": 11, "name": "Olive Court"}]},
      {"id": 2, "name": "مطاعم الواحة", "address": "طريق الملك عبدالعزيز، جدة", "branches": [
        {"id": 21, "name": "فرع البلد", "address": "شارع قابل"},
        {"id": 22, "name": "Airport Branch", "phone": "+966 11 000 0000"}]}
    ]})"), &error));
  open(language(), {1280, 720}, QString::fromLatin1(GetParam().layout));
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  signIn(QStringLiteral("owner@orvo.test"), test::kPassword);
  ORVO_WAIT_EQ_FOR(step(), QStringLiteral("selection"), 60000);
  // Two tiles are the two companies; no branch is listed until a company is picked.
  ORVO_WAIT_TRUE(find<CompanyBranchSelectionScreen>() != nullptr &&
                 find<CompanyBranchSelectionScreen>()->findChildren<SelectableTile*>().size() == 2);
  shoot("company-choice");
  auto* screen = find<CompanyBranchSelectionScreen>();
  // Picked by title, so the order of the tiles doesn't matter. This is the company with two
  // branches.
  for (SelectableTile* tile : screen->findChildren<SelectableTile*>()) {
    if (tile->title() == QStringLiteral("مطاعم الواحة")) {
      QTest::mouseClick(tile, Qt::LeftButton);
      break;
    }
  }
  // Four tiles are the two companies plus the two branches of the picked one. The loading flag is
  // checked too, so that the picture isn't taken while the branches are still coming.
  ORVO_WAIT_TRUE_FOR(!screen->isLoadingBranches() && screen->findChildren<SelectableTile*>().size() >= 4, 60000);
  shoot("branch-choice");
  resize({1920, 1080});
  shoot("branch-choice-1920");
  resize({1024, 600});
  shoot("branch-choice-1024x600");
}

// Shows screens that are hard to hold still in a real start by building them directly over the
// sign-in form. Each is deleted before the next is made, so that lookups by name don't find the
// earlier one.
TEST_P(Screenshots, WaitingAndErrorScreens) {
  open(language(), {1280, 720}, QString::fromLatin1(GetParam().layout));
  ORVO_WAIT_EQ(step(), QStringLiteral("login"));
  // The waiting screen and the tenant error view on their own, in the same window.
  auto* waiting = new PosWorkspaceLoadingScreen(container(), QStringLiteral("Loading workspace…"), false);
  // As a child of the gate it is found by the harness's lookups, which search there. It lies in no
  // layout, so it is given the gate's size by hand and must be shown explicitly.
  waiting->setParent(gate());
  waiting->setGeometry(gate()->rect());
  waiting->show();
  ORVO_WAIT_TRUE(waiting->isVisible() && shown<QWidget>(QStringLiteral("loadingSpinner")) != nullptr);
  shoot("loading-workspace");
  delete waiting;
  // The two callbacks do nothing, as only the look of the view matters here.
  auto* error = new TenantErrorView(QStringLiteral("No companies available for this account."), [] {}, [] {});
  error->setParent(gate());
  error->setGeometry(gate()->rect());
  // Without a filled background the sign-in form behind could show through.
  error->setAutoFillBackground(true);
  error->show();
  ORVO_WAIT_TRUE(canTakeClick(error->findChild<QWidget*>(QStringLiteral("tenantRetry"))));
  shoot("tenant-error");
  delete error;

  // The workspace loading part-way and after a failure.
  PosWorkspaceBootstrapState state;
  state.phase = PosWorkspaceBootstrapPhase::running;
  state.step = 4;
  state.title = QStringLiteral("Loading order types, payments & tax…");
  // Sets the progress by hand, with no load running, so that the screen stays at this step for the
  // picture.
  container().notifier(posWorkspaceBootstrapProvider).setState(state);
  auto* progress = new PosWorkspaceLoadingScreen(container(), QStringLiteral("Loading POS data…"), true);
  progress->setParent(gate());
  progress->setGeometry(gate()->rect());
  progress->show();
  // The line matching the title shows that the screen has taken up the state set above.
  ORVO_WAIT_TRUE(progress->isVisible() && textOf(QStringLiteral("loadingLine")) == state.title);
  shoot("preparing-pos-step-4");
  // The same state is reused, so the step and title stay as they were; the line now has to show
  // the error in place of the title.
  state.phase = PosWorkspaceBootstrapPhase::failed;
  state.error = QStringLiteral("Workspace not ready");
  container().notifier(posWorkspaceBootstrapProvider).setState(state);
  ORVO_WAIT_EQ(textOf(QStringLiteral("loadingLine")), *state.error);
  shoot("preparing-pos-failed");
  delete progress;
}

INSTANTIATE_TEST_SUITE_P(LooksAndLanguages, Screenshots,
                         ::testing::Values(Variant{"en", "visual", "classic"}, Variant{"ar", "visual", "classic"},
                                           Variant{"en", "modern", "modern"}, Variant{"ar", "modern", "modern"}),
                         [](const auto& info) {
                           // Gives names such as "classic_en". GoogleTest needs them unique and
                           // made of letters, digits and underscores, so a new variant must differ
                           // in look or language.
                           return std::string(info.param.look) + "_" + info.param.language;
                         });

}  // namespace
}  // namespace orvo
