#pragma once

// Small pieces the phone layout's screen and sheets share: a plain-text label in a role of the sheet, a
// square icon button in the phone's bordered look, and the small cross that takes the customer off the sale.
#include <QString>

#include "features/pos/widgets/pos_tile_button.h"
#include "platform/ui/line_icons.h"

class QLabel;
class QWidget;

namespace orvo {

// A label that shows `text` as it is (names from outside are never markup), in `role` of the sheet when
// one is given.
QLabel* mobileSheetLabel(const QString& text, QWidget* parent, const QString& role = {});

// A square button `side` pixels wide showing `icon` at `iconPx`, in `tone`, with the phone's corner radius.
PosTileButton* mobileIconButton(const QString& name, LineIcon icon, int iconPx, int side, PosTone tone,
                                QWidget* parent);

// The flat cross beside a chosen customer that takes the customer off the sale.
PosTileButton* removeCustomerButton(const QString& name, QWidget* parent);

}  // namespace orvo
