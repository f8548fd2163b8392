/*
 * Writes one add-on option as JSON, leaving the price's text form to money6Trimmed.
 */
#include "core/models/invoice_addon_option.h"

#include "core/utils/money.h"

namespace orvo {

Json InvoiceAddonOption::toJson() const {
  Json j = Json::object();
  j["name"] = name.toStdString();
  j["price"] = money6Trimmed(price).toStdString();
  return j;
}

}  // namespace orvo
