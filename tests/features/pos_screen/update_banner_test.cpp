// The update banner of the side menu against a manifest of the local back end: an automatic check after
// sign-in finds the update, the banner offers it, downloads it with progress and, once its checksum
// matched, installs it under the window's lock.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "backend/routes/update_routes.h"
#include "core/services/desktop_update_api.h"
#include "core/services/desktop_update_installer.h"
#include "features/update/providers/desktop_update_provider.h"
#include "features/update/widgets/desktop_update_banner.h"
#include "features/update/widgets/desktop_update_host.h"
#include "platform/system/app_directories.h"
#include "platform/system/code_signature_verifier.h"
#include "platform/system/fake_process_launcher.h"
#include "platform/ui/overlay_host.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

// Runs the program's update from the check after sign-in to the start of the installer, against a
// manifest and an installer file that the test puts on the local back end. The manifest has to be
// set before openSellingScreen(), because the automatic check follows the sign-in. From then on
// the phase in desktopUpdateProvider leads: a click on the banner's button moves it on, and the
// banner's texts follow. The launcher, the signature check and the program's exit are replaced by
// recorders, so the install is read from launcher_, signatures_ and exits_.
class UpdateBanner : public test::SellingScreenHarness {
protected:
  // The program starts in openSellingScreen(), so the directories and the loopback permission set
  // here are in force before the first check. Both are static settings that outlive the fixture,
  // which is why TearDown() takes them back.
  void SetUp() override {
    SellingScreenHarness::SetUp();
    ASSERT_TRUE(temp_.isValid());
    AppDirectories::setOverride(AppDirectories(temp_.path(), temp_.path(), temp_.path()));
    DesktopUpdateApi::allowLoopbackHttpForTesting(true);
  }
  void TearDown() override {
    DesktopUpdateApi::allowLoopbackHttpForTesting(false);
    SellingScreenHarness::TearDown();
    AppDirectories::setOverride(std::nullopt);
  }

  std::vector<ProviderOverride> extraOverrides() override {
    // The exit function notes its code and does not end the process, so the test runs on after an
    // install.
    return {desktopUpdateInstallerProvider.overrideWithValue(std::make_shared<DesktopUpdateInstaller>(
        launcher_, signatures_, [this](int code) { exits_.append(code); },
        [](const QString&) { return QString(); }))};
  }

  // Looked up anew on each call, since the banner lives inside the side menu; null while the
  // screen, the menu or the banner is missing.
  DesktopUpdateBanner* banner() const {
    PosSideMenu* menu = screen() ? screen()->sideMenu() : nullptr;
    return menu ? menu->findChild<DesktopUpdateBanner*>() : nullptr;
  }

  QTemporaryDir temp_;
  std::shared_ptr<FakeProcessLauncher> launcher_ = std::make_shared<FakeProcessLauncher>();
  std::shared_ptr<FakeCodeSignatureVerifier> signatures_ = std::make_shared<FakeCodeSignatureVerifier>();
  QList<int> exits_;
};

TEST_F(UpdateBanner, WalksAvailableDownloadingAndReadyThenInstalls) {
  // The same bytes serve as the file and as the source of the manifest, so the checksum agrees.
  // The content is 2 MiB of one letter, which is enough because the launcher is a fake.
  const QByteArray installer(2 * 1024 * 1024, 'i');
  backend::setDesktopInstaller(backend(), QStringLiteral("OrvoPos-Setup-99.0.0.exe"), installer);
  backend::setDesktopUpdateManifest(backend(), backend::desktopUpdateManifestFor(
                                                   backend(), QStringLiteral("99.0.0"),
                                                   QStringLiteral("OrvoPos-Setup-99.0.0.exe"), installer));
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  QList<DesktopUpdatePhase> phases;
  const auto watch = container().listen(desktopUpdateProvider,
                                        [&phases](const std::optional<DesktopUpdateState>&, const DesktopUpdateState& s) {
                                          // Progress can change the state many times within one
                                          // phase; a phase is noted just when it differs from the
                                          // last, so available, downloading, downloading,
                                          // readyToInstall gives three entries.
                                          if (phases.isEmpty() || phases.last() != s.phase) phases << s.phase;
                                        },
                                        true);
  // The automatic check after sign-in found the update.
  ORVO_WAIT_TRUE(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::available);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(banner() != nullptr && banner()->isVisible());
  EXPECT_EQ(banner()->cardKind(), QStringLiteral("update"));
  EXPECT_EQ(banner()->titleLabel()->text(), orvo::tr(QStringLiteral("pos.menu.update_available")));
  EXPECT_EQ(banner()->versionLabel()->text(),
            orvo::tr(QStringLiteral("pos.menu.update_version"), {{QStringLiteral("version"), QStringLiteral("99.0.0")}}));
  saveScreenshot(QStringLiteral("update-banner-available-en"));

  // Slows the file's route so that the progress bar is still there to be seen; the path is the
  // route's pattern, not the name of the file.
  backend().setDelay("GET", QStringLiteral("/downloads/{file}"), 300);
  ORVO_WAIT_TRUE(canTakeClick(banner()->actionButton()));
  QTest::mouseClick(banner()->actionButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE(banner()->progressBar()->isVisible());
  ORVO_WAIT_TRUE_FOR(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::readyToInstall, 15000);
  // What came before `available` depends on when listening began, so the comparison starts at its
  // first occurrence.
  EXPECT_EQ(phases.mid(phases.indexOf(DesktopUpdatePhase::available)),
            (QList<DesktopUpdatePhase>{DesktopUpdatePhase::available, DesktopUpdatePhase::downloading,
                                       DesktopUpdatePhase::readyToInstall}));
  ORVO_WAIT_EQ(banner()->actionButton()->text(), orvo::tr(QStringLiteral("pos.menu.update_install")));
  saveScreenshot(QStringLiteral("update-banner-ready-en"));

  // Installing locks the window, starts the (checked) installer and ends the program.
  QTest::mouseClick(banner()->actionButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE(!root_->overlayHost()->overlays(OverlayHost::Layer::InstallLock).isEmpty());
  ORVO_WAIT_EQ_FOR(exits_, QList<int>{0}, 60000);
  ASSERT_EQ(launcher_->launches().size(), 1);
  EXPECT_EQ(launcher_->launches().first().arguments, DesktopUpdateInstaller::kSilentArguments);
  EXPECT_EQ(signatures_->asked.size(), 1);
}

TEST_F(UpdateBanner, AChecksumThatDiffersFailsTheDownloadAndOffersARetry) {
  const QByteArray installer(64 * 1024, 'i');
  backend::setDesktopInstaller(backend(), QStringLiteral("setup.exe"), installer);
  backend::Json manifest =
      backend::desktopUpdateManifestFor(backend(), QStringLiteral("99.0.0"), QStringLiteral("setup.exe"), installer, true);
  // Just the checksum is replaced. SHA-256 in hex has 64 digits, so 64 times `a` is well formed
  // and fails by its value, not by its shape.
  manifest["sha256"] = std::string(64, 'a');
  backend::setDesktopUpdateManifest(backend(), manifest);
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::available);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(banner() != nullptr && banner()->isVisible());
  // A mandatory manifest asks for the update; it still waits for the user.
  EXPECT_EQ(banner()->titleLabel()->text(), orvo::tr(QStringLiteral("pos.menu.update_required")));
  QTest::mouseClick(banner()->actionButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::error, 15000);
  // With no path in the state an install has no file to start; the launcher's empty list below
  // confirms that none was started.
  EXPECT_FALSE(container().read(desktopUpdateProvider).localInstallerPath.has_value());
  ORVO_WAIT_EQ(banner()->actionButton()->text(), orvo::tr(QStringLiteral("pos.menu.update_retry")));
  EXPECT_EQ(banner()->statusLabel()->text(), orvo::tr(QStringLiteral("pos.menu.update_failed")));
  EXPECT_TRUE(launcher_->launches().isEmpty());
}

TEST_F(UpdateBanner, ADownloadRunsToItsEndWhenTheSideMenuClosesMeanwhile) {
  const QByteArray installer(512 * 1024, 'i');
  backend::setDesktopInstaller(backend(), QStringLiteral("setup.exe"), installer);
  backend::setDesktopUpdateManifest(
      backend(), backend::desktopUpdateManifestFor(backend(), QStringLiteral("99.0.0"), QStringLiteral("setup.exe"), installer));
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::available);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(banner() != nullptr && banner()->isVisible());
  // Closing destroys the menu, and a QPointer turns null then, where a plain pointer would dangle.
  QPointer<PosSideMenu> menu(pos->sideMenu());
  backend().setDelay("GET", QStringLiteral("/downloads/{file}"), 500);
  ORVO_WAIT_TRUE(canTakeClick(banner()->actionButton()));
  QTest::mouseClick(banner()->actionButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::downloading);
  // The user closes the menu while the installer still comes: the download is the program's, not the menu's.
  menu->close();
  ORVO_WAIT_TRUE(menu.isNull());
  // The banner went with the menu, so from here the outcome is read from the provider.
  ORVO_WAIT_TRUE(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::readyToInstall);
  EXPECT_TRUE(container().read(desktopUpdateProvider).localInstallerPath.has_value());
}

TEST_F(UpdateBanner, AManualCheckWithoutAnUpdateSaysSo) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  // No manifest is set, so the check after sign-in ends in upToDate. Waiting for that keeps the
  // manual check below apart from the automatic one.
  ORVO_WAIT_TRUE(container().read(desktopUpdateProvider).phase == DesktopUpdatePhase::upToDate);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() != nullptr);
  // An automatic check that found nothing shows no banner.
  EXPECT_FALSE(banner()->isVisible());
  auto* row = pos->sideMenu()->findChild<DesktopVersionUpdateRow*>();
  ASSERT_NE(row, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(row->checkButton()));
  QTest::mouseClick(row->checkButton(), Qt::LeftButton);
  // The phase was upToDate before the click too and so proves nothing; the banner coming up does.
  ORVO_WAIT_TRUE(banner()->isVisible() && banner()->cardKind() == QStringLiteral("upToDate"));
  EXPECT_EQ(banner()->titleLabel()->text(), orvo::tr(QStringLiteral("pos.menu.update_up_to_date")));
}

}  // namespace
}  // namespace orvo
