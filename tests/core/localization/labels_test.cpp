/*
 * Checks the functions that turn keys, custom titles and column widths into the labels a screen
 * shows. Many of them build a dotted key and look it up in the translation loader, so the fixture
 * loads the translation files and selects English first. The waiter labels try the caller's own
 * title before the translated one.
 */
#include "core/localization/labels.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/l10n/translation_loader.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

class LabelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    TranslationLoader::instance().load(test::sourcePath(QStringLiteral("assets")));
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  }
  // One test switches to Arabic, which also turns the application's layout direction.
  void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

TEST_F(LabelsTest, TruncateColumnLabelKeepsWhatFits) {
  struct Case {
    double width;
    QString expected;
  };
  const QString label = QStringLiteral("Description");  // 11 letters
  const Case cases[] = {
      {60, "Descr..."}, {30, "Des..."}, {4, "D..."}, {200, "Description"}, {79.5, "Description"}, {79, "Descrip..."},
  };
  // All eleven letters fit at 79.5 but not at 79, where seven letters and three dots remain. Even
  // at width 4 one letter stays in front of the dots.
  for (const Case& c : cases) EXPECT_EQ(truncateColumnLabel(label, c.width), c.expected) << c.width;
  EXPECT_EQ(truncateColumnLabel(QString(), 4), QString());
}

TEST_F(LabelsTest, WaiterTitlesFallBackToTheStandardLabels) {
  struct Case {
    std::optional<QString> title;
    QString role;
    QString nav;
  };
  const Case cases[] = {
      {std::nullopt, "Waiter", "Waiters"},
      {QStringLiteral("   "), "Waiter", "Waiters"},
      {QStringLiteral("  Captain "), "Captain", "Captain"},
  };
  // A custom title is trimmed and then serves for both role and navigation, so Captain gets no
  // plural; only the standard label has a separate one.
  for (const Case& c : cases) {
    EXPECT_EQ(waiterRoleTitle(c.title), c.role);
    EXPECT_EQ(waiterNavLabel(c.title), c.nav);
    EXPECT_EQ(managementSectionTitle(QStringLiteral("waiters"), c.title), c.nav);
    // The section is called waiters, yet its button takes the singular role.
    EXPECT_EQ(toolbarLabel(QStringLiteral("waiters"), QStringLiteral("new"), c.title), QStringLiteral("New ") + c.role);
  }
  TranslationLoader::instance().setLanguage(QStringLiteral("ar"));
  // The standard label is looked up at each call, so it follows a language switched in between.
  EXPECT_EQ(waiterRoleTitle(QStringLiteral(" ")), u"النادل"_qs);
}

TEST_F(LabelsTest, PatternsBuildTheirKeys) {
  // Keys the translation files do not hold show as themselves, which shows the pattern.
  EXPECT_EQ(commonLabel(QStringLiteral("x")), QStringLiteral("common.x"));
  EXPECT_EQ(cashierViewLabel(QStringLiteral("x")), QStringLiteral("cashier_view.x"));
  EXPECT_EQ(salesHistoryLabel(QStringLiteral("x")), QStringLiteral("sales_history.x"));
  EXPECT_EQ(companyLabel(QStringLiteral("x")), QStringLiteral("management.company.x"));
  EXPECT_EQ(panelLabel(QStringLiteral("x")), QStringLiteral("management.panels.x"));
  EXPECT_EQ(usersSecurityLabel(QStringLiteral("x")), QStringLiteral("management.users_security.x"));
  EXPECT_EQ(tableColumnLabel(QStringLiteral("t"), QStringLiteral("c")), QStringLiteral("tables.t.c"));
  EXPECT_EQ(toolbarLabel(QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("management.toolbars.x.y"));
  EXPECT_EQ(managementNavLabel(QStringLiteral("x"), std::nullopt), QStringLiteral("management.nav.x"));
  // A key the files do hold gives its text, which shows that the patterns above went through the
  // lookup.
  EXPECT_EQ(commonLabel(QStringLiteral("loading")), QStringLiteral("Loading…"));
}

}  // namespace
}  // namespace orvo
