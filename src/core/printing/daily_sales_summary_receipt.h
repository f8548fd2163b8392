#pragma once

// The branch's daily sales report as tagged receipt text for a paper of a given number of columns: the
// title, the header values, each section with its amounts right-aligned, and the sum of the payment
// section as "TOTAL RECEIVED".
#include <QString>
#include <QStringList>

#include "core/models/daily_sales_summary_payload.h"

namespace orvo::daily_summary {

// `width` is clamped to 24..48 columns; a blank header value of the payload takes the caller's.
QString buildDailySalesSummaryTaggedText(const DailySalesSummaryPayload& payload, int width,
                                         const QString& fallbackBranch, const QString& fallbackCashier,
                                         const QString& fallbackDate, const QString& fallbackShift);

// The columns of a paper width: 24 up to 52 mm, 32 up to 70 mm, 40 above.
int columnsForPaper(int paperWidthMm);

// A label and its amount on one line of `width` columns: the label cut to the room the amount and a
// gap of at least two blanks leave. When not even four characters of the label fit, the label takes a
// line of its own and the amount the next, right-aligned.
QStringList lineLeftRight(const QString& label, const QString& value, int width);
// The text, else its first n - 3 characters and "..." (n above 3), else its first n characters.
QString fitText(const QString& text, int n);
// Blanks collapsed and trimmed; "0.00" when empty; a trailing "SAR" (any case) removed.
QString normalizeAmount(const QString& text);
// The digits, "." and "-" of the text as a number; 0 when they do not read.
double parseAmount(const QString& text);
// Words filled into pieces of at most `width` characters; a longer word is cut.
QStringList wrapPlainToWidth(const QString& text, int width);

}  // namespace orvo::daily_summary
