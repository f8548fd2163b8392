#pragma once

// Turns a look's tokens into the application's style sheet. Both looks share the one sheet below and
// differ only by their tokens.
#include <QString>

#include "platform/ui/look.h"

class QWidget;

namespace orvo {

QString lookStyleSheet(const LookTokens& tokens);

// Sets the application's style sheet to the look and remembers it as the current look.
void applyLook(Look look);
Look currentLook();

// Styles `widget` afresh after a dynamic property that the sheet's selectors read has changed.
void repolish(QWidget* widget);

}  // namespace orvo
