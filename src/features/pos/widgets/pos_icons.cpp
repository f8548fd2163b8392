#include "features/pos/widgets/pos_icons.h"

#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"

namespace orvo {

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
  return LineIcon::banknote;
}

LineIcon lineIconOf(PaymentLineIcon icon) {
  switch (icon) {
    case PaymentLineIcon::banknote:
      return LineIcon::banknote;
    case PaymentLineIcon::creditCard:
      return LineIcon::creditCard;
    case PaymentLineIcon::walletCards:
      return LineIcon::walletCards;
    case PaymentLineIcon::landmark:
      return LineIcon::landmark;
    case PaymentLineIcon::handshake:
      return LineIcon::handshake;
    case PaymentLineIcon::qrCode:
      return LineIcon::qrCode;
    case PaymentLineIcon::smartphone:
    case PaymentLineIcon::smartphoneNfc:
      return LineIcon::smartphone;
    case PaymentLineIcon::coins:
      return LineIcon::coins;
    case PaymentLineIcon::circleDollarSign:
    case PaymentLineIcon::dollarSign:
      return LineIcon::coinDollar;
    case PaymentLineIcon::receipt:
    case PaymentLineIcon::receiptText:
      return LineIcon::longReceipt;
    case PaymentLineIcon::officeBuilding:
    case PaymentLineIcon::building:
      return LineIcon::building;
    case PaymentLineIcon::wallet:
    case PaymentLineIcon::walletMinimal:
      break;
  }
  return LineIcon::wallet;
}

}  // namespace orvo
