/*
 * Fills one palette of colours for a given look. Colours assigned before the branch apply to both
 * looks, with the tile frame chosen inline; the rest are set once in each branch. A field added to
 * only one branch would keep its default in the other look.
 */
#include "features/pos/tables_ui/tables_ui_style.h"

namespace orvo {

namespace {

QColor rgb(const char* hex) { return QColor(QLatin1String(hex)); }

}  // namespace

TablesUiPalette tablesUiPalette(Look look) {
  const ColorTokens c = lookTokens(look).colors;
  TablesUiPalette p;
  p.tableOccupied = rgb("#E8A317");
  p.tileFrame = look == Look::Modern ? c.border : rgb("#E0E0E0");
  p.draftAction = rgb("#6C757D");
  p.kitchenAction = rgb("#337AB7");
  p.chipIdleFrame = rgb("#E0E0E0");
  p.chosenRow = rgb("#5CB85C");
  p.chosenWaiter = rgb("#337AB7");
  p.chosenWaiterFill = rgb("#EAF2FA");
  p.handleRest = rgb("#BDBDBD");
  p.handleActive = rgb("#5CB85C");
  p.barrier = QColor(0, 0, 0, 115);  // black at 45 %
  p.paidOrder = rgb("#15803D");
  p.waiterCall = rgb("#D97706");
  p.onAlert = rgb("#FFFFFF");
  p.bellSubscribed = rgb("#16A34A");
  p.onBadge = rgb("#FFFFFF");
  // The modern look takes these from its theme tokens, apart from the release confirmation; the
  // other look uses fixed colours.
  if (look == Look::Modern) {
    p.tableFree = c.primary;
    p.releaseAction = c.error;
    p.releaseConfirm = rgb("#DC2626");
    p.waiterCallIcon = c.primary;
    p.bellUnread = c.primary;
    p.bellConnecting = c.primary;
    p.bellFailed = c.error;
    p.bellIdle = c.muted;
    p.badge = c.error;
  } else {
    p.tableFree = rgb("#5CB85C");
    p.releaseAction = rgb("#D9534F");
    p.releaseConfirm = rgb("#D9534F");
    p.waiterCallIcon = rgb("#D97706");
    p.bellUnread = rgb("#D97706");
    p.bellConnecting = rgb("#D97706");
    p.bellFailed = rgb("#DC2626");
    p.bellIdle = rgb("#555555");
    p.badge = rgb("#DC2626");
  }
  return p;
}

// Scales the opacity the colour already has: 0.5 applied to a half-transparent colour gives 0.25.
// The colour is taken by value, so the caller's stays unchanged.
QColor withOpacity(QColor color, qreal alpha) {
  color.setAlphaF(color.alphaF() * alpha);
  return color;
}

}  // namespace orvo
