#pragma once

#include <QString>

#include "core/models/pos_order_tab_snapshot.h"

namespace orvo {

// An order tab of the selling screen: its identity ("tab-" and the time in microseconds since the
// epoch, given by the order-tab list) and its parked order.
struct PosOrderTab {
  QString id;
  PosOrderTabSnapshot snapshot;

  bool operator==(const PosOrderTab&) const = default;
};

}  // namespace orvo
