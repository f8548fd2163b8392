#pragma once

// What the customer selection and new-customer screens decide without their widgets: which customers
// the five search fields list, and whether the new-customer form may be saved.
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/customer_discount.h"
#include "core/models/customer_form_values.h"
#include "core/models/mgmt_customer.h"

namespace orvo {

// The texts of the five search fields of the customer selection.
struct CustomerSearchFields {
  QString name;      // name, English name, Arabic name, code and phone
  QString taxNumber;
  QString email;
  QString phone;
  QString loyaltyCard;
};

// The customers every non-blank field matches (its trimmed text, lower-cased, contained in the lower-cased
// target), in the list's order; all of them when every field is blank.
QList<MgmtCustomer> filterCustomersByFields(const QList<MgmtCustomer>& customers, const CustomerSearchFields& fields);

// Whether `row` is the customer chosen in the selection: the same id when the chosen one has an id, else
// the same name.
bool isChosenCustomer(const std::optional<MgmtCustomer>& chosen, const MgmtCustomer& row);

// One discount of the new-customer form while it is typed.
struct NewCustomerDiscountDraft {
  QString amount;
  QString uses;
  bool fixed = false;
  std::optional<QDate> startsAt;
  std::optional<QDate> expiresAt;

  // The discount, or none when the draft does not give one (an amount that is not a number above 0, a
  // percentage above 100, uses that are not a whole number of at least 0).
  std::optional<CustomerDiscount> toDiscount() const;
};

// The form as typed. The business-only texts stay in the form while a consumer is chosen.
struct NewCustomerForm {
  CustomerFormValues values;  // customerType "c" or "b"
  QList<NewCustomerDiscountDraft> discounts;
};

// The translation key of the first rule the form breaks, or none. The tax number, the address, the CR
// and the unified number are checked only for a business: for a consumer they are hidden.
std::optional<QString> newCustomerFormError(const NewCustomerForm& form);
// What is sent: every text trimmed. For a consumer the hidden CR and unified numbers are left out (they
// were not checked; the tax number and address are left out by the create body); for a business the
// identity document is.
CustomerFormValues newCustomerValuesToSend(const NewCustomerForm& form);
// The discounts the drafts give, in order; drafts that give none are left out.
QList<CustomerDiscount> newCustomerDiscounts(const NewCustomerForm& form);

}  // namespace orvo
