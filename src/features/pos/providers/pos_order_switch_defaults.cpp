/*
 * Derives a fresh order's three switches from the print job settings: the receipt and kitchen
 * switches follow whether their jobs are enabled, the drawer switch follows an option stored
 * inside the receipt job.
 */
#include "features/pos/providers/pos_order_switch_defaults.h"

#include "core/settings/models/print_job_setting.h"

namespace orvo {

bool receiptJobDrawerOption(const AppSettings& settings) {
  for (const PrintJobSetting& job : settings.printJobs) {
    if (job.id == QLatin1String(PrintJobSetting::kReceipt)) return job.config.openCashDrawer;
  }
  return false;
}

bool kitchenJobEnabled(const AppSettings& settings) {
  return isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kKitchenTicket));
}

bool receiptJobEnabled(const AppSettings& settings) {
  return isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt));
}

// The switches are independent: a disabled receipt job with its drawer option set gives
// printInvoice false and openCashDrawer true.
PosOrderSwitchDefaults PosOrderSwitchDefaults::of(const AppSettings& settings) {
  return PosOrderSwitchDefaults{.printInvoice = receiptJobEnabled(settings),
                                .printKitchen = kitchenJobEnabled(settings),
                                .openCashDrawer = receiptJobDrawerOption(settings)};
}

}  // namespace orvo
