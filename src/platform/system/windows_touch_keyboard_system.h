#pragma once

// The touch keyboard's Windows calls (user32, the touch keyboard's COM toggle, the process list, the
// shell). Plain C++ without Qt, built on Windows only.
#include <memory>

#include "platform/system/touch_keyboard_system.h"

namespace orvo {

std::unique_ptr<TouchKeyboardSystem> createWindowsTouchKeyboardSystem();

}  // namespace orvo
