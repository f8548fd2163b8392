// The modern order tab chips change between the active and the muted look with a short eased blend: the
// chip that becomes active and the one that stops being active start from their old colours and end in
// their new ones; a chip whose state stays, and a tab that is new, take their look at once.
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QVariantAnimation>

#include "features/pos/modern/pos_modern_order_tabs_bar.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/ui/look.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

QList<PosOrderTab> tabsWithIds(const QStringList& ids) {
  QList<PosOrderTab> tabs;
  for (const QString& id : ids) tabs << PosOrderTab{id, {}};
  return tabs;
}

bool changing(PosTileButton* chip) {
  return chip->toneAnimation() && chip->toneAnimation()->state() == QAbstractAnimation::Running;
}

TEST(ModernOrderTabsLook, AChipThatTurnsActiveOrMutedEasesIntoItsNewLookOver140Ms) {
  PosModernOrderTabsBar bar;
  bar.resize(600, 36);
  bar.show();
  const QList<PosOrderTab> tabs = tabsWithIds({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  bar.setTabs(tabs, QStringLiteral("a"), 10);
  for (PosTileButton* chip : bar.chips()) EXPECT_FALSE(changing(chip)) << "the first look is taken at once";

  bar.setTabs(tabs, QStringLiteral("b"), 10);
  const ColorTokens colors = lookTokens(lookOf(&bar)).colors;
  const struct {
    int chip;
    bool changes;
    QColor from;
    QColor to;
  } cases[] = {
      {0, true, colors.primary, colors.surface},   // was active
      {1, true, colors.surface, colors.primary},   // becomes active
      {2, false, colors.surface, colors.surface},  // stays muted
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chip);
    PosTileButton* chip = bar.chips().at(c.chip);
    EXPECT_EQ(changing(chip), c.changes);
    EXPECT_EQ(chip->shownColors().background, c.from);
    if (c.changes) {
      ASSERT_NE(chip->toneAnimation(), nullptr);
      EXPECT_EQ(chip->toneAnimation()->duration(), 140);
      EXPECT_EQ(chip->toneAnimation()->easingCurve().type(), QEasingCurve::OutCubic);
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chip);
    ORVO_WAIT_EQ(bar.chips().at(c.chip)->shownColors().background, c.to);
  }

  // A tab opened as the active one shows its look at once.
  bar.setTabs(tabsWithIds({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}),
              QStringLiteral("d"), 10);
  EXPECT_FALSE(changing(bar.chips().at(3)));
  EXPECT_EQ(bar.chips().at(3)->shownColors().background, colors.primary);
  EXPECT_TRUE(changing(bar.chips().at(1)));
}

}  // namespace
}  // namespace orvo
