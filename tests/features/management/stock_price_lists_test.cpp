// The stock and price-list pages over their demonstration rows, on a device without a branch.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>

#include <functional>
#include <stdexcept>

#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/stock/management_stock_view.h"
#include "features/management/widgets/stock/price_lists_vertical_split.h"
#include "features/management/widgets/stock/stock_summary_footer.h"
#include "platform/ui/line_icons.h"
#include "section_page_fixture.h"

namespace orvo::test {
namespace {

// These tests open the stock or price-list page in the test window, change its search, switches,
// group, sorting or size, and compare what it then shows with literal lists. The static helpers
// turn widgets and rows into strings and {left, width} pairs, so one comparison covers a whole row
// of values. Layout settles through the event loop, so a test waits for content or stillness
// before it measures. Two parameterised suites derived from the fixture repeat the layout checks
// in English and Arabic at three window sizes.
class StockPriceListsTest : public ManagementSectionFixture {
protected:
  template <typename Page>
  Page* openPage(const QString& language = QStringLiteral("en")) {
    // The lambda captures this rather than screen_, because show opens the window first and
    // screen_ must be read after that.
    return show<Page>([this] { return new Page(container(), screen_); }, language);
  }
  static QStringList names(const QList<MgmtStockItem>& rows) {
    QStringList out;
    for (const MgmtStockItem& r : rows) out << r.name;
    return out;
  }
  // The four totals as the footer shows them.
  static QStringList footerAmounts(ManagementStockView* page) {
    // The order here is the order of the expected lists: cost, cost with tax, value, value with
    // tax.
    QStringList out;
    for (auto total : {StockSummaryFooter::cost, StockSummaryFooter::costInclTax, StockSummaryFooter::value,
                       StockSummaryFooter::valueInclTax}) {
      out << page->footer()->amount(total)->text();
    }
    return out;
  }
  // The left edge and width of a run of columns in window coordinates, as the header draws them.
  static std::pair<int, int> columnRun(ManagementTable* table, const QString& first, const QString& last) {
    // Adds up the section widths from first to last, both included. Two neighbouring columns 90
    // and 110 wide whose first starts at window x 300 give {300, 200}. An unknown first gives {0,
    // 0}, and an unknown last runs on to the final column. The position in columns() is used as
    // the header's section index, so the two orders have to agree.
    const QList<ManagementTableColumn> columns = table->columns();
    auto* header = static_cast<QHeaderView*>(table->header());
    int left = 0, width = 0;
    bool in = false;
    for (int i = 0; i < columns.size(); ++i) {
      if (columns[i].id == first) {
        in = true;
        // The viewport position already takes sideways scrolling into account, so the result moves
        // with the table.
        left = header->viewport()->mapTo(table->window(), QPoint(header->sectionViewportPosition(i), 0)).x();
      }
      if (in) width += header->sectionSize(i);
      if (columns[i].id == last) break;
    }
    return {left, width};
  }
  // Gives the same {left, width} form in the same window coordinates as columnRun, so the two can
  // be compared directly.
  static std::pair<int, int> placed(QWidget* block) {
    return {block->mapTo(block->window(), QPoint(0, 0)).x(), block->width()};
  }
};

class FailingGroupNames : public MgmtProductGroupsNotifier {
public:
  // The co_return is never reached, but it makes this function a coroutine. The exception is then
  // kept in the task and comes out where the task is awaited, instead of being thrown at the call
  // itself.
  QCoro::Task<QStringList> build(Ref&) override {
    throw std::runtime_error("The product groups could not be loaded.");
    co_return QStringList();
  }
};

TEST_F(StockPriceListsTest, StockRowsCountsAndTotals) {
  auto* page = openPage<ManagementStockView>();
  EXPECT_EQ(names(page->shownRows()), (QStringList{"cake", "water", "coffe", "rice"}));
  // The first count belongs to the negative status: all four rows have it, and switching that
  // status off below empties the list.
  EXPECT_EQ(page->statusCounts(), (std::array<int, 3>{4, 0, 0}));
  EXPECT_EQ(footerAmounts(page), (QStringList{"-671.74", "-750.00", "-776.09", "-870.00"}));
  EXPECT_EQ(page->countLabel()->text(),
            orvo::tr(QStringLiteral("management.products.product_count"), {{QStringLiteral("count"), 4}}));

  struct Case {
    const char* what;
    QString search;
    ProductSearchMode mode;
    QStringList expected;
  };
  // None of the four names contains "prod", so the wildcard hits come from the group text. Cake is
  // left out because its group is "sdcds". The same text searched by name finds nothing.
  const std::vector<Case> cases = {
      {"group text in wildcard", QStringLiteral("prod"), ProductSearchMode::wildcard, {"water", "coffe", "rice"}},
      {"group text by name", QStringLiteral("prod"), ProductSearchMode::name, {}},
      {"code", QStringLiteral("3"), ProductSearchMode::code, {"coffe"}},
  };
  for (const Case& c : cases) {
    page->setSearch(c.search, c.mode);
    EXPECT_EQ(names(page->shownRows()), c.expected) << c.what;
  }
  // Clears the code search for "3", which would otherwise still hide cake when its group is chosen
  // below.
  page->setSearch({}, ProductSearchMode::wildcard);
  page->setStatusShown(MgmtStockItem::Status::negative, false);
  // The switch hides rows but doesn't change the count on its badge, which stays at 4. The footer
  // adds up the shown rows, so it falls to 0.00.
  EXPECT_TRUE(page->shownRows().isEmpty());
  EXPECT_EQ(page->badge(0)->text(), QStringLiteral("4"));
  EXPECT_EQ(footerAmounts(page), (QStringList{"0.00", "0.00", "0.00", "0.00"}));
  // Switched back on before the group is chosen, since cake is a negative row and would stay
  // hidden.
  page->setStatusShown(MgmtStockItem::Status::negative, true);
  page->selectGroup(QStringLiteral("sdcds"));
  EXPECT_EQ(names(page->shownRows()), QStringList{"cake"});
  // Cake alone. The other three rows add -150.00 to each of the four totals: -671.74 less -521.74,
  // and -870.00 less -720.00.
  EXPECT_EQ(footerAmounts(page), (QStringList{"-521.74", "-600.00", "-626.09", "-720.00"}));
  page->selectGroup(QStringLiteral("Products"));
  saveWindowPicture(QStringLiteral("catalogue/stock_en_1280"));
}

TEST_F(StockPriceListsTest, TheRowNumberCountsTheRowsAsSorted) {
  auto* page = openPage<ManagementStockView>();
  ManagementTable* table = page->table();
  // Reads one column's display text from the table's model, top row first, so the result follows
  // the current sorting.
  auto column = [table](const QString& id) {
    const QList<ManagementTableColumn> columns = table->columns();
    int at = -1;
    for (int i = 0; i < columns.size(); ++i) {
      if (columns[i].id == id) at = i;
    }
    QStringList out;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      out << table->model()->index(row, at).data().toString();
    }
    return out;
  };
  struct Case {
    const char* what;
    QString sortBy;
    int taps;
    QStringList names;
  };
  // One tap on a column sorts it upwards and a second tap turns it round, hence two taps for the
  // largest cost first.
  const std::vector<Case> cases = {
      {"as listed", QString(), 0, {"cake", "water", "coffe", "rice"}},
      {"by name", QStringLiteral("name"), 1, {"cake", "coffe", "rice", "water"}},
      {"by cost, largest first", QStringLiteral("cost"), 2, {"rice", "coffe", "water", "cake"}},
  };
  // The cases share one table, so each starts from the sorting the previous one left.
  for (const Case& c : cases) {
    for (int i = 0; i < c.taps; ++i) table->toggleSort(c.sortBy);
    EXPECT_EQ(column(QStringLiteral("name")), c.names) << c.what;
    // The number belongs to the place and not to the product: cake is 1 as listed and 4 when
    // sorted by cost.
    EXPECT_EQ(column(QStringLiteral("index")), (QStringList{"1", "2", "3", "4"})) << c.what;
  }
}

TEST_F(StockPriceListsTest, TheTotalsStandUnderTheirColumnsAsTheyMove) {
  auto* page = openPage<ManagementStockView>();
  // Positions mean nothing until the group names have loaded and the footer is on screen.
  ORVO_WAIT_TRUE(page->body()->showsContent() && page->footer()->isVisible());
  StockSummaryFooter* footer = page->footer();
  EXPECT_EQ(footer->height(), StockSummaryFooter::kHeight);
  const QStringList labels = {footer->label(StockSummaryFooter::cost)->text(),
                              footer->label(StockSummaryFooter::costInclTax)->text(),
                              footer->label(StockSummaryFooter::value)->text(),
                              footer->label(StockSummaryFooter::valueInclTax)->text()};
  EXPECT_EQ(labels, (QStringList{"Total cost:", "Total cost inc. tax:", "Total:", "Total inc. tax:"}));
  ManagementTable* table = page->table();
  // Each block must have exactly the left edge and width of its pair of columns. The argument says
  // in a failure at which stage they parted.
  auto check = [&](const char* when) {
    EXPECT_EQ(placed(footer->costBlock()), columnRun(table, QStringLiteral("costPrice"), QStringLiteral("costInclTax")))
        << when;
    EXPECT_EQ(placed(footer->valueBlock()), columnRun(table, QStringLiteral("value"), QStringLiteral("valueInclTax")))
        << when;
  };
  // Before its first layout the block has no width, and the width stored below would be a wrong
  // base for the resize.
  ORVO_WAIT_TRUE(footer->costBlock()->width() > 0);
  check("at first");
  const int costWidth = footer->costBlock()->width();
  // Widening "cost" by 40 widens the cost block (the stretched name column gives the room).
  table->beginColumnResize(QStringLiteral("cost"), 0);
  // The resize began at 0, so 40 here means 40 wider, not a width of 40.
  table->updateColumnResize(QStringLiteral("cost"), 40);
  table->endColumnResize();
  // The block gets its new width from a later layout pass, so this waits instead of comparing at
  // once.
  ORVO_WAIT_EQ(footer->costBlock()->width(), costWidth + 40);
  check("after a resize");
  // A narrow window scrolls the table sideways; the blocks follow the body.
  window_->resize(700, 800);
  // Without overflow the scroll bar has no range, and setting it to 120 would leave it at 0.
  ORVO_WAIT_TRUE(table->isOverflowing());
  table->view()->horizontalScrollBar()->setValue(120);
  // There is no wait here: the blocks must have moved by the time the scroll bar's setValue
  // returns.
  check("scrolled");
}

TEST_F(StockPriceListsTest, BothPagesShowASpinnerWhileGroupsLoadAndTheFailureWhenTheyCannot) {
  // Each case opens its page when called, not when the list is built, because the session is
  // restarted before each one. Both pages hand back the same body type, so one loop checks them
  // both.
  struct Case {
    const char* what;
    std::function<GroupNamesBody*()> open;
  };
  const std::vector<Case> cases = {
      {"stock", [this] { return openPage<ManagementStockView>()->body(); }},
      {"price lists", [this] { return openPage<ManagementPriceListsView>()->body(); }},
  };
  // Signed in, the group names wait for the branch's catalogue.
  signIn();
  // The 400 ms delay keeps the names outstanding long enough for the loading state to be checked
  // straight after the page opens.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products"), 400);
  for (const Case& c : cases) {
    // The first page has already fetched the catalogue. With the cache kept, the second could have
    // its names at once and show no spinner. The restart is followed by a new sign-in.
    restartWithEmptyCache();
    signIn();
    GroupNamesBody* body = c.open();
    EXPECT_TRUE(body->showsLoading()) << c.what;
    ORVO_WAIT_TRUE(body->showsContent());
    // Closes this page's window before the next case restarts and opens its own.
    window_.reset();
  }
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products"), 0);
  // Added before the restarts below, so that the session each of them sets up has the failing
  // provider. The factory makes a new notifier per call, as ownership passes to the caller.
  extraOverrides_.push_back(
      mgmtProductGroupsProvider.overrideWith([] { return std::make_unique<FailingGroupNames>(); }));
  for (const Case& c : cases) {
    restart();
    GroupNamesBody* body = c.open();
    // The failure arrives asynchronously, so this waits for the body to switch to its error label.
    // The text just has to be there; its wording is left open.
    ORVO_WAIT_TRUE(body->currentWidget() == body->errorLabel());
    EXPECT_FALSE(body->errorLabel()->text().isEmpty()) << c.what;
    EXPECT_TRUE(body->errorLabel()->isVisible()) << c.what;
    window_.reset();
  }
}

TEST_F(StockPriceListsTest, PriceRowsByGroupSearchAndPriceOrder) {
  auto* page = openPage<ManagementPriceListsView>();
  // Codes are read from the page's filtered rows, while the sorted order is read from the table's
  // visibleKeys.
  auto codes = [page] {
    QStringList out;
    for (const MgmtPriceItem& r : page->shownRows()) out << QString::number(r.code);
    return out;
  };
  EXPECT_EQ(codes(), (QStringList{"1", "3", "4", "2"}));
  page->table()->toggleSort(QStringLiteral("price"));
  EXPECT_EQ(page->table()->visibleKeys(), (QStringList{"4", "3", "2", "1"}));
  // The blanks and capitals are deliberate: the query is trimmed and matched without regard to
  // case, so " CO " finds product 3.
  page->setQuery(QStringLiteral(" CO "));
  EXPECT_EQ(codes(), QStringList{"3"});
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("Products count: 1"));
  // The query has to be emptied before the group is chosen, or both filters would apply together
  // and product 1 would not show.
  page->setQuery(QString());
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("Products count: 4"));
  page->selectGroup(QStringLiteral("sdcds"));
  EXPECT_EQ(codes(), QStringList{"1"});
}

TEST_F(StockPriceListsTest, ThePriceListFilterBarAndTheResizableSplit) {
  auto* page = openPage<ManagementPriceListsView>();
  ORVO_WAIT_TRUE(page->body()->showsContent());
  // Four boxes that take no pointer, the last in its active look; the search field with its hint.
  const QList<QWidget*> boxes = page->findChildren<QWidget*>(QStringLiteral("priceListsFilterBox"));
  ASSERT_EQ(boxes.size(), 4);
  for (QWidget* box : boxes) {
    EXPECT_EQ(box->size(), QSize(36, 36));
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
  }
  EXPECT_TRUE(boxes.last()->property("active").toBool());
  EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("priceListsSearch"))->placeholderText(),
            QStringLiteral("Product name"));

  PriceListsVerticalSplit* split = page->verticalSplit();
  // The top pane gets its starting height of 160 with the first layout, and the first drag below
  // counts from it.
  ORVO_WAIT_EQ(split->shownTopHeight(), 160);
  EXPECT_EQ(split->handle()->height(), 6);
  EXPECT_EQ(split->handle()->cursor().shape(), Qt::SizeVerCursor);
  struct Drag {
    double dy;
    // A function rather than a number, because the lower limit depends on the split's height and
    // is worked out after the drag.
    std::function<int()> expectedTop;
  };
  // The drags build on each other: 160 + 40 gives 200, the next runs into the lower limit and the
  // last into the upper one. The 6 is the handle's height, so a split 600 high would stop its top
  // pane at 600 - 80 - 6 = 514.
  const std::vector<Drag> drags = {
      {40, [] { return 200; }},
      // Down as far as it goes: the bottom keeps 80.
      {100000, [split] { return split->height() - 80 - 6; }},
      // Up as far as it goes: the top keeps 80.
      {-100000, [] { return 80; }},
  };
  for (const Drag& d : drags) {
    // The handle shows as active between beginDrag and endDrag, and the height reached must
    // survive endDrag.
    split->beginDrag();
    EXPECT_TRUE(split->handle()->isActive());
    split->dragBy(d.dy);
    split->endDrag();
    EXPECT_FALSE(split->handle()->isActive());
    EXPECT_EQ(split->shownTopHeight(), d.expectedTop()) << d.dy;
  }
  saveWindowPicture(QStringLiteral("catalogue/price_lists_en_1280"));
}

// The parameters are the language, the window width and the window height.
class PriceListsAtSize : public StockPriceListsTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// The group list keeps room for its tiles at every size; on a phone it stands under the price-list choice.
TEST_P(PriceListsAtSize, TheGroupTreeKeepsRoomForItsTiles) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  // Calls show directly because openPage takes no size. The false asks for the classic look, which
  // the row height checked below depends on.
  auto* page = show<ManagementPriceListsView>([this] { return new ManagementPriceListsView(container(), screen_); },
                                              language, false, size);
  ORVO_WAIT_TRUE(page->body()->showsContent());
  // Content being there doesn't mean the layout has come to rest, and the sizes below are read
  // once without waiting.
  waitUntilStill(window_.get());
  QWidget* tree = page->groupList();
  ASSERT_TRUE(tree->isVisible());
  // Room for the root tile and at least one group under it.
  EXPECT_GE(tree->height(), 56) << tree->height();
  EXPECT_GE(tree->width(), 100);
  EXPECT_GE(page->verticalSplit()->shownTopHeight(), 80);
  EXPECT_GE(page->table()->height(), 120);
  // The grey notes read whole: as tall as their wrapped lines and not cut by their pane.
  for (const char* name : {"priceListsNote", "productGroupsNote"}) {
    auto* note = page->findChild<QLabel*>(QLatin1String(name));
    ASSERT_NE(note, nullptr) << name;
    ASSERT_TRUE(note->isVisible()) << name;
    // A wrapped label needs more height the narrower it gets, so the height is checked against the
    // label's actual width.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << name << " " << note->width() << " wide";
    // A label can be tall enough and still be cut off by a parent. Its visible region then is
    // smaller than its own rectangle.
    EXPECT_EQ(note->visibleRegion().boundingRect(), note->rect()) << name;
  }
  // Classic rows are 26 high (and their divider).
  ORVO_WAIT_TRUE(page->table()->view()->model()->rowCount() > 0);
  EXPECT_EQ(page->table()->view()->rowHeight(0), 27);
  // The price list's tile and the active filter box show a price tag.
  auto* lists = page->findChild<QListWidget*>(QStringLiteral("priceListChoice"));
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ(lists->count(), 1);
  // The expected icon is drawn by the same function with the same colour and size, so the images
  // can be compared pixel for pixel.
  const QImage tag = lineIconSet(LineIcon::priceTag, QColor::fromRgba(0xFF333333), 18).pixmap(18).toImage();
  EXPECT_EQ(lists->item(0)->icon().pixmap(18).toImage(), tag);
  QLabel* active = nullptr;
  for (QLabel* box : page->findChildren<QLabel*>(QStringLiteral("priceListsFilterBox"))) {
    if (box->property("active").toBool()) active = box;
  }
  ASSERT_NE(active, nullptr);
  // The label's own pixel ratio goes into the expected picture, otherwise the two images would
  // differ in size on a scaled screen.
  EXPECT_EQ(active->pixmap().toImage(),
            lineIconPixmap(LineIcon::priceTag, QColor::fromRgba(0xFF00A1E4), 18, active->devicePixelRatioF()).toImage());
  // The height isn't part of the picture's name, so two sizes of the same width in one language
  // would overwrite each other.
  saveWindowPicture(QStringLiteral("catalogue/price_lists_%1_%2").arg(language).arg(size.width()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PriceListsAtSize,
                         ::testing::Values(std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860)));

// The parameters are again language, width and height, with the same six combinations as for the
// price lists.
class StockAtSize : public StockPriceListsTest,
                    public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// The three quantity switches read whole at every size: on a narrow window they wrap onto further rows
// rather than being squeezed under their labels.
TEST_P(StockAtSize, TheQuantitySwitchesReadWhole) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  auto* page = show<ManagementStockView>([this] { return new ManagementStockView(container(), screen_); }, language,
                                         false, size);
  ORVO_WAIT_TRUE(page->isVisible());
  waitUntilStill(window_.get());
  for (int i = 0; i < 3; ++i) {
    // The switches are found by object name, stockSwitch0 to stockSwitch2.
    QWidget* toggle = page->findChild<QWidget*>(QStringLiteral("stockSwitch%1").arg(i));
    ASSERT_NE(toggle, nullptr);
    ORVO_WAIT_TRUE(toggle->isVisible());
    // The size hint is what the switch needs to show its label whole. Anything smaller means the
    // row squeezed it instead of wrapping.
    EXPECT_GE(toggle->width(), toggle->sizeHint().width()) << i;
    EXPECT_GE(toggle->height(), toggle->sizeHint().height()) << i;
    // Also catches a switch that has its full size but is partly outside its parent.
    EXPECT_EQ(toggle->visibleRegion().boundingRect(), toggle->rect()) << i;
  }
  saveWindowPicture(QStringLiteral("catalogue/stock_%1_%2").arg(language).arg(size.width()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StockAtSize,
                         ::testing::Values(std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860)));

// Takes a picture and compares nothing. The 1280 in its name is the default width that show uses,
// which keeps it apart from the pictures taken by StockAtSize.
TEST_F(StockPriceListsTest, StockPictureInArabic) {
  openPage<ManagementStockView>(QStringLiteral("ar"));
  saveWindowPicture(QStringLiteral("catalogue/stock_ar_1280"));
}

}  // namespace
}  // namespace orvo::test
