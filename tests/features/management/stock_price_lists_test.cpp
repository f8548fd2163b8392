// The stock and price-list pages over their demonstration rows, on a device without a branch.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/stock/management_stock_view.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {
namespace {

class StockPriceListsTest : public SellingUiFixture {
protected:
  template <typename Page>
  Page* openPage(const QString& language = QStringLiteral("en")) {
    openWindow(language);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new Page(container(), screen_);
    layout->addWidget(page);
    page->show();
    return page;
  }
  static QStringList names(const QList<MgmtStockItem>& rows) {
    QStringList out;
    for (const MgmtStockItem& r : rows) out << r.name;
    return out;
  }
};

TEST_F(StockPriceListsTest, StockRowsCountsAndTotals) {
  auto* page = openPage<ManagementStockView>();
  EXPECT_EQ(names(page->shownRows()), (QStringList{"cake", "water", "coffe", "rice"}));
  EXPECT_EQ(page->statusCounts(), (std::array<int, 3>{4, 0, 0}));
  double cost = 0, value = 0;
  for (const MgmtStockItem& r : page->shownRows()) {
    cost += r.cost;
    value += r.valueInclTax;
  }
  EXPECT_EQ(QString::number(cost, 'f', 2), QStringLiteral("-671.74"));
  EXPECT_EQ(QString::number(value, 'f', 2), QStringLiteral("-870.00"));

  struct Case {
    const char* what;
    QString search;
    ProductSearchMode mode;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"group text in wildcard", QStringLiteral("prod"), ProductSearchMode::wildcard, {"water", "coffe", "rice"}},
      {"group text by name", QStringLiteral("prod"), ProductSearchMode::name, {}},
      {"code", QStringLiteral("3"), ProductSearchMode::code, {"coffe"}},
  };
  for (const Case& c : cases) {
    page->setSearch(c.search, c.mode);
    EXPECT_EQ(names(page->shownRows()), c.expected) << c.what;
  }
  page->setSearch({}, ProductSearchMode::wildcard);
  page->setStatusShown(MgmtStockItem::Status::negative, false);
  EXPECT_TRUE(page->shownRows().isEmpty());
  EXPECT_EQ(page->badge(0)->text(), QStringLiteral("4"));
  page->setStatusShown(MgmtStockItem::Status::negative, true);
  page->selectGroup(QStringLiteral("sdcds"));
  EXPECT_EQ(names(page->shownRows()), QStringList{"cake"});
  page->selectGroup(QStringLiteral("Products"));
  saveWindowPicture(QStringLiteral("catalogue/stock_en_1280"));
}

TEST_F(StockPriceListsTest, PriceRowsByGroupSearchAndPriceOrder) {
  auto* page = openPage<ManagementPriceListsView>();
  auto codes = [page] {
    QStringList out;
    for (const MgmtPriceItem& r : page->shownRows()) out << QString::number(r.code);
    return out;
  };
  EXPECT_EQ(codes(), (QStringList{"1", "3", "4", "2"}));
  page->table()->toggleSort(QStringLiteral("price"));
  EXPECT_EQ(page->table()->visibleKeys(), (QStringList{"4", "3", "2", "1"}));
  page->setQuery(QStringLiteral(" CO "));
  EXPECT_EQ(codes(), QStringList{"3"});
  page->setQuery(QString());
  page->selectGroup(QStringLiteral("sdcds"));
  EXPECT_EQ(codes(), QStringList{"1"});
}

TEST_F(StockPriceListsTest, StockPictureInArabic) {
  openPage<ManagementStockView>(QStringLiteral("ar"));
  saveWindowPicture(QStringLiteral("catalogue/stock_ar_1280"));
}

}  // namespace
}  // namespace orvo::test
