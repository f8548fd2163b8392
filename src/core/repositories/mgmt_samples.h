#pragma once

// The records a new device's back-office lists start with: written into a list key that was never
// written before.
#include <QList>

#include "core/models/addon_group.h"
#include "core/models/mgmt_promotion.h"
#include "core/models/void_reason.h"

namespace orvo {

struct SampleMgmtAddonGroups {
  // 1 "Spice Level" (single choice, required: "Regular" 0, "Spicy" 2) and 2 "Extras" (multiple choice:
  // "Cheese" 3, "Olives" 1.5).
  static QList<AddonGroup> groups();
};

struct SampleMgmtPromotions {
  // One promotion "new" (id "1"), on all days, from 2026-06-09 01:02 to 2026-06-10 06:00, no rules.
  static QList<MgmtPromotion> promotions();
};

struct SampleVoidReasons {
  // "vr1" "new", "vr2" "demp", "vr3" "tetsing", created 2026-06-15 16:00:16, :20 and :45 local time.
  static QList<VoidReason> reasons();
};

}  // namespace orvo
