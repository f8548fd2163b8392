#pragma once

// Lets a pointer press on an overlay that only informs (a toast) reach what lies beneath it. The press,
// the moves while it is held and the release go to the widget the window shows under the overlay's
// layer, so a toast never keeps a button from the cashier while it shows. Presses that the overlay's
// own buttons take (its close mark) stay with them.
class QWidget;

namespace orvo {

// `overlay` is the widget shown in an overlay host's layer (or its content when it is the host's own).
void passPressesThrough(QWidget* overlay);

}  // namespace orvo
