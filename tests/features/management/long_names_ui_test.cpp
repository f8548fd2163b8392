// Names as long as the back end keeps (255 characters) in the back office's editors and questions: they are
// cut with "…" and never push a control out of its panel or a question past the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/products/catalogue_input.h"
#include "features/management/widgets/products/eliding_check_box.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_group_panel.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "products_page_fixture.h"

namespace orvo::test {
namespace {

// The single character U+2026, so a text cut with three separate dots would not pass the checks.
const QChar kEllipsis(0x2026);

// A name of the longest length, with no blank where a line could break.
QString longestName(const QString& language) {
  // The division rounds down, so one more piece is added and the surplus cut off. "Sauce" gives
  // 255 / 5 + 1 = 52 pieces, 260 characters cut to 255; the Arabic word of 4 letters gives 63 + 1
  // = 64 pieces, 256 cut to 255. Without the extra piece the Arabic name would stop at 252.
  const QString piece = language == QStringLiteral("ar") ? QStringLiteral("صلصة") : QStringLiteral("Sauce");
  return piece.repeated(kMaxCatalogueNameLength / piece.size() + 1).left(kMaxCatalogueNameLength);
}

// Whether the widget lies whole inside `frame`.
bool inside(const QWidget* widget, const QWidget* frame) {
  // mapTo() needs `frame` to be a parent of the widget, near or far. A widget that just touches
  // the frame's edge still counts as inside.
  return frame->rect().contains(QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size()));
}

// Adds a stored add-on group with the longest name to the products page fixture. The sized tests
// find its row by the returned id and select it by the returned name.
class LongNamesTest : public ProductsPageFixture {
protected:
  AddonGroup storeLongGroup(const QString& language) {
    AddonGroupDraft draft;
    draft.name = longestName(language);
    draft.selectionType = QStringLiteral("Single Choice");
    draft.options = {{std::nullopt, QStringLiteral("Garlic"), std::nullopt, 1.0}};
    (void)runTask(container().future(mgmtAddonGroupsProvider));
    return runTask(container().notifier(mgmtAddonGroupsProvider).saveGroup(draft, std::nullopt));
  }
};

// Takes the expected text from the same translations the page uses, with the length limit filled
// in, so rewording a message does not break the tests.
QString notice(const char* key) {
  return orvo::tr(QStringLiteral("management.panels.") + QString::fromLatin1(key),
                  {{QStringLiteral("max"), kMaxCatalogueNameLength}});
}

// A name saved other than typed (cut to its stored length, or without control characters) is said so
// after the save; a name saved as typed gets the plain confirmation.
TEST_F(LongNamesTest, AProductNameSavedOtherThanTypedIsSaidSo) {
  // `what` is printed with a failure, as the typed names hold control characters or hundreds of
  // letters.
  struct Case {
    const char* what;
    QString typed;
    QString said;
  };
  const QString longName = QString(300, QLatin1Char('m'));
  // In the last case 302 characters are typed. Taking out the tab and the \x07 leaves 300, still
  // over 255, so the name is both cleaned and cut and gets the message that says both.
  const std::vector<Case> cases = {
      {"as typed", QStringLiteral("Mint tea"), orvo::tr(QStringLiteral("management.products.saved"))},
      {"blanks around are no change", QStringLiteral("  Mint tea 2 "), orvo::tr(QStringLiteral("management.products.saved"))},
      {"a control character", QStringLiteral("Mint\x1b tea 3"), notice("name_saved_cleaned")},
      {"too long", longName, notice("name_saved_cut")},
      {"both", QStringLiteral("\t") + longName.left(150) + QStringLiteral("\x07") + longName.left(150),
       notice("name_saved_cut_cleaned")},
  };
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  // The cases share one page. Each waits for its editor to close before the toast is read, so the
  // text belongs to the save just made.
  for (const Case& c : cases) {
    NewProductPanel* panel = newProduct(page);
    ASSERT_NE(panel, nullptr) << c.what;
    panel->nameEdit()->setText(c.typed);
    panel->priceEdit()->setText(QStringLiteral("4"));
    panel->handleSave();
    ORVO_WAIT_TRUE(page->productPanel() == nullptr);
    EXPECT_EQ(toast(), c.said) << c.what;
  }
}

TEST_F(LongNamesTest, AGroupNameSavedOtherThanTypedIsSaidSo) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  page->openNewGroup();
  ASSERT_NE(page->groupPanel(), nullptr);
  // One character over the limit, the smallest length that has to be cut.
  page->groupPanel()->nameEdit()->setText(QString(256, QLatin1Char('g')));
  page->groupPanel()->handleSave();
  ORVO_WAIT_TRUE(page->groupPanel() == nullptr);
  // The page selects the group by its stored name of 255 characters, not by the 256 typed.
  EXPECT_EQ(page->selectedGroup().size(), kMaxCatalogueNameLength);
  EXPECT_EQ(toast(), notice("name_saved_cut"));
}

TEST_F(LongNamesTest, AnAddonNameSavedOtherThanTypedIsSaidSo) {
  signInWithCatalogue();
  auto* page = show<ManagementAddonsView>([this] { return new ManagementAddonsView(container(), screen_); });
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  page->openNewGroup();
  page->panel()->nameEdit()->setText(QStringLiteral("Dips"));
  // The control character is in the option's name while the group's name is plain, so the notice
  // must take the options into account too.
  page->panel()->optionRowName(0)->setText(QStringLiteral("Hum\tmus"));
  page->panel()->requestSave();
  ORVO_WAIT_TRUE(page->panel() == nullptr);
  EXPECT_EQ(page->selectedNode(), QStringLiteral("Dips"));
  EXPECT_EQ(toast(), notice("name_saved_cleaned"));
}

// The parameters are the language, the window's width and its height.
class LongNamesAtSize : public LongNamesTest,
                        public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// A long add-on group name in the product editor must be shortened in its own row, and the fields
// around it must keep their place and a usable width.
TEST_P(LongNamesAtSize, ALongAddonGroupNameIsCutAndTheProductEditorKeepsToItsPanel) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  signInWithCatalogue();
  const AddonGroup group = storeLongGroup(language);
  ManagementProductsView* page = openListedPage(language, size);
  NewProductPanel* panel = newProduct(page);
  ASSERT_NE(panel, nullptr);
  const QString rowName = QStringLiteral("addonGroup_") + QString::number(group.id);
  // The rows may not exist yet when the editor opens, so the lookup is repeated on each try and
  // the null check comes before isVisible().
  ORVO_WAIT_TRUE(panel->findChild<QCheckBox*>(rowName) && panel->findChild<QCheckBox*>(rowName)->isVisible());
  auto* row = panel->findChild<QCheckBox*>(rowName);
  // Positions are measured only once the window has stopped moving; during a slide or a relayout
  // they would be passing values.
  waitUntilStill(window_.get());
  EXPECT_TRUE(inside(row, panel));
  EXPECT_TRUE(inside(panel->nameEdit(), panel));
  // A field squeezed to almost nothing would still lie inside the panel, so its width is checked
  // as well.
  EXPECT_GT(panel->nameEdit()->width(), 100);
  auto* eliding = qobject_cast<ElidingCheckBox*>(row);
  ASSERT_NE(eliding, nullptr);
  EXPECT_TRUE(eliding->shownText().contains(kEllipsis)) << eliding->shownText().toStdString();
  // The cut must fall within the name: the "(1)" that follows it has to stay readable.
  EXPECT_TRUE(eliding->shownText().endsWith(QStringLiteral("(1)")));
  // The price controls are on the second tab and become visible only when it is chosen, hence the
  // wait before each is measured.
  panel->selectTab(1);
  for (const char* name : {"includeVat", "excludeVat", "productPrice"}) {
    auto* control = panel->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << name;
    ORVO_WAIT_TRUE(control->isVisible());
    EXPECT_TRUE(inside(control, panel)) << name;
  }
  // Back to the first tab, so the picture shows the add-on group's row.
  panel->selectTab(0);
  saveWindowPicture(QStringLiteral("catalogue/products_editor_long_addon_%1_%2").arg(language).arg(size.width()));
}

// The question quotes the group's name, and 255 letters without a break could widen the dialog
// past the window unless they are cut.
TEST_P(LongNamesAtSize, TheDeleteQuestionOfALongNamedGroupFitsTheWindow) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  signInWithCatalogue();
  const AddonGroup group = storeLongGroup(language);
  auto* page = show<ManagementAddonsView>([this] { return new ManagementAddonsView(container(), screen_); }, language,
                                          false, size);
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  // Deleting acts on the selected group, so the group is selected by its stored name first.
  page->selectNode(group.name);
  page->deleteSelectedGroup();
  ORVO_WAIT_TRUE(shown<QDialog>(QStringLiteral("deleteAddonGroupDialog")) != nullptr);
  auto* dialog = shown<QDialog>(QStringLiteral("deleteAddonGroupDialog"));
  ORVO_WAIT_TRUE(dialog->width() > 0);
  EXPECT_LE(dialog->width(), window_->width());
  const QLabel* text = dialog->findChild<QLabel*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains(kEllipsis));
  // Answers no and waits for the dialog to go, so that no question is left open when the test
  // ends.
  click(dialog->findChild<QPushButton*>(QStringLiteral("cancel")));
  ORVO_WAIT_TRUE(shown<QDialog>(QStringLiteral("deleteAddonGroupDialog")) == nullptr);
}

// Two languages at three window sizes, down to 420 pixels wide: six combinations, each run through
// both sized tests.
INSTANTIATE_TEST_SUITE_P(Sizes, LongNamesAtSize,
                         ::testing::Values(std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860)));

}  // namespace
}  // namespace orvo::test
