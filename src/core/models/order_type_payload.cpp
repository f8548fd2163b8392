/*
 * Builds the request body for an order type, with texts as UTF-8 and flags as the integers 1 and
 * 0.
 */
#include "core/models/order_type_payload.h"

namespace orvo {

Json OrderTypePayload::toJson() const {
  Json j = Json::object();
  j["name"] = name.toStdString();
  j["code"] = code.toStdString();
  j["requires_table"] = requiresTable ? 1 : 0;
  j["requires_customer"] = requiresCustomer ? 1 : 0;
  j["requires_delivery_address"] = requiresDeliveryAddress ? 1 : 0;
  j["sort_order"] = sortOrder;
  return j;
}

}  // namespace orvo
