#pragma once

// The icons of the classic selling screen, drawn with the painter in one colour at any size (no icon
// font or image file ships). Widgets that paint themselves call paintPosIcon with a colour of the look;
// labels take posIconPixmap.
#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace orvo {

enum class OrderTypeIcon;
enum class PaymentFilledIcon;

enum class PosIcon {
  // toolbar and menus
  person, waiter, percent, receipt, till, table, printer, bell, logIn, logOut, summary, menu, store, swap,
  tools, doubleTick, sliders, fullscreen, power,
  // order types
  restaurant, shoppingBag, deliveryTruck, parcelBox, longReceipt,
  // search, catalogue and cart
  close, plus, search, scanner, refresh, folderOpen, split, trash, arrowBack, arrowForward, productPlaceholder,
  brokenImage, tune, kitchen, voidOrder, edit, category,
  // update states
  hourglass, checkCircle, errorCircle, install,
  // payment methods (the filled set of the classic look)
  banknotes, creditCard, wallet, bankBuilding, handshake, qrCode, smartphone, nfc, coinDollar, dollarSign,
  contactPage,
};

// Draws the icon into `box` (its 24 × 24 design grid scaled to the box).
void paintPosIcon(QPainter& painter, PosIcon icon, const QRectF& box, const QColor& color);
// The icon at `size` logical pixels.
QPixmap posIconPixmap(PosIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);

PosIcon posIconOf(OrderTypeIcon icon);
PosIcon posIconOf(PaymentFilledIcon icon);

// Icons that point along the reading direction and are mirrored in right-to-left layouts.
bool isDirectionalPosIcon(PosIcon icon);

}  // namespace orvo
