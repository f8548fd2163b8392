// Shared entry of every test executable: an offscreen Qt application with the shipped fonts loaded,
// so widget tests and rasters never depend on the machine's display or fonts, and the program's folders
// (the local databases among them) in a temporary folder of the run, never the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>

#include "platform/system/app_directories.h"
#include "support/test_paths.h"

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
  return RUN_ALL_TESTS();
}
