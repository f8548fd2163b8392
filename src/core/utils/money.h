#pragma once

#include <QString>
#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

// Money is carried as an unrounded double in riyal; only printing rounds.

// An amount the back end sent: a JSON number as it is; anything else through its text form with
// every character but ASCII digits, "." and "-" dropped ("SAR 1,250.50" reads 1250.5). 0 when
// that does not parse (absent, "", "-", "1.2.3").
double parseMoney(const Json& value);

// "SAR " and the amount with exactly two decimals, an exact half rounding away from zero
// ("SAR 0.13" for 0.125, "SAR -3.50" for -3.5).
QString formatSar(double amount);

// An amount as sent to the back end: a whole value without decimal point ("12"), any other with
// at most six decimals and no trailing zeros ("2.5", "0.123457" for 0.1234567).
QString money6Trimmed(double amount);

// The amount rounded to two decimals: the amount times 100 rounded to a whole number, halves away
// from zero, divided by 100. The rounding works on the floating product as it is: 0.125 gives 0.13,
// while 1.005 gives 1.0 (its product is 100.49999999999999).
double roundMoney2(double amount);

// The same rounding, as a whole number of hundredths (halalas): 0.125 gives 13; 0 for an amount that
// is not finite or too large to count.
qint64 moneyCents(double amount);

}  // namespace orvo
