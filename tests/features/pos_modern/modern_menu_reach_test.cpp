// The modern screen on small screens: every side-menu entry the user may use (the back office, the sales
// history and the cashier view among them) can be scrolled to and shows whole, so a click reaches it, and
// the rows of chips show whole chips, in both languages on a 1024 × 600 counter screen and a 420 × 860
// phone-sized window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>
#include <QWheelEvent>

#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_catalogue.h"
#include "features/pos/modern/pos_modern_side_menu.h"
#include "features/pos/modern/pos_modern_top_bar.h"
#include "modern_screen_harness.h"
#include "support/side_menu_pages.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

struct ReachCase {
  const char* language;
  QSize size;
};

void PrintTo(const ReachCase& c, std::ostream* out) {
  *out << c.language << " " << c.size.width() << "x" << c.size.height();
}

class ModernMenuReach : public test::ModernScreenHarness, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ModernMenuReach, EveryEntryScrollsIntoViewWholeAndTakesAClick) {
  test::allowSideMenuPages(backend().data());
  const QString language = QString::fromLatin1(GetParam().language);
  PosModernScreen* pos = openModernScreen(language, GetParam().size);
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() ==
                             std::ssize(test::kSideMenuPageKeys),
                     60000);
  ASSERT_TRUE(test::clickWhenReady(pos->topBar()->menuButton()));
  ORVO_WAIT_TRUE(test::firstShown<PosModernSideMenu>(window_.get()) != nullptr);
  PosModernSideMenu* menu = test::firstShown<PosModernSideMenu>(window_.get());
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  for (const char* name : {"posModernMenuChangeBranch", "posModernMenuTables", "posModernMenuManagement",
                           "posModernMenuSalesHistory", "posModernMenuCashierView", "posModernMenuUserInfo",
                           "posModernMenuSignOut"}) {
    SCOPED_TRACE(name);
    PosTileButton* entry = menu->entry(QLatin1String(name));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisibleTo(menu));
    test::scrollIntoView(entry);
    test::settleEvents();
    // Whole: the entry is as tall as it asks to be and no card or list around it cuts it.
    EXPECT_GE(entry->height(), entry->sizeHint().height());
    EXPECT_EQ(entry->visibleRegion().boundingRect(), entry->rect())
        << "shows " << entry->visibleRegion().boundingRect().height() << " of " << entry->height() << " px";
    EXPECT_TRUE(test::canTakeClick(entry));
  }
  saveScreenshot(QStringLiteral("modern/side-menu-%1-%2x%3")
                     .arg(language)
                     .arg(GetParam().size.width())
                     .arg(GetParam().size.height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModernMenuReach,
                         ::testing::Values(ReachCase{"en", {1024, 600}}, ReachCase{"ar", {1024, 600}},
                                           ReachCase{"en", {420, 860}}, ReachCase{"ar", {420, 860}}),
                         [](const auto& info) {
                           return std::string(info.param.language) + "_" + std::to_string(info.param.size.width());
                         });

// The rows of chips that scroll sideways (the top bar's tools, the catalogue's categories) show whole
// chips only, at the start and after a turn of the wheel; the search card's mode buttons and field read
// whole too.
class ModernWholeChips : public test::ModernScreenHarness, public ::testing::WithParamInterface<ReachCase> {};

::testing::AssertionResult wholeOrHidden(const QList<QWidget*>& chips) {
  for (QWidget* chip : chips) {
    if (!chip->isVisible()) continue;
    const QRect shown = chip->visibleRegion().boundingRect();
    if (!shown.isEmpty() && shown != chip->rect()) {
      return ::testing::AssertionFailure() << chip->objectName().toStdString() << " shows " << shown.width() << " of "
                                           << chip->width() << " px";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_P(ModernWholeChips, SidewaysRowsShowWholeChipsOnly) {
  const QString language = QString::fromLatin1(GetParam().language);
  PosModernScreen* pos = openModernScreen(language, GetParam().size);
  ASSERT_NE(pos, nullptr);
  PosModernTopBar* bar = pos->topBar();
  ORVO_WAIT_TRUE(bar->chip(QStringLiteral("order_type")) != nullptr);
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  QList<QWidget*> tools;
  for (const QString& id : bar->chipIds()) tools << bar->chip(id);
  auto* categories = pos->catalogue()->findChild<QScrollArea*>(QStringLiteral("posModernCategoryChips"));
  ASSERT_NE(categories, nullptr);
  QList<QWidget*> chips;
  for (PosTileButton* chip : categories->widget()->findChildren<PosTileButton*>()) chips << chip;
  ASSERT_FALSE(chips.isEmpty());
  EXPECT_TRUE(wholeOrHidden(tools));
  EXPECT_TRUE(wholeOrHidden(chips));
  // A turn of the wheel along each row.
  for (QScrollArea* row : {bar->findChild<QScrollArea*>(QStringLiteral("posModernChips")), categories}) {
    ASSERT_NE(row, nullptr);
    QWheelEvent wheel(QPointF(row->viewport()->rect().center()), row->viewport()->mapToGlobal(row->viewport()->rect().center()),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(row->viewport(), &wheel);
    test::settleEvents();
  }
  EXPECT_TRUE(wholeOrHidden(tools)) << "after a turn of the wheel";
  EXPECT_TRUE(wholeOrHidden(chips)) << "after a turn of the wheel";
  // The search card: its mode buttons, field and refresh button inside it, uncut.
  QWidget* search = pos->catalogue()->findChild<QWidget*>(QStringLiteral("posModernSearchRow"));
  ASSERT_NE(search, nullptr);
  QList<QWidget*> parts{pos->catalogue()->searchField(), pos->catalogue()->findChild<QWidget*>(QStringLiteral("posModernRefresh"))};
  for (QAbstractButton* mode : search->findChildren<QAbstractButton*>()) parts << mode;
  for (QWidget* part : parts) {
    ASSERT_NE(part, nullptr);
    if (!part->isVisible()) continue;
    EXPECT_EQ(part->visibleRegion().boundingRect(), part->rect()) << part->objectName().toStdString();
    EXPECT_GE(part->width(), std::min(part->sizeHint().width(), 36)) << part->objectName().toStdString();
  }
  EXPECT_GE(pos->catalogue()->searchField()->width(), 60);
  saveScreenshot(QStringLiteral("modern/whole-chips-%1-%2x%3")
                     .arg(language)
                     .arg(GetParam().size.width())
                     .arg(GetParam().size.height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModernWholeChips,
                         ::testing::Values(ReachCase{"en", {1024, 600}}, ReachCase{"ar", {1024, 600}},
                                           ReachCase{"en", {420, 860}}, ReachCase{"ar", {420, 860}},
                                           ReachCase{"en", {1366, 768}}, ReachCase{"ar", {1366, 768}}),
                         [](const auto& info) {
                           return std::string(info.param.language) + "_" + std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace orvo
