// The products page against the local back end, signed in as the demo cashier.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "core/search/product_search_filter_buttons.h"
#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_group_panel.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "products_page_fixture.h"

namespace orvo::test {
namespace {

// Drives the products page through its widgets and checks both ends of each change: what the page
// lists, and what the selling catalogue offers when read again through its providers. Tests on
// stored data sign in with the catalogue before they open the page; others put a list of their own
// straight into the products or groups provider. Saves, orders and group changes finish later than
// the call that starts them, so a test waits for the panel to close, the saving flag to drop or
// the new state to appear, and compares after that. Refusals are queued on the back end before the
// action that is to meet them.
class ProductsPageTest : public ProductsPageFixture {
protected:
  // Adds 1 for a POST and 0 for other methods, so reads of the same path do not count. The total
  // covers whatever the fixture has recorded so far; a caller takes it before and after an action
  // and compares the difference.
  std::size_t writesTo(const QString& path) {
    std::size_t n = 0;
    for (const backend::HttpRequest& r : requestsTo(path)) n += r.method == "POST";
    return n;
  }
};

// Takes one product through a rename, a new price and a new add-on group in a single save, then
// looks for the three together in the management list and the selling catalogue. The product's id,
// read at the start, ties the two sides together, since its name changes on the way.
TEST_F(ProductsPageTest, AProductRenamedWithAnArabicPriceShowsSoOnTheSellingScreen) {
  signInWithCatalogue();
  const Product shawarma = product(QStringLiteral("Chicken Shawarma"));
  AddonGroupDraft sauces;
  sauces.name = QStringLiteral("Sauces");
  sauces.selectionType = QStringLiteral("Multiple Choice");
  sauces.options = {{std::nullopt, QStringLiteral("Garlic"), std::nullopt, 1.0}};
  (void)runTask(container().future(mgmtAddonGroupsProvider));
  // The stored group is needed for its id: the editor's add-on widget is named after it and
  // toggleAddonGroup takes it. The group is saved before the page opens, so the editor can offer
  // it.
  const AddonGroup saucesGroup = runTask(container().notifier(mgmtAddonGroupsProvider).saveGroup(sauces, std::nullopt));
  ManagementProductsView* page = openPage();
  ORVO_WAIT_TRUE(listed(page, QStringLiteral("Chicken Shawarma")).has_value());
  page->selectGroup(QStringLiteral("Sandwiches"));
  NewProductPanel* panel = editProduct(page, QStringLiteral("Chicken Shawarma"));
  ASSERT_NE(panel, nullptr);

  panel->nameEdit()->setText(QStringLiteral("Chicken Shawarma Wrap"));
  // The add-on groups may reach the panel after it opens. Waiting for the widget that carries this
  // group's id makes sure there is something to toggle.
  ORVO_WAIT_TRUE(panel->findChild<QWidget*>(QStringLiteral("addonGroup_") + QString::number(saucesGroup.id)));
  panel->toggleAddonGroup(saucesGroup.id);
  panel->selectTab(1);
  // Text that is no price blocks Save instead of saving 0.
  for (const QString& bad : {QStringLiteral("12,5"), QStringLiteral("abc"), QStringLiteral("-3")}) {
    // Each text replaces the one before it. "12,5" shows that a Latin comma is not read as a
    // decimal point, and "-3" that a readable number is still refused when it is negative. The
    // panel and its footer are asked separately, so the button cannot stay enabled while the panel
    // refuses.
    panel->priceEdit()->setText(bad);
    EXPECT_FALSE(panel->canSave()) << bad.toStdString();
    EXPECT_FALSE(panel->scaffold()->footer()->canSave()) << bad.toStdString();
  }
  // Arabic-Indic digits with the Arabic decimal separator read as 17.25.
  panel->priceEdit()->setText(QStringLiteral("١٧٫٢٥"));
  ASSERT_TRUE(panel->canSave());
  EXPECT_DOUBLE_EQ(panel->buildDraft().salePrice, 17.25);
  // The typed price counts as one with VAT in it, so 17.25 is the figure expected back from the
  // saved product, with no tax added or taken off.
  EXPECT_FALSE(panel->buildDraft().salePriceExcludesVat);
  saveWindowPicture(QStringLiteral("catalogue/products_editor_en_1280"));

  const QString productPath = branchPath("products") + QLatin1Char('/') + shawarma.id;
  const std::size_t writesBefore = writesTo(productPath);
  // Two presses while the first save runs make one save.
  panel->handleSave();
  panel->handleSave();
  // handleSave returns while the save is still under way, which is what lets the second call above
  // meet a running save. A successful save closes the panel, so the panel pointer is not used
  // after the wait that follows.
  EXPECT_TRUE(panel->isSaving());
  ORVO_WAIT_TRUE(page->productPanel() == nullptr);
  EXPECT_EQ(writesTo(productPath), writesBefore + 1);

  // The closed panel alone does not show that the list has been refreshed, so the new name is
  // awaited before the saved product is read.
  ORVO_WAIT_TRUE(listed(page, QStringLiteral("Chicken Shawarma Wrap")).has_value());
  const std::optional<MgmtProduct> saved = listed(page, QStringLiteral("Chicken Shawarma Wrap"));
  ASSERT_TRUE(saved);
  EXPECT_DOUBLE_EQ(saved->salePrice, 17.25);
  EXPECT_EQ(saved->group, QStringLiteral("Sandwiches"));
  bool onSellingScreen = false;
  for (const Product& p : catalogue()) {
    // Matched by id, because a search by the old or new name would mix up a lost product with a
    // failed rename. If the id is not in the catalogue, onSellingScreen stays false and the test
    // fails.
    if (p.id != shawarma.id) continue;
    bool offersSauces = false;
    for (const AddonGroup& g : p.addonGroups) offersSauces = offersSauces || g.name == QStringLiteral("Sauces");
    // The exact comparison of doubles holds here because 17.25 is 17 + 1/4, which binary floating
    // point stores without rounding. A price such as 17.10 would need a tolerance.
    onSellingScreen = p.name == QStringLiteral("Chicken Shawarma Wrap") && p.price == 17.25 && offersSauces;
  }
  EXPECT_TRUE(onSellingScreen);
}

// Creates a product from inside a group and follows its category to the selling side. The selling
// product carries a category id and not a name, so the id of Salads is looked up first among the
// selling categories.
TEST_F(ProductsPageTest, ANewProductOfAGroupIsListedThereAndInTheSellingGrid) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  page->selectGroup(QStringLiteral("Salads"));
  NewProductPanel* panel = newProduct(page);
  ASSERT_NE(panel, nullptr);
  // Opened from the group, the group's category is chosen.
  EXPECT_EQ(panel->groupBox()->currentText(), QStringLiteral("Salads"));
  panel->nameEdit()->setText(QStringLiteral("Quinoa Bowl"));
  panel->priceEdit()->setText(QStringLiteral("21"));
  panel->handleSave();
  ORVO_WAIT_TRUE(page->productPanel() == nullptr);
  ORVO_WAIT_TRUE(listed(page, QStringLiteral("Quinoa Bowl")).has_value());
  std::optional<QString> salads;
  for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) {
    if (c.name == QStringLiteral("Salads")) salads = c.id;
  }
  // Has to come before the comparison below: with no category found, an empty salads would equal
  // the empty categoryId of a product without a category, and the test would pass for the wrong
  // reason.
  ASSERT_TRUE(salads);
  bool inSalads = false;
  for (const Product& p : catalogue()) {
    if (p.name == QStringLiteral("Quinoa Bowl")) inSalads = p.categoryId == salads;
  }
  EXPECT_TRUE(inSalads);
}

// Switches a group off and on again through the page and reads the selling categories after each
// step. Desserts is checked to be there at the start, as its absence later would otherwise prove
// nothing.
TEST_F(ProductsPageTest, ADisabledGroupLeavesTheSellingScreenAndComesBack) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  // Asks the provider afresh on each call, so a result taken after a toggle reflects the state
  // after that toggle and not a list kept from before.
  auto sellingNames = [this] {
    QStringList names;
    for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) names << c.name;
    return names;
  };
  ASSERT_TRUE(sellingNames().contains(QStringLiteral("Desserts")));
  page->selectGroup(QStringLiteral("Desserts"));
  page->toggleGroupActive();
  ORVO_WAIT_TRUE(!container().notifier(mgmtProductGroupsProvider).isGroupActive(QStringLiteral("Desserts")));
  EXPECT_FALSE(sellingNames().contains(QStringLiteral("Desserts")));
  // The group's state can change before the page has finished its own save, so the second toggle
  // waits for the page as well.
  ORVO_WAIT_TRUE(!page->isSaving());
  page->toggleGroupActive();
  ORVO_WAIT_TRUE(container().notifier(mgmtProductGroupsProvider).isGroupActive(QStringLiteral("Desserts")));
  EXPECT_TRUE(sellingNames().contains(QStringLiteral("Desserts")));
}

TEST_F(ProductsPageTest, ProductsTimesSortByTimeNotByTheirDayFirstText) {
  // Local products: 05-03-2024 is before 01-12-2025 though its text sorts after.
  ManagementProductsView* page = openListedPage();
  // The two products are handed over newest first, the reverse of the expected order. As text,
  // "01-12-2025" comes before "05-03-2024", so a sort by text would leave them as 11, 10; a sort
  // by time has to turn them into 10, 11.
  QList<MgmtProduct> products;
  MgmtProduct older;
  older.code = 10;
  older.name = QStringLiteral("older");
  older.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
  MgmtProduct newer = older;
  newer.code = 11;
  newer.name = QStringLiteral("newer");
  newer.createdAt = QDateTime(QDate(2025, 12, 1), QTime(8, 0));
  container().notifier(mgmtProductsProvider).setState(AsyncValue<QList<MgmtProduct>>::data({newer, older}));
  // Waits until the page shows the two local products in place of whatever it listed before, so
  // the sort below works on these alone.
  ORVO_WAIT_EQ(page->listedProducts().size(), 2);
  // One toggle on an unsorted column sorts it ascending. The keys compared next are the product
  // codes written as text.
  page->table()->toggleSort(QStringLiteral("created"));
  EXPECT_EQ(page->table()->visibleKeys(), (QStringList{"10", "11"}));
  // Row 0 of the model is the older product once the sort has run, and column 11 is where its time
  // is shown. The text stays day first with zeros filled in, so 5 March 2024, 9:07 reads
  // 05-03-2024 09:07, although the sort does not use that text.
  EXPECT_EQ(page->table()->model()->data(page->table()->model()->index(0, 11), Qt::DisplayRole).toString(),
            QStringLiteral("05-03-2024 09:07"));
}

TEST_F(ProductsPageTest, TheSearchFindsByModeWithinTheGroupAndFollowsANewList) {
  signInWithCatalogue();
  ManagementProductsView* page = openPage();
  ORVO_WAIT_TRUE(listed(page, QStringLiteral("Fattoush")).has_value());
  // The code is read from the listed product and not written into the test; the case that searches
  // by code below turns it into its query.
  const qint64 fattoush = listed(page, QStringLiteral("Fattoush"))->code;
  auto names = [page] {
    QStringList out;
    for (const MgmtProduct& p : page->listedProducts()) out << p.name;
    return out;
  };
  // found and notFound are samples, not the whole result: a case passes if the first are listed
  // and the second are not, whatever else the search returns. An empty found therefore checks
  // exclusions only.
  struct Case {
    const char* what;
    QString group;
    ProductSearchMode mode;
    QString query;
    QStringList found;
    QStringList notFound;
  };
  // The padded "  SHAWARMA " shows that blanks around a query and its case do not matter. In the
  // last case Hummus has no "a" in its name; it is listed because wildcard also searches the
  // group's name, and "Salads" has one. Chicken Shawarma has the letter too but stays out, as the
  // chosen group limits the search first.
  const std::vector<Case> cases = {
      {"a name, any case, in every group", QStringLiteral("Products"), ProductSearchMode::wildcard, QStringLiteral("  SHAWARMA "),
       {"Chicken Shawarma", "Beef Shawarma", "Family Shawarma Platter"}, {"Fattoush"}},
      {"the barcode", QStringLiteral("Products"), ProductSearchMode::wildcard, QStringLiteral("6281000000175"),
       {"Fattoush"}, {"Tabbouleh"}},
      {"the group's name", QStringLiteral("Products"), ProductSearchMode::wildcard, QStringLiteral("salads"),
       {"Fattoush", "Hummus", "Greek Salad"}, {"Chicken Shawarma"}},
      {"names only: not the group", QStringLiteral("Products"), ProductSearchMode::name, QStringLiteral("salads"),
       {}, {"Fattoush", "Greek Salad"}},
      {"the code only", QStringLiteral("Products"), ProductSearchMode::code, QString::number(fattoush),
       {"Fattoush"}, {"Tabbouleh"}},
      {"within the chosen group", QStringLiteral("Salads"), ProductSearchMode::wildcard, QStringLiteral("a"),
       {"Fattoush", "Tabbouleh", "Hummus"}, {"Chicken Shawarma", "Kunafa"}},
  };
  for (const Case& c : cases) {
    // Group, mode and query stay on the page from one case to the next, so each case sets all
    // three before it reads the list. The result is read without a wait because the page filters
    // within these calls.
    page->selectGroup(c.group);
    page->findChild<ProductSearchFilterButtons*>()->modeChosen(c.mode);
    page->setSearchText(c.query);
    const QStringList shown = names();
    for (const QString& name : c.found) EXPECT_TRUE(shown.contains(name)) << c.what << ": " << name.toStdString();
    for (const QString& name : c.notFound) EXPECT_FALSE(shown.contains(name)) << c.what << ": " << name.toStdString();
    // listedProducts is the page's own result and visibleKeys what the table holds. Equal counts
    // show that the table has taken the same filter and is not still on the previous one.
    EXPECT_EQ(page->table()->visibleKeys().size(), shown.size()) << c.what;
  }

  // A search typed before the list changes searches the new list.
  page->selectGroup(QStringLiteral("Products"));
  // The last case left Salads chosen and "a" as the query; root, wildcard and a new query replace
  // them so that only the name decides what follows.
  page->findChild<ProductSearchFilterButtons*>()->modeChosen(ProductSearchMode::wildcard);
  page->setSearchText(QStringLiteral("falafel"));
  ASSERT_EQ(names(), QStringList{QStringLiteral("Falafel Wrap")});
  MgmtProduct renamed = *listed(page, QStringLiteral("Falafel Wrap"));
  renamed.name = QStringLiteral("Veggie Wrap");
  MgmtProduct added;
  added.code = 9001;
  added.name = QStringLiteral("Falafel Bites");
  // The new list turns the result around without a new query: the product that matched "falafel"
  // is now Veggie Wrap and drops out, and Falafel Bites comes in. Searching "veggie" afterwards
  // shows that the renamed product is in the list and was only filtered away.
  container().notifier(mgmtProductsProvider).setState(AsyncValue<QList<MgmtProduct>>::data({renamed, added}));
  ORVO_WAIT_EQ(names(), QStringList{QStringLiteral("Falafel Bites")});
  page->setSearchText(QStringLiteral("veggie"));
  EXPECT_EQ(names(), QStringList{QStringLiteral("Veggie Wrap")});
}

// Uses local groups and products, since the odd group texts needed here are easier to write down
// than to store. Salads is the one known group; the five products differ in how their group text
// relates to it.
TEST_F(ProductsPageTest, TheUngroupedBucketListsProductsOfNoKnownGroupOnly) {
  ManagementProductsView* page = openListedPage();
  auto product = [](qint64 code, const char* name, const char* group) {
    MgmtProduct p;
    p.code = code;
    p.name = QString::fromLatin1(name);
    p.group = QString::fromLatin1(group);
    return p;
  };
  container().notifier(mgmtProductGroupsProvider).setState(AsyncValue<QStringList>::data({QStringLiteral("Salads")}));
  container().notifier(mgmtProductsProvider)
      .setState(AsyncValue<QList<MgmtProduct>>::data({product(1, "in the group", "Salads"),
                                                      product(2, "blank-padded group", "  Salads "),
                                                      product(3, "no group", "  "), product(4, "root", "Products"),
                                                      product(5, "unknown group", "Soups")}));
  // Selects the group as a side effect, so each call leaves the page on the group it asked for.
  // The calls do not depend on each other, as each selects before it reads.
  auto names = [page](const QString& group) {
    page->selectGroup(group);
    QStringList out;
    for (const MgmtProduct& p : page->listedProducts()) out << p.name;
    return out;
  };
  // The root lists products whatever their group, so a count of 5 shows that the whole local list
  // has arrived before the narrower groups are compared.
  ORVO_WAIT_EQ(names(QStringLiteral("Products")).size(), 5);
  struct Case {
    QString group;
    QStringList listed;
  };
  // The five split into 1 + 3 + 1. Salads takes the exact match. The bucket takes a blank group,
  // the root's own name and the unknown Soups. "  Salads " fails the exact match but is still
  // recognised as Salads once its blanks are ignored, so neither list has it.
  const std::vector<Case> cases = {
      {QStringLiteral("Salads"), {"in the group"}},
      // A group name with blanks around it is still a known group: listed under the root only.
      {QStringLiteral("__ungrouped__"), {"no group", "root", "unknown group"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(c.group), c.listed) << c.group.toStdString();
}

TEST_F(ProductsPageTest, TheOpenEditorKeepsItsShareAsTheWindowChangesWidth) {
  ManagementProductsView* page = openListedPage();
  page->openNewProduct();
  NewProductPanel* panel = page->productPanel();
  ASSERT_NE(panel, nullptr);
  // Looked up on each call, because the panel's parent changes with the width: a split on a wide
  // page, something else on a phone. The cast gives null in the second case, which the phone
  // branch relies on.
  auto split = [panel] { return qobject_cast<ProductGroupSplit*>(panel->parentWidget()); };
  // The phone width stands between wide ones on purpose: the same open panel has to leave the
  // split at 700 and go back into one at 1280. Width 1400 reaches the upper limit of the share,
  // 1000 does not.
  for (const int width : {1000, 1400, 700, 1280}) {
    window_->resize(width, 800);
    ORVO_WAIT_EQ(page->width(), width);
    const double w = page->width();
    if (w < 768) {
      // A phone shows the editor alone.
      ORVO_WAIT_TRUE(!split() && panel->isVisible());
      continue;
    }
    // The other side takes 48% of the width, held between 360 and 520, and 6 more come off. At
    // 1000 that is 480, leaving 514; at 1400 it would be 672, is cut to 520 and leaves 874; at
    // 1280 it leaves 754. The lower limit would need a width under 750, which is already a phone.
    const double expected = w - std::clamp(0.48 * w, 360.0, 520.0) - 6;
    ORVO_WAIT_TRUE(split() && std::abs(split()->shownLeftWidth() - expected) < 0.5);
    EXPECT_NEAR(split()->shownLeftWidth(), expected, 0.5) << width;
  }
}

// Each parameter is a language, a window width and a window height. The width alone decides which
// of the two layouts the test expects.
class ProductsFilterBarAtSize : public ProductsPageTest,
                                public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// On a phone the filter bar stacks (the mode buttons, the field, the count); wider, the three share a row.
TEST_P(ProductsFilterBarAtSize, TheFilterBarStacksOnAPhone) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  ManagementProductsView* page = openListedPage(language, size);
  waitUntilStill(window_.get());
  // Measured in the page's coordinates, since the three widgets need not share a parent and their
  // own y values could then not be compared.
  auto top = [page](QWidget* w) { return w->mapTo(page, QPoint(0, 0)).y(); };
  auto bottom = [&](QWidget* w) { return top(w) + w->height(); };
  QWidget* modes = page->searchModes();
  QWidget* field = page->searchField();
  QWidget* count = page->countLabel();
  if (size.width() < 768) {
    // Each widget has to end at or above the start of the next, which rules out both a shared row
    // and an overlap.
    EXPECT_LE(bottom(modes), top(field));
    EXPECT_LE(bottom(field), top(count));
    // The field takes the bar's width; the count its own line.
    EXPECT_GE(field->width(), page->filterBar()->width() - 2);
  } else {
    EXPECT_EQ(top(modes), top(field));
    EXPECT_EQ(top(field), top(count));
  }
  EXPECT_GE(field->height(), 36);
}

// Both languages appear on each side of the 768 limit. The checks look at heights and vertical
// order, so they hold for the right-to-left layout as well.
INSTANTIATE_TEST_SUITE_P(Sizes, ProductsFilterBarAtSize,
                         ::testing::Values(std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860)));

// In the modern look the product table's header cells are padded widely: every label still reads whole.
TEST_F(ProductsPageTest, ModernHeaderLabelsReadWhole) {
  for (const char* language : {"en", "ar"}) {
    auto* page = show<ManagementProductsView>([this] { return new ManagementProductsView(container(), false, screen_); },
                                              QString::fromLatin1(language), true, {1366, 768});
    [&] { ORVO_WAIT_TRUE_FOR(!page->listedProducts().isEmpty(), 60000); }();
    ManagementTable* table = page->table();
    const ManagementTableStyle& style = ManagementTableStyle::of(table);
    ASSERT_TRUE(style.modern);
    // Built from the font and size the header itself uses, so the measured text width is the one
    // the header needs. Another font would make the width check below meaningless.
    const QFontMetrics metrics(style.headerFont(table->headerFontSize()));
    for (const ManagementTableColumn& column : table->columns()) {
      // Two views of the same rule: the label shown must equal the full label, with nothing cut
      // off, and the column less its padding on both sides must be at least as wide as the text.
      EXPECT_EQ(table->shownLabel(column.id), column.label) << language << " " << column.id.toStdString();
      EXPECT_GE(table->shownWidth(column.id) - 2 * style.cellHorizontalPadding, metrics.horizontalAdvance(column.label))
          << language << " " << column.id.toStdString();
    }
    saveWindowPicture(QStringLiteral("catalogue/products_modern_%1_1366").arg(QString::fromLatin1(language)));
    // The page goes before its window, and both go before the next language opens new ones. page,
    // table and style must not be used past this point.
    delete page_.data();
    window_.reset();
  }
}

class ProductsTableSizes : public ProductsPageTest, public ::testing::WithParamInterface<const char*> {};

// The product table's rows, header and header labels: in the classic look low rows (26), a 30-high header and
// 11-pixel labels on a wide page, 40, 36 and 12 on a phone; the modern look keeps its own 40, 40 and 12 at
// every width. A page that changes width follows.
TEST_P(ProductsTableSizes, ClassicRowsAndHeaderFollowThePhoneWidth) {
  const QString language = QString::fromLatin1(GetParam());
  // modern, width and height set up the page; row, header and label are the sizes expected,
  // without the one-pixel lines that expectSizes adds. The classic rows change at the phone width,
  // while the three modern ones are the same.
  const struct {
    bool modern;
    int width;
    int height;
    int row;
    int header;
    int label;
  } cases[] = {{false, 420, 860, 40, 36, 12},  {false, 1024, 600, 26, 30, 11}, {false, 1366, 768, 26, 30, 11},
               {true, 420, 860, 40, 40, 12},   {true, 1024, 600, 40, 40, 12},  {true, 1366, 768, 40, 40, 12}};
  const auto expectSizes = [](ManagementTable* table, int row, int header, int label) {
    // Without a row, rowHeight(0) would say nothing about the table. A failed ASSERT here returns
    // from the lambda only, so the rest of the case still runs.
    ASSERT_GT(table->model()->rowCount(), 0);
    EXPECT_EQ(table->view()->rowHeight(0), row + 1);  // the row and its divider
    EXPECT_EQ(table->header()->height(), header + 1);  // the header and the line under it
    EXPECT_EQ(table->headerFontSize(), label);
  };
  for (const auto& c : cases) {
    const QString name = QStringLiteral("%1_%2_%3").arg(c.modern ? "modern" : "classic", language).arg(c.width);
    SCOPED_TRACE(name.toStdString());
    auto* page = show<ManagementProductsView>([this] { return new ManagementProductsView(container(), false, screen_); },
                                              language, c.modern, {c.width, c.height});
    [&] { ORVO_WAIT_TRUE_FOR(!page->listedProducts().isEmpty(), 60000); }();
    waitUntilStill(window_.get());
    expectSizes(page->table(), c.row, c.header, c.label);
    saveWindowPicture(QStringLiteral("catalogue/products_table_%1").arg(name));
    // Modern pages are left out because their sizes do not depend on the width: there would be no
    // change to wait for.
    if (!c.modern && c.width < 768) {
      // Widened past a phone's width the classic table takes its wide sizes, and back.
      window_->resize(1366, 768);
      // The resize reaches the table later, and the row height is the sign that it has: 26 + 1 for
      // the divider when wide, 40 + 1 back on the phone. Header and label are compared after that.
      ORVO_WAIT_EQ(page->table()->view()->rowHeight(0), 27);
      expectSizes(page->table(), 26, 30, 11);
      window_->resize(c.width, c.height);
      ORVO_WAIT_EQ(page->table()->view()->rowHeight(0), 41);
      expectSizes(page->table(), 40, 36, 12);
    }
    delete page_.data();
    window_.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProductsTableSizes, ::testing::Values("en", "ar"));

class ProductsPagePictures : public ProductsPageTest, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

// Saves two pictures for each language and width, one with the editor open on its second tab and
// one after it closes. It compares nothing itself; it fails if the page or the editor does not get
// that far.
TEST_P(ProductsPagePictures, ThePageWithTheEditorOpen) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const int width = std::get<1>(GetParam());
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage(language, {width, 800});
  page->selectGroup(QStringLiteral("Sandwiches"));
  page->selectProduct(page->listedProducts().first().code);
  page->openEditProduct();
  // The panel can exist before its product has loaded, so both are awaited; otherwise the picture
  // could show a half-filled editor.
  ORVO_WAIT_TRUE(page->productPanel() && !page->productPanel()->isLoading());
  page->productPanel()->selectTab(1);
  saveWindowPicture(QStringLiteral("catalogue/products_editor_%1_%2").arg(language).arg(width));
  page->closeEditor();
  saveWindowPicture(QStringLiteral("catalogue/products_%1_%2").arg(language).arg(width));
}

INSTANTIATE_TEST_SUITE_P(Looks, ProductsPagePictures,
                         ::testing::Values(std::make_tuple("en", 1280), std::make_tuple("ar", 1280),
                                           std::make_tuple("en", 600), std::make_tuple("ar", 600)));

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// Answers each pick with whatever next holds, without opening a dialog. The value stays until a
// test replaces it, so a second pick gives the same image, and an empty next answers as a pick
// that chose nothing.
class ScriptedPicker final : public ProductImagePicker {
public:
  std::optional<PickedImage> next;
  QCoro::Task<std::optional<PickedImage>> pickImage(QWidget*) override { co_return next; }
};

// Encodes a real 4 by 4 picture in memory, so the bytes decode as PNG. A refusal of them must then
// come from something other than their content.
QByteArray pngBytes() {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST_F(ProductsPageTest, APickedImageMustBeSmallDecodableAndPlainlyNamed) {
  // The picker is shared beyond this page, so the one in use is kept and put back at the end for
  // the tests that follow.
  const std::shared_ptr<ProductImagePicker> previous = productImagePicker();
  auto picker = std::make_shared<ScriptedPicker>();
  setProductImagePicker(picker);
  ManagementProductsView* page = openPage();
  NewProductPanel* panel = newProduct(page);
  ASSERT_NE(panel, nullptr);
  // A Qt widget counts as visible only if its parents are shown too. The image tab has to be the
  // open one, or the error label would read as hidden even after a refusal.
  panel->selectTab(3);
  struct Case {
    const char* what;
    PickedImage image;
    bool accepted;
  };
  // The large file is one byte over the limit. The path case carries a valid PNG, so its name
  // alone is the reason to refuse it. The accepted image comes last: the refusals before it are
  // checked on a draft without an image, and it also has to clear the error they left.
  const std::vector<Case> cases = {
      {"too large", {QByteArray(kMaxProductImageBytes + 1, 'x'), QStringLiteral("big.png")}, false},
      {"not an image", {QByteArray("not an image"), QStringLiteral("notes.png")}, false},
      {"a path for a name", {pngBytes(), QStringLiteral("../../etc/passwd.png")}, false},
      {"a plain png", {pngBytes(), QStringLiteral("shawarma.png")}, true},
  };
  for (const Case& c : cases) {
    picker->next = c.image;
    panel->pickImage();
    settle();
    EXPECT_EQ(panel->buildDraft().imageBytes.has_value(), c.accepted) << c.what;
    EXPECT_EQ(panel->imageError()->isVisible(), !c.accepted) << c.what;
  }
  EXPECT_EQ(panel->buildDraft().imageFileName.value_or(QString()), QStringLiteral("shawarma.png"));
  setProductImagePicker(previous);
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// Moves the last product of a group to the front and checks the page, the number of requests and
// the selling catalogue. before is a copy taken ahead of the move, so its last entry still names
// the product that was moved.
TEST_F(ProductsPageTest, AReorderChangesTheSellingOrderOneSaveAtATime) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  page->selectGroup(QStringLiteral("Sandwiches"));
  const QList<MgmtProduct> before = page->listedProducts();
  // Three products are the least this test can use, because the refused second move goes to
  // position 2.
  ASSERT_GE(before.size(), 3);
  EXPECT_FALSE(page->moveListedProduct(before.size() - 1, 0)) << "moved outside reorder mode";
  page->toggleReorderMode();
  ASSERT_TRUE(page->reorderMode());
  const std::size_t ordersBefore = requestsTo(branchPath("products") + QStringLiteral("/reorder")).size();
  // A true result means that the drop was taken and its save has begun, not that the back end has
  // agreed. That comes with the end of isSavingOrder.
  ASSERT_TRUE(page->moveListedProduct(before.size() - 1, 0));
  // A second drop while the first order saves is not taken.
  EXPECT_FALSE(page->moveListedProduct(0, 2));
  ORVO_WAIT_TRUE(!page->isSavingOrder());
  EXPECT_EQ(requestsTo(branchPath("products") + QStringLiteral("/reorder")).size(), ordersBefore + 1);
  EXPECT_EQ(page->listedProducts().first().code, before.last().code);
  // The selling list of the category follows the new order.
  const QString category = before.first().categoryId.value_or(QString());
  QStringList sellingOrder;
  for (const Product& p : catalogue()) {
    if (p.categoryId.value_or(QString()) == category) sellingOrder << p.id;
  }
  ASSERT_FALSE(sellingOrder.isEmpty());
  // A selling product's id is the management code written as text, so the code is turned into a
  // string to compare them.
  EXPECT_EQ(sellingOrder.first(), QString::number(before.last().code));
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

TEST_F(ProductsPageTest, AGroupReorderChangesTheSellingCategoryOrder) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  const QStringList before = runTask(container().future(mgmtProductGroupsProvider));
  ASSERT_GE(before.size(), 2);
  page->toggleReorderMode();
  // Positions count the provider's groups alone, without the root entry: with five groups this
  // moves 4 to 0. The second move is refused for the same reason as with products, one order being
  // saved at a time.
  ASSERT_TRUE(page->moveGroup(before.size() - 1, 0));
  EXPECT_FALSE(page->moveGroup(0, 1)) << "a second drop while the order saves";
  ORVO_WAIT_TRUE(!page->isSavingOrder());
  QStringList selling;
  for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) selling << c.name;
  ASSERT_FALSE(selling.isEmpty());
  EXPECT_EQ(selling.first(), before.last());
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// The parts in braces take the place of the ids, so a refusal can be queued without knowing which
// company, branch or category the request will name.
const QString kCategoryPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories/{id}");

// A group change the back end refuses shows its message in the bar and leaves the groups as stored; the
// page takes the next change.
TEST_F(ProductsPageTest, ARefusedGroupChangeShowsWhyAndKeepsTheGroupsAsStored) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  const QStringList before = runTask(container().future(mgmtProductGroupsProvider));
  ASSERT_TRUE(before.contains(QStringLiteral("Salads")));
  // act holds the whole way to the request, as the three differ: one call, an edited panel, or a
  // confirmed dialog. method has to match what act sends, or the queued refusal would not meet it.
  struct Case {
    const char* what;
    QByteArray method;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"disable", "PUT", [page] { page->toggleGroupActive(); }},
      {"rename", "PUT",
       [this, page] {
         page->openEditGroup();
         // Waits until the panel has filled in the stored name. Text typed earlier could be
         // overwritten when the group arrives.
         ORVO_WAIT_TRUE(page->groupPanel() && page->groupPanel()->nameEdit()->text() == QStringLiteral("Salads"));
         page->groupPanel()->nameEdit()->setText(QStringLiteral("Greens"));
         ASSERT_TRUE(page->groupPanel()->canSave());
         page->groupPanel()->handleSave();
       }},
      {"delete", "DELETE",
       [this, page] {
         page->deleteSelectedGroup();
         // Deleting asks first. The request is sent once the confirm button is pressed, so the
         // test has to find and click it.
         ORVO_WAIT_TRUE(shown<QPushButton>(QStringLiteral("confirm")));
         click(shown<QPushButton>(QStringLiteral("confirm")));
       }},
  };
  for (const Case& c : cases) {
    // The message differs from case to case, such as "No rename today.", so text left in the bar
    // by the case before cannot satisfy the wait below.
    const QString message = QStringLiteral("No %1 today.").arg(QLatin1String(c.what));
    backend().failNext(c.method, kCategoryPattern, 422, backend::Json{{"message", message.toStdString()}});
    page->selectGroup(QStringLiteral("Salads"));
    c.act();
    ORVO_WAIT_EQ(page->messageBar()->text(), message);
    EXPECT_TRUE(page->messageBar()->isVisible()) << c.what;
    ORVO_WAIT_TRUE(!page->isSaving());
    EXPECT_EQ(runTask(container().future(mgmtProductGroupsProvider)), before) << c.what;
    EXPECT_TRUE(container().notifier(mgmtProductGroupsProvider).isGroupActive(QStringLiteral("Salads"))) << c.what;
    // Shuts whatever editor the case opened, such as the rename's group panel, so the next change
    // starts from the plain list.
    page->closeEditor();
  }
}

// A refused order shows why in a toast; the products show their stored order again and the next order is
// taken.
TEST_F(ProductsPageTest, ARefusedOrderShowsWhyAndKeepsTheStoredOrder) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  page->selectGroup(QStringLiteral("Sandwiches"));
  QList<qint64> stored;
  for (const MgmtProduct& p : page->listedProducts()) stored << p.code;
  ASSERT_GE(stored.size(), 3);
  const QStringList groups = runTask(container().future(mgmtProductGroupsProvider));
  ASSERT_GE(groups.size(), 2);
  page->toggleReorderMode();
  ASSERT_TRUE(page->reorderMode());
  auto listedCodes = [page] {
    QList<qint64> codes;
    for (const MgmtProduct& p : page->listedProducts()) codes << p.code;
    return codes;
  };

  backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products/reorder"), 422,
                     backend::Json{{"message", "Products stay put."}});
  // The move is taken even though its save will be refused, since the page learns of the refusal
  // only from the answer. Until then it shows the dropped order, and afterwards it has to return
  // to the stored one.
  ASSERT_TRUE(page->moveListedProduct(stored.size() - 1, 0));
  EXPECT_EQ(listedCodes().first(), stored.last());  // shown as dropped while it saves
  ORVO_WAIT_TRUE(!page->isSavingOrder());
  EXPECT_EQ(toast(), QStringLiteral("Products stay put."));
  EXPECT_EQ(listedCodes(), stored);

  // Groups are ordered through an address of their own, so the refusal queued for products does
  // not cover them and a second one is needed.
  backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories/reorder"), 422,
                     backend::Json{{"message", "Groups stay put."}});
  ASSERT_TRUE(page->moveGroup(groups.size() - 1, 0));
  ORVO_WAIT_TRUE(!page->isSavingOrder());
  EXPECT_EQ(toast(), QStringLiteral("Groups stay put."));
  EXPECT_EQ(runTask(container().future(mgmtProductGroupsProvider)), groups);

  // Repeats the first move with no refusal left in the queue. That it is taken shows that the
  // failed saves left the page in reorder mode and no longer busy.
  ASSERT_TRUE(page->moveListedProduct(stored.size() - 1, 0));
  ORVO_WAIT_TRUE(!page->isSavingOrder());
  EXPECT_EQ(toast(), QStringLiteral("Order saved"));
  EXPECT_EQ(listedCodes().first(), stored.last());
}

}  // namespace
}  // namespace orvo::test
