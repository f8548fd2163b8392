#pragma once

// The program's line icons, drawn with the painter in one colour at any size, so that no icon font or
// image file has to ship.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orvo {

enum class LineIcon {
  storefront, mail, lock, eye, eyeOff, globe, server, shield, sparkles, gridTiles, smartphone, fuelPump,
  check, chevronRight, chevronDown, arrowBack, building, branch, language, errorCircle, infoCircle,
  // Dialogs of the selling side and payment methods.
  close, plus, minus, trash, backspace, enterKey, calculator, packageBox, wallet, walletCards, banknote, creditCard,
  landmark, coins, receipt, qrCode, dollar, handshake, alertTriangle, helpCircle, payments, percent,
  // cashier sessions
  orderTabs, refresh, printer, pencil, arrowDown, arrowUp, login,
  // Invoices: browsing, filtering and sending them.
  chevronUp, calendar, search, whatsapp, message, ban, user, phone, hash, folderOpen, undo,
};

// The icon at `size` logical pixels (drawn for the screen's pixel ratio).
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon lineIconSet(LineIcon icon, const QColor& color, int size = 24);

}  // namespace orvo
