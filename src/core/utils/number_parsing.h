#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace orvo {

// Strict parses of text. Neither trims: " 1" and "1 " do not parse; trim at the call site where the
// rule allows blanks (the JSON number readers in json_numbers.h do).

// A whole number: an optional "+" or "-" followed by ASCII digits only, within the 64-bit range.
// "007" gives 7, "-0" gives 0; "", "+", "1.0", "1e3", "0x10" and "١٢" (non-ASCII digits) do not parse.
std::optional<qint64> parseWholeNumber(QStringView text);

// A number: an optional sign followed by "NaN", "Infinity", or a decimal mantissa (digits with an
// optional fraction, "5.", or ".5") with an optional exponent ("1e3", "2.5E-7"). A value beyond the
// double range gives an infinity, one below it a (signed) zero. Hexadecimal, "inf", "nan", "1,5",
// "", "." and "e3" do not parse.
std::optional<double> parseNumber(QStringView text);

// Lenient parses for amounts typed or formatted by people and services.
// Every "," removed, then trimmed, then parseNumber ("1,250.5" gives 1250.5; "1,5" gives 15).
std::optional<double> parseNumberIgnoringCommas(QStringView text);
// Every character other than an ASCII digit, "." or "-" removed, then parseNumber
// ("SAR 1,250.50" gives 1250.5; "1.2.3", "-" and "abc" do not parse).
std::optional<double> parseNumberIgnoringNonDigits(QStringView text);

}  // namespace orvo
