#pragma once

#include <QString>
#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

// The body the back office sends to create or change an order type.
struct OrderTypePayload {
  QString name;
  QString code;
  bool requiresTable = false;
  bool requiresCustomer = false;
  bool requiresDeliveryAddress = false;
  qint64 sortOrder = 0;

  // "name", "code", "requires_table", "requires_customer", "requires_delivery_address", "sort_order"
  // in this order; the three flags as the integers 1 and 0.
  Json toJson() const;

  bool operator==(const OrderTypePayload&) const = default;
};

}  // namespace orvo
