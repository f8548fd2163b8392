// The desktop update: version comparison, the manifest client and the installer download against the
// local back end, the installer's checks and how it is started, and the workflow's states.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "backend/routes/update_routes.h"
#include "core/services/desktop_update_api.h"
#include "core/services/desktop_update_installer.h"
#include "features/update/providers/desktop_update_provider.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"
#include "platform/system/app_directories.h"
#include "platform/system/code_signature_verifier.h"
#include "platform/system/fake_process_launcher.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::runTask;

// The rows fix the rules: a missing or non-numeric part counts as 0, a leading v in either case
// and outer spaces are dropped, and parts compare as numbers, so 0.9 comes before 0.10. A +5
// suffix ranks above the bare version, while -beta changes nothing.
TEST(CompareSemver, ReadsVersionsAsTheUpdateDoes) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"1.2", "1.2.0", 0},   {"v1.10.0", "1.9.9", 1}, {"1.2.3+5", "1.2.3", 1}, {"1.2.3-beta", "1.2.3", 0},
      {"", "0", 0},          {"  V2.0 ", "2", 0},     {"1.2.x", "1.2.0", 0},   {"0.9", "0.10", -1},
  };
  for (const Case& c : cases) {
    // The two version strings are printed with a failure, since the line number is the same for
    // every row.
    EXPECT_EQ(compareSemver(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " vs " << c.b;
  }
}

// The installed version stays 0.9.0 throughout; the offered version and the minimum move around
// it, to show that neither flag is worked out from the other.
TEST(EvaluateDesktopUpdate, NewerAndBelowTheMinimumAreApart) {
  DesktopUpdateInfo info;
  info.version = QStringLiteral("1.0.0");
  info.minVersion = QStringLiteral("1.0.0");
  const DesktopUpdateAvailability same = evaluateDesktopUpdate(QStringLiteral("0.9.0"), info);
  EXPECT_TRUE(same.updateAvailable);
  EXPECT_TRUE(same.belowMinimumVersion);
  // The offer now equals the installed 0.9.0 while the minimum is still 1.0.0, so there is nothing
  // newer to install and yet the program is too old.
  info.version = QStringLiteral("0.9.0");
  const DesktopUpdateAvailability minimumOnly = evaluateDesktopUpdate(QStringLiteral("0.9.0"), info);
  EXPECT_FALSE(minimumOnly.updateAvailable);
  EXPECT_TRUE(minimumOnly.belowMinimumVersion);
  // The minimum has to go before the last case: 0.9.0 would still be below 1.0.0 and the combined
  // check at the end would fail.
  info.minVersion.reset();
  info.version = QStringLiteral("0.8.0");
  const DesktopUpdateAvailability older = evaluateDesktopUpdate(QStringLiteral("0.9.0"), info);
  EXPECT_FALSE(older.updateAvailable || older.belowMinimumVersion);
}

// Checking and up to date are shown after a manual check but stay quiet otherwise. An error is
// shown if the check was manual or an update was already known, and the phases from available to
// installing need no manual check.
TEST(DesktopUpdateState, TheBannerShowsOnlyWhenThereIsSomethingToSay) {
  struct Case {
    DesktopUpdatePhase phase;
    bool availability;
    bool manual;
    bool shown;
  };
  const Case cases[] = {
      {DesktopUpdatePhase::idle, false, false, false},      {DesktopUpdatePhase::checking, false, false, false},
      {DesktopUpdatePhase::checking, false, true, true},    {DesktopUpdatePhase::upToDate, false, false, false},
      {DesktopUpdatePhase::upToDate, false, true, true},    {DesktopUpdatePhase::available, true, false, true},
      {DesktopUpdatePhase::downloading, true, false, true}, {DesktopUpdatePhase::readyToInstall, true, false, true},
      {DesktopUpdatePhase::installing, true, false, true},  {DesktopUpdatePhase::error, false, false, false},
      {DesktopUpdatePhase::error, false, true, true},       {DesktopUpdatePhase::error, true, false, true},
  };
  for (const Case& c : cases) {
    DesktopUpdateState state;
    state.phase = c.phase;
    state.checkedManually = c.manual;
    // A default value is enough here, because the cases differ in whether an availability is
    // present, not in what it holds.
    if (c.availability) state.availability = DesktopUpdateAvailability{};
    EXPECT_EQ(state.showBanner(), c.shown) << static_cast<int>(c.phase) << c.availability << c.manual;
  }
}

// --- the installer's own steps ---

class InstallerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    // The override is static and outlasts the fixture object, so TearDown must clear it or later
    // tests would be pointed at a deleted folder.
    AppDirectories::setOverride(AppDirectories(temp_.path(), temp_.path(), temp_.path()));
  }
  void TearDown() override { AppDirectories::setOverride(std::nullopt); }

  // The file is closed when it goes out of scope on return, so its bytes are on disk before the
  // caller uses the path. EXPECT is used because ASSERT cannot be used in a function that returns
  // a value.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(temp_.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Each call builds a new installer over the same launcher, verifier and exit list, so a test can
  // read the results after a temporary one is gone. The exit callback records the code instead of
  // ending the test process, and a variable missing from the map reads as a null string.
  DesktopUpdateInstaller installer(QMap<QString, QString> environment = {}) {
    return DesktopUpdateInstaller(launcher_, signatures_, [this](int code) { exits_.append(code); },
                                  [environment](const QString& name) { return environment.value(name); });
  }

  QTemporaryDir temp_;
  std::shared_ptr<FakeProcessLauncher> launcher_ = std::make_shared<FakeProcessLauncher>();
  std::shared_ptr<FakeCodeSignatureVerifier> signatures_ = std::make_shared<FakeCodeSignatureVerifier>();
  QList<int> exits_;
};

TEST_F(InstallerTest, TheFileNameKeepsOnlySafeCharacters) {
  // The space and the slash each become an underscore, while dots, hyphens and underscores stay.
  // Replacing the slash keeps a version from adding a folder to the path.
  const QString path = installer().prepareDownloadPath(QStringLiteral("1.2 beta/3_x-Y"));
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("OrvoPos-Setup-1.2_beta_3_x-Y.exe"));
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(temp_.path()).absoluteFilePath());
}

TEST_F(InstallerTest, TheChecksumMustMatchAndBePublished) {
  const QByteArray bytes("installer bytes");
  const QString path = writeFile(QStringLiteral("setup.exe"), bytes);
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  // Outer spaces and upper-case hex digits in the published value must not cause a refusal.
  EXPECT_NO_THROW(installer().verifySha256(path, QStringLiteral("  ") + digest.toUpper() + QStringLiteral(" ")));
  // This value has the 64 characters of a SHA-256 digest in hex, so it stands for a mismatch
  // rather than a malformed checksum.
  EXPECT_THROW(installer().verifySha256(path, QString(64, QLatin1Char('0'))), DesktopUpdateInstallerError);
  // No published checksum never matches: an installer without one is never run.
  EXPECT_THROW(installer().verifySha256(path, QString()), DesktopUpdateInstallerError);
  // The digest passed is the right one for the bytes, so the missing file is what fails; the catch
  // is there to read the message.
  try {
    installer().verifySha256(QDir(temp_.path()).filePath(QStringLiteral("missing.exe")), digest);
    FAIL() << "a missing file was accepted";
  } catch (const DesktopUpdateInstallerError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Installer file missing"));
  }
}

TEST_F(InstallerTest, ASignedInstallerStartsSilentlyFromItsFolderAfterTheRelaunchScript) {
  const QString path = writeFile(QStringLiteral("OrvoPos-Setup-2.0.exe"), "MZ");
  // The apostrophe in the user's folder would end a single-quoted PowerShell string, which makes
  // it a good probe for a path pasted into the command text.
  DesktopUpdateInstaller setup =
      installer({{QStringLiteral("LOCALAPPDATA"), QStringLiteral("C:\\Users\\o'brien\\AppData\\Local")},
                 {QStringLiteral("WINDIR"), QStringLiteral("D:\\Win")}});
  runTask(setup.runSilentInstallerAndExit(path));
  EXPECT_EQ(signatures_->asked, QStringList{path});
  // The size is asserted because both entries are indexed below. The relaunch script comes first,
  // then the installer.
  ASSERT_EQ(launcher_->launches().size(), 2);
  const FakeProcessLauncher::Launch& script = launcher_->launches()[0];
  // PowerShell is started by its full path under WINDIR, here D:\Win, rather than by a bare name
  // looked up on the search path.
  EXPECT_EQ(script.program, QStringLiteral("D:\\Win\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"));
  EXPECT_EQ(script.arguments.mid(0, 6), (QStringList{"-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden",
                                                      "-Command"}));
  // The script's text is fixed; the program's path reaches it in the environment, never in the text.
  EXPECT_EQ(script.arguments.value(6), DesktopUpdateInstaller::relaunchScript());
  EXPECT_FALSE(script.arguments.value(6).contains(QStringLiteral("o'brien")));
  EXPECT_TRUE(script.environment.value(DesktopUpdateInstaller::kRelaunchPathVariable).contains(QStringLiteral("o'brien")));
  EXPECT_TRUE(script.environment.value(DesktopUpdateInstaller::kRelaunchPathVariable).endsWith(QStringLiteral("pos.exe")));
  const FakeProcessLauncher::Launch& setupRun = launcher_->launches()[1];
  EXPECT_EQ(setupRun.arguments, DesktopUpdateInstaller::kSilentArguments);
  EXPECT_EQ(setupRun.workingDirectory, QFileInfo(path).absolutePath());
  // The installer must be detached, since it has to go on running after this program exits.
  EXPECT_TRUE(setupRun.detached);
  EXPECT_EQ(exits_, QList<int>{0});
}

// With no LOCALAPPDATA the relaunch script is left out, and the single launch is the installer
// itself: losing the relaunch must not block the update.
TEST_F(InstallerTest, WithoutLocalAppDataTheInstallerStillStarts) {
  const QString path = writeFile(QStringLiteral("OrvoPos-Setup-2.0.exe"), "MZ");
  runTask(installer().runSilentInstallerAndExit(path));
  ASSERT_EQ(launcher_->launches().size(), 1);
  EXPECT_EQ(launcher_->launches()[0].arguments, DesktopUpdateInstaller::kSilentArguments);
}

TEST_F(InstallerTest, AnInstallerWithoutAValidSignatureNeverStarts) {
  const QString path = writeFile(QStringLiteral("OrvoPos-Setup-2.0.exe"), "MZ");
  signatures_->answer = QStringLiteral("the file is not signed");
  // LOCALAPPDATA is set so that the relaunch script would be due too; the empty launch list then
  // shows that the signature is checked before either process starts.
  EXPECT_THROW(runTask(installer({{QStringLiteral("LOCALAPPDATA"), QStringLiteral("C:\\x")}}).runSilentInstallerAndExit(path)),
               DesktopUpdateInstallerError);
  EXPECT_TRUE(launcher_->launches().isEmpty());
  EXPECT_TRUE(exits_.isEmpty());
  // The platform's own check refuses every file where it cannot check one.
#ifndef Q_OS_WIN
  EXPECT_TRUE(SystemCodeSignatureVerifier().refusal(path).has_value());
#endif
}

// --- the manifest and the download over the local back end ---

class UpdateApiTest : public test::LocalBackendFixture {
protected:
  void SetUp() override {
    // The base fixture goes first, because the next line reads the back end's origin.
    LocalBackendFixture::SetUp();
    test::pointAtBackend(backend().origin());
    ASSERT_TRUE(temp_.isValid());
    net::HttpClientOptions options;
    options.baseUrl = [] { return QString(); };
    api_ = std::make_shared<DesktopUpdateApi>(std::make_shared<net::HttpClient>(options));
  }
  void TearDown() override {
    // This permission is static, so it is withdrawn here even when a test stops halfway; otherwise
    // later tests would accept plain http.
    DesktopUpdateApi::allowLoopbackHttpForTesting(false);
    test::forgetBackend();
    LocalBackendFixture::TearDown();
  }

  QTemporaryDir temp_;
  std::shared_ptr<DesktopUpdateApi> api_;
};

const QString kManifest = QStringLiteral("/api/pos/desktop/update");

// No content, a 404 and a manifest without a download address all mean that no update is offered,
// and give an empty result. A 403 or a 500 throws, so a failed check is not mistaken for being up
// to date.
TEST_F(UpdateApiTest, TheManifestAnswers) {
  EXPECT_FALSE(runTask(api_->fetchLatest()).has_value());  // 204 while nothing is published
  // A planned failure serves one request, so each fetch that should fail has its own set just
  // before it.
  backend().failNext("GET", kManifest, 404);
  EXPECT_FALSE(runTask(api_->fetchLatest()).has_value());
  backend().failNext("GET", kManifest, 403);
  try {
    runTask(api_->fetchLatest());
    FAIL() << "403 was accepted";
  } catch (const DesktopUpdateApiException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Update check failed (403)"));
  }
  backend().failNext("GET", kManifest, 500);
  EXPECT_THROW(runTask(api_->fetchLatest()), DesktopUpdateApiException);

  backend::setDesktopUpdateManifest(backend(), backend::Json{{"version", "2.0.0"}, {"download_url", ""}});
  EXPECT_FALSE(runTask(api_->fetchLatest()).has_value());  // no download address: nothing published
  backend::setDesktopUpdateManifest(
      backend(), backend::desktopUpdateManifestFor(backend(), QStringLiteral("2.0.0"), QStringLiteral("setup.exe"), "MZ",
                                                   true, QStringLiteral("1.5")));
  const std::optional<DesktopUpdateInfo> info = runTask(api_->fetchLatest());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->version, QStringLiteral("2.0.0"));
  EXPECT_TRUE(info->mandatory);
  EXPECT_EQ(info->minVersion, QStringLiteral("1.5"));
}

TEST_F(UpdateApiTest, TheInstallerComesOnlyOverHttps) {
  QByteArray bytes(300 * 1024, 'x');
  backend::setDesktopInstaller(backend(), QStringLiteral("setup.exe"), bytes);
  const QString url = backend().origin() + QStringLiteral("/downloads/setup.exe");
  const QString path = QDir(temp_.path()).filePath(QStringLiteral("setup.exe"));
  EXPECT_FALSE(DesktopUpdateApi::isAllowedDownloadUrl(url));
  EXPECT_TRUE(DesktopUpdateApi::isAllowedDownloadUrl(QStringLiteral("https://updates.example/setup.exe")));
  EXPECT_FALSE(DesktopUpdateApi::isAllowedDownloadUrl(QStringLiteral("ftp://updates.example/setup.exe")));
  EXPECT_THROW(runTask(api_->downloadInstaller(net::CancelToken(), url, {}, path)), DesktopUpdateApiException);
  // The refusal must come before any network traffic: either no request was made, or the last one
  // was not for a download.
  EXPECT_TRUE(backend().requests().empty() || !backend().requests().back().path.contains(QStringLiteral("/downloads/")));

  // The local back end speaks plain http on this machine: the tests open that door, and only for it.
  DesktopUpdateApi::allowLoopbackHttpForTesting(true);
  QList<double> progress;
  runTask(api_->downloadInstaller(net::CancelToken(), url, [&progress](double p) { progress << p; }, path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
  // Checked before last() is called, which must not be used on an empty list. The final report has
  // to be 1.0, so progress is a fraction and not a percentage.
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_DOUBLE_EQ(progress.last(), 1.0);
  // Nothing of the session travels with the download.
  for (const auto& request : backend().requests()) {
    if (!request.path.contains(QStringLiteral("/downloads/"))) continue;
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(request.hasHeader("X-Company-ID"));
  }

  // A cancelled download ends with the client's own cancellation.
  net::CancelToken token;
  // The token is cancelled before the download starts, so the outcome does not depend on timing.
  token.cancel();
  try {
    runTask(api_->downloadInstaller(token, url, {}, path));
    FAIL() << "a cancelled download ended";
  } catch (const net::HttpError& error) {
    EXPECT_EQ(error.kind(), net::HttpErrorKind::Cancel);
  }
}

}  // namespace
}  // namespace orvo
