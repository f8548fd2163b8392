/*
 * Holds the open order as one CartState value and changes it by replacement: a method copies what
 * it needs, edits the copy and hands a whole new state to setState. New lines go to the front,
 * become the selected line and take their id from a counter kept in the same state. Totals are
 * worked out from the lines when asked for, not stored. The kitchen key ties an order to its
 * stored kitchen memory, so voiding draws a new one and also clears the customer, waiter, table
 * and other choices held by other providers.
 */
#include "features/pos/providers/cart_provider.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

#include "core/providers/global_providers.h"
#include "core/repositories/kitchen_snapshot.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/providers/watch_distinct.h"
#include "platform/async/post_to_event_loop.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcCart, "orvo.cart")

constexpr double kPriceTolerance = 0.0001;
// Slack for comparing a typed price with a packaging's limits, far finer than kPriceTolerance, so
// that only floating-point noise is forgiven.
constexpr double kLimitTolerance = 0.000000001;

// A customised line is kept apart from later taps on the same product, which would otherwise raise
// the quantity of its add-ons or note too. A note of blanks alone does not count.
bool isCustomised(const CartLine& line) {
  if (!line.foodOptions) return false;
  if (line.foodOptions->hasAddons()) return true;
  return line.foodOptions->note && !line.foodOptions->note->trimmed().isEmpty();
}

// One edited price is enough. Lines with a packaging count as well, because putPackaging stores
// the packaging's prices in these same fields.
bool hasEditedPrice(const CartLine& line) { return line.editedUnitPriceExclVat || line.editedUnitPriceInclVat; }

// Whether the line's unit prices are those the packaging gives.
bool pricesMatchPackaging(const CartLine& line, const ProductPackaging& packaging) {
  // A line without edited prices has nothing that could differ from the packaging. Otherwise each
  // price that is set must lie within 0.0001: against a sale price of 10, 10.00005 matches and
  // 10.01 does not.
  if (!hasEditedPrice(line)) return true;
  if (line.editedUnitPriceExclVat && std::abs(*line.editedUnitPriceExclVat - packaging.salePrice) >= kPriceTolerance) {
    return false;
  }
  if (!line.editedUnitPriceInclVat) return true;
  // The line's own VAT rate is used, as in putPackaging, so an untouched packaging line compares
  // equal to what was written into it.
  const double expected = packagingUnitPriceInclVat(packaging, line.product.vatRate);
  return std::abs(*line.editedUnitPriceInclVat - expected) < kPriceTolerance;
}

// Gives the line the packaging's id, unit name and unit prices.
void putPackaging(CartLine& line, const ProductPackaging& packaging) {
  // Reads the VAT rate from the line's product, so the product must already be in place, with any
  // changed rate, before this is called.
  line.productPackagingId = packaging.id;
  line.packagingUnitName = packaging.unitName;
  line.editedUnitPriceExclVat = packaging.salePrice;
  line.editedUnitPriceInclVat = packagingUnitPriceInclVat(packaging, line.product.vatRate);
}

// Answers -1 for an unknown id. The editing methods then return without setting a state, so a late
// call for a removed line does nothing.
int indexOf(const QList<CartLine>& lines, const QString& lineId) {
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].id == lineId) return i;
  }
  return -1;
}

CartState freshCart() {
  CartState fresh;
  fresh.kitchenKey = nextCartKitchenKey();
  return fresh;
}

}  // namespace

QString nextCartKitchenKey() {
  // The kitchen memory of a cart is stored and outlives the program; a cart left unfinished by an earlier
  // run may still have an entry. Counting on from the start time in microseconds, this run never draws
  // an earlier run's key again.
  static qint64 sequence = QDateTime::currentMSecsSinceEpoch() * 1000;
  // The counter is raised before use: a start at 1000 milliseconds gives the sequence 1000000 and
  // the first key "cart-kot-1000001".
  return QStringLiteral("cart-kot-") + QString::number(++sequence);
}

double packagingUnitPriceInclVat(const ProductPackaging& packaging, double vatRate) {
  return packaging.unitPriceInclVat(vatRate);
}

// Gives the product back unchanged unless the rate differs by at least 0.0001 or the trimmed code
// is non-empty and different. A blank code therefore means "keep the present one", not "remove
// it".
Product reratedProduct(const Product& product, const std::optional<QString>& taxCode, std::optional<double> vatRate) {
  const std::optional<QString> code = taxCode ? std::optional<QString>(taxCode->trimmed()) : std::nullopt;
  const bool rateChanged = vatRate && std::abs(*vatRate - product.vatRate) >= kPriceTolerance;
  const bool codeChanged = code && !code->isEmpty() && *code != product.taxCode;
  if (!rateChanged && !codeChanged) return product;
  ProductChanges changes;
  if (rateChanged) changes.vatRate = vatRate;
  if (codeChanged) changes.taxCode = code;
  return product.copyWith(changes);
}

// --- CartState ---

CartState CartState::copyWith(const CartStateChanges& changes) const {
  // Starting from a full copy keeps whatever the changes do not name, including the kitchen key
  // and an earlier attempt.
  CartState next = *this;
  if (changes.lines) next.lines = *changes.lines;
  if (changes.selectedLineId) next.selectedLineId = changes.selectedLineId;
  // Applied after the new selection, so clearing wins when both are given. An absent
  // selectedLineId means "keep", which is why clearing needs its own flag.
  if (changes.clearSelection) next.selectedLineId.reset();
  if (changes.lineCounter) next.lineCounter = *changes.lineCounter;
  if (changes.printInvoice) next.printInvoice = *changes.printInvoice;
  if (changes.printKitchen) next.printKitchen = *changes.printKitchen;
  if (changes.openCashDrawer) next.openCashDrawer = *changes.openCashDrawer;
  if (changes.clearCartDiscount) {
    next.cartDiscountPercent.reset();
    next.cartDiscountAmount.reset();
  }
  return next;
}

double CartState::linesSubtotal() const {
  double sum = 0;
  for (const CartLine& line : lines) sum += line.lineTotal();
  return sum;
}

double CartState::cartDiscountValue() const {
  // A positive percentage wins over an amount; the two are not added. On a subtotal of 200, 10
  // percent gives 20 even if an amount is set too.
  if (cartDiscountPercent && *cartDiscountPercent > 0) return linesSubtotal() * *cartDiscountPercent / 100;
  if (cartDiscountAmount && *cartDiscountAmount > 0) return *cartDiscountAmount;
  return 0;
}

// The floor matters for fixed amounts: a subtotal of 30 with a discount of 50 totals 0, while
// cartDiscountValue still answers 50.
double CartState::total() const { return std::max(linesSubtotal() - cartDiscountValue(), 0.0); }

// Answers a copy, so changing it does not change the cart. A selected id that names no line gives
// no value.
std::optional<CartLine> CartState::selectedLine() const {
  if (!selectedLineId) return std::nullopt;
  const int index = indexOf(lines, *selectedLineId);
  if (index < 0) return std::nullopt;
  return lines[index];
}

// --- CartNotifier ---

CartState CartNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // The customer discount follows the sale's customer from the moment a cart exists, whichever screen
  // was built first.
  (void)ref.read(posCustomerDiscountProvider);
  return freshCart();
}

// Only previews the id and does not raise the counter. A caller that adds the line must store
// lineCounter + 1 in the same state, or the next line would get the same id.
QString CartNotifier::nextLineId() const {
  return QStringLiteral("line-") + QString::number(const_cast<CartNotifier*>(this)->state().lineCounter + 1);
}

// Raises the first plain line of the product by one, or adds a new line when there is none. A line
// with a packaging, add-ons, a note or an edited price is passed over; a discount alone does not
// keep a line from being raised.
void CartNotifier::addProduct(const Product& product) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  for (CartLine& line : lines) {
    if (line.product.id != product.id || line.productPackagingId || isCustomised(line) || hasEditedPrice(line)) {
      continue;
    }
    line = line.copyWith({.quantity = line.quantity + 1});
    // Copied out before the list is moved into the changes, since `line` refers to an element of
    // that list.
    const QString id = line.id;
    setState(current.copyWith({.lines = std::move(lines), .selectedLineId = id}));
    return;
  }
  CartLine added{.id = nextLineId(), .product = product};
  lines.prepend(added);
  setState(current.copyWith({.lines = std::move(lines), .selectedLineId = added.id, .lineCounter = current.lineCounter + 1}));
}

// Works like addProduct, but the line must have the same packaging and still carry its prices.
// Once the cashier has changed the price, the next tap starts a new line at the packaging's price.
void CartNotifier::addProductWithPackaging(const Product& product, const ProductPackaging& packaging) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  for (CartLine& line : lines) {
    if (line.product.id != product.id || line.productPackagingId != packaging.id || isCustomised(line) ||
        !pricesMatchPackaging(line, packaging)) {
      continue;
    }
    line = line.copyWith({.quantity = line.quantity + 1});
    const QString id = line.id;
    setState(current.copyWith({.lines = std::move(lines), .selectedLineId = id}));
    return;
  }
  CartLine added{.id = nextLineId(), .product = product};
  putPackaging(added, packaging);
  lines.prepend(added);
  setState(current.copyWith({.lines = std::move(lines), .selectedLineId = added.id, .lineCounter = current.lineCounter + 1}));
}

// Adds a separate line each time and does not look for one to raise, as the options belong to this
// one choice. A quantity of zero or less becomes 1.
void CartNotifier::addProductWithOptions(const Product& product, std::optional<double> discountAmount,
                                         std::optional<double> discountPercent, const CartLineFoodOptions& foodOptions,
                                         const std::optional<ProductPackaging>& packaging, double quantity,
                                         double vatRate, const std::optional<QString>& taxCode) {
  const CartState& current = state();
  CartLine added{.id = nextLineId(),
                 .product = reratedProduct(product, taxCode, vatRate),
                 .quantity = quantity > 0 ? quantity : 1,
                 .discountPercent = discountPercent,
                 .discountAmount = discountAmount,
                 .foodOptions = foodOptions};
  // Follows the re-rating above, so the packaging's price with VAT is worked out at the chosen
  // rate.
  if (packaging) putPackaging(added, *packaging);
  QList<CartLine> lines = current.lines;
  lines.prepend(added);
  setState(current.copyWith({.lines = std::move(lines), .selectedLineId = added.id, .lineCounter = current.lineCounter + 1}));
}

// Sets the quantity outright rather than adding to it. Zero or less removes the line and selects
// the first one left, whichever line was selected before.
void CartNotifier::updateLineQuantity(const QString& lineId, double quantity) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  const int index = indexOf(lines, lineId);
  // A quantity past any number (or none) changes nothing: it would make every total infinite, or remove the line.
  if (index < 0 || !std::isfinite(quantity)) return;
  if (quantity > 0) {
    const std::optional<ProductPackaging> packaging = lines[index].selectedPackaging();
    if (packaging && !packaging->allowFractional) {
      // Packagings sold whole round to the nearest number, halves upwards: 2.5 becomes 3. A result
      // of 0, as from 0.4, becomes 1, so that a positive entry does not end up as an empty line.
      quantity = std::round(quantity);
      if (quantity <= 0) quantity = 1;
    }
    lines[index].quantity = quantity;
    setState(current.copyWith({.lines = std::move(lines), .selectedLineId = lineId}));
    return;
  }
  lines.removeAt(index);
  if (lines.isEmpty()) {
    setState(current.copyWith({.lines = std::move(lines), .clearSelection = true}));
  } else {
    const QString first = lines.first().id;
    setState(current.copyWith({.lines = std::move(lines), .selectedLineId = first}));
  }
}

// Stores both prices as given and does not derive one from the other. Only the price without VAT
// is held against the packaging's limits, and a price outside them is dropped silently; a line
// without a packaging has no limits here.
void CartNotifier::updateLinePrice(const QString& lineId, double unitPriceExclVat, double unitPriceInclVat) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  const int index = indexOf(lines, lineId);
  if (index < 0) return;
  if (const std::optional<ProductPackaging> packaging = lines[index].selectedPackaging()) {
    // With a minimum of 10, a price of 9.9999999995 still passes thanks to the slack, while 9.99
    // is refused.
    if (packaging->minPrice && unitPriceExclVat + kLimitTolerance < *packaging->minPrice) return;
    if (packaging->maxPrice && unitPriceExclVat - kLimitTolerance > *packaging->maxPrice) return;
  }
  lines[index] = lines[index].copyWith(
      {.editedUnitPriceExclVat = unitPriceExclVat, .editedUnitPriceInclVat = unitPriceInclVat});
  setState(current.copyWith({.lines = std::move(lines), .selectedLineId = lineId}));
}

// Replaces the discount, options and quantity as a set: a discount that is not passed is removed,
// not kept.
void CartNotifier::updateLineWithOptions(const QString& lineId, std::optional<double> discountAmount,
                                         std::optional<double> discountPercent, const CartLineFoodOptions& foodOptions,
                                         const std::optional<QString>& taxCode, double quantity, double vatRate) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  const int index = indexOf(lines, lineId);
  if (index < 0) return;
  CartLine line = lines[index];
  line.discountPercent.reset();
  line.discountAmount.reset();
  // Only one kind of discount is stored. Given 10 percent and an amount of 5, the line keeps the
  // 10 percent and the amount is ignored.
  if (discountPercent && *discountPercent > 0) {
    line.discountPercent = discountPercent;
  } else if (discountAmount && *discountAmount > 0) {
    line.discountAmount = discountAmount;
  }
  line.product = reratedProduct(line.product, taxCode, vatRate);
  line.quantity = quantity > 0 ? quantity : 1;
  line.foodOptions = foodOptions;
  // The discount now counts as the cashier's own, so clearCustomerAppliedDiscounts will leave it
  // alone when the customer goes.
  line.fromCustomerDiscount = false;
  lines[index] = line;
  setState(current.copyWith({.lines = std::move(lines), .selectedLineId = lineId}));
}

void CartNotifier::applyItemDiscount(const QString& lineId, bool isPercent, double value, bool fromCustomerDiscount) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  const int index = indexOf(lines, lineId);
  if (index < 0) return;
  // The old discount goes first, so switching from an amount to a percentage does not leave both
  // set. A value of zero or less therefore just removes the discount.
  CartLine line = lines[index].copyWith({.clearDiscount = true});
  if (value > 0) {
    if (isPercent) {
      line.discountPercent = value;
    } else {
      line.discountAmount = value;
    }
    line.fromCustomerDiscount = fromCustomerDiscount;
  } else {
    line.fromCustomerDiscount = false;
  }
  lines[index] = line;
  setState(current.copyWith({.lines = std::move(lines), .selectedLineId = lineId}));
}

void CartNotifier::applyCartDiscount(bool isPercent, double value) {
  // copyWith can only clear the cart discount, so the new value is written to the copy afterwards.
  // At most one of percentage and amount is set.
  CartState next = state().copyWith({.clearCartDiscount = true});
  if (value > 0) {
    if (isPercent) {
      next.cartDiscountPercent = value;
    } else {
      next.cartDiscountAmount = value;
    }
  }
  setState(std::move(next));
}

// Overwrites each line's discount, including those given by hand, and drops the cart discount, so
// the customer's terms are not added on top of others.
void CartNotifier::applyCustomerDiscountToAllLines(const std::function<double(const CartLine&)>& percentFor) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  for (CartLine& line : lines) {
    // Asked before the discount is cleared, so the callback sees the line as it stood.
    const double percent = percentFor(line);
    line = line.copyWith({.clearDiscount = true});
    if (percent > 0) {
      // A percentage above 100 is cut to 100, so 120 becomes 100. Zero or less leaves the line
      // without a discount.
      line.discountPercent = std::clamp(percent, 0.0, 100.0);
      line.fromCustomerDiscount = true;
    } else {
      line.fromCustomerDiscount = false;
    }
  }
  setState(current.copyWith({.lines = std::move(lines), .clearCartDiscount = true}));
}

void CartNotifier::clearCustomerAppliedDiscounts() {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  for (CartLine& line : lines) {
    // The flag tells the customer's discounts from the cashier's, which stay. The cart discount is
    // not touched either.
    if (line.fromCustomerDiscount) line = line.copyWith({.fromCustomerDiscount = false, .clearDiscount = true});
  }
  setState(current.copyWith({.lines = std::move(lines)}));
}

void CartNotifier::clearAllDiscounts() {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  for (CartLine& line : lines) line = line.copyWith({.fromCustomerDiscount = false, .clearDiscount = true});
  setState(current.copyWith({.lines = std::move(lines), .clearCartDiscount = true}));
}

// Replaces the whole cart with this single line and drops the cart discount. The counter still
// moves on, so the line does not reuse the id of the one it replaces.
void CartNotifier::setFuelSaleLine(const Product& product, double quantity, double targetAmountInclVat) {
  const CartState& current = state();
  const CartLine line{.id = nextLineId(), .product = product, .quantity = quantity, .fuelTargetAmountInclVat = targetAmountInclVat};
  setState(current.copyWith({.lines = QList<CartLine>{line},
                             .selectedLineId = line.id,
                             .lineCounter = current.lineCounter + 1,
                             .clearCartDiscount = true}));
}

// Swaps in another set of lines while the kitchen key and the print switches stay as they are.
void CartNotifier::replaceLines(const QList<CartLine>& lines, int lineCounter) {
  const CartState& current = state();
  CartStateChanges changes{.lines = lines,
                           .lineCounter = lineCounter < 1 ? static_cast<int>(lines.size()) : lineCounter,
                           .clearCartDiscount = true};
  if (lines.isEmpty()) {
    changes.clearSelection = true;
  } else {
    changes.selectedLineId = lines.first().id;
  }
  CartState next = current.copyWith(changes);
  // An earlier attempt belonged to the lines that are now replaced, so it must not go on with the
  // new ones.
  next.earlierAttempt.reset();
  setState(std::move(next));
}

// Builds the state from the snapshot alone, so nothing of the cart shown before leaks into the
// restored order.
void CartNotifier::restoreSnapshot(const PosOrderTabSnapshot& snapshot) {
  CartState next;
  for (const CartLine& line : snapshot.lines) next.lines.append(cloneCartLine(line));
  next.selectedLineId = snapshot.selectedLineId;
  next.lineCounter = static_cast<int>(snapshot.lineCounter);
  next.cartDiscountPercent = snapshot.cartDiscountPercent;
  next.cartDiscountAmount = snapshot.cartDiscountAmount;
  next.printInvoice = snapshot.printInvoice;
  next.printKitchen = snapshot.printKitchen;
  next.openCashDrawer = snapshot.openCashDrawer;
  // The order keeps its own key instead of drawing a new one, which leaves it tied to the kitchen
  // memory stored under that key.
  next.kitchenKey = snapshot.kitchenKey;
  next.earlierAttempt = snapshot.earlierAttempt;
  setState(std::move(next));
}

void CartNotifier::clearEarlierAttempt() {
  // With nothing to clear no new state is set, so those who watch the cart are not woken for
  // nothing.
  if (!state().earlierAttempt) return;
  CartState next = state();
  next.earlierAttempt.reset();
  setState(std::move(next));
}

void CartNotifier::setEarlierAttempt(PosEarlierSaleAttempt attempt) {
  CartState next = state();
  next.earlierAttempt = std::move(attempt);
  setState(std::move(next));
}

// The list is returned by value and later edits work on their own copies, so the caller's lines
// stay as they were at this moment.
QList<CartLine> CartNotifier::snapshotLines() { return state().lines; }

void CartNotifier::voidOrder() {
  const CartState current = state();
  Ref ref = this->ref();

  // The old order's kitchen memory goes on the next turn; its failure is not reported.
  postToEventLoop(QCoreApplication::instance(), [preferences = ref.read(sharedPreferencesProvider), key = current.kitchenKey] {
    try {
      KitchenSnapshotStorage(preferences).clearDraft(key);
    } catch (const std::exception& e) {
      qCDebug(lcCart).noquote() << "[cart] kitchen memory not cleared:" << e.what();
    }
  });

  // Only the three switches carry over to the next order. Lines, discounts, counter and any
  // earlier attempt start anew.
  CartState next = freshCart();
  next.printInvoice = current.printInvoice;
  next.printKitchen = current.printKitchen;
  next.openCashDrawer = current.openCashDrawer;
  setState(std::move(next));

  // Cleared after the empty cart is in place, so whatever reacts to the customer's change no
  // longer meets the old order's lines.
  ref.notifier(selectedPosCustomerProvider).clear();
  ref.notifier(selectedPosWaiterProvider).clear();
  ref.notifier(posOrderTypesProvider).clearTableSession();
  ref.notifier(sendInvoiceSmsOnCheckoutProvider).clear();
  ref.notifier(posCustomFieldValuesProvider).clear();
}

// Unlike setting the quantity to zero, this keeps the selection when another line was selected.
// The counter is not lowered, so a deleted line's id is not given out again.
void CartNotifier::deleteLine(const QString& lineId) {
  const CartState& current = state();
  QList<CartLine> lines = current.lines;
  const int index = indexOf(lines, lineId);
  if (index < 0) return;
  lines.removeAt(index);
  // Copied rather than moved, since `lines` is read again below to find the new selection.
  CartStateChanges changes{.lines = lines};
  if (current.selectedLineId == lineId) {
    if (lines.isEmpty()) {
      changes.clearSelection = true;
    } else {
      changes.selectedLineId = lines.first().id;
    }
  }
  setState(current.copyWith(changes));
}

void CartNotifier::deleteSelected() {
  // A copy of the id, because deleteLine takes it by reference and replaces the state it came
  // from.
  const std::optional<QString> selected = state().selectedLineId;
  if (selected) deleteLine(*selected);
}

// The id is not checked against the lines; for an unknown one selectedLine answers no value.
void CartNotifier::selectLine(const QString& lineId) { setState(state().copyWith({.selectedLineId = lineId})); }

// Answers the state as it stands after the change, so the caller need not read the cart again. The
// two setters below do the same.
CartState CartNotifier::setPrintInvoice(bool value) {
  setState(state().copyWith({.printInvoice = value}));
  return state();
}

CartState CartNotifier::setPrintKitchen(bool value) {
  setState(state().copyWith({.printKitchen = value}));
  return state();
}

CartState CartNotifier::setOpenCashDrawer(bool value) {
  setState(state().copyWith({.openCashDrawer = value}));
  return state();
}

const NotifierProvider<CartNotifier> cartProvider{
    {.name = QStringLiteral("cartProvider"), .tag = tenantScope(TenantScoped::cart)}};

}  // namespace orvo
