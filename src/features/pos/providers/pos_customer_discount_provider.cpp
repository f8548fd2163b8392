/*
 * Keeps the discount state and the discounts on the cart lines in step with the selected customer.
 * A change of customer and a choice by hand both set the state first and then discount all lines
 * through applyToCart. The selected line can be discounted later through
 * applyToSelectedLineIfEnabled, which checks the remembered choice against the customer's present
 * usable discounts.
 */
#include "features/pos/providers/pos_customer_discount_provider.h"

#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"

namespace orvo {

PosCustomerDiscountState PosCustomerDiscountNotifier::build(Ref& ref) {
  // Listening instead of watching keeps a customer change from rebuilding this state;
  // customerChanged updates it. A missing previous value counts as no customer.
  ref.listen(selectedPosCustomerProvider,
             [this](const std::optional<std::optional<MgmtCustomer>>& previous, const std::optional<MgmtCustomer>& next) {
               customerChanged(previous.value_or(std::nullopt), next);
             });
  return PosCustomerDiscountState::inactive();
}

void PosCustomerDiscountNotifier::customerChanged(const std::optional<MgmtCustomer>& previous,
                                                  const std::optional<MgmtCustomer>& next) {
  const std::optional<QString> before = previous ? std::optional<QString>(previous->id) : std::nullopt;
  const std::optional<QString> after = next ? std::optional<QString>(next->id) : std::nullopt;
  // Only ids are compared, so fresh data for the same customer leaves the chosen discount and the
  // cart alone.
  if (before == after) return;
  // Cleared before the new customer is examined, so one without usable discounts does not inherit
  // the last customer's.
  ref().notifier(cartProvider).clearCustomerAppliedDiscounts();
  const QList<CustomerDiscount> usable = next ? next->usableDiscounts() : QList<CustomerDiscount>();
  if (usable.isEmpty()) {
    setState(PosCustomerDiscountState::inactive());
    return;
  }
  setState({true, usable.first()});
  applyToCart(usable.first());
}

QList<CustomerDiscount> PosCustomerDiscountNotifier::usableDiscounts() {
  const std::optional<MgmtCustomer> customer = ref().read(selectedPosCustomerProvider);
  return customer ? customer->usableDiscounts() : QList<CustomerDiscount>();
}

std::optional<CustomerDiscount> PosCustomerDiscountNotifier::effectiveDiscount() {
  const PosCustomerDiscountState current = state();
  if (!current.enabled) return std::nullopt;
  const QList<CustomerDiscount> usable = usableDiscounts();
  if (usable.isEmpty()) return std::nullopt;
  // Returns the customer's current copy of the chosen discount; if it is no longer usable, the
  // first usable one stands in and the state stays unchanged.
  if (current.selectedDiscount) {
    for (const CustomerDiscount& discount : usable) {
      if (sameDiscount(discount, *current.selectedDiscount)) return discount;
    }
  }
  return usable.first();
}

bool PosCustomerDiscountNotifier::sameDiscount(const CustomerDiscount& a, const CustomerDiscount& b) {
  // Two ids decide alone: 3 and 3 match even when the amounts differ. If either id is missing, all
  // the compared fields must agree.
  if (a.id && b.id) return *a.id == *b.id;
  return a.amount == b.amount && a.isFixed == b.isFixed && a.code == b.code && a.startsAt == b.startsAt &&
         a.expiresAt == b.expiresAt;
}

void PosCustomerDiscountNotifier::selectDiscount(const std::optional<CustomerDiscount>& discount) {
  if (!discount) {
    reset();
    return;
  }
  setState({true, discount});
  applyToCart(*discount);
}

void PosCustomerDiscountNotifier::reset() {
  setState(PosCustomerDiscountState::inactive());
  ref().notifier(cartProvider).clearCustomerAppliedDiscounts();
}

void PosCustomerDiscountNotifier::applyToCart(const CustomerDiscount& discount) {
  // The percent is worked out per line from its own unit price before VAT, so one discount can
  // give different percents on different lines.
  ref().notifier(cartProvider).applyCustomerDiscountToAllLines(
      [discount](const CartLine& line) { return discount.toInvoicePercent(line.productUnitExclVat()); });
}

void PosCustomerDiscountNotifier::applyToSelectedLineIfEnabled() {
  if (!state().enabled) return;
  const std::optional<CustomerDiscount> discount = effectiveDiscount();
  if (!discount) return;
  CartNotifier& cart = ref().notifier(cartProvider);
  const std::optional<CartLine> line = cart.state().selectedLine();
  if (!line) return;
  cart.applyItemDiscount(line->id, true, discount->toInvoicePercent(line->productUnitExclVat()), true);
}

const NotifierProvider<PosCustomerDiscountNotifier> posCustomerDiscountProvider{
    {.name = QStringLiteral("posCustomerDiscountProvider")}};

}  // namespace orvo
