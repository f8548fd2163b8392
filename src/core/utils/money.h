#pragma once

#include <QString>
#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

// Money is carried as an unrounded double in riyal. Every amount shown, summed to halalas or sent is
// rounded one way: as the decimal it stands for, to two places, a half away from zero (formatDecimal), so
// an amount held as a binary fraction just below a half (1.005, 2.675) rounds as the half it is, and a
// line, its total and the invoice never round the same amount two ways.

// An amount the back end sent: a JSON number as it is; anything else through its text form with
// every character but ASCII digits, "." and "-" dropped ("SAR 1,250.50" reads 1250.5). 0 when
// that does not parse (absent, "", "-", "1.2.3").
double parseMoney(const Json& value);

// The amount with exactly two decimals and no currency ("0.13" for 0.125, "1.01" for 1.005, "-3.50").
QString formatMoney(double amount);

// "SAR " and formatMoney ("SAR 0.13" for 0.125, "SAR -3.50" for -3.5).
QString formatSar(double amount);

// An amount as sent to the back end: a whole value without decimal point ("12"), any other with
// at most six decimals, rounded as above, and no trailing zeros ("2.5", "0.123457" for 0.1234567).
QString money6Trimmed(double amount);

// The amount rounded to two decimals: 0.125 gives 0.13, -0.125 gives -0.13, 1.005 gives 1.01. A value
// that is not finite comes back as it is.
double roundMoney2(double amount);

// The same rounding, as a whole number of hundredths (halalas): 0.125 gives 13, 1.005 gives 101; 0 for an
// amount that is not finite or too large to count.
qint64 moneyCents(double amount);

}  // namespace orvo
