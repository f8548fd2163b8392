#pragma once

// The program's line icons, one set for every screen: drawn with the painter in one colour at any size, so
// that no icon font or image file has to ship. Each icon has one drawing, on a 24 × 24 grid with a 1.8
// stroke; a few have small filled parts in the same colour.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QWidget;

class QPainter;

namespace orvo {

enum class LineIcon {
  // Sign-in, company and layout choice.
  storefront, mail, lock, eye, eyeOff, globe, server, shield, sparkles, gridTiles, smartphone, fuelPump,
  check, chevronRight, chevronDown, arrowBack, building, branch, language, errorCircle, infoCircle,
  // Dialogs of the selling side and payment methods.
  close, plus, minus, trash, backspace, enterKey, calculator, packageBox, wallet, walletCards, banknote, creditCard,
  landmark, coins, receipt, longReceipt, qrCode, coinDollar, dollarSign, handshake, alertTriangle, helpCircle,
  payments, percent, nfc, contactPage, smartphoneNfc, officeBuilding, walletMinimal,
  priceTag,
  // Cashier sessions.
  orderTabs, refresh, printer, pencil, arrowDown, arrowUp, login, logout,
  // Invoices: browsing, filtering and sending them.
  chevronUp, calendar, search, whatsapp, message, ban, person, phone, hash, folderOpen, undo,
  // The selling screen's toolbar, menus, catalogue and cart.
  waiter, till, table, bell, summary, menu, swap, tools, doubleTick, sliders, fullscreen, power, scanner,
  arrowForward, split, brokenImage, tune, kitchen, hourglass, checkCircle, install,
  // Order types.
  restaurant, shoppingBag, deliveryTruck, parcelBox,
  // Tables, waiters, waiter calls and custom fields.
  clock, personPlus, personMinus, bellRing, conciergeBell, restaurantMenu, formList,
};

// Draws the icon into `box` (its 24 × 24 design grid scaled to the box).
void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& color);
// The icon at `size` logical pixels (drawn for the screen's pixel ratio).
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon lineIconSet(LineIcon icon, const QColor& color, int size = 24);

// Icons that point along the reading direction; screens mirror them in right-to-left layouts.
bool isDirectionalLineIcon(LineIcon icon);
// The icon as `widget` shows it: a directional icon mirrored while the widget lies right to left. A
// widget whose direction can change asks again on QEvent::LayoutDirectionChange.
QIcon lineIconSetFor(LineIcon icon, const QColor& color, int size, const QWidget* widget);

}  // namespace orvo
