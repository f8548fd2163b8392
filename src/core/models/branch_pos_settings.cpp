/*
 * Reduces a branch's settings answer to six switches for the selling screens. The answer is
 * flattened once and each switch is looked up in that flat object: four plain switches fall back
 * to off, two button switches go through a helper that falls back to on. The reader ends with a
 * debug line that lists key names but not their values.
 */
#include "core/models/branch_pos_settings.h"

#include <QLoggingCategory>
#include <QStringList>

#include "core/utils/flatten_branch_settings.h"
#include "core/utils/json_flags.h"
#include "core/utils/json_readers.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcBranchSettings, "orvo.branch-settings")

// isTruthyFlag of the first key the settings hold at all; `fallback` when they hold none.
bool buttonSwitch(const Json& flat, std::initializer_list<std::string_view> keys, bool fallback) {
  // Presence decides, not truth: with "show_sms_button" null and "sms_button" true, the search
  // stops at the null and the button is hidden.
  for (std::string_view key : keys) {
    if (hasMember(flat, key)) return isTruthyFlag(flat.find(key).value());
  }
  return fallback;
}

const char* word(bool value) { return value ? "true" : "false"; }

}  // namespace

const BranchPosSettings& BranchPosSettings::defaults() {
  // Built on first use; the language guarantees one initialisation even when threads meet here,
  // and the returned reference stays valid until the program exits.
  static const BranchPosSettings kDefaults;
  return kDefaults;
}

BranchPosSettings BranchPosSettings::fromJson(const Json& body) {
  const Json flat = flattenBranchSettings(body);
  BranchPosSettings settings;
  settings.productPackagingEnabled = isTruthyFlag(flat, "product_packaging_enabled");
  settings.strictInventory = isTruthyFlag(flat, "strict_inventory");
  settings.customerEmailRequired = isTruthyFlag(flat, "customer_email_is_required");
  settings.customerPhoneRequired = isTruthyFlag(flat, "customer_phone_is_required");
  settings.showSmsButton = buttonSwitch(flat, {"show_sms_button", "showSmsButton", "sms_button"}, true);
  settings.showWhatsappButton = buttonSwitch(
      flat, {"show_whatsapp_button", "showWhatsappButton", "whatsapp_button", "enable_whatsapp", "whatsapp_enabled"},
      true);

  QStringList keys;
  for (const auto& [key, value] : flat.items()) {
    // Bounds the length of the log line: settings with 35 keys list the first 20 in iteration
    // order.
    if (keys.size() == 20) break;
    keys.append(QString::fromStdString(key));
  }
  qCDebug(lcBranchSettings).noquote().nospace()
      << "[branch-settings] packaging=" << word(settings.productPackagingEnabled)
      << " strict=" << word(settings.strictInventory) << " sms=" << word(settings.showSmsButton)
      << " whatsapp=" << word(settings.showWhatsappButton) << " keys=" << keys.join(QLatin1Char(','));
  return settings;
}

}  // namespace orvo
