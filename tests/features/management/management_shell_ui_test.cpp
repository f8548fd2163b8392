// The back office's two shells against the local back end: which sections each user is offered, where
// the shell opens, the passcode before the cashier sessions, the loader of the modern shell, the phone
// navigation, the language switch and the waiter title; pictures of both shells in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <deque>

#include "core/localization/labels.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/global_loader.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/management/screens/management_modern_parts.h"
#include "features/management/screens/management_section_pages.h"
#include "features/management/screens/management_shell.h"
#include "features/management/widgets/admin/management_sidebar.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "section_page_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// How long a test waits for the program to answer a language switch; generous for a loaded machine.
constexpr int kSwitchMs = 20000;

// Answers the passcode pad with what the test queued (refused when nothing is queued); counts the asks.
class ScriptedPasscodePad final : public PosSessionDialogs {
public:
  // Used from the front, one per ask. Tests replace the whole queue before the step that asks.
  std::deque<bool> answers;
  // Counts refused asks too. The pad outlives a shell, so a test that opens several shells sets it
  // back to 0 itself.
  int asked = 0;
  bool lastModern = false;

  // Answers at once, without showing a pad and without calling the check it is handed, so no real
  // passcode is needed. An ask the test did not prepare for is refused, and an unexpected one
  // therefore cannot open a section.
  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext>, bool useModern,
                                   std::function<bool(const QString&)>) override {
    ++asked;
    lastModern = useModern;
    bool answer = false;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    co_return answer;
  }
  // Answers with no result; the shell tests do not split payments.
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair,
                                                              double) override {
    co_return std::nullopt;
  }
};

// Opens one shell at a time, classic or modern, with the passcode pad replaced by the scripted
// one. Tests sign in, change settings where needed, open a shell and wait for its selected
// section. Opening another shell comes after deleting the last.
class ManagementShellTest : public ManagementSectionFixture {
protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    // The override is added before restart(), so that the program's fresh start picks it up. The
    // cast gives the pointer the interface type the provider holds.
    extraOverrides_.push_back(posSessionDialogsProvider.overrideWithValue(
        std::static_pointer_cast<PosSessionDialogs>(pad_)));
    restart();
  }
  void TearDown() override {
    // The shell goes before the base is taken down. After a test that deleted its shell the
    // pointer is null, and deleting null does nothing.
    delete shell_.data();
    ManagementSectionFixture::TearDown();
  }

  ManagementShell* openShell(ManagementShellOptions options, const QString& language = QStringLiteral("en"),
                             QSize size = {1280, 800}) {
    // The options are moved out inside the lambda, so it may build one shell only; a second run
    // would find them emptied.
    shell_ = show<ManagementShell>([&] { return createManagementShell(container(), std::move(options), screen_); },
                                   language, false, size);
    return shell_;
  }

  // Reads the provider anew on each call, so it can be used inside a wait.
  int loaderCount() { return container().read(globalLoaderProvider).count; }

  // Both shells name their tiles "navTile_" plus the section's id, so one lookup serves them. It
  // answers null when there is no shell or no such tile, which the tests use to check that a
  // section is not offered.
  QWidget* tile(const QString& id) const {
    return shell_ ? shell_->findChild<QWidget*>(QStringLiteral("navTile_") + id) : nullptr;
  }

  // One pad for the whole test: the container and the fixture share it, and it stays the same
  // after a restart, so its queue and count carry on.
  std::shared_ptr<ScriptedPasscodePad> pad_ = std::make_shared<ScriptedPasscodePad>();
  // Becomes null by itself when the shell is destroyed, whether the test or something else deletes
  // it.
  QPointer<ManagementShell> shell_;
};

// The order counts, since the tests compare it with the shell's list for equality. Stock, payment
// types, price lists and countries are left out: even the widest access tested here does not list
// them.
const QStringList kAllListed{"dashboard", "products", "addons", "invoices", "customers", "users", "tax_rates",
                             "order_types", "custom_fields", "waiters", "shifts", "cashier_sessions", "company"};

// The offer depends on the user and on the branch together. The same owner gets nine sections at
// branch 22 and all thirteen at branch 21. The clerk gets seven without the dashboard, so the
// shell opens on products, the first of them.
TEST_F(ManagementShellTest, EachUserIsOfferedTheSectionsTheirAccessOpens) {
  struct Case {
    const QString email;
    const QString password;
    const char* branch;
    const char* company;
    QStringList listed;
    QString opensOn;
  };
  const Case cases[] = {
      {kOwnerEmail, kOwnerPassword, "22", "21",
       {"dashboard", "invoices", "users", "order_types", "custom_fields", "waiters", "shifts", "cashier_sessions",
        "company"},
       "dashboard"},
      {kClerkEmail, kClerkPassword, "21", "21",
       {"products", "addons", "tax_rates", "order_types", "custom_fields", "waiters", "shifts"},
       "products"},
      {kOwnerEmail, kOwnerPassword, "21", "21", kAllListed, "dashboard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email.toStdString() + " at branch " + c.branch);
    // A fresh start for each case, so that no access from the user or branch before is carried
    // over.
    restart();
    signInAt(c.email, c.password, c.company, c.branch);
    for (bool modern : {false, true}) {
      openShell({.modern = modern});
      ORVO_WAIT_EQ(shell_->selectedSection(), c.opensOn);
      EXPECT_EQ(shell_->listedSections(), c.listed);
      QStringList tiles;
      // Looks for a tile of every known id, the unlisted ones included. An equal count here,
      // together with a tile for each listed id below, means that exactly the listed sections have
      // one.
      for (const QString& id : kAllListed + QStringList{"stock", "payment_types", "price_lists", "countries"}) {
        if (tile(id)) tiles << id;
      }
      EXPECT_EQ(tiles.size(), c.listed.size()) << tiles.join(QLatin1Char(',')).toStdString();
      for (const QString& id : c.listed) EXPECT_TRUE(tile(id)) << id.toStdString();
      delete shell_.data();
    }
  }
}

// While the access loads nothing is listed and nothing opens; the start waits for the access.
TEST_F(ManagementShellTest, NothingIsListedWhileTheAccessLoads) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  // The delay is set before the access is invalidated, so the request that follows is the slow
  // one. Without both, the access from the sign-in could already be there and the empty state
  // would never be seen.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/access"), 600);
  container().invalidate(userAccessProvider);
  openShell({.initialSection = QStringLiteral("invoices")});
  // Checked straight after opening, while the answer is still held back for 600 ms.
  EXPECT_TRUE(shell_->listedSections().isEmpty());
  EXPECT_TRUE(shell_->selectedSection().isEmpty());
  EXPECT_FALSE(tile(QStringLiteral("dashboard")));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("invoices"));
  // Nine, as the owner has at branch 22.
  EXPECT_EQ(shell_->listedSections().size(), 9);
}

// An initial section the user may not open falls back to the first listed one, also for the customers
// page's new-customer entry.
TEST_F(ManagementShellTest, AStartSectionOutsideTheGateOpensTheFirstListedOne) {
  // The clerk may not open customers, so both the section and its new-customer entry give way to
  // products, the clerk's first section.
  signInAt(kClerkEmail, kClerkPassword, "21", "21");
  openShell({.initialSection = QStringLiteral("customers"), .openNewCustomer = true});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("products"));
  delete shell_.data();
  // The counterpart: a start section the clerk does have opens as asked.
  openShell({.initialSection = QStringLiteral("tax_rates")});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("tax_rates"));
  delete shell_.data();
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  // Countries is not in the owner's list, yet it opens when asked for by name. Being unlisted is
  // thus not the same as being refused.
  openShell({.initialSection = QStringLiteral("countries")});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("countries"));
  // The cast gives null for any other kind of page, so this also checks that the placeholder page
  // is the one shown.
  auto* page = qobject_cast<ManagementComingSoon*>(shell_->page());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->text(), QStringLiteral("Coming soon"));
  EXPECT_EQ(shell_->headerTitle(), QStringLiteral("Countries"));
}

// Starting on a guarded section shows the dashboard first and asks from there. A refusal leaves
// the user on it.
TEST_F(ManagementShellTest, InitialCashierSessionsAsksThePasscodeFromTheDashboard) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  requirePasscodeFor([](AppSettings& s) { s.passcodeRequireViewCashierSession = true; });
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right passcode" : "refused passcode");
    pad_->answers = {right};
    // The pad is the same in both rounds, so the count starts again from 0 for each shell.
    pad_->asked = 0;
    openShell({.initialSection = QStringLiteral("cashier_sessions"), .modern = true});
    ORVO_WAIT_EQ(pad_->asked, 1);
    // The pad must be told which shell asks, as the ask carries a modern flag of its own.
    EXPECT_TRUE(pad_->lastModern);
    if (right) {
      ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("cashier_sessions"));
      ORVO_WAIT_EQ(loaderCount(), 0);
    } else {
      // Nothing is expected to change, so there is no state to wait for. The program is given time
      // to make a wrong switch before the section is checked.
      settle();
      EXPECT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
    }
    delete shell_.data();
  }
}

// Three clicks on the same tile: refused, accepted, and then on the section already open, which
// must not ask again.
TEST_F(ManagementShellTest, SwitchesAskThePasscodeOnlyWhenTheyLeaveTheSection) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  requirePasscodeFor([](AppSettings& s) { s.passcodeRequireViewCashierSession = true; });
  openShell({});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  pad_->answers = {false};
  click(tile(QStringLiteral("cashier_sessions")));
  ORVO_WAIT_EQ(pad_->asked, 1);
  settle();
  EXPECT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  EXPECT_FALSE(pad_->lastModern);
  pad_->answers = {true};
  click(tile(QStringLiteral("cashier_sessions")));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("cashier_sessions"));
  click(tile(QStringLiteral("cashier_sessions")));
  settle();
  // Only the first two clicks asked. The queue is empty by now, so a third ask would have been
  // refused and the selected section alone would not show it; the count does.
  EXPECT_EQ(pad_->asked, 2);
}

// The modern shell raises the loader on a switch and drops it 180 ms after the next frame; a later switch
// keeps its own loader; choosing the chosen section again shows none.
TEST_F(ManagementShellTest, TheModernLoaderDropsAfterASwitch) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  openShell({.modern = true});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  ORVO_WAIT_EQ(loaderCount(), 0);  // the dashboard's stand-in lowers it
  shell_->selectSection(QStringLiteral("invoices"));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("invoices"));
  // The loader is still up when the section has changed, because it drops only after the next
  // frame and a further 180 ms.
  EXPECT_EQ(loaderCount(), 1);
  ORVO_WAIT_EQ_FOR(loaderCount(), 0, 60000);
  // Choosing the open section again must not raise a loader, as no page change would follow to
  // lower it.
  shell_->selectSection(QStringLiteral("invoices"));
  settle();
  EXPECT_EQ(loaderCount(), 0);
  shell_->selectSection(QStringLiteral("users"));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("users"));
  // The second switch comes while the loader of the first may still be up. A count of 1 means that
  // the loaders neither add up nor does the first one's timer take down the second's.
  shell_->selectSection(QStringLiteral("company"));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("company"));
  EXPECT_EQ(loaderCount(), 1);
  ORVO_WAIT_EQ_FOR(loaderCount(), 0, 60000);
}

// A shell that goes while its loader is still up (a refused session, a language change rebuilding the view)
// drops it: the overlay would otherwise block whatever the window shows next, the sign-in form included.
TEST_F(ManagementShellTest, AShellThatGoesDropsTheLoaderItRaised) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  openShell({.modern = true});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  ORVO_WAIT_EQ(loaderCount(), 0);
  shell_->selectSection(QStringLiteral("invoices"));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("invoices"));
  // Must hold for the rest to mean anything: with no loader up, deleting the shell would prove
  // nothing.
  ASSERT_EQ(loaderCount(), 1);
  delete shell_.data();
  // Checked without waiting, as the loader has to be gone together with the shell.
  EXPECT_EQ(loaderCount(), 0);
  settle();
  // Checked again after the time a drop already planned would need, since it must not lower the
  // count a second time.
  EXPECT_EQ(loaderCount(), 0);
}

// At 600 pixels wide the sidebar gives way to a navigation opened from the header. Both shells
// must close it after a choice, including the choice of the section already shown.
TEST_F(ManagementShellTest, PhoneWidthsOpenTheNavigationAsDrawerOrOverlay) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  for (bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    openShell({.modern = modern}, QStringLiteral("en"), {600, 900});
    ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
    ASSERT_TRUE(shell_->isPhoneLayout());
    EXPECT_FALSE(shell_->isNavigationOpen());
    auto* menu = shell_->findChild<QToolButton*>(QStringLiteral("headerMenu"));
    ASSERT_TRUE(menu);
    click(menu);
    ORVO_WAIT_TRUE(shell_->isNavigationOpen());
    QWidget* overlayTile = nullptr;
    // The tile is looked up on each try, because it may only come into being when the navigation
    // opens. The null check comes first, and the found tile is kept for the click.
    ORVO_WAIT_TRUE((overlayTile = tile(QStringLiteral("waiters"))) && overlayTile->isVisible());
    if (modern) saveWindowPicture(QStringLiteral("management/modern_600_en_overlay"));
    else saveWindowPicture(QStringLiteral("management/classic_600_en_drawer"));
    click(overlayTile);
    ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("waiters"));
    EXPECT_FALSE(shell_->isNavigationOpen());
    EXPECT_TRUE(shell_->findChild<QToolButton*>(QStringLiteral("headerClose"))->isVisible());
    // Choosing the section already shown closes the navigation too, and changes nothing else.
    click(menu);
    ORVO_WAIT_TRUE(shell_->isNavigationOpen());
    ORVO_WAIT_TRUE((overlayTile = tile(QStringLiteral("waiters"))) && overlayTile->isVisible());
    click(overlayTile);
    ORVO_WAIT_TRUE(!shell_->isNavigationOpen());
    EXPECT_EQ(shell_->selectedSection(), QStringLiteral("waiters"));
    delete shell_.data();
  }
}

// Follows a language switch through all it touches: the stored setting, the loaded translations,
// the texts and side of the running shell, and the next start of the program.
TEST_F(ManagementShellTest, ArabicFromTheSidebarPersistsAndMirrors) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  openShell({.modern = true});
  // While this attribute is set, Qt keeps a widget's own direction when the application's changes.
  // Clearing it lets the window turn right to left with the language.
  window_->setAttribute(Qt::WA_SetLayoutDirection, false);
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  // Held weakly, as the switch may rebuild parts of the shell; the check below then sees null
  // instead of a dangling pointer.
  const QPointer<ManagementModernSidebarCard> sidebar =
      shell_->findChild<ManagementModernSidebarCard*>(QStringLiteral("modernSidebar"));
  ASSERT_TRUE(sidebar);
  // The button names the language it switches to, not the one in use: AR in English, EN in Arabic.
  EXPECT_EQ(sidebar->languageButton()->text(), QStringLiteral("AR"));
  ASSERT_TRUE(clickWhenReady(sidebar->languageButton(), kSwitchMs));
  ORVO_WAIT_EQ_FOR(container().read(appSettingsProvider).languageCode, QStringLiteral("ar"), kSwitchMs);
  // The setting and the loaded translations are checked apart, because storing the language does
  // not by itself show that its texts were loaded.
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  EXPECT_EQ(shell_->headerTitle(), QStringLiteral("لوحة المعلومات"));
  // The shell reads in Arabic, right to left: the button offers English, the header shows the Arabic
  // title, every tile of the sidebar carries its Arabic label, and the sidebar stands at the start edge,
  // now the right.
  const auto readsArabic = [this, &sidebar] {
    // Answers false instead of failing, so it can be asked again and again while the shell is only
    // partly switched. The null checks cover a shell or sidebar that is being replaced.
    if (!shell_ || !sidebar || !shell_->isRightToLeft()) return false;
    if (sidebar->languageButton()->text() != QStringLiteral("EN")) return false;
    const auto* title = firstShown<QLabel>(shell_, QStringLiteral("headerTitle"));
    if (!title || title->text() != QStringLiteral("لوحة المعلومات")) return false;
    const QStringList listed = shell_->listedSections();
    // An empty list would pass the loop over the tiles without checking one, so it counts as not
    // ready.
    if (listed.isEmpty() || sidebar->listedSections() != listed) return false;
    for (const QString& id : listed) {
      const ManagementModernNavTile* tile = sidebar->tile(id);
      if (!tile || tile->label() != managementNavLabel(id, std::nullopt)) return false;
    }
    // In the shell 1280 wide the sidebar must begin beyond 640, which it can do only on the right.
    return sidebar->mapTo(shell_, QPoint(0, 0)).x() > shell_->width() / 2;
  };
  ORVO_WAIT_TRUE_FOR(readsArabic(), kSwitchMs);
  // The tiles were compared with managementNavLabel() itself, which would also agree if both were
  // still English. This shows that the labels really changed.
  EXPECT_NE(managementNavLabel(QStringLiteral("products"), std::nullopt), QStringLiteral("Products"));
  // A new run of the program starts in Arabic.
  restart();
  EXPECT_EQ(container().read(appSettingsProvider).languageCode, QStringLiteral("ar"));
}

TEST_F(ManagementShellTest, TheWaiterTitleNamesTheWaitersInListAndHeader) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  // The blanks around the title are there to be trimmed: the tile and the header must both read
  // "Servers".
  setSettings([](AppSettings& s) { s.waiterTitle = QStringLiteral("  Servers "); });
  for (bool modern : {false, true}) {
    openShell({.initialSection = QStringLiteral("waiters"), .modern = modern});
    ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("waiters"));
    QWidget* waiters = tile(QStringLiteral("waiters"));
    ASSERT_TRUE(waiters);
    EXPECT_EQ(waiters->accessibleName(), QStringLiteral("Servers"));
    EXPECT_EQ(shell_->headerTitle(), QStringLiteral("Servers"));
    delete shell_.data();
  }
  // A title of blanks only counts as none, so the section gets its usual name back.
  setSettings([](AppSettings& s) { s.waiterTitle = QStringLiteral("   "); });
  openShell({.initialSection = QStringLiteral("waiters")});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("waiters"));
  EXPECT_EQ(shell_->headerTitle(), QStringLiteral("Waiters"));
}

TEST_F(ManagementShellTest, TheClassicSidebarCollapsesAndTheHeaderClosesOffTheDashboard) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  openShell({});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  auto* close = shell_->findChild<QToolButton*>(QStringLiteral("headerClose"));
  ASSERT_TRUE(close);
  // On the dashboard the header offers no close button; it appears once another section is open.
  EXPECT_FALSE(close->isVisible());
  bool closed = false;
  QObject::connect(shell_, &ManagementShell::closeRequested, [&closed] { closed = true; });
  click(tile(QStringLiteral("products")));
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("products"));
  ORVO_WAIT_TRUE(close->isVisible());
  auto* sidebar = shell_->findChild<ManagementSidebar*>(QStringLiteral("managementSidebar"));
  // Taken before the collapse, so the check does not depend on a fixed width.
  const int expanded = sidebar->width();
  click(shell_->findChild<QToolButton*>(QStringLiteral("sidebarToggle")));
  ORVO_WAIT_TRUE(shell_->isSidebarCollapsed());
  ORVO_WAIT_TRUE(sidebar->width() < expanded);
  // The collapsed sidebar has no language switch at all; the call answers null.
  EXPECT_FALSE(sidebar->languageSwitch());
  click(close);
  EXPECT_TRUE(closed);
}

// Two separate checks with one sign-in: the language box of the phone navigation, then the
// collapsed state of the modern sidebar.
TEST_F(ManagementShellTest, TheCompactSwitchStoresArabicAndTheCollapsedModernSidebarShowsIconsOnly) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  openShell({}, QStringLiteral("en"), {600, 900});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  shell_->openNavigation();
  auto* choice = shell_->findChild<QComboBox*>(QStringLiteral("compactLanguageChoice"));
  ASSERT_TRUE(choice);
  // Setting the index does not send activated, which Qt keeps for a user's choice, so the signal
  // follows by hand. Index 1 is Arabic.
  choice->setCurrentIndex(1);
  Q_EMIT choice->activated(1);
  ORVO_WAIT_EQ_FOR(container().read(appSettingsProvider).languageCode, QStringLiteral("ar"), kSwitchMs);
  EXPECT_EQ(TranslationLoader::instance().language(), QStringLiteral("ar"));
  delete shell_.data();
  // The translations belong to one loader shared by the whole program and stay Arabic after the
  // shell is gone, so they are set back before the next shell opens in English.
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));

  openShell({.modern = true});
  ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("dashboard"));
  auto* sidebar = shell_->findChild<ManagementModernSidebarCard*>(QStringLiteral("modernSidebar"));
  ASSERT_TRUE(sidebar);
  EXPECT_EQ(sidebar->width(), 260);
  // Every label is translated: no key shows.
  for (const QString& id : shell_->listedSections()) {
    // A label with no translation would show its key, which begins with "management.".
    EXPECT_FALSE(tile(id)->accessibleName().startsWith(QStringLiteral("management."))) << id.toStdString();
  }
  click(sidebar->toggleButton());
  // The width is awaited because the change from 260 to 72 need not be finished when the click
  // returns.
  ORVO_WAIT_EQ(sidebar->width(), 72);
  EXPECT_FALSE(sidebar->languageCard()->isVisible());
}

// Two languages, two shells and two sizes make eight pictures, with names such as
// management/classic_600_ar. The owner at branch 21 is used because customers is listed there.
TEST_F(ManagementShellTest, PicturesOfBothShells) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    for (bool modern : {false, true}) {
      for (QSize size : {QSize(1280, 800), QSize(600, 900)}) {
        openShell({.initialSection = QStringLiteral("customers"), .modern = modern}, language, size);
        ORVO_WAIT_EQ(shell_->selectedSection(), QStringLiteral("customers"));
        // Lets the page finish loading and drawing, so that the picture does not catch it halfway.
        settle();
        saveWindowPicture(QStringLiteral("management/%1_%2_%3").arg(modern ? "modern" : "classic").arg(size.width()).arg(language));
        // The next round opens its own shell with another language or size, so this one goes
        // first.
        delete shell_.data();
      }
    }
  }
}

}  // namespace
}  // namespace orvo::test
