// Shared entry of every test executable: an offscreen Qt application with the shipped fonts loaded,
// so widget tests and rasters never depend on the machine's display or fonts, and the program's folders
// (the local databases among them) in a temporary folder of the run, never the user's own.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>

#include "platform/system/app_directories.h"
#include "support/test_paths.h"

namespace {

// What a test leaves queued (a wake-up for work whose owner the test destroyed, a deferred delete) runs
// when the test ends, so it finishes with its own test instead of inside the next one or never.
class FlushEventsAfterEachTest final : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (int round = 0; round < 8; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) break;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir fonts(orvo::test::sourcePath(QStringLiteral("assets/fonts")));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(fonts.filePath(name));
  }
  const QTemporaryDir folders;
  if (!folders.isValid()) return 1;
  const QString documents = folders.filePath(QStringLiteral("documents"));
  const QString temporary = folders.filePath(QStringLiteral("temp"));
  const QString appData = folders.filePath(QStringLiteral("app_data"));
  for (const QString& folder : {documents, temporary, appData}) QDir().mkpath(folder);
  orvo::AppDirectories::setOverride(orvo::AppDirectories(documents, temporary, appData));
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FlushEventsAfterEachTest);
  return RUN_ALL_TESTS();
}
