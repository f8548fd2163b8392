// The modern selling screen's plain rules: the split's bounds, the grid's columns, the cart's initials,
// quantity texts and typed quantities, and the top bar's chips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/settings/models/print_job_setting.h"
#include "features/pos/modern/pos_modern_rules.h"

namespace orvo {
namespace {

TEST(ModernRules, SplitBoundsByWorkingWidth) {
  struct Case {
    double working;
    bool narrow;
    double cartMin, cartMax, catalogueMin;
  };
  const Case cases[] = {
      {1000, false, 280, 550, 360},  // wide: 0.55 × 1000 caps the maximum
      {1400, false, 280, 560, 360},
      {500, true, 190, 220, 220},    // narrow: 0.44 × 500 caps the maximum
      // Below ~421 the rule's bounds cross: the cart may take a slim line's 250 while the catalogue keeps
      // 140, and never less than its lower bound and 24 more.
      {396, true, 160, 250, 146},    // a window 420 wide
      {421, false, 160, 250, 171},
      {320, false, 160, 184, 136},
      {320, true, 160, 184, 136},
      {422, false, 160.36, 232.1, 261.64},  // the rule's own bounds again
  };
  for (const Case& c : cases) {
    const PosModernSplitBounds b = posModernSplitBoundsForWorking(c.working, c.narrow);
    SCOPED_TRACE(testing::Message() << c.working << (c.narrow ? " narrow" : " wide"));
    EXPECT_NEAR(b.cartMin, c.cartMin, 0.01);
    EXPECT_NEAR(b.cartMax, c.cartMax, 0.01);
    EXPECT_NEAR(b.catalogueMin, c.catalogueMin, 0.01);
    // Whatever the width, the cart's range is never empty.
    EXPECT_LE(b.cartMin, b.cartMax);
  }
}

TEST(ModernRules, TheCartWidthStaysInsideTheBoundsEvenWhereTheRuleCrosses) {
  for (double working = 0; working <= 700; working += 7) {
    for (bool narrow : {false, true}) {
      const PosModernSplitBounds b = posModernSplitBoundsForWorking(working, narrow);
      for (double wished : {0.0, 100.0, 380.0, 2000.0}) {
        const double width = posModernCartWidth(wished, b);
        EXPECT_GE(width, b.cartMin);
        EXPECT_LE(width, b.cartMax);
      }
    }
  }
  const PosModernSplitBounds wide = posModernSplitBoundsForWorking(1000, false);
  EXPECT_EQ(posModernCartWidth(kPosModernCartStartWidth, wide), 380);
  EXPECT_EQ(posModernCartWidth(std::numeric_limits<double>::quiet_NaN(), wide), 280);
  EXPECT_EQ(posModernCartWidth(380, posModernSplitBoundsForWorking(500, true)), 220);
  // The area's margins and gaps come off before the working width: 1040 wide is 1000 of work.
  EXPECT_EQ(posModernSplitBounds(1040, false).workingWidth, 1000);
  EXPECT_EQ(posModernSplitBounds(524, true).workingWidth, 500);
}

TEST(ModernRules, BreakpointsAreStrict) {
  EXPECT_FALSE(posModernCondensed(980));
  EXPECT_TRUE(posModernCondensed(979));
  EXPECT_FALSE(posModernNarrow(900));
  EXPECT_TRUE(posModernNarrow(899));
}

TEST(ModernRules, GridColumnsBySettings) {
  struct Case {
    int columns, percent, expected;
  };
  const Case cases[] = {{6, 100, 6}, {6, 150, 4}, {6, 70, 9}, {1, 100, 2}, {20, 50, 12}, {5, 200, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(posModernGridColumns(c.columns, c.percent), c.expected) << c.columns << " at " << c.percent << " %";
  }
}

TEST(ModernRules, Initials) {
  const std::pair<std::optional<QString>, QString> cases[] = {
      {QStringLiteral("Mohammed"), QStringLiteral("MO")},
      {QStringLiteral("a"), QStringLiteral("A")},
      {QStringLiteral("  Ali   Hassan  Saleh "), QStringLiteral("AH")},
      {QStringLiteral("محمد علي"), QStringLiteral("مع")},
      {std::nullopt, QStringLiteral("WI")},
      {QString(), QStringLiteral("WI")},
      {QStringLiteral("   "), QStringLiteral("WI")},
  };
  for (const auto& [name, initials] : cases) EXPECT_EQ(posModernInitials(name), initials) << name.value_or("(none)").toStdString();
}

TEST(ModernRules, QuantityTexts) {
  EXPECT_EQ(posModernQuantityText(3.0), QStringLiteral("3"));
  EXPECT_EQ(posModernQuantityText(2.5), QStringLiteral("2.50"));
  EXPECT_EQ(posModernQuantityText(0.333), QStringLiteral("0.33"));
  // Thirty digits typed in the quantity field: written out, not wrapped to a negative number.
  EXPECT_EQ(posModernQuantityText(1e30), QStringLiteral("1000000000000000019884624838656"));
}

TEST(ModernRules, TypedQuantities) {
  struct Case {
    const char* typed;
    bool fractional;
    const char* kept;
  };
  const Case kept[] = {{"1.5", true, "1.5"},         {"2.1234567", true, "2.123456"}, {"1,5", true, "1"},
                       {"1.5", false, "1"},          {"12a3", true, "12"},           {"1..2", true, "1."},
                       {"٣", true, ""},              {".5", true, ".5"}};
  for (const Case& c : kept) {
    EXPECT_EQ(posModernQuantityInput(QString::fromUtf8(c.typed), c.fractional), QString::fromUtf8(c.kept)) << c.typed;
  }
  EXPECT_EQ(posModernCommittedQuantity(QStringLiteral("1.5"), true), 1.5);
  EXPECT_EQ(posModernCommittedQuantity(QStringLiteral("2.5"), false), 3.0);  // halves away from zero
  EXPECT_EQ(posModernCommittedQuantity(QStringLiteral("0.4"), false), 1.0);
  EXPECT_EQ(posModernCommittedQuantity(QStringLiteral("0"), true), std::nullopt);
  EXPECT_EQ(posModernCommittedQuantity(QString(), true), std::nullopt);
  EXPECT_EQ(posModernCommittedQuantity(QStringLiteral(" 2 "), true), 2.0);
}

TEST(ModernRules, ChipsInFixedOrderFollowingThePrintJobs) {
  AppSettings settings = AppSettings::builtIn();
  QList<PrintJobSetting> jobs = PrintJobSetting::defaultJobs();
  for (PrintJobSetting& job : jobs) {
    PrinterConfig config = job.config;
    if (job.id == QLatin1String(PrintJobSetting::kReceipt)) config.openCashDrawer = true;
    job = job.copyWith({.enabled = true, .config = config});
  }
  // Listed in another order, shown in the fixed one.
  settings = settings.copyWith({.buttonBarActions = QStringList{QStringLiteral("last_kot"), QStringLiteral("customer"),
                                                                QStringLiteral("cash_drawer"), QStringLiteral("waiter"),
                                                                QStringLiteral("last_order"), QStringLiteral("transactions"),
                                                                QStringLiteral("discount"), QStringLiteral("other")},
                                 .printJobs = jobs});
  const QList<QString> all = posModernToolbarOrder();
  EXPECT_EQ(posModernEnabledToolbarActions(settings, true), all);
  // A user who may not sell is not offered the drawer.
  EXPECT_FALSE(posModernEnabledToolbarActions(settings, false).contains(QStringLiteral("cash_drawer")));

  const auto without = [&](const char* id, bool drawerOption) {
    QList<PrintJobSetting> changed = jobs;
    for (PrintJobSetting& job : changed) {
      if (job.id == QLatin1String(id)) {
        PrinterConfig config = job.config;
        config.openCashDrawer = drawerOption;
        job = job.copyWith({.enabled = false, .config = config});
      }
    }
    return posModernEnabledToolbarActions(settings.copyWith({.printJobs = changed}), true);
  };
  // The receipt job off (its printer still opens the drawer): no last order.
  QList<QString> expected = all;
  expected.removeAll(QStringLiteral("last_order"));
  EXPECT_EQ(without(PrintJobSetting::kReceipt, true), expected);
  // ... and without the drawer option the drawer goes too.
  expected.removeAll(QStringLiteral("cash_drawer"));
  EXPECT_EQ(without(PrintJobSetting::kReceipt, false), expected);
  expected = all;
  expected.removeAll(QStringLiteral("last_kot"));
  EXPECT_EQ(without(PrintJobSetting::kKitchenTicket, false), expected);
}

}  // namespace
}  // namespace orvo
