/*
 * Translates the order type and payment icon enums into the shared line icons through two
 * overloads, one switch for each enum. The header only declares both enums, so the provider
 * headers are included here for their enumerators.
 */
#include "features/pos/widgets/pos_icons.h"

#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"

namespace orvo {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one that needs a case.
LineIcon lineIconOf(OrderTypeIcon icon) {
  switch (icon) {
    case OrderTypeIcon::restaurant:
      return LineIcon::restaurant;
    case OrderTypeIcon::shoppingBag:
      return LineIcon::shoppingBag;
    case OrderTypeIcon::deliveryTruck:
      return LineIcon::deliveryTruck;
    case OrderTypeIcon::parcelBox:
      return LineIcon::parcelBox;
    case OrderTypeIcon::longReceipt:
      return LineIcon::longReceipt;
  }
  // Reached only by a value without a case, such as a number cast to the enum.
  return LineIcon::restaurant;
}

LineIcon lineIconOf(PaymentFilledIcon icon) {
  switch (icon) {
    case PaymentFilledIcon::banknotes:
      return LineIcon::banknote;
    case PaymentFilledIcon::creditCard:
      return LineIcon::creditCard;
    case PaymentFilledIcon::wallet:
      return LineIcon::wallet;
    case PaymentFilledIcon::bankBuilding:
      return LineIcon::landmark;
    case PaymentFilledIcon::handshake:
      return LineIcon::handshake;
    case PaymentFilledIcon::qrCode:
      return LineIcon::qrCode;
    case PaymentFilledIcon::smartphone:
      return LineIcon::smartphone;
    case PaymentFilledIcon::nfc:
      return LineIcon::nfc;
    case PaymentFilledIcon::coinDollar:
      return LineIcon::coinDollar;
    case PaymentFilledIcon::dollarSign:
      return LineIcon::dollarSign;
    case PaymentFilledIcon::longReceipt:
      return LineIcon::longReceipt;
    case PaymentFilledIcon::contactPage:
      return LineIcon::contactPage;
  }
  // A value without a case gets banknotes, so the caller has an icon to draw.
  return LineIcon::banknote;
}

}  // namespace orvo
