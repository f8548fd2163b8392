#pragma once

#include <QString>

namespace orvo {

// A number in fixed-point notation with exactly `decimals` decimals (0 to 15). The exact binary
// value is rounded; a value lying exactly half-way between two results goes away from zero
// (0.125 gives "0.13", -0.125 gives "-0.13", 2.5 with no decimals gives "3"). A negative value keeps
// its sign even when it rounds to zero (-0.001 gives "-0.00"); a negative zero prints as zero.
// "NaN", "Infinity" and "-Infinity" for the non-finite values.
QString formatFixed(double value, int decimals);

}  // namespace orvo
