#pragma once

// The operating system's touch keyboard as the shell drives it: show it, hide it, and measure how
// much of the main window it covers.
#include <qcoro/qcorotask.h>

namespace orvo {

class TouchKeyboardChannel {
 public:
  virtual ~TouchKeyboardChannel() = default;

  virtual QCoro::Task<void> showOsk() = 0;
  virtual QCoro::Task<void> hideOsk() = 0;
  // The keyboard's overlap with the main window in logical pixels; 0.0 when it covers nothing.
  virtual QCoro::Task<double> getOskInset() = 0;
  // Always true: a counter terminal is treated as having a hardware keyboard (or scanner).
  virtual QCoro::Task<bool> hasExternalKeyboard() = 0;
};

}  // namespace orvo
