#pragma once

#include <QList>
#include <QString>

#include "core/models/customer_discount.h"
#include "core/utils/json.h"
#include "platform/async/clock.h"

namespace orvo {

// The one customer record: the back office's customers and the customer chosen for a sale. The member
// names are the keys of the local form (one customer per row of the local cache); the back end's own form
// is read and written by PosCustomerMapper.
struct MgmtCustomer {
  QString id;  // empty for a customer the back end does not know (a guest)
  QString code;
  QString name;
  QString nameEn;
  QString nameAr;
  QString customerType = QStringLiteral("c");  // "c" consumer, "b" business
  QString taxNumber;
  QString crNo;
  QString unifiedNumber;
  QString streetName;
  QString buildingNumber;
  QString additionalStreet;
  QString plotIdentification;
  QString district;
  QString postalCode;
  QString city;
  QString stateProvince;
  QString shortAddress;
  QString additionalIdType;
  QString additionalId;
  QString address;
  QString country;  // ISO 3166-1 alpha-2
  QString phone;
  QString email;
  QString loyaltyCard;
  bool active = true;
  bool isCustomer = true;
  bool taxExempt = false;
  QList<CustomerDiscount> discounts;

  // The local form. Texts are the text form of their member (empty when absent or null; nothing is
  // trimmed); "customerType" absent gives "c"; "active" and "isCustomer" absent give true, "taxExempt"
  // false; "discounts" through CustomerDiscount::listFromJson. "active", "isCustomer" and "taxExempt" must
  // be booleans when present: another kind throws RecordFormatError.
  static MgmtCustomer fromJson(const Json& json);
  // All 29 members in declaration order.
  Json toJson() const;

  // The discounts usable today, in order.
  QList<CustomerDiscount> usableDiscounts(const Clock& clock = systemClock()) const;
  bool hasUsableDiscounts(const Clock& clock = systemClock()) const;

  // "address" as it is when not empty; otherwise the non-blank parts of street, building number,
  // secondary number, plot, district, postal code, city and state joined with ", ".
  QString displayAddress() const;

  bool operator==(const MgmtCustomer&) const = default;
};

}  // namespace orvo
