#pragma once

// The receipt, kitchen-ticket and cash-drawer switches a fresh order starts with, as the print jobs of
// the settings give them: the same for the till's first order and for every order tab opened later.
#include "core/settings/models/app_settings.h"

namespace orvo {

// The "openCashDrawer" option of the first "receipt" job (false without one; enabled or not).
bool receiptJobDrawerOption(const AppSettings& settings);
// Whether the "kitchen_ticket" job is enabled.
bool kitchenJobEnabled(const AppSettings& settings);
// Whether the "receipt" job is enabled.
bool receiptJobEnabled(const AppSettings& settings);

struct PosOrderSwitchDefaults {
  bool printInvoice = true;    // off only while the receipt job is off
  bool printKitchen = false;   // on while the kitchen job is on
  bool openCashDrawer = true;  // the receipt job's drawer option

  static PosOrderSwitchDefaults of(const AppSettings& settings);
};

}  // namespace orvo
