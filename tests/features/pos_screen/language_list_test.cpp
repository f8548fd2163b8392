// The language list of the side menu opens with both of its languages in view, in English and Arabic.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>

#include "features/pos/widgets/pos_side_menu.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

class LanguageList : public test::SellingScreenHarness, public ::testing::WithParamInterface<const char*> {};

TEST_P(LanguageList, OpensWithEveryLanguageInView) {
  const QString language = QString::fromLatin1(GetParam());
  PosClassicScreen* pos = openSellingScreen(language);
  ASSERT_NE(pos, nullptr);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() != nullptr && pos->sideMenu()->isVisible());
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  auto* list = test::firstShown<QComboBox>(pos->sideMenu(), QStringLiteral("localeSwitcherChoice"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  ASSERT_TRUE(test::clickWhenReady(list));
  QAbstractItemView* view = list->view();
  ORVO_WAIT_TRUE(view->isVisible());
  ASSERT_TRUE(test::waitUntilStill(view->window()));
  view->window()->grab().save(QStringLiteral("%1/screenshots/language-list-%2.png")
                                  .arg(qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral(".")), language));
  // Every row lies within the open list, top to bottom, and its name fits across it.
  const QRect shown = view->viewport()->rect();
  for (int row = 0; row < list->count(); ++row) {
    const QRect item = view->visualRect(list->model()->index(row, 0));
    EXPECT_TRUE(item.top() >= shown.top() && item.bottom() <= shown.bottom())
        << "row " << row << " at " << item.top() << ".." << item.bottom() << " of " << shown.height();
    EXPECT_LE(view->fontMetrics().horizontalAdvance(list->itemText(row)), shown.width()) << "row " << row;
  }
  // The chosen language is the marked one.
  EXPECT_EQ(view->currentIndex().row(), list->findData(language));
  list->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageList, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace orvo
