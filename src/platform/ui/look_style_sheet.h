#pragma once

// Turns a look's tokens into the application's style sheet. Both looks share the one sheet and differ
// only by their tokens. Screens set properties the sheet knows and no style sheet of their own:
//
//   surface="page" | "card"                      a start-up page, a card
//   alert="error" | "info"                        an alert box (its labels follow)
//   role="title" | "subtitle" | "muted" | "strong" | "fieldLabel" | "fieldError" | "onBrand" | "onBrandMuted"
//   iconTile="primary" | "neutral" | "choice" | "surface" | "brand" | "solid"   the square behind an icon
//   tile="row" | "card" (+ selected="true")       a row or card to choose, with its focus ring
//   variant="primary" | "link" | "icon" (+ busy="true" while its action runs)   buttons
//   invalid="true"                                a field that failed validation
//
// The dialogs of the selling side add:
//   dialogCard="classic" | "modern" | "keypad" | "keypadModern" | "sheet"   a dialog's white card
//   dialogBand="header" | "footer" | "box" | "plain"   the grey bands of a dialog, a grey box inside it
//   dialogBody="true"                              the white scrolling body of a dialog
//   role="rule" (a 1-pixel line) | "accent"        variant="success" | "danger" | "ghost"   buttons
//   toggle (+ selected="true")                     a mode button (VAT mode, discount mode)
//   chip="option" | "tax" (+ selected="true")      an add-on option, a tax rate (a chosen option's 1.5-pixel
//                                                  outline is a FineOutline over it; the sheet keeps its room)
//   badge="info" | "required"                      a small tag beside a title
//   tab, modeToggle, keypadKey (="enter" for the enter key) (+ selected="true")   the discount keypad
//   pickRow (+ selected="true")                    a row to choose in a picker (its chosen outline: a FineOutline)
//
// The invoice browser adds:
//   surface="invoices" | "invoicesBar" | "invoicesTableHead" | "invoicesList" (+ rounded="true") | "previewPane"
//   invoiceRow, invoiceCard (+ previewed="true")    a listed invoice      lineCard="plain" | "partial" | "full"
//   filterChip="square" | "pill", tabChip (+ selected="true")   rowAction, cardAction = "plain" | "filled" |
//   "filledDanger" | "highlighted" | "ghost" | "danger" | "whatsapp"   variant="textDanger"
//   role="warningStrong" | "errorStrong" | "columnHead" | "countBadge"
#include <QString>

#include "platform/ui/look.h"

class QWidget;

namespace orvo {

// The property a screen wearing a look of its own carries (see wearLook).
inline constexpr const char* kWornLookProperty = "wornLook";

QString lookStyleSheet(const LookTokens& tokens);

// The drop-down arrow the sheet draws in a drop-down's end, a chevron in that colour: a resource of this
// library (src/platform/ui/icons), one for each look's muted colour.
QString dropDownArrowImage(const QColor& colour);

// Sets the application's style sheet to the look and remembers it as the current look.
void applyLook(Look look);
Look currentLook();

// A screen that always wears one look whatever the application's (the company choice wears the modern
// one): the whole sheet of that look on the screen, and lookOf() answers that look inside it.
void wearLook(QWidget* screen, Look look);

// Styles `widget` afresh after a dynamic property that the sheet's selectors read has changed.
void repolish(QWidget* widget);
// Sets a property the sheet reads and restyles the widget when the value changed.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

}  // namespace orvo
