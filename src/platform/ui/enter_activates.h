#pragma once

class QAbstractButton;

namespace orvo {

// Return and Enter click `button` while it has the keyboard focus, as Space does (outside a dialog Qt
// leaves the two keys to the window).
void enterActivates(QAbstractButton* button);

}  // namespace orvo
