#pragma once

// The arithmetic and texts of the filling-station screen, kept apart from its widgets: the amount
// typed, the pay button's label, the product grid's geometry and the invoice a reprint takes.
#include <QList>
#include <QString>

#include <optional>

#include "core/models/invoice_record.h"

namespace orvo {

// The quick amounts, in riyal.
inline constexpr int kFuelQuickAmounts[] = {50, 100, 150, 200};

// The longest leading part of `text` made of digits, at most one point and at most two decimals.
QString filterFuelAmountInput(const QString& text);
// The trimmed text read as a number; 0 when it does not read as one (empty, a lone point).
double fuelAmountValue(const QString& text);
// The amount with exactly two decimals ("50.00").
QString fuelAmountText(double amount);
// Whether a quick chip of `chip` riyal shows as chosen for `amount` (within 0.01).
bool fuelQuickChipChosen(double amount, int chip);

// The pay button's label: choose a product, enter an amount, or pay the amount.
QString fuelPayLabel(bool productChosen, double amount);

// The product grid: 4 columns from 520 logical pixels of available width, 3 below.
int fuelGridColumns(int availableWidth);
// The height of a grid of `count` tiles that fits in two rows (tiles 1.05 wide to 1 high, 4 apart,
// 8 of padding on each side); none when the tiles need more than two rows and the grid scrolls.
std::optional<int> fuelGridFixedHeight(int availableWidth, int count);

// The newest invoice of the list by its date (the list's order where dates tie or are missing); none
// for an empty list.
std::optional<InvoiceRecord> newestInvoice(const QList<InvoiceRecord>& invoices);

}  // namespace orvo
