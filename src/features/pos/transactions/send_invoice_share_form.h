#pragma once

// The rules of the dialog that sends an invoice to a customer's phone by SMS or WhatsApp, the same in both
// looks: which country it starts with, how the phone field is shown and what it admits, and the number
// and country that are sent.
#include <QList>
#include <QString>

#include <optional>

#include "core/models/country_dial_code.h"

namespace orvo {

enum class InvoiceShareChannel { sms, whatsapp };

class SendInvoiceShareForm {
public:
  // WhatsApp always starts with "SA"; SMS with the given country trimmed and upper-cased when the country
  // table knows it, else "SA". The phone starts as the given one trimmed, shown as its Saudi local part
  // when the country is "SA", else as its digits.
  SendInvoiceShareForm(InvoiceShareChannel channel, const std::optional<QString>& country,
                       const std::optional<QString>& phone);

  static QString normalizeInitialCountry(const std::optional<QString>& country);

  InvoiceShareChannel channel() const { return channel_; }
  // The channel's countries: the fixed SMS list, or every WhatsApp country.
  const QList<CountryDialCode>& countries() const;

  const QString& country() const { return country_; }
  void setCountry(const QString& iso) { country_ = iso; }
  // The chosen code trimmed and upper-cased when the channel's list has it, else "SA".
  QString resolvedCountry() const;

  const QString& phoneText() const { return phone_; }
  void setPhoneText(const QString& text) { phone_ = text; }

  bool attachPdf() const { return attachPdf_; }
  void setAttachPdf(bool on) { attachPdf_ = on; }

  // The phone field: a fixed "+<dial>" prefix, digits only, at most 9 (Saudi) or 15 digits, for WhatsApp
  // and for SMS to Saudi Arabia; otherwise no prefix, any of digits, "+", blanks and "-", no limit.
  bool usesDialPrefix() const;
  QString dialPrefix() const;
  // The most characters the field takes; none for no limit.
  std::optional<int> maxPhoneLength() const;
  // The pattern the whole field text must match (the length limit included, so that a change of country
  // never cuts a number already typed).
  QString phonePattern() const;

  // The number sent: the Saudi ten-digit form for "SA", else the digits alone.
  QString normalizedPhone() const;

  // The channel's translation keys.
  QString titleKey() const;
  QString hintKey() const;
  QString failureKey() const;

private:
  InvoiceShareChannel channel_;
  QString country_;
  QString phone_;
  bool attachPdf_ = true;
};

}  // namespace orvo
