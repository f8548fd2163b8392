#pragma once

#include <QString>

#include <optional>

namespace orvo {

// The answer of every checkout operation the cashier sees: a sale, a draft save, an unpaid bill, a
// kitchen ticket from the cart and loading a draft. Screens show `message` (with "Kitchen: " + count +
// " item(s) sent." joined by a blank when `kitchenItemsSent` is above 0) as a success or error toast, and
// after a successful sale offer the invoice SMS with `invoiceId`, `customerPhone` and `customerCountry`.
struct PosCheckoutResult {
  bool success = false;
  std::optional<QString> message;  // none when there is nothing to say
  int kitchenItemsSent = 0;        // kitchen lines a kitchen-ticket operation sent; 0 for a sale
  std::optional<QString> invoiceId;        // the issued invoice (sale only)
  std::optional<QString> customerPhone;    // the sale's customer's phone as stored (sale only)
  std::optional<QString> customerCountry;  // the customer's country, trimmed, else "SA" (sale only)
  // The press sent nothing because only the cashier can tell what became of their earlier sale: the screen
  // asks them (offerOwnSaleInFlight) before anything else is sold.
  bool asksAboutEarlierSale = false;

  static PosCheckoutResult failure(QString message) { return {false, std::move(message), 0, {}, {}, {}}; }
  static PosCheckoutResult ok(std::optional<QString> message = std::nullopt, int kitchenItemsSent = 0) {
    return {true, std::move(message), kitchenItemsSent, {}, {}, {}};
  }

  // The toast text: the message and the kitchen count joined by a blank (either may be missing).
  QString toastText() const;

  bool operator==(const PosCheckoutResult&) const = default;
};

}  // namespace orvo
