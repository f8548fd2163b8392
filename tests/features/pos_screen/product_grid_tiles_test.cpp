// The grid keeps each drawn tile and copies it while nothing the tile shows changes: a grid that drew its
// tiles and then took new products, another direction or other columns must look exactly as a grid that
// never drew the old ones.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "features/pos/widgets/pos_product_grid.h"

namespace orvo {
namespace {

// Builds a new list on each call, ids "0" to "7" and prices 10 to 17, so a case's edit never
// reaches the next case.
std::vector<Product> menu() {
  std::vector<Product> products;
  for (int i = 0; i < 8; ++i) {
    Product p;
    p.id = QString::number(i);
    p.name = QStringLiteral("Dish %1").arg(i);
    p.price = 10 + i;
    products.push_back(p);
  }
  return products;
}

struct Setting {
  Qt::LayoutDirection direction = Qt::LeftToRight;
  int modernColumns = 0;
};

// Size and tile width are the same on each call, so two pictures can differ only by products,
// direction or columns. The list is a new shared one each time, even when its products are equal.
void arrange(PosProductGrid& grid, const std::vector<Product>& products, const Setting& setting) {
  grid.resize(640, 420);
  grid.setTileWidth(108);
  grid.setLayoutDirection(setting.direction);
  grid.setModernColumns(setting.modernColumns, false);
  grid.setProducts(std::make_shared<const std::vector<Product>>(products));
}

QImage drawn(PosProductGrid& grid) { return grid.viewport()->grab().toImage(); }

TEST(ProductGridTiles, AKeptTileNeverShowsWhatChanged) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Product>&)> change;
    // The used grid starts in `from`; `setting` is what both grids end in.
    Setting from;
    Setting setting;
  };
  // Edits leave the product's id alone. In the VAT case the price also stays 12 and only the text
  // 11.50 is added.
  const std::vector<Case> cases = {
      {"a new price", [](std::vector<Product>& p) { p[1].price = 99.5; }, {}, {}},
      {"a price with VAT that rules", [](std::vector<Product>& p) { p[2].displayPriceInclVat = QStringLiteral("11.50"); },
       {}, {}},
      {"a new name", [](std::vector<Product>& p) { p[0].name = QStringLiteral("Grilled halloumi wrap"); }, {}, {}},
      {"modern cards right to left", [](std::vector<Product>&) {}, {Qt::LeftToRight, 4}, {Qt::RightToLeft, 4}},
      {"modern cards", [](std::vector<Product>&) {}, {}, {Qt::LeftToRight, 4}},
      {"a new name on modern cards", [](std::vector<Product>& p) { p[3].name = QStringLiteral("Egg and cheese"); },
       {Qt::LeftToRight, 4}, {Qt::LeftToRight, 4}},
  };
  for (const Case& c : cases) {
    PosProductGrid used;
    arrange(used, menu(), c.from);
    used.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&used));
    // Draws the old tiles before the change; otherwise the used grid might have none to keep.
    const QImage before = drawn(used);

    std::vector<Product> changed = menu();
    c.change(changed);
    arrange(used, changed, c.setting);
    // Arranged before it is first shown, so it never draws the old state.
    PosProductGrid fresh;
    arrange(fresh, changed, c.setting);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    const QImage after = drawn(fresh);
    // Were both pictures equal, a stale tile would pass the next check unnoticed.
    EXPECT_NE(before, after) << c.what << ": the change shows nothing";
    EXPECT_EQ(drawn(used), after) << c.what;
  }
}

}  // namespace
}  // namespace orvo
