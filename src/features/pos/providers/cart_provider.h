#pragma once

// The order being rung up on the selling screens: its lines (newest first), the selected line, a
// cart-level discount, the three after-checkout switches (print the receipt, print kitchen tickets, open
// the cash drawer) and the key of the order's kitchen-ticket memory. Every change goes through
// CartNotifier and publishes a new CartState; the cart lives in memory only and never fails or reports.
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core/models/cart_line.h"
#include "core/models/cart_line_food_options.h"
#include "core/models/pos_order_tab_snapshot.h"
#include "core/models/product.h"
#include "core/models/product_packaging.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

// What CartState::copyWith may change; the cart discount and the kitchen key never change through it.
struct CartStateChanges {
  std::optional<QList<CartLine>> lines{};
  std::optional<QString> selectedLineId{};
  std::optional<int> lineCounter{};
  std::optional<bool> printInvoice{};
  std::optional<bool> printKitchen{};
  std::optional<bool> openCashDrawer{};
  bool clearSelection = false;     // wins over selectedLineId
  bool clearCartDiscount = false;  // removes both cart discount fields
};

struct CartState {
  QList<CartLine> lines;  // newest first
  std::optional<QString> selectedLineId;
  int lineCounter = 0;  // lines created since the cart was last emptied or replaced
  std::optional<double> cartDiscountPercent;
  std::optional<double> cartDiscountAmount;  // riyal
  bool printInvoice = true;
  bool printKitchen = false;
  bool openCashDrawer = true;
  QString kitchenKey;  // "cart-kot-" + a number drawn once per fresh cart, never one an earlier run drew
  // The order came back into an order tab after an attempt to sell it whose answer never came: sold again
  // with the same lines it goes under that attempt's key. A fresh or replaced order has none.
  std::optional<PosEarlierSaleAttempt> earlierAttempt;

  CartState copyWith(const CartStateChanges& changes) const;

  // The sum of the lines' totals (each after its own discount).
  double linesSubtotal() const;
  // The percent of the subtotal when above 0, else the amount when above 0, else 0; not capped.
  double cartDiscountValue() const;
  // The subtotal less the cart discount, never below 0; not rounded.
  double total() const;
  std::optional<CartLine> selectedLine() const;

  bool operator==(const CartState&) const = default;
};

// A new key for the kitchen-ticket memory of a fresh cart: "cart-kot-" and the next number of one
// sequence for the whole process, which starts from the process's start time so that no key of an
// earlier run comes back.
QString nextCartKitchenKey();

class CartNotifier : public Notifier<CartState> {
public:
  // A fresh cart; starts afresh when the session key changes.
  CartState build(Ref& ref) override;

  // Merges into the first plain line of the product (no packaging, not customised, no edited price) with
  // quantity + 1, else adds a new line of 1 at the front; selects it.
  void addProduct(const Product& product);
  // Merges into a line of the product and packaging at the packaging's own prices (within 0.0001), else
  // adds a packaging line of 1 at the front; selects it.
  void addProductWithPackaging(const Product& product, const ProductPackaging& packaging);
  // Always a new line at the front (the add-on sheet's result); selects it.
  void addProductWithOptions(const Product& product, std::optional<double> discountAmount,
                             std::optional<double> discountPercent, const CartLineFoodOptions& foodOptions,
                             const std::optional<ProductPackaging>& packaging, double quantity, double vatRate,
                             const std::optional<QString>& taxCode);
  // A quantity above 0 is set (rounded to a whole number, at least 1, for a packaging without fractions);
  // 0 or below removes the line and selects the first one left.
  void updateLineQuantity(const QString& lineId, double quantity);
  // Sets both edited unit prices, unless the price excluding VAT lies outside the packaging's limits
  // (then nothing changes); selects the line.
  void updateLinePrice(const QString& lineId, double unitPriceExclVat, double unitPriceInclVat);
  // Rebuilds a line customised again; selects it.
  void updateLineWithOptions(const QString& lineId, std::optional<double> discountAmount,
                             std::optional<double> discountPercent, const CartLineFoodOptions& foodOptions,
                             const std::optional<QString>& taxCode, double quantity, double vatRate);
  // A value above 0 sets the line's percent or amount (the other cleared); 0 or below clears both and the
  // customer flag. Selects the line.
  void applyItemDiscount(const QString& lineId, bool isPercent, double value, bool fromCustomerDiscount = false);
  // A value above 0 sets the cart percent or amount (the other cleared); 0 or below clears both.
  void applyCartDiscount(bool isPercent, double value);
  // Every line gets the percentage the function yields for it (0 to 100; none for 0 or below, with the
  // customer flag following) in place of its own discount; the cart discount is cleared.
  void applyCustomerDiscountToAllLines(const std::function<double(const CartLine&)>& percentFor);
  // Removes the discounts the customer discount put on lines.
  void clearCustomerAppliedDiscounts();
  // Removes every line discount and the cart discount.
  void clearAllDiscounts();
  // The lines become one fuel line; the cart discount is cleared.
  void setFuelSaleLine(const Product& product, double quantity, double targetAmountInclVat);
  // The lines become a copy of these (a loaded draft or table order); the first is selected; the counter
  // becomes `lineCounter`, or the number of lines when it is below 1. The previous order's cart discount
  // and earlier sale attempt do not carry over to the loaded one.
  void replaceLines(const QList<CartLine>& lines, int lineCounter);
  // The whole state becomes an order tab's saved cart (lines copied).
  void restoreSnapshot(const PosOrderTabSnapshot& snapshot);
  // The order is one an earlier attempt tried to sell without an answer: sold again with the same lines it
  // goes under that attempt's key.
  void setEarlierAttempt(PosEarlierSaleAttempt attempt);
  // The order no longer goes under an earlier attempt's key (that attempt was settled).
  void clearEarlierAttempt();
  // The current lines.
  QList<CartLine> snapshotLines();
  // Empties the order: forgets the old kitchen key's memory (not awaited), a fresh cart keeping the three
  // switches, and the sale's customer, waiter, table, draft, SMS choice and custom-field values cleared.
  void voidOrder();
  // Removes the line; when it was selected the first remaining line is selected.
  void deleteLine(const QString& lineId);
  void deleteSelected();
  void selectLine(const QString& lineId);
  CartState setPrintInvoice(bool value);
  CartState setPrintKitchen(bool value);
  CartState setOpenCashDrawer(bool value);

private:
  // The next line id and the state's counter after it.
  QString nextLineId() const;
};

extern const NotifierProvider<CartNotifier> cartProvider;

// The unit price with VAT a packaging line starts with (beside the sale price): the packaging's selling
// price with VAT (sellingPriceInclVat of its sale prices at the VAT rate).
double packagingUnitPriceInclVat(const ProductPackaging& packaging, double vatRate);

// The product with the tax code (trimmed) and VAT rate when either differs from its own (the rate by
// 0.0001 or more, the code when not blank); else the product itself.
Product reratedProduct(const Product& product, const std::optional<QString>& taxCode, std::optional<double> vatRate);

}  // namespace orvo
