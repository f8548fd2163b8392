#pragma once

// How the session dialogs read the amounts typed into them.
#include <QString>
#include <QRegularExpression>

#include <optional>

class QLineEdit;

namespace orvo {

// The opening or counted cash: the text trimmed, every "," removed, read as a decimal number of digits
// with at most one point; none for anything else (empty, a lone point, two points) and below 0.
std::optional<double> parseSessionCashAmount(const QString& text);

// A movement amount: the text trimmed, read as a decimal number; none unless strictly above 0.
std::optional<double> parseMovementAmount(const QString& text);

// What a typed movement amount keeps: its leading part that reads as digits, at most one point and at
// most two decimals ("12.345" keeps "12.34", letters keep nothing).
QString keepMovementAmountPrefix(const QString& text);

// Drops every typed or pasted character of the cash fields that is not a digit or ".".
void filterCashAmountField(QLineEdit* field);
// Keeps only keepMovementAmountPrefix of whatever is typed into a movement amount field.
void filterMovementAmountField(QLineEdit* field);

}  // namespace orvo
