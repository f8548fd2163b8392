// The rules of the classic screen's parts that need no back end: the amounts the cart shows, the
// quantity field, the sizes of the toolbar, the tabs panel and the product grid, the empty catalogue and
// the customer discount keys.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <optional>

#include "core/models/cart_line.h"
#include "core/models/customer_discount.h"
#include "features/pos/widgets/pos_cart_panel.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "features/pos/widgets/pos_catalog_empty.h"
#include "features/pos/widgets/pos_customer_discount_bar.h"
#include "features/pos/widgets/pos_order_tabs_bar.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "platform/ui/look.h"
#include "platform/ui/look_style_sheet.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

CartLine line(const QString& id, double price, double quantity, double vat = 15, std::optional<double> percent = {},
              std::optional<double> amount = {}) {
  Product product;
  product.id = id;
  product.name = id;
  product.price = price;
  product.vatRate = vat;
  return CartLine{.id = id, .product = product, .quantity = quantity, .discountPercent = percent,
                  .discountAmount = amount};
}

TEST(CartDisplayTotals, WhatIsShownAddsUpToTheHalala) {
  struct Case {
    const char* name;
    QList<CartLine> lines;
    std::optional<double> cartAmount;
    std::optional<double> cartPercent;
  };
  const Case cases[] = {
      {"plain", {line("a", 14.95, 2), line("b", 20.70, 1)}, {}, {}},
      {"thirds", {line("a", 10.0 / 3, 3), line("b", 1.005, 7), line("c", 2.675, 1)}, {}, {}},
      {"line discounts", {line("a", 19.99, 3, 15, 12.5), line("b", 7.77, 2, 5, std::nullopt, 1.01)}, {}, {}},
      {"cart discount", {line("a", 14.95, 2), line("b", 20.70, 1), line("c", 0.35, 9)}, 12.345, {}},
      {"cart percent", {line("a", 14.95, 2), line("b", 20.70, 1, 5)}, {}, 12.5},
      {"discount of everything", {line("a", 10, 1), line("b", 5, 1)}, 15, {}},
      {"discount above everything", {line("a", 10, 1)}, 40, {}},
      {"no vat", {line("a", 3.333, 3, 0)}, 1, {}},
  };
  for (const Case& c : cases) {
    const PosCartDisplayTotals t = posCartDisplayTotals(c.lines, c.cartAmount, c.cartPercent);
    ASSERT_EQ(t.lineCents.size(), static_cast<size_t>(c.lines.size())) << c.name;
    EXPECT_EQ(t.subtotalCents - t.discountCents + t.taxCents, t.totalCents) << c.name;
    EXPECT_EQ(t.showsDiscount, t.discountCents > 0) << c.name;
    EXPECT_GE(t.totalCents, 0) << c.name;
    EXPECT_GE(t.taxCents, 0) << c.name;
    EXPECT_LE(t.taxCents, t.totalCents) << c.name;
  }
}

TEST(CartDisplayTotals, LinesRoundOnceAndNeverTruncate) {
  // 12.999 shows 13.00 (not 12.99): every amount is rounded the same way.
  EXPECT_EQ(PosCartPanel::formatLineAmount(12.999), QStringLiteral("13.00"));
  EXPECT_EQ(PosCartPanel::formatLineAmount(12.9999999), QStringLiteral("13.00"));
  EXPECT_EQ(PosCartPanel::formatLineAmount(0.125), QStringLiteral("0.13"));
  EXPECT_EQ(formatCents(-1250), QStringLiteral("-12.50"));
  // Without a cart discount the subtotal is the lines without VAT and the tax their VAT.
  const PosCartDisplayTotals plain = posCartDisplayTotals({line("a", 115, 1)}, {}, {});
  EXPECT_EQ(plain.subtotalCents, 10000);
  EXPECT_EQ(plain.taxCents, 1500);
  EXPECT_FALSE(plain.showsDiscount);
  // A discount of the whole subtotal leaves no tax.
  EXPECT_EQ(posCartDisplayTotals({line("a", 115, 1)}, 115, {}).taxCents, 0);
}

TEST(CartQuantityField, FollowsTheLineAndSendsOnlyRealChanges) {
  EXPECT_EQ(PosCartQtyEditor::formatQuantity(0), QStringLiteral("0"));
  EXPECT_EQ(PosCartQtyEditor::formatQuantity(3), QStringLiteral("3"));
  EXPECT_EQ(PosCartQtyEditor::formatQuantity(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(PosCartQtyEditor::formatQuantity(1.1234567), QStringLiteral("1.123457"));

  PosCartQtyEditor whole(QStringLiteral("l1"));
  whole.setLine(3, false, false);
  QSignalSpy sent(&whole, &PosCartQtyEditor::quantityChanged);
  whole.clear();
  QTest::keyClicks(&whole, QStringLiteral("0"));
  EXPECT_EQ(sent.count(), 0);  // 0 is never sent
  whole.clear();
  QTest::keyClicks(&whole, QStringLiteral("12"));
  ASSERT_EQ(sent.count(), 2);  // 1, then 12
  EXPECT_DOUBLE_EQ(sent[0][1].toDouble(), 1);
  EXPECT_DOUBLE_EQ(sent[1][1].toDouble(), 12);
  QTest::keyClicks(&whole, QStringLiteral(".5"));  // whole numbers only: the point cannot be typed
  EXPECT_EQ(whole.text(), QStringLiteral("125"));
  // An empty field left alone shows the line's quantity again.
  whole.setLine(12, false, false);
  whole.clear();
  QTest::keyClick(&whole, Qt::Key_Return);
  EXPECT_EQ(whole.text(), QStringLiteral("12"));

  PosCartQtyEditor fractions(QStringLiteral("l2"));
  fractions.setLine(1, false, true);
  QSignalSpy fractional(&fractions, &PosCartQtyEditor::quantityChanged);
  fractions.clear();
  QTest::keyClicks(&fractions, QStringLiteral("1.5"));
  ASSERT_GE(fractional.count(), 1);
  EXPECT_DOUBLE_EQ(fractional.last()[1].toDouble(), 1.5);
  QTest::keyClicks(&fractions, QStringLiteral("123456"));
  EXPECT_EQ(fractions.text(), QStringLiteral("1.512345"));  // a seventh decimal cannot be typed
  // A change of 0.0001 or less is not sent.
  fractions.setLine(2, false, true);
  const int before = fractional.count();
  fractions.setText(QString());
  QTest::keyClicks(&fractions, QStringLiteral("2.00005"));
  EXPECT_EQ(fractional.count(), before);
}

TEST(ToolbarSizing, CellsShrinkWithinTheirBounds) {
  const PosToolbarSizing six = PosToolbarSizing::forWidth(6, 400);
  EXPECT_NEAR(six.cellWidth, (400.0 - 20) / 6, 1e-9);
  EXPECT_NEAR(six.iconSize, 28 * six.cellWidth / 78, 1e-9);
  EXPECT_NEAR(six.labelSize, 12 * six.cellWidth / 78, 1e-9);
  const PosToolbarSizing twelve = PosToolbarSizing::forWidth(12, 400);
  EXPECT_EQ(twelve.cellWidth, 44);
  const PosToolbarSizing wide = PosToolbarSizing::forWidth(3, 2000);
  EXPECT_EQ(wide, (PosToolbarSizing{78, 28, 12}));
}

TEST(OrderTabsPanel, PreferredWidthsAndBounds) {
  EXPECT_EQ(OrderTabsPanelLayout::preferredWidthForTabCount(0), 122);
  EXPECT_EQ(OrderTabsPanelLayout::preferredWidthForTabCount(1), 122);
  EXPECT_EQ(OrderTabsPanelLayout::preferredWidthForTabCount(2), 202);
  EXPECT_EQ(OrderTabsPanelLayout::preferredWidthForTabCount(3), 282);
  EXPECT_EQ(OrderTabsPanelLayout::preferredWidthForTabCount(13), 1002);
  EXPECT_DOUBLE_EQ(OrderTabsPanelLayout::clampWidth(50, 1000), 100);
  EXPECT_DOUBLE_EQ(OrderTabsPanelLayout::clampWidth(900, 1000), 550);
  EXPECT_DOUBLE_EQ(OrderTabsPanelLayout::clampWidth(500, 400), 220);
  // A row too narrow for both bounds keeps the panel usable.
  EXPECT_DOUBLE_EQ(OrderTabsPanelLayout::clampWidth(300, 150), 100);

  PosOrderTabSnapshot empty;
  EXPECT_EQ(PosOrderTabsBar::formatTabTotal(empty), QStringLiteral("SAR 0.00"));
  empty.lines = {line("a", 57.5, 1)};
  EXPECT_EQ(PosOrderTabsBar::formatTabTotal(empty), QStringLiteral("SAR 57.50"));
}

// A tab shows what its order's invoice will total. A cart discount replaces the lines' own discounts on the
// invoice, so the tab does not take both off (that would be 29.05); the 2.00 typed is shared among the lines,
// each rounded on its own (19.57 + 15.23), and taken whole (one percent rounded line by line took 1.99).
TEST(OrderTabsRules, ATabShowsWhatItsInvoiceWillTotal) {
  PosOrderTabSnapshot snapshot;
  snapshot.lines = {line("kunafa", 20.70, 1, 15, 20), line("fattoush", 16.10, 1, 15, 10)};
  snapshot.cartDiscountAmount = 2;
  EXPECT_EQ(PosOrderTabsBar::formatTabTotal(snapshot), QStringLiteral("SAR 34.80"));
  EXPECT_EQ(formatCents(posCartDisplayTotals(snapshot.lines, snapshot.cartDiscountAmount, std::nullopt).totalCents),
            QStringLiteral("34.80"));
}

TEST(ProductGridRules, ColumnsAndTextSizes) {
  EXPECT_EQ(PosProductGrid::columnsFor(500, 108), 4);
  EXPECT_EQ(PosProductGrid::columnsFor(1000, 108), 9);
  EXPECT_EQ(PosProductGrid::columnsFor(10, 108), 1);
  EXPECT_EQ(PosProductGrid::nameSizeFor(64), 10);
  EXPECT_EQ(PosProductGrid::priceSizeFor(64), 9);
  EXPECT_EQ(PosProductGrid::nameSizeFor(168), 12);
  EXPECT_NEAR(PosProductGrid::rowHeightFor(108), 108 + 12 * 1.15 * 2 + 11 + 14, 1e-9);
}

// Products "Product 0" … priced 1, 2, …, with their position as id.
std::shared_ptr<std::vector<Product>> numberedProducts(int count) {
  auto products = std::make_shared<std::vector<Product>>();
  for (int i = 0; i < count; ++i) {
    Product p;
    p.id = QString::number(i);
    p.name = QStringLiteral("Product %1").arg(i);
    p.price = 1 + i;
    products->push_back(p);
  }
  return products;
}

TEST(ProductGrid, PaintsOnlyTheRowsInView) {
  const auto products = numberedProducts(5000);
  PosProductGrid grid;
  grid.resize(800, 600);
  grid.setTileWidth(108);
  grid.setProducts(products);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.viewport()->repaint();
  EXPECT_EQ(grid.cellCount(), 5000);
  EXPECT_GT(grid.lastPaintedCells(), 0);
  EXPECT_LT(grid.lastPaintedCells(), 60);
  // A right click customises; a plain click sells.
  QSignalSpy tapped(&grid, &PosProductGrid::productTapped);
  QSignalSpy customised(&grid, &PosProductGrid::productCustomized);
  QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, grid.cellRect(3).center());
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.cellRect(2).center());
  ASSERT_EQ(customised.count(), 1);
  ASSERT_EQ(tapped.count(), 1);
  EXPECT_EQ(customised[0][0].value<Product>().id, QStringLiteral("3"));
  EXPECT_EQ(tapped[0][0].value<Product>().id, QStringLiteral("2"));
  // Only some of them shown, by position in the one list; a back tile comes first.
  grid.setBackTile(true);
  grid.setShown(std::vector<std::size_t>{7, 9});
  EXPECT_EQ(grid.cellCount(), 3);
  EXPECT_EQ(grid.productAtCell(0), nullptr);
  EXPECT_EQ(grid.productAtCell(2)->id, QStringLiteral("9"));
}

// The tile faces are drawn once and copied: they still follow the look the grid wears and the hovered
// tile, and a product without a picture shows the picture square in the look's tile colour.
TEST(ProductGrid, TileFacesFollowTheLookAndTheHover) {
  const auto products = numberedProducts(3);
  PosProductGrid grid;
  grid.resize(500, 300);
  grid.setTileWidth(108);
  grid.setProducts(products);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  const QRect first = grid.cellRect(0);
  const QPoint square = first.topLeft() + QPoint(8, 8);  // inside the picture square, clear of the symbol
  const QPoint face(first.left() + 2, first.center().y());  // the tile's own face, left of the square
  for (const Look look : {Look::Classic, Look::Modern, Look::Classic}) {
    wearLook(&grid, look);
    const ColorTokens c = lookTokens(look).colors;
    const QImage shot = grid.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(square).rgb(), c.neutralTile.rgb()) << int(look);
    EXPECT_EQ(shot.pixelColor(face).rgb(), c.surface.rgb()) << int(look);
  }
  QTest::mouseMove(grid.viewport(), first.center());
  const ColorTokens c = lookTokens(Look::Classic).colors;
  ORVO_WAIT_EQ(grid.viewport()->grab().toImage().pixelColor(face).rgb(), c.primarySubtle.rgb());
  const QImage shot = grid.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(grid.cellRect(1).left() + 2, face.y()).rgb(), c.surface.rgb());
}

TEST(CatalogueEmpty, CountsAsEmptyOnlyWhenNothingIsShownOrComing) {
  using Products = AsyncValue<PosProductList>;
  const PosCatalogSyncState synced{false, std::nullopt, QDateTime::currentDateTime()};
  const PosCatalogSyncState neverSynced{};
  const PosCatalogSyncState syncing{true, std::nullopt, std::nullopt};
  const Products none = Products::data({});
  const Products some = Products::data(std::vector<Product>{Product{}});
  EXPECT_TRUE(isPosCatalogEmpty(none, QString(), std::nullopt, synced));
  EXPECT_TRUE(isPosCatalogEmpty(none, QString(), std::nullopt, neverSynced));  // a loaded empty list
  EXPECT_FALSE(isPosCatalogEmpty(none, QString(), std::nullopt, syncing));
  EXPECT_FALSE(isPosCatalogEmpty(none, QStringLiteral("x"), std::nullopt, synced));
  EXPECT_FALSE(isPosCatalogEmpty(none, QString(), QStringLiteral("3"), synced));
  EXPECT_FALSE(isPosCatalogEmpty(some, QString(), std::nullopt, synced));
  EXPECT_FALSE(isPosCatalogEmpty(Products::loading(), QString(), std::nullopt, synced));
  EXPECT_FALSE(isPosCatalogEmpty(Products::error(std::make_exception_ptr(std::runtime_error("x"))), QString(),
                                 std::nullopt, synced));
}

TEST(CustomerDiscountKeys, NameADiscountAsTheBarDoes) {
  CustomerDiscount fixed;
  fixed.amount = 10;
  fixed.isFixed = true;
  EXPECT_EQ(PosCustomerDiscountBar::discountKey(fixed), QStringLiteral("a:10.0|f:true|c:"));
  CustomerDiscount percent;
  percent.amount = 12.5;
  percent.code = QStringLiteral("VIP");
  EXPECT_EQ(PosCustomerDiscountBar::discountKey(percent), QStringLiteral("a:12.5|f:false|c:VIP"));
  percent.id = 7;
  EXPECT_EQ(PosCustomerDiscountBar::discountKey(percent), QStringLiteral("id:7"));
  EXPECT_EQ(PosCustomerDiscountBar::shortestDecimal(0.1), QStringLiteral("0.1"));
}

}  // namespace
}  // namespace orvo
