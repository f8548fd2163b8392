/*
 * Checks that the folders can be replaced for the whole program and restored again.
 */
#include "platform/system/app_directories.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(AppDirectories, OverrideReplacesAndResetRestoresTheStandardFolders) {
  const AppDirectories standard = AppDirectories::standard();
  EXPECT_FALSE(standard.documentsDir().isEmpty());
  EXPECT_FALSE(standard.tempDir().isEmpty());
  EXPECT_FALSE(standard.appDataDir().isEmpty());

  // The override is static state shared by everything that calls current(), so it lasts beyond
  // this test unless it is cleared.
  AppDirectories::setOverride(AppDirectories(QStringLiteral("/t/docs"), QStringLiteral("/t/tmp"),
                                             QStringLiteral("/t/data")));
  EXPECT_EQ(AppDirectories::current().documentsDir(), QStringLiteral("/t/docs"));
  EXPECT_EQ(AppDirectories::current().tempDir(), QStringLiteral("/t/tmp"));
  EXPECT_EQ(AppDirectories::current().appDataDir(), QStringLiteral("/t/data"));

  // An empty optional clears the override; current() then answers with the standard folders again.
  AppDirectories::setOverride(std::nullopt);
  EXPECT_EQ(AppDirectories::current().appDataDir(), standard.appDataDir());
}

}  // namespace
}  // namespace orvo
