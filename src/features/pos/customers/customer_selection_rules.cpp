/*
 * Narrows a customer list by search text, tells which row is the chosen one, and checks and
 * converts the form for a new customer with its discounts. Nothing here keeps state: each function
 * works from its arguments alone. The form's error check and the conversion of discount drafts
 * share the same two text readers, so both read an amount or a use count alike. The error check
 * has to pass before the discounts are collected, because a draft that cannot be converted is left
 * out there without a message.
 */
#include "features/pos/customers/customer_selection_rules.h"

#include <QTime>

#include <cmath>

namespace orvo {

namespace {

bool fieldMatches(const QString& needle, const QString& target) {
  return target.contains(needle, Qt::CaseInsensitive);
}

// The name field's target is the name, English name, Arabic name, code and phone joined by blanks; a
// text without a blank can only match inside one of them, so the joined text is built only for one with.
bool nameFieldMatches(const QString& needle, const MgmtCustomer& c) {
  if (!needle.contains(QLatin1Char(' '))) {
    for (const QString* part : {&c.name, &c.nameEn, &c.nameAr, &c.code, &c.phone}) {
      if (fieldMatches(needle, *part)) return true;
    }
    return false;
  }
  // A text with a blank may run across neighbouring parts: code "C7" and phone "0551" join to "C7
  // 0551", which "7 05" matches.
  const QString target = c.name + QLatin1Char(' ') + c.nameEn + QLatin1Char(' ') + c.nameAr + QLatin1Char(' ') + c.code +
                         QLatin1Char(' ') + c.phone;
  return fieldMatches(needle, target);
}

// A comma counts as the decimal point, so "12,5" gives 12.5 and "1,250" gives 1.25, while
// "1,250.5" ends up with two points and gives none. Negative numbers and zero are read as they
// are; callers set the range.
std::optional<double> readDraftAmount(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// True with the uses (none for an empty text) when the text is empty or a whole number of at least 0.
bool readDraftUses(const QString& text, std::optional<qint64>* uses) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *uses = std::nullopt;
    return true;
  }
  // isDigit is also true for digits of other scripts, hence the ASCII bound; a sign such as in
  // "+5" is refused here too.
  for (const QChar c : t) {
    if (!c.isDigit() || c.unicode() > 0x7F) return false;
  }
  bool ok = false;
  const qint64 value = t.toLongLong(&ok);
  // Digits alone can still exceed qint64, as 9223372036854775808 does; `uses` is then left
  // untouched.
  if (!ok) return false;
  *uses = value;
  return true;
}

}  // namespace

// Every filled field must match for a customer to be listed, and blank ones are ignored. With all
// of them blank the whole list comes back; the order is kept in either case.
QList<MgmtCustomer> filterCustomersByFields(const QList<MgmtCustomer>& customers, const CustomerSearchFields& fields) {
  const QString name = fields.name.trimmed().toLower();
  const QString tax = fields.taxNumber.trimmed().toLower();
  const QString email = fields.email.trimmed().toLower();
  const QString phone = fields.phone.trimmed().toLower();
  const QString loyalty = fields.loyaltyCard.trimmed().toLower();
  if (name.isEmpty() && tax.isEmpty() && email.isEmpty() && phone.isEmpty() && loyalty.isEmpty()) return customers;
  QList<MgmtCustomer> listed;
  for (const MgmtCustomer& c : customers) {
    if (!name.isEmpty() && !nameFieldMatches(name, c)) continue;
    if (!tax.isEmpty() && !fieldMatches(tax, c.taxNumber)) continue;
    if (!email.isEmpty() && !fieldMatches(email, c.email)) continue;
    if (!phone.isEmpty() && !fieldMatches(phone, c.phone)) continue;
    if (!loyalty.isEmpty() && !fieldMatches(loyalty, c.loyaltyCard)) continue;
    listed.append(c);
  }
  return listed;
}

bool isChosenCustomer(const std::optional<MgmtCustomer>& chosen, const MgmtCustomer& row) {
  if (!chosen) return false;
  // Once the chosen customer has an id, it alone decides, so two customers of the same name are
  // not both marked. The name counts only for a choice without an id.
  if (!chosen->id.isEmpty()) return chosen->id == row.id;
  return chosen->name == row.name;
}

std::optional<CustomerDiscount> NewCustomerDiscountDraft::toDiscount() const {
  const std::optional<double> value = readDraftAmount(amount);
  // The limit of 100 holds for percentages only: 100 passes and 100.5 does not, while a fixed
  // amount of 100.5 does.
  if (!value || *value <= 0 || (!fixed && *value > 100)) return std::nullopt;
  CustomerDiscount discount;
  if (!readDraftUses(uses, &discount.uses)) return std::nullopt;
  discount.amount = *value;
  discount.isFixed = fixed;
  // Both dates become midnight local time at the start of their day. Their order is not compared
  // here; newCustomerFormError does that.
  if (startsAt) discount.startsAt = QDateTime(*startsAt, QTime(0, 0));
  if (expiresAt) discount.expiresAt = QDateTime(*expiresAt, QTime(0, 0));
  return discount;
}

// Returns the message key of the first rule broken, so the order of the checks decides which
// message appears; none means the form passes. Discounts are checked for both kinds of customer.
std::optional<QString> newCustomerFormError(const NewCustomerForm& form) {
  const CustomerFormValues& v = form.values;
  const bool business = v.customerType.trimmed() == QLatin1String("b");
  if (v.nameEn.trimmed().isEmpty()) return QStringLiteral("pos.customer.name_en_required");
  if (business) {
    if (v.vatNumber.trimmed().size() != 15) return QStringLiteral("pos.customer.vat_required");
    // Runs before the length check on the zip code, so an empty one is reported as a missing
    // address part, not as a wrong zip code.
    for (const QString* part : {&v.buildingNumber, &v.street, &v.district, &v.city, &v.zipCode}) {
      if (part->trimmed().isEmpty()) return QStringLiteral("pos.customer.business_address_required");
    }
    if (v.zipCode.trimmed().size() != 5) return QStringLiteral("pos.customer.zip_invalid");
    // This number and the unified one are optional: empty passes, anything else must have 10
    // characters after trimming.
    const QString cr = v.crNumber.trimmed();
    if (!cr.isEmpty() && cr.size() != 10) return QStringLiteral("pos.customer.cr_invalid");
    const QString unified = v.unifiedNumber.trimmed();
    if (!unified.isEmpty() && unified.size() != 10) return QStringLiteral("pos.customer.un_invalid");
  }
  for (const NewCustomerDiscountDraft& d : form.discounts) {
    // An empty amount would also fail in readDraftAmount; testing it first gives it its own
    // message.
    if (d.amount.trimmed().isEmpty()) return QStringLiteral("management.customers_view.discount_amount_required");
    const std::optional<double> value = readDraftAmount(d.amount);
    if (!value || *value <= 0) return QStringLiteral("management.customers_view.discount_amount_invalid");
    if (!d.fixed && *value > 100) return QStringLiteral("management.customers_view.discount_percent_max");
    std::optional<qint64> uses;
    if (!readDraftUses(d.uses, &uses)) return QStringLiteral("management.customers_view.discount_uses_invalid");
    // Compared only when both dates are set; the same day for both passes.
    if (d.startsAt && d.expiresAt && *d.expiresAt < *d.startsAt) {
      return QStringLiteral("management.customers_view.discount_dates_invalid");
    }
  }
  return std::nullopt;
}

// Works on a copy, so the form keeps what was typed.
CustomerFormValues newCustomerValuesToSend(const NewCustomerForm& form) {
  CustomerFormValues v = form.values;
  for (QString* text : {&v.nameAr, &v.nameEn, &v.customerNo, &v.email, &v.phone, &v.country, &v.vatNumber,
                        &v.buildingNumber, &v.street, &v.district, &v.city, &v.zipCode, &v.crNumber,
                        &v.unifiedNumber, &v.additionalIdType, &v.additionalId, &v.shortAddress,
                        &v.secondaryNumber}) {
    *text = text->trimmed();
  }
  // The type is not in the trimmed list above, so it is trimmed here; whatever is not "b" is sent
  // as "c".
  const bool business = v.customerType.trimmed() == QLatin1String("b");
  v.customerType = business ? QStringLiteral("b") : QStringLiteral("c");
  // Clears the fields that belong to the other kind of customer, so text left in them is not sent
  // along.
  if (business) {
    v.additionalIdType.clear();
    v.additionalId.clear();
  } else {
    v.crNumber.clear();
    v.unifiedNumber.clear();
  }
  return v;
}

QList<CustomerDiscount> newCustomerDiscounts(const NewCustomerForm& form) {
  QList<CustomerDiscount> discounts;
  for (const NewCustomerDiscountDraft& d : form.discounts) {
    // Skips a draft that toDiscount refuses. After newCustomerFormError has returned none for the
    // same form, each draft converts and none is lost.
    if (std::optional<CustomerDiscount> discount = d.toDiscount()) discounts.append(*discount);
  }
  return discounts;
}

}  // namespace orvo
