#pragma once

#include <QString>

namespace orvo {

// A number in fixed-point notation with exactly `decimals` decimals (0 to 15). The exact binary
// value is rounded; a value lying exactly half-way between two results goes away from zero
// (0.125 gives "0.13", -0.125 gives "-0.13", 2.5 with no decimals gives "3"). A negative value keeps
// its sign even when it rounds to zero (-0.001 gives "-0.00"); a negative zero prints as zero.
// "NaN", "Infinity" and "-Infinity" for the non-finite values.
QString formatFixed(double value, int decimals);

// The same text, rounded as the decimal the double stands for rather than as its exact binary value. A
// double holds a decimal such as 1.005 as 1.00499999999999989…, and a few sums and products leave an error
// in the last digits (15.375 may come out of a sum as 15.374999999999998): the value is first read to 13
// significant digits, which sets that error aside, and the decimal read is rounded to `decimals` places
// (0 to 15), a half away from zero: 1.005 gives "1.01" and 2.675 "2.68" with two decimals, -0.125 gives
// "-0.13", 0.1234567 "0.123457" with six. A value of more than 13 significant digits keeps the first 13
// (an amount below 100 billion keeps its hundredths). A negative value keeps its sign even when it rounds to
// zero ("-0.00"); a negative zero prints as zero; the non-finite values print as formatFixed prints them.
QString formatDecimal(double value, int decimals);

}  // namespace orvo
