#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/models/customer_discount.h"
#include "core/models/customer_form_values.h"
#include "core/models/mgmt_customer.h"
#include "core/utils/json.h"
#include "platform/async/clock.h"

namespace orvo {

// Translates customers between the back end's forms and MgmtCustomer: the back end's customer record, the
// customer block of an invoice (read and written), the create and update body, and a guest made from a
// typed phone. Nothing here fails on missing or malformed input.
class PosCustomerMapper {
public:
  PosCustomerMapper() = delete;

  // A flat back-end record. Each field takes the first of its keys that is present and not null (an empty
  // text stops the search), in text form, trimmed. "name" is the English name, else the Arabic one, else
  // "Customer"; "country" absent gives "SA"; "status" "inactive" (any case) makes the customer inactive.
  static MgmtCustomer fromApi(const Json& record);

  // The registered customer of an invoice's customer block: absent for an empty block and for one whose
  // "id" (else "customer_id") is not a whole number above 0 (a guest).
  static std::optional<MgmtCustomer> fromInvoiceCustomer(const Json& block);

  // Whether the customer is known to the back end: its "id", untrimmed, is a whole number above 0.
  static bool hasRegisteredId(const std::optional<MgmtCustomer>& customer);

  // The invoice request's "customer" member: the registered block for a registered customer; for a guest
  // a block naming it by phone (absent when the phone holds no digit); absent without a customer.
  static std::optional<Json> invoiceCustomerPayload(const std::optional<MgmtCustomer>& customer, bool sendSms);

  // The empty text for a placeholder name (see isPlaceholderGuestName), otherwise the name trimmed.
  static QString guestDisplayNameForInvoiceApi(const QString& name);
  // Blank, "cash customer" or "walk in customer" (any case; words joined by blanks, "_", "-" or nothing),
  // or one of the Arabic placeholder names.
  static bool isPlaceholderGuestName(const QString& name);

  // A consumer guest "Cash Customer" in Saudi Arabia with the typed phone in the back end's form.
  static MgmtCustomer guestFromPhone(const QString& typedPhone);

  // The body that creates (alwaysIncludeDiscounts false) or updates (true) a customer; every text trimmed,
  // blank ones left out. Discounts with an amount above 0 go in "discounts"; an update sends the list even
  // when it is empty, so that removed discounts are removed.
  static Json toCreatePayload(const CustomerFormValues& values, const QList<CustomerDiscount>& discounts,
                              bool alwaysIncludeDiscounts = false, const Clock& clock = systemClock());

  // "CUST-" and the clock's time in milliseconds since the Unix epoch.
  static QString generateCustomerNo(const Clock& clock = systemClock());

private:
  static QString customerType(const QString& value);
  static Json registeredInvoiceCustomerPayload(const MgmtCustomer& customer, bool sendSms);
  static QString invoiceAddress(const MgmtCustomer& customer);
};

}  // namespace orvo
