#pragma once

// The icons the selling screens show for an order type and for a payment method (its filled
// set), taken from the program's one set of line icons.
#include "platform/ui/line_icons.h"

namespace orvo {

enum class OrderTypeIcon;
enum class PaymentFilledIcon;

LineIcon lineIconOf(OrderTypeIcon icon);
LineIcon lineIconOf(PaymentFilledIcon icon);

}  // namespace orvo
