#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvo {

// A country's calling code, as offered when an invoice is sent to a phone.
struct CountryDialCode {
  QString iso;   // ISO 3166-1 alpha-2, upper case
  QString dial;  // digits, without "+"
  QString name;  // English short name

  // "SA (+966)".
  QString label() const;

  bool operator==(const CountryDialCode&) const = default;
};

// The ten countries offered first: SA, AE, IN, EG, KW, BH, QA, OM, PK, US.
const QList<CountryDialCode>& kPreferredCountryDialCodes();
// 175 countries in alphabetical order of their English names; each ISO code once.
const QList<CountryDialCode>& kAllCountryDialCodes();
// The countries offered for an invoice sent by SMS: SA, AE, EG, US, GB, DE, FR.
const QList<CountryDialCode>& kSmsCountryDialCodes();
// The countries offered for an invoice sent by WhatsApp: the preferred ones, then every other country of
// the full list sorted by English name (UTF-16 order); each ISO code once. Built on first use.
const QList<CountryDialCode>& kWhatsappCountryCodes();

// The entry of an ISO code (trimmed, any case): the preferred list first, then the full list; nothing for
// an empty or unknown code.
std::optional<CountryDialCode> countryDialByIso(const QString& iso);
// "+" and the code's dial code; "+966" when the code is not found.
QString countryDialPrefix(const QString& iso);

}  // namespace orvo
