/*
 * Holds the country, the phone text and the PDF choice of one send dialog and derives from them
 * what the phone field admits and which number goes out. The raw country code is kept as it was
 * set, and the prefix, the length limit, the pattern and the sent number go through
 * resolvedCountry, so they agree even when the channel does not list that code. Nothing is cached:
 * after setCountry the next call answers for the new country.
 */
#include "features/pos/transactions/send_invoice_share_form.h"

#include "core/utils/phone_numbers.h"

namespace orvo {

namespace {

const QString kSaudi = QStringLiteral("SA");

bool listHas(const QList<CountryDialCode>& list, const QString& iso) {
  for (const CountryDialCode& entry : list) {
    if (entry.iso == iso) return true;
  }
  return false;
}

}  // namespace

SendInvoiceShareForm::SendInvoiceShareForm(InvoiceShareChannel channel, const std::optional<QString>& country,
                                           const std::optional<QString>& phone)
    : channel_(channel),
      country_(channel == InvoiceShareChannel::whatsapp ? kSaudi : normalizeInitialCountry(country)) {
  // The field starts in the form its country is typed in, so country_ must be set before this; the
  // member order in the class ensures it.
  const QString given = phone.value_or(QString()).trimmed();
  phone_ = country_ == kSaudi ? saLocalPhoneDisplay(given) : digitsOnlyPhone(given);
}

QString SendInvoiceShareForm::normalizeInitialCountry(const std::optional<QString>& country) {
  const QString code = country.value_or(QString()).trimmed().toUpper();
  // The lookup uses the general country table, not the channel's list, so a code accepted here can
  // still resolve to "SA" later.
  if (!code.isEmpty() && countryDialByIso(code)) return code;
  return kSaudi;
}

const QList<CountryDialCode>& SendInvoiceShareForm::countries() const {
  return channel_ == InvoiceShareChannel::whatsapp ? kWhatsappCountryCodes() : kSmsCountryDialCodes();
}

QString SendInvoiceShareForm::resolvedCountry() const {
  const QString code = country_.trimmed().toUpper();
  if (listHas(countries(), code)) return code;
  return kSaudi;
}

bool SendInvoiceShareForm::usesDialPrefix() const {
  return channel_ == InvoiceShareChannel::whatsapp || resolvedCountry() == kSaudi;
}

QString SendInvoiceShareForm::dialPrefix() const { return countryDialPrefix(resolvedCountry()); }

std::optional<int> SendInvoiceShareForm::maxPhoneLength() const {
  if (!usesDialPrefix()) return std::nullopt;
  // Nine digits are the Saudi local part without its leading zero; normalizedPhone turns them into
  // the ten-digit form.
  return resolvedCountry() == kSaudi ? 9 : 15;
}

QString SendInvoiceShareForm::phonePattern() const {
  if (!usesDialPrefix()) return QStringLiteral("[\\d+\\s\\-]*");
  return QStringLiteral("\\d{0,%1}").arg(maxPhoneLength().value_or(15));
}

QString SendInvoiceShareForm::normalizedPhone() const {
  const QString trimmed = phone_.trimmed();
  if (resolvedCountry() == kSaudi) return composeSaPhoneFromLocalInput(trimmed);
  return digitsOnlyPhone(trimmed);
}

QString SendInvoiceShareForm::titleKey() const {
  return channel_ == InvoiceShareChannel::whatsapp ? QStringLiteral("pos.whatsapp.dialog_title")
                                                   : QStringLiteral("pos.sms.dialog_title");
}

QString SendInvoiceShareForm::hintKey() const {
  return channel_ == InvoiceShareChannel::whatsapp ? QStringLiteral("pos.whatsapp.dialog_hint")
                                                   : QStringLiteral("pos.sms.dialog_hint");
}

QString SendInvoiceShareForm::failureKey() const {
  return channel_ == InvoiceShareChannel::whatsapp ? QStringLiteral("pos.whatsapp.send_failed")
                                                   : QStringLiteral("pos.sms.send_failed");
}

}  // namespace orvo
