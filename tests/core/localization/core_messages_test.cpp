// Failure texts of the core services as the user gets them, in Arabic: translated, never English and
// never a raw translation key.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/auth/access_rules.h"
#include "core/models/pos_template_preview.h"
#include "core/models/user_access.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/print_render_error.h"
#include "core/printing/template_html_page.h"
#include "core/printing/windows_spooler_service.h"
#include "core/services/pos_terminals_api.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/http_client.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "platform/system/fake_print_queues.h"
#include "support/qcoro_test.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// The text a failure shows, as the screens take it from a thrown failure.
QString shownFailure(const std::function<void()>& action) {
  // A render error carries its own text and is caught ahead of the general handler, which leaves
  // finding the text to ApiJson::messageFor.
  try {
    action();
  } catch (const PrintRenderError& error) {
    return error.message();
  } catch (const std::exception& error) {
    // The fallback is in Latin letters on purpose of the check below: a failure that brings no
    // text of its own shows it and fails the test.
    return ApiJson::messageFor(error, QStringLiteral("<fallback>"));
  }
  // An action that stops failing also yields Latin text, so its case cannot pass unnoticed.
  return QStringLiteral("<no failure>");
}

// Builds one table block of identical three-cell rows; the row count alone decides whether the
// renderer refuses it.
PosTemplatePreview tableWithRows(int rows) {
  Json lines = Json::array();
  for (int i = 0; i < rows; ++i) lines.push_back(Json{{"cells", Json::array({"1", "Item", "5.00"})}});
  PosTemplatePreview preview;
  preview.blocks.push_back(Json{{"type", "table"}, {"rows", lines}});
  return preview;
}

// Puts all the lines into a single text block, so the page grows in height without any table rows.
PosTemplatePreview textOfLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "line\n";
  PosTemplatePreview preview;
  preview.blocks.push_back(Json{{"type", "text"}, {"text", lines}});
  return preview;
}

// Keeps the session in memory and gives it a company and a branch, so that the device id is the
// one thing left out in the case that uses it.
std::shared_ptr<SessionStorage> sessionAtBranch() {
  auto session = std::make_shared<SessionStorage>(PreferenceStore::inMemory(), std::make_shared<InMemorySecretStore>());
  session->saveCompanyId(QStringLiteral("1"));
  session->saveBranchId(QStringLiteral("1"));
  return session;
}

// Runs its test with the shared loader in Arabic. Choosing Arabic also turns the application's
// layout direction, so TearDown puts back both the language and the direction for whatever runs
// next in the process.
class CoreMessagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TranslationLoader::instance().load(test::sourcePath(QStringLiteral("assets")));
    TranslationLoader::instance().setLanguage(TranslationLoader::kArabic);
  }
  void TearDown() override {
    TranslationLoader::instance().setLanguage(TranslationLoader::kEnglish);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  }
};

TEST_F(CoreMessagesTest, FailureTextsReachTheUserInArabic) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A regular file cannot hold other files, so blocked/prefs.json cannot be written. Unlike a
  // folder without write permission, this also stops an administrator account.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));  // a file where the preference folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  struct Case {
    const char* name;
    // A function and not a finished text, so each failure is provoked inside the loop, under its
    // own trace. Cases that need dir capture it by reference; it is declared before them and lives
    // until the test ends.
    std::function<QString()> shown;
    QString detail;  // a part of the text that is not language: an argument it carries
  };
  const std::vector<Case> cases = {
      {"an HTML receipt too long to print",
       [] {
         // 400 paragraphs of 64-pixel text come to 25,600 pixels by font size alone, before any
         // spacing.
         const QString html = QStringLiteral("<p style=\"font-size:64px\">x</p>").repeated(400);
         return shownFailure([&] { (void)TemplateHtmlPage::renderEscPos(html, 80); });
       },
       {}},
      {"a receipt template with too many rows",
       [] {
         // The renderer hands back a task; running it to its end here lets its exception surface
         // inside shownFailure.
         return shownFailure([] { (void)test::runTask(PosTemplatePreviewPngRenderer::renderEscPos(tableWithRows(30000), 80)); });
       },
       {}},
      {"a receipt template page too tall",
       [] { return shownFailure([] { (void)test::runTask(PosTemplatePreviewPngRenderer::render(textOfLines(9000), 80)); }); },
       {}},
      {"a session that cannot be saved",
       [&] {
         SessionStorage session(PreferenceStore::open(dir.filePath(QStringLiteral("blocked/prefs.json"))),
                                std::make_shared<InMemorySecretStore>());
         // Only the save runs inside shownFailure. Opening the store on the blocked path happens
         // outside it, so an exception there would fail the test instead of being turned into a
         // text.
         return shownFailure([&] { session.saveCompanyId(QStringLiteral("3")); });
       },
       QStringLiteral("company_id")},
      {"registering a device without an id",
       [] {
         PosTerminalsApi terminals(std::make_shared<net::HttpClient>(), sessionAtBranch(), [] { return QString(); });
         return shownFailure([&] { (void)test::runTask(terminals.registerTerminal(QStringLiteral("Counter"))); });
       },
       {}},
      {"a record without an id", [] { return shownFailure([] { (void)resource::idSegment(QString()); }); }, {}},
      {"a Windows print queue that never answers",
       [] {
         auto queues = std::make_shared<FakePrintQueues>(QStringList{QStringLiteral("Counter")});
         queues->setStalled(true);
         // The stalled queue never answers, so the short limits end the wait after a fraction of a
         // second.
         const WindowsSpoolerService spooler(queues, {.rawJob = 200ms, .pngJob = 200ms, .listing = 200ms});
         // This failure is returned in the result and not thrown, so shownFailure is not needed. A
         // missing message becomes an empty string, which then fails the check for Arabic letters.
         return test::runTask(spooler.sendRawBytes(QStringLiteral("Counter"), "x")).message.value_or(QString());
       },
       {}},
      {"access that has not loaded", [] { return describeUserAccess(UserAccess{}); }, {}},
  };

  // The range runs from hamza to yeh. Arabic-Indic digits lie outside it, so a text made of
  // numbers alone does not pass as Arabic.
  static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0621}-\\x{064A}]"));
  static const QRegularExpression latinLetter(QStringLiteral("[A-Za-z]"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shown = c.shown();
    EXPECT_TRUE(shown.contains(arabicLetter)) << shown.toStdString();
    if (!c.detail.isEmpty()) {
      EXPECT_TRUE(shown.contains(c.detail)) << shown.toStdString();
    }
    // Neither English nor a key: no Latin letter beside the argument it carries.
    QString language = shown;
    // Only the argument is taken out, so company_id may appear in the text while any other Latin
    // word, or a raw dotted key, still leaves letters behind.
    if (!c.detail.isEmpty()) language.remove(c.detail);
    EXPECT_FALSE(language.contains(latinLetter)) << shown.toStdString();
  }
}

}  // namespace
}  // namespace orvo
