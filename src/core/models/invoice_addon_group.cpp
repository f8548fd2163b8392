/*
 * Writes a chosen add-on group as JSON, letting each option write itself in list order.
 */
#include "core/models/invoice_addon_group.h"

namespace orvo {

Json InvoiceAddonGroup::toJson() const {
  Json list = Json::array();
  for (const InvoiceAddonOption& option : options) list.push_back(option.toJson());
  Json j = Json::object();
  j["id"] = id;
  j["options"] = std::move(list);
  return j;
}

}  // namespace orvo
