#pragma once

// The colours of the table, waiter and waiter-call views that code a state (a free or an occupied table,
// an action, a kind of alert, the realtime connection's health) as named roles per look, beside the
// look's own tokens. Views that paint themselves read them when they paint; nothing else holds a colour.
#include <QColor>

#include "platform/ui/look.h"

namespace orvo {

struct TablesUiPalette {
  // Table tiles and their filters.
  QColor tableFree;         // a table that is available (classic) or not occupied (modern)
  QColor tableOccupied;     // a table that is not available (classic) or occupied (modern)
  QColor tileFrame;         // the frame of a tile that is not the order's table
  QColor draftAction;       // print the open bill (grey in both looks)
  QColor kitchenAction;     // send the open order to the kitchen (blue in both looks)
  QColor releaseAction;     // release the table
  QColor releaseConfirm;    // the release question's confirm button
  QColor chipIdleFrame;     // a filter chip that is not chosen
  // Pickers.
  QColor chosenRow;         // the order type chosen (classic)
  QColor chosenWaiter;      // the waiter chosen (classic): border, text and icons
  QColor chosenWaiterFill;  // its pale background
  QColor handleRest;        // the resize handle's grip
  QColor handleActive;      // ... while dragging, and the strip's tint
  QColor barrier;           // over what a side panel covers
  // Waiter calls.
  QColor paidOrder;         // a paid QR-menu order: the banner and the inbox icon
  QColor waiterCall;        // a call for a waiter: the banner
  QColor waiterCallIcon;    // a call in the inbox
  QColor onAlert;           // text on the banner
  QColor bellUnread;        // the bell while calls are unread
  QColor bellSubscribed;    // ... connected and listening
  QColor bellConnecting;    // ... connecting or connected
  QColor bellFailed;        // ... refused or failed
  QColor bellIdle;          // ... disconnected
  QColor badge;             // the unread count's pill
  QColor onBadge;
};

TablesUiPalette tablesUiPalette(Look look);

// `color` at `alpha` (0 to 1) of its own opacity.
QColor withOpacity(QColor color, qreal alpha);

}  // namespace orvo
