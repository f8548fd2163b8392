#pragma once

// The sale's customer discount: when the cashier picks a customer, the first of that customer's usable
// discounts is put on every cart line; another of the customer's discounts, or none, can be chosen, and
// every product added afterwards gets it too. Lives for the whole run (not reset with the tenant): a
// change of customer resets it.
#include <QList>

#include <optional>

#include "core/models/customer_discount.h"
#include "core/models/mgmt_customer.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct PosCustomerDiscountState {
  bool enabled = false;
  std::optional<CustomerDiscount> selectedDiscount;

  static PosCustomerDiscountState inactive() { return {}; }

  bool operator==(const PosCustomerDiscountState&) const = default;
};

class PosCustomerDiscountNotifier : public Notifier<PosCustomerDiscountState> {
public:
  // Inactive; follows the sale's customer (see the header comment).
  PosCustomerDiscountState build(Ref& ref) override;

  // The usable discounts of the sale's customer; empty without one.
  QList<CustomerDiscount> usableDiscounts();
  // The discount in force: the selected one while it is still usable, else the first usable one; none
  // while inactive or when nothing is usable.
  std::optional<CustomerDiscount> effectiveDiscount();
  // By id when both have one; otherwise equal amount, fixed flag, code, start and end.
  static bool sameDiscount(const CustomerDiscount& a, const CustomerDiscount& b);

  // A discount becomes active and goes on every line; none makes it inactive and takes it off the lines.
  void selectDiscount(const std::optional<CustomerDiscount>& discount);
  // Inactive; the customer's discounts come off the lines.
  void reset();
  // Puts the discount in force on the selected line (after a product was added).
  void applyToSelectedLineIfEnabled();

private:
  void applyToCart(const CustomerDiscount& discount);
  void customerChanged(const std::optional<MgmtCustomer>& previous, const std::optional<MgmtCustomer>& next);
};

extern const NotifierProvider<PosCustomerDiscountNotifier> posCustomerDiscountProvider;

}  // namespace orvo
