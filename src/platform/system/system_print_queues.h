#pragma once

#include <memory>

#include "platform/system/print_queues.h"

namespace orvo {

// The platform's print queues: the spooler on Windows; elsewhere a recording stand-in with no queues,
// which keeps what it is given and prints nothing.
std::shared_ptr<PrintQueues> createSystemPrintQueues();

}  // namespace orvo
