#pragma once

namespace orvo {

// The two states of a cashier session. The local session cache stores a session's state by the
// value's name, "open" or "closed".
enum class CashierSessionLifecycleStatus { open, closed };

}  // namespace orvo
