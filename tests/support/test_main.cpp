// Shared entry of every test executable: an offscreen Qt application with the shipped fonts loaded,
// so widget tests and rasters never depend on the machine's display or fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

#include "support/test_paths.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir fonts(orvo::test::sourcePath(QStringLiteral("assets/fonts")));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(fonts.filePath(name));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
