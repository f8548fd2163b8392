#pragma once

#include "core/utils/json.h"

namespace orvo {

// The branch's switches that change how the selling screens behave.
struct BranchPosSettings {
  bool productPackagingEnabled = false;  // "product_packaging_enabled"
  bool strictInventory = false;          // "strict_inventory"
  bool customerEmailRequired = false;    // "customer_email_is_required"
  bool customerPhoneRequired = false;    // "customer_phone_is_required"
  // The first of "show_sms_button", "showSmsButton", "sms_button" present in the flattened settings.
  bool showSmsButton = true;
  // The first of "show_whatsapp_button", "showWhatsappButton", "whatsapp_button", "enable_whatsapp",
  // "whatsapp_enabled" present.
  bool showWhatsappButton = true;

  // The defaults: every switch off but the two buttons, which are shown.
  static const BranchPosSettings& defaults();

  // The settings answer (any shape, see flattenBranchSettings) read with isTruthyFlag: an absent
  // key leaves a plain switch off; a button is shown unless one of its keys is present (even as
  // null) and not truthy. Writes one debug line with the switches and the first 20 keys. Never throws.
  static BranchPosSettings fromJson(const Json& body);

  bool operator==(const BranchPosSettings&) const = default;
};

}  // namespace orvo
