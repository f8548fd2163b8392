/*
 * Runs the company and branch selection screen against a local back end, from login to the stored
 * choice. Each test loads an account, signs in, opens the screen in a real window and clicks or
 * types; it then checks the rows, the state in tenantProvider and the saved preferences. The
 * screen and the direct notifier calls work on the same container, so either side sees the other's
 * changes. Most results arrive asynchronously, so the tests wait for a condition, and they look
 * rows up again by title because a change can rebuild them.
 */
#include "features/auth/screens/company_branch_selection_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "backend/auth/password_hash.h"
#include "core/providers/tenant_scope.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "platform/async/after_first_frame.h"
#include "platform/net/shared_network_access_manager.h"
#include "platform/reactive/provider.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "support/shell_container.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// Used for the stored hash as well as for the login, so the two cannot drift apart.
const QString kPassword = QStringLiteral("pass1234");

// One account over the given companies (each with its branches).
Json account(const char* companies, const char* companyIds) {
  // Both arguments are pasted in as raw JSON, so `companyIds` has to be an array such as "[1, 2]"
  // and should name the ids found in `companies`. The ids are numbers here but strings in the
  // app's models, hence comparisons with "12".
  const std::string hash = backend::PasswordHash::create(kPassword, 1000).encoded().toStdString();
  return Json::parse(std::string(R"({"users": [{"id": 5, "name": "Owner", "email": "owner@orvo.test", "company_ids": )") +
                     companyIds + R"(, "password_hash": ")" + hash + R"("}], "companies": )" + companies + "}");
}

// One company with three branches: with an address, with only a phone, with neither.
const char* kOneCompanyThreeBranches = R"([
  {"id": 1, "name": "North Foods", "address": "  King Road 1  ", "branches": [
    {"id": 11, "name": "Harbour", "address": "Quay 3"},
    {"id": 12, "name": "Airport", "address": "  ", "phone": " +966 11 000 0000 "},
    {"id": 13, "name": "Depot"}]}])";

// Two companies: the first with two branches, the second with one.
const char* kTwoCompanies = R"([
  {"id": 1, "name": "North Foods", "branches": [{"id": 11, "name": "Harbour"}, {"id": 12, "name": "Airport"}]},
  {"id": 2, "name": "South Foods", "branches": [{"id": 21, "name": "Old Town"}]}])";

// Tenant data as the selling side keeps it: counts its builds, so a reset of the tenant scope shows.
int gTenantDataBuilds = 0;
// The tag puts this provider in the cart part of the tenant scope. Its value is the number of the
// build, so a reset that rebuilds it raises the counter by one.
inline const Provider<int> tenantDataProvider{[](Ref&) { return ++gTenantDataBuilds; },
                                              {.name = QStringLiteral("testTenantData"),
                                               .tag = tenantScope(TenantScoped::cart)}};

const char* kOneCompanyOneBranch = R"([{"id": 1, "name": "North Foods", "branches": [{"id": 11, "name": "Harbour"}]}])";

class CompanyBranchSelectionScreenTest : public test::LocalBackendFixture {
protected:
  // The back end must be running before its origin can be handed to the app, and the shell starts
  // last so that it finds both the address and the translations in place.
  void SetUp() override {
    LocalBackendFixture::SetUp();
    test::pointAtBackend(backend().origin());
    test::useShippedTranslations();
    shell_.start();
  }
  // The screen was given a reference to the container, so the window goes first. Deferred
  // deletions are then flushed while the shell is still running, and the back end is the last to
  // stop.
  void TearDown() override {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell_.stop();
    test::forgetBackend();
    LocalBackendFixture::TearDown();
  }

  ProviderContainer& container() { return shell_.container(); }

  // Signs in to the account over `companies` and waits until the tenant state leaves loading.
  void signIn(const char* companies, const char* companyIds) {
    QString error;
    // A failed ASSERT in here leaves signIn() only; the calling test goes on and fails at its next
    // check.
    ASSERT_TRUE(backend().data().load(account(companies, companyIds), &error)) << error.toStdString();
    // The login task can end before the companies have been loaded, which is why the tenant state
    // is waited for separately.
    test::runTask(container().notifier(authProvider).login(QStringLiteral("owner@orvo.test"), kPassword));
    ORVO_WAIT_TRUE(tenantSettled());
  }
  // The order of the checks matters: value() is read only once there is a value. The phase is
  // checked as well, because a provider that has its value can still report a loading phase.
  bool tenantSettled() {
    const auto value = container().read(tenantProvider);
    return !value.isLoading() && value.hasValue() && value.value().phase != TenantPhase::loading;
  }
  // Returns a copy, a snapshot of the moment; call it again after anything that may change the
  // state.
  TenantState tenant() { return container().read(tenantProvider).value(); }

  // Assigning a new window destroys the previous one together with its screen, so earlier widget
  // pointers are then invalid. The exposure check is an EXPECT because ASSERT needs a function
  // returning void.
  CompanyBranchSelectionScreen* open() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1024, 900);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen_ = new CompanyBranchSelectionScreen(container(), window_.get());
    layout->addWidget(screen_);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return screen_;
  }

  // The rows on screen (rows built by the last change show on the next turn of the event loop).
  QList<SelectableTile*> tiles() const {
    QCoreApplication::processEvents();
    QList<SelectableTile*> shown;
    for (SelectableTile* tile : screen_->findChildren<SelectableTile*>()) {
      // findChildren() also returns hidden rows, which would spoil the counts and the lookups by
      // title.
      if (tile->isVisible()) shown << tile;
    }
    return shown;
  }
  // Returns null when no visible row has this title, which the tests use to tell that a row has
  // not arrived or is gone. Call it again after each change instead of keeping the pointer.
  SelectableTile* tile(const QString& title) const {
    for (SelectableTile* t : tiles()) {
      if (t->title() == title) return t;
    }
    return nullptr;
  }
  // The row must not be null. A row without a subtitle label and one with an empty label both give
  // an empty text.
  static QString subtitleOf(SelectableTile* tile) {
    auto* label = tile->findChild<QLabel*>(QStringLiteral("tileSubtitle"));
    return label ? label->text() : QString();
  }
  // The hints under the section headers, in order (an empty text for a header without one).
  QStringList sectionHints() const {
    QStringList hints;
    for (QWidget* header : screen_->findChildren<QWidget*>(QStringLiteral("tenantSectionHeader"))) {
      if (!header->isVisible()) continue;
      auto* hint = header->findChild<QLabel*>(QStringLiteral("tenantSectionHint"));
      hints << (hint ? hint->text() : QString());
    }
    return hints;
  }
  // Finds the first visible child of this type and name. A widget that exists but is hidden gives
  // null, so a null result means that the user cannot see it.
  template <typename T>
  T* visible(const QString& name) const {
    QCoreApplication::processEvents();
    for (T* widget : screen_->findChildren<T*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  // Each comparison adds 0 or 1. The whole path must match, so requests for other companies'
  // branches are not counted.
  int branchListRequests(const char* companyId) {
    const QString path = QStringLiteral("/api/pos/v1/companies/%1/branches").arg(QLatin1String(companyId));
    int n = 0;
    for (const auto& request : backend().requests()) n += request.method == QLatin1String("GET") && request.path == path;
    return n;
  }

  test::ShellContainer shell_;
  std::unique_ptr<QWidget> window_;
  CompanyBranchSelectionScreen* screen_ = nullptr;
};

TEST_F(CompanyBranchSelectionScreenTest, OneCompanyIsLockedAndItsBranchesAreOffered) {
  signIn(kOneCompanyThreeBranches, "[1]");
  ASSERT_EQ(tenant().phase, TenantPhase::needsSelection);
  open();
  // One company row and three branch rows.
  ORVO_WAIT_EQ(tiles().size(), 4);

  SelectableTile* company = tile(QStringLiteral("North Foods"));
  ASSERT_NE(company, nullptr);
  EXPECT_TRUE(company->isSelected());
  EXPECT_TRUE(company->isLocked());
  // The stored address has spaces on both sides; the row shows it trimmed.
  EXPECT_EQ(subtitleOf(company), QStringLiteral("King Road 1"));
  // The locked company leaves nothing to tap, so the first header has no hint and only the branch
  // section asks for a choice.
  EXPECT_EQ(sectionHints(), (QStringList{QString(), tr(QStringLiteral("pos.tenant.tap_branch"))}));

  // Under a branch's name: its address, else its phone, else nothing.
  EXPECT_EQ(subtitleOf(tile(QStringLiteral("Harbour"))), QStringLiteral("Quay 3"));
  // Airport's address is just spaces, which counts as no address, so the phone is used, trimmed as
  // well.
  EXPECT_EQ(subtitleOf(tile(QStringLiteral("Airport"))), QStringLiteral("+966 11 000 0000"));
  EXPECT_EQ(subtitleOf(tile(QStringLiteral("Depot"))), QString());
  EXPECT_FALSE(tile(QStringLiteral("Airport"))->isLocked());
  EXPECT_FALSE(visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());

  // Choosing the company already chosen loads nothing again.
  const int loads = branchListRequests("1");
  screen_->pickCompany(*screen_->company());
  ASSERT_TRUE(test::runUntilIdle());
  ORVO_WAIT_TRUE(!screen_->isLoadingBranches());  // a load it started would be counted by its end
  EXPECT_EQ(branchListRequests("1"), loads);
  EXPECT_FALSE(screen_->isLoadingBranches());

  QTest::mouseClick(tile(QStringLiteral("Airport")), Qt::LeftButton);
  // The row may be missing for a moment while the list is rebuilt, so it is tested for null before
  // it is asked whether it is selected.
  ORVO_WAIT_TRUE(tile(QStringLiteral("Airport")) && tile(QStringLiteral("Airport"))->isSelected());
  QPushButton* confirm = visible<QPushButton>(QStringLiteral("tenantConfirm"));
  ASSERT_TRUE(confirm->isEnabled());
  QTest::mouseClick(confirm, Qt::LeftButton);
  ORVO_WAIT_EQ(tenant().phase, TenantPhase::ready);
  EXPECT_EQ(tenant().selectedBranch->id, QStringLiteral("12"));
  EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("selected_branch_id")), QStringLiteral("12"));
}

// Under load the first frame can come after the user's first tap; what the screen takes from the tenant
// state after that frame must not undo the tap.
TEST_F(CompanyBranchSelectionScreenTest, APickMadeBeforeTheFirstFrameStays) {
  signIn(kTwoCompanies, "[1, 2]");
  window_ = std::make_unique<QWidget>();
  window_->resize(1024, 900);
  auto* layout = new QVBoxLayout(window_.get());
  screen_ = new CompanyBranchSelectionScreen(container(), window_.get());
  layout->addWidget(screen_);
  // Both picks land while the window has not shown its first frame yet.
  screen_->pickCompany(tenant().companies.first());
  // The branches come from the back end even though the window is not shown, and the next pick
  // needs them.
  ORVO_WAIT_TRUE(!screen_->isLoadingBranches());
  ASSERT_EQ(tenant().branches.size(), 2);
  // Index 1 is Airport, id 12. North has two branches, so nothing is picked by itself and the
  // selection seen at the end can only be this one.
  screen_->pickBranch(tenant().branches.at(1));
  bool framed = false;  // registered after the screen's own first-frame step, so it runs after it
  afterFirstFrame(screen_, [&framed] { framed = true; });
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  ORVO_WAIT_TRUE(framed);
  QCoreApplication::processEvents();
  // Checks the rows and the button as well as the screen's own values: the pick must also show in
  // what the first frame displays.
  ORVO_WAIT_TRUE(tile(QStringLiteral("Airport")) && tile(QStringLiteral("Airport"))->isSelected());
  ORVO_WAIT_TRUE(visible<QPushButton>(QStringLiteral("tenantConfirm")) &&
                 visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
  EXPECT_EQ(screen_->company()->id, QStringLiteral("1"));
  EXPECT_EQ(screen_->branch()->id, QStringLiteral("12"));
}

// Without a mouse: Space or Enter picks the focused row, Tab goes on through the rows to "Continue", and
// Enter on it confirms.
TEST_F(CompanyBranchSelectionScreenTest, TheKeyboardPicksAndConfirms) {
  signIn(kOneCompanyThreeBranches, "[1]");
  open();
  window_->activateWindow();
  ORVO_WAIT_EQ(tiles().size(), 4);
  tile(QStringLiteral("Harbour"))->setFocus(Qt::TabFocusReason);
  ORVO_WAIT_TRUE(tile(QStringLiteral("Harbour"))->hasFocus());
  // Keys go to whichever widget has the focus, not to a row named here. If picking a row lost the
  // focus, the next key would miss its target and the test would fail.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(screen_->branch()->id, QStringLiteral("11"));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(tile(QStringLiteral("Airport"))->hasFocus());
  // Return picks the row without confirming, so the phase is not checked until Return is pressed
  // on the button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(screen_->branch()->id, QStringLiteral("12"));
  EXPECT_TRUE(tile(QStringLiteral("Airport"))->isSelected());
  EXPECT_FALSE(tile(QStringLiteral("Harbour"))->isSelected());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Depot
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QPushButton* confirm = visible<QPushButton>(QStringLiteral("tenantConfirm"));
  ASSERT_EQ(QApplication::focusWidget(), confirm);
  QTest::keyClick(confirm, Qt::Key_Return);
  ORVO_WAIT_EQ(tenant().phase, TenantPhase::ready);
  EXPECT_EQ(tenant().selectedBranch->id, QStringLiteral("12"));
}

// On a short window the branches of the chosen company push "Continue" down; picking brings it back in.
TEST_F(CompanyBranchSelectionScreenTest, AChosenCompanyScrollsContinueIntoViewOnAShortWindow) {
  // Four branches under the first company make the list long enough for a window 600 high to need
  // scrolling.
  signIn(R"([{"id": 1, "name": "North Foods", "branches": [{"id": 11, "name": "Harbour"}, {"id": 12, "name": "Airport"},
             {"id": 13, "name": "Depot"}, {"id": 14, "name": "Market"}]},
             {"id": 2, "name": "South Foods", "branches": [{"id": 21, "name": "Old Town"}]}])",
         "[1, 2]");
  open();
  window_->resize(1024, 600);
  // With two companies none is chosen at first, so only the two company rows are shown.
  ORVO_WAIT_EQ(tiles().size(), 2);
  QTest::mouseClick(tile(QStringLiteral("North Foods")), Qt::LeftButton);
  // Market is the last branch, so once its row is there the list has its full length.
  ORVO_WAIT_TRUE(tile(QStringLiteral("Market")) != nullptr);
  QPushButton* confirm = visible<QPushButton>(QStringLiteral("tenantConfirm"));
  const auto shownWhole = [&] {
    // The button's rectangle is translated into window coordinates, and the window must contain
    // all of it; a button cut off at the lower edge does not count as shown.
    const QRect inWindow(confirm->mapTo(window_.get(), QPoint(0, 0)), confirm->size());
    return window_->rect().contains(inWindow);
  };
  // Waited for, since the scrolling can follow some turns after the rows appear.
  ORVO_WAIT_TRUE(shownWhole());
}

TEST_F(CompanyBranchSelectionScreenTest, AnotherCompanyDropsTheBranchUntilItsOwnArrive) {
  signIn(kTwoCompanies, "[1, 2]");
  open();
  ORVO_WAIT_EQ(tiles().size(), 2);
  EXPECT_EQ(sectionHints(), (QStringList{tr(QStringLiteral("pos.tenant.tap_company")),
                                         tr(QStringLiteral("pos.tenant.select_company_first"))}));

  QTest::mouseClick(tile(QStringLiteral("North Foods")), Qt::LeftButton);
  ORVO_WAIT_TRUE(tile(QStringLiteral("Airport")) != nullptr);
  EXPECT_FALSE(screen_->branch().has_value());  // two branches: the user picks
  QTest::mouseClick(tile(QStringLiteral("Airport")), Qt::LeftButton);
  ORVO_WAIT_TRUE(screen_->branch().has_value());
  EXPECT_EQ(screen_->branch()->id, QStringLiteral("12"));

  QTest::mouseClick(tile(QStringLiteral("South Foods")), Qt::LeftButton);
  // Checked straight after the click, without waiting: the old branch must go in the same step
  // that starts the load. A wait could let South's answer arrive and hide a moment in which
  // Airport was still paired with South.
  EXPECT_FALSE(screen_->branch().has_value());
  EXPECT_TRUE(screen_->isLoadingBranches());
  EXPECT_FALSE(visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
  ORVO_WAIT_TRUE(!screen_->isLoadingBranches());
  ASSERT_TRUE(screen_->branch().has_value());  // its only branch is taken
  EXPECT_EQ(screen_->branch()->id, QStringLiteral("21"));
  EXPECT_TRUE(tile(QStringLiteral("Old Town"))->isLocked());
  EXPECT_TRUE(visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
}

// A slow back end: South Foods (one branch) is tapped, then North Foods (two branches) before South's
// branches arrive. Whichever answer comes last, South's branch never pairs with North: the branch step
// stays open, "Continue" stays disabled until one of North's branches is picked, and only that pair is
// stored.
TEST_F(CompanyBranchSelectionScreenTest, BranchesOfACompanyNoLongerChosenAreDropped) {
  // The delays set the order of the answers. With 50 and 900 ms South's answer comes while North
  // is still loading; with 900 and 0 ms it comes when North's branches are already in place.
  const struct {
    const char* order;
    int southDelayMs;
    int northDelayMs;
  } cases[] = {
      {"the first company's branches arrive while the second's are still loading", 50, 900},
      {"the first company's branches arrive after the second's", 900, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    signIn(kTwoCompanies, "[1, 2]");
    open();
    ORVO_WAIT_EQ(tiles().size(), 2);
    const QString south = QStringLiteral("/api/pos/v1/companies/2/branches");
    const QString north = QStringLiteral("/api/pos/v1/companies/1/branches");
    backend().setDelay("GET", south, c.southDelayMs);
    backend().setDelay("GET", north, c.northDelayMs);
    QStringList answered;
    // The screen is the context object, so the connection ends when the window is reset, before
    // this round's `answered` goes out of scope.
    QObject::connect(net::sharedNetworkAccessManager(), &QNetworkAccessManager::finished, screen_,
                     [&answered](QNetworkReply* reply) { answered << reply->url().path(); });

    QTest::mouseClick(tile(QStringLiteral("South Foods")), Qt::LeftButton);
    // The second click only makes a race if South's load is still running at this point.
    ASSERT_TRUE(screen_->isLoadingBranches());
    QTest::mouseClick(tile(QStringLiteral("North Foods")), Qt::LeftButton);
    // The end of loading is not enough: in the second case it comes before South's late answer,
    // which is the one that could do harm. Both paths must have been answered before anything is
    // checked.
    ORVO_WAIT_TRUE_FOR(answered.contains(south) && answered.contains(north) && !screen_->isLoadingBranches(), 60000);
    // Gives the handlers of the last reply a turn, so a wrong update would show in the checks
    // below.
    QCoreApplication::processEvents();

    EXPECT_EQ(screen_->company()->id, QStringLiteral("1"));
    EXPECT_FALSE(screen_->branch().has_value());
    EXPECT_FALSE(screen_->canConfirm());
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
    EXPECT_TRUE(tile(QStringLiteral("Harbour")) && tile(QStringLiteral("Airport")));
    EXPECT_EQ(tile(QStringLiteral("Old Town")), nullptr);
    // The shared state is checked besides the screen, because a late answer could change one and
    // not the other. North is selected here before any confirmation, with its branch still open.
    const TenantState state = tenant();
    EXPECT_EQ(state.selectedCompany->id, QStringLiteral("1"));
    EXPECT_FALSE(state.selectedBranch.has_value());
    ASSERT_EQ(state.branches.size(), 2);
    EXPECT_EQ(state.branches.first().id, QStringLiteral("11"));

    // Confirming what is on screen stores North with one of its own branches.
    QTest::mouseClick(tile(QStringLiteral("Airport")), Qt::LeftButton);
    ORVO_WAIT_TRUE(visible<QPushButton>(QStringLiteral("tenantConfirm")) &&
                   visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("tenantConfirm")), Qt::LeftButton);
    ORVO_WAIT_EQ(tenant().phase, TenantPhase::ready);
    EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("selected_company_id")), QStringLiteral("1"));
    EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("selected_branch_id")), QStringLiteral("12"));

    // The delays would otherwise apply to the next round's sign-in and opening too.
    backend().clearFaults();
    // The screen goes before the shell is started again, because it works on the shell's
    // container. The logout then lets the next round sign in from the beginning.
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell_.start();
    test::runTask(container().notifier(authProvider).logout());
  }
}

// A switch of workspace to another company whose only branch is taken by itself: the company's branches
// make it the selected pair before it is confirmed, yet it is not the workspace in use, so confirming it
// resets the tenant data of the company left. Confirming the workspace in use again resets nothing.
TEST_F(CompanyBranchSelectionScreenTest, SwitchingToACompanyWithOneBranchResetsTheTenantData) {
  signIn(kTwoCompanies, "[1, 2]");
  TenantNotifier& tenantNotifier = container().notifier(tenantProvider);
  // The branches have to be loaded first, since the next line takes its branch from
  // tenant().branches. This makes North with Harbour the workspace in use.
  test::runTask(tenantNotifier.loadBranchesForCompany(tenant().companies.first()));
  test::runTask(tenantNotifier.confirmSelection(tenant().companies.first(), tenant().branches.first()));
  ASSERT_EQ(tenant().phase, TenantPhase::ready);
  // Builds made during sign-in and the first confirmation do not count: the counter restarts here,
  // and listening brings it to 1.
  gTenantDataBuilds = 0;
  // The subscription is kept for the whole test, so a reset leads to a rebuild without any read
  // here.
  auto tenantDataWatch = container().listen(tenantDataProvider, [](auto, auto) {});
  ASSERT_EQ(gTenantDataBuilds, 1);

  const struct {
    const char* company;
    const char* branch;
    const char* storedBranchId;
    // The running total, not the builds of one round: the first switch takes it from 1 to 2 and
    // the second round must leave it at 2.
    int builds;
  } cases[] = {
      {"South Foods", "Old Town", "21", 2},  // another company: its data replaces the old one's
      {"South Foods", "Old Town", "21", 2},  // the workspace in use again: nothing to reset
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.builds);
    // A switch is asked for before the screen opens, since the phase is already ready and the
    // screen has to start in switching mode.
    test::runTask(tenantNotifier.requestSelection());
    ASSERT_TRUE(tenant().switchingWorkspace);
    open();
    ORVO_WAIT_TRUE(tile(QLatin1String(c.company)) != nullptr);
    QTest::mouseClick(tile(QLatin1String(c.company)), Qt::LeftButton);
    // No click on the branch follows: it is the company's only one and is taken when the load
    // ends, which enables the button.
    ORVO_WAIT_TRUE(!screen_->isLoadingBranches() && tile(QLatin1String(c.branch)) != nullptr);
    ORVO_WAIT_TRUE(visible<QPushButton>(QStringLiteral("tenantConfirm")) &&
                   visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("tenantConfirm")), Qt::LeftButton);
    ORVO_WAIT_EQ(tenant().phase, TenantPhase::ready);
    EXPECT_EQ(shell_.prefs()->getString(QStringLiteral("selected_branch_id")), QLatin1String(c.storedBranchId));
    EXPECT_EQ(gTenantDataBuilds, c.builds);
    // Each round opens its own screen, and this one is fully gone before the next switch begins.
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(CompanyBranchSelectionScreenTest, ABranchOfAnotherCompanyIsNeverStored) {
  signIn(kTwoCompanies, "[1, 2]");
  // Both values are built by hand with only their ids, to form a pair that the screen does not
  // offer: branch 21 belongs to company 2, not to company 1.
  Company north;
  north.id = QStringLiteral("1");
  Branch oldTown;
  oldTown.id = QStringLiteral("21");
  oldTown.companyId = QStringLiteral("2");
  // The notifier checks the pair itself and throws; the exception comes out through runTask(). The
  // lines below make sure that it left neither a ready phase nor a stored branch behind.
  EXPECT_THROW(test::runTask(container().notifier(tenantProvider).confirmSelection(north, oldTown)),
               std::invalid_argument);
  EXPECT_NE(tenant().phase, TenantPhase::ready);
  EXPECT_FALSE(shell_.prefs()->getString(QStringLiteral("selected_branch_id")).has_value());
}

TEST_F(CompanyBranchSelectionScreenTest, AFailedBranchLoadShowsTheErrorAndLetsAnotherCompanyBePicked) {
  signIn(kTwoCompanies, "[1, 2]");
  open();
  ORVO_WAIT_EQ(tiles().size(), 2);
  // Set before the click, so that North's branch request is the one to fail. South has a different
  // path and still gets a normal answer.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/1/branches"), 500,
                     Json{{"message", "Branches are unavailable."}});
  QTest::mouseClick(tile(QStringLiteral("North Foods")), Qt::LeftButton);
  // The end of loading and the alert are awaited together, so the checks below see the finished
  // state.
  ORVO_WAIT_TRUE(!screen_->isLoadingBranches() && visible<QWidget>(QStringLiteral("tenantErrorAlert")) != nullptr);
  auto* alert = visible<QWidget>(QStringLiteral("tenantErrorAlert"));
  // The alert shows the message sent by the back end, while the branch section keeps its own text
  // for an empty list.
  EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("tenantAlertText"))->text(), QStringLiteral("Branches are unavailable."));
  EXPECT_EQ(visible<QLabel>(QStringLiteral("tenantEmptyHint"))->text(), tr(QStringLiteral("pos.tenant.no_branches")));
  EXPECT_FALSE(visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());

  QTest::mouseClick(tile(QStringLiteral("South Foods")), Qt::LeftButton);
  ORVO_WAIT_TRUE(!screen_->isLoadingBranches() && screen_->branch().has_value());
  // A successful load for another company also removes the old error.
  EXPECT_EQ(visible<QWidget>(QStringLiteral("tenantErrorAlert")), nullptr);
  EXPECT_TRUE(visible<QPushButton>(QStringLiteral("tenantConfirm"))->isEnabled());
}

TEST_F(CompanyBranchSelectionScreenTest, ASwitchWithNothingElseToChooseOffersOnlyTheWayBack) {
  signIn(kOneCompanyOneBranch, "[1]");
  // With one company and one branch the sign-in reaches the ready phase by itself, without the
  // screen being opened.
  ASSERT_EQ(tenant().phase, TenantPhase::ready);
  test::runTask(container().notifier(tenantProvider).requestSelection());
  ASSERT_EQ(tenant().phase, TenantPhase::noAlternatives);
  open();
  // One row for the company and one for its branch, both shown although neither can be changed.
  ORVO_WAIT_EQ(tiles().size(), 2);

  EXPECT_NE(visible<QWidget>(QStringLiteral("tenantInfoAlert")), nullptr);
  for (SelectableTile* t : tiles()) {
    EXPECT_TRUE(t->isLocked()) << t->title().toStdString();
    EXPECT_TRUE(t->isSelected()) << t->title().toStdString();
  }
  // The button is absent here, not merely disabled as in the other tests, because there is nothing
  // to confirm.
  EXPECT_EQ(visible<QPushButton>(QStringLiteral("tenantConfirm")), nullptr);
  EXPECT_EQ(visible<QLabel>(QStringLiteral("tenantTitle"))->text(), tr(QStringLiteral("pos.tenant.switch_title")));
  EXPECT_EQ(visible<QLabel>(QStringLiteral("tenantSubtitle"))->text(),
            tr(QStringLiteral("pos.tenant.no_alternatives_subtitle")));
  ASSERT_NE(visible<QToolButton>(QStringLiteral("tenantBackButton")), nullptr);

  // Going back ends the switch without a new confirmation: the phase returns to ready and Harbour,
  // id 11, is still the selected branch.
  QTest::mouseClick(visible<QPushButton>(QStringLiteral("tenantBackToPos")), Qt::LeftButton);
  ORVO_WAIT_EQ(tenant().phase, TenantPhase::ready);
  EXPECT_FALSE(tenant().switchingWorkspace);
  EXPECT_EQ(tenant().selectedBranch->id, QStringLiteral("11"));
}

}  // namespace
}  // namespace orvo
