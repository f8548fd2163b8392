#pragma once

#include <QString>
#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

// A kind of service a sale belongs to (dine-in, takeaway, delivery, ...), defined per branch. Two
// flags are kept per device only and are never read from the back end.
struct OrderType {
  QString id;    // text form; "" when absent
  QString name;  // trimmed
  QString code;  // trimmed; derived from the name when the back end gives none
  bool requiresTable = false;
  bool requiresCustomer = false;
  bool requiresDeliveryAddress = false;
  bool tableSelectionOptional = false;  // device-local
  bool showUnpaidBill = true;           // device-local
  qint64 sortOrder = 1;
  bool isActive = true;
  bool isPrimary = false;

  // From a flattened record; never fails. A non-empty "status" decides activity ("inactive",
  // "disabled" and "deleted" are inactive) unless "deleted_at" is set, which makes the type inactive
  // whatever the status; otherwise "is_active" (default active).
  static OrderType fromApi(const Json& record);

  // A copy with the two device-local flags replaced.
  OrderType copyWith(bool tableSelectionOptional, bool showUnpaidBill) const;

  bool operator==(const OrderType&) const = default;
};

// A code from a name: lower case, every run of characters other than a-z and 0-9 as one "_", no "_"
// at either end; "order_type" when nothing is left ("Take Away!" gives "take_away").
QString slugifyOrderTypeCode(const QString& name);

}  // namespace orvo
