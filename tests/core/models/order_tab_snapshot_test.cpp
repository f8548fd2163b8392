/*
 * Pins down how the snapshot of an order tab behaves: its starting values, what makes it count as
 * holding an order, how the cart discount is worked out, and whether a copy can be edited apart
 * from its source. Two small helpers build a cart line of a known total and a waiter. The tests
 * put these into snapshots, change one thing at a time and read the derived values back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/qt_print.h"

#include "core/models/pos_order_tab.h"
#include "core/models/pos_order_tab_snapshot.h"

namespace orvo {
namespace {

// A line whose total is `total` (VAT included, no VAT rate).
CartLine lineWorth(const char* id, double total) {
  Product product;
  product.id = QStringLiteral("p-") + QString::fromLatin1(id);
  product.name = QStringLiteral("Tea");
  product.price = total;
  // With a zero rate and a quantity of 1, the line total is just the price, so the tests can state
  // subtotals as plain sums such as 20 + 30 = 50.
  product.vatRate = 0;
  return CartLine{.id = QString::fromLatin1(id), .product = product, .quantity = 1};
}

PosWaiter waiter() { return PosWaiter::fromApi(Json::parse(R"({"id": 3, "name": "Sami"})")); }

TEST(PosOrderTabSnapshotTest, EmptyTabStartsFromTheDefaults) {
  const PosOrderTabSnapshot empty;
  EXPECT_TRUE(empty.lines.isEmpty());
  EXPECT_EQ(empty.lineCounter, 0);
  EXPECT_TRUE(empty.printInvoice);
  EXPECT_FALSE(empty.printKitchen);
  EXPECT_TRUE(empty.openCashDrawer);
  EXPECT_EQ(empty.kitchenKey, "cart-kot-0");
  EXPECT_FALSE(empty.hasActiveOrder());
  EXPECT_EQ(empty.total(), 0);
}

TEST(PosOrderTabSnapshotTest, WhatMakesATabHoldAnOrder) {
  // Each row changes a fresh default snapshot, so no row depends on the one before it. For the
  // table and the customer, being set is enough: a default-constructed record already makes the
  // tab active. Texts must hold something besides blanks, so a draft id of " 77 " counts.
  const struct {
    const char* name;
    std::function<void(PosOrderTabSnapshot&)> change;
    bool active;
  } cases[] = {
      {"blank custom values and a blank draft id",
       [](PosOrderTabSnapshot& s) {
         // Blanks and a null string both count as empty, so having entries in the map is not
         // enough.
         s.customFieldValues = {{1, QStringLiteral("  ")}, {2, QString()}};
         s.draftInvoiceId = QStringLiteral("  ");
       },
       false},
      {"order type, discounts, switches and kitchen key",
       [](PosOrderTabSnapshot& s) {
         s.orderTypeId = QStringLiteral("2");
         s.cartDiscountPercent = 10;
         s.cartDiscountAmount = 5;
         s.printKitchen = true;
         s.openCashDrawer = false;
         s.kitchenKey = QStringLiteral("cart-kot-9");
         // The id names a line that is not in the list; a selection alone does not make an order.
         s.selectedLineId = QStringLiteral("l1");
       },
       false},
      {"one custom value", [](PosOrderTabSnapshot& s) { s.customFieldValues = {{4, QStringLiteral("x")}}; }, true},
      {"a line", [](PosOrderTabSnapshot& s) { s.lines = {lineWorth("l1", 5)}; }, true},
      {"a table", [](PosOrderTabSnapshot& s) { s.table = PosTable{}; }, true},
      {"a customer", [](PosOrderTabSnapshot& s) { s.customer = MgmtCustomer{}; }, true},
      {"a waiter", [](PosOrderTabSnapshot& s) { s.waiter = waiter(); }, true},
      {"a draft id", [](PosOrderTabSnapshot& s) { s.draftInvoiceId = QStringLiteral(" 77 "); }, true},
  };
  for (const auto& c : cases) {
    PosOrderTabSnapshot snapshot;
    c.change(snapshot);
    EXPECT_EQ(snapshot.hasActiveOrder(), c.active) << c.name;
  }
}

TEST(PosOrderTabSnapshotTest, CartDiscountAndTotal) {
  // In the first row 10 percent of 50 is 5, so the total is 45 and the amount of 50 is ignored. In
  // the second the discount is reported in full as 80 while the total stops at 0, so the discount
  // may exceed the subtotal and subtracting it elsewhere needs the same floor.
  const struct {
    const char* name;
    std::optional<double> percent, amount;
    double discount, total;
  } cases[] = {
      {"percent wins over amount", 10, 50, 5, 45},
      {"amount beyond the subtotal", std::nullopt, 80, 80, 0},
      {"zero percent falls to the amount", 0, 5, 5, 45},
      {"negative values count as none", -10, -5, 0, 50},
      {"none", std::nullopt, std::nullopt, 0, 50},
  };
  for (const auto& c : cases) {
    PosOrderTabSnapshot snapshot;
    snapshot.lines = {lineWorth("l1", 20), lineWorth("l2", 30)};
    snapshot.cartDiscountPercent = c.percent;
    snapshot.cartDiscountAmount = c.amount;
    EXPECT_DOUBLE_EQ(snapshot.linesSubtotal(), 50) << c.name;
    EXPECT_DOUBLE_EQ(snapshot.cartDiscountValue(), c.discount) << c.name;
    EXPECT_DOUBLE_EQ(snapshot.total(), c.total) << c.name;
  }
}

TEST(PosOrderTabSnapshotTest, CopySharesNothingThatCanChange) {
  PosOrderTabSnapshot parked;
  parked.lines = {lineWorth("l1", 20)};
  parked.customFieldValues = {{1, QStringLiteral("VIP")}};
  parked.table = PosTable::fromApi(Json::parse(
      R"({"id": 4, "name": "T4", "current_invoice": {"id": 9, "irn": "draft"}, "invoices": [{"id": 9, "irn": "draft"}]})"));
  parked.waiter = waiter();
  parked.customer = MgmtCustomer{};
  // Taken before any edit, so the later comparison shows whether a change to the copy reached its
  // source.
  const PosOrderTabSnapshot before = parked;

  PosOrderTabSnapshot live = parked.copy();
  EXPECT_EQ(live, parked);
  // The edits go to different depths: the list, an element in it, the map, and the invoice JSON
  // nested inside the table.
  live.lines.append(lineWorth("l2", 5));
  live.lines[0].quantity = 3;
  live.customFieldValues.insert(2, QStringLiteral("note"));
  // Stops the test here if either is absent, because the next lines dereference both.
  ASSERT_TRUE(live.table && live.table->currentInvoice);
  (*live.table->currentInvoice)["waiter_id"] = 3;
  live.table->invoices[0]["status"] = "paid";

  EXPECT_EQ(parked, before);
  EXPECT_EQ(live.waiter, parked.waiter);
  EXPECT_EQ(live.customer, parked.customer);
  EXPECT_EQ(cloneCartLine(parked.lines[0]), parked.lines[0]);

  const PosOrderTab tab{QStringLiteral("tab-1709325000000000"), parked};
  EXPECT_EQ(tab.snapshot.total(), 20);
}

}  // namespace
}  // namespace orvo
