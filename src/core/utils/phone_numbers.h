#pragma once

#include <QString>

namespace orvo {

// Phone numbers. The back end keeps a Saudi number as 0 followed by nine digits (mobiles start 05); the
// local form shown behind a fixed "+966" is the same without the 0.

// The text without every character that is not an ASCII digit.
QString digitsOnlyPhone(const QString& text);
// Whether the text holds an ASCII digit.
bool hasPhoneDigits(const QString& text);

// The phone in the back end's form. The digits alone for a country other than "SA" (any case); for "SA":
// a leading 966 dropped, nine digits not starting with 0 get a 0 in front, and more than ten digits
// starting with 0 are cut to ten.
QString normalizePhoneForApi(const QString& text, const QString& countryIso = QStringLiteral("SA"));

// The local part typed behind "+966" in the back end's form; empty when it holds no digit.
QString composeSaPhoneFromLocalInput(const QString& text);

// The local part of a stored phone to show behind "+966"; empty when it holds no digit.
QString saLocalPhoneDisplay(const QString& text);

}  // namespace orvo
