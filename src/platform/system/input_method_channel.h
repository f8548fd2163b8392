#pragma once

// The touch keyboard of Windows as the main window's input channel: the program asks it to show or hide
// the on-screen keyboard, how far the keyboard covers the main window, and whether a hardware keyboard
// is present. Bound to the main window's handle when it is made; released before that window goes,
// after which no call reaches Windows any more.
//
// Calls are answered by their exact method name ("showOsk", "hideOsk", "getOskInset",
// "hasExternalKeyboard"); any other name is not implemented. The waits while the keyboard starts are
// timers on the event loop, never a blocked thread; a show asked for while one is under way joins it
// instead of ending and starting the keyboard a second time.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

#include "platform/async/clock.h"
#include "platform/system/touch_keyboard_channel.h"
#include "platform/system/touch_keyboard_system.h"

namespace orvo {

// The answer to one call: a value (none, a number or a yes/no) or "not implemented".
struct InputMethodReply {
  bool implemented = true;
  std::variant<std::monostate, double, bool> value;

  static InputMethodReply success() { return {}; }
  static InputMethodReply success(double number) { return {true, number}; }
  static InputMethodReply success(bool flag) { return {true, flag}; }
  static InputMethodReply notImplemented() { return {false, {}}; }
  bool operator==(const InputMethodReply&) const = default;
};

class InputMethodChannel : public TouchKeyboardChannel {
 public:
  // How long the keyboard gets to appear after the toggle, and to go after its processes were ended.
  static constexpr std::chrono::milliseconds kToggleWait{100};
  static constexpr std::chrono::milliseconds kRestartWait{150};

  InputMethodChannel(std::shared_ptr<TouchKeyboardSystem> system, NativeWindow boundWindow,
                     const Clock& clock = systemClock());

  // Answers one call. Throws PlatformError once the channel is released.
  QCoro::Task<InputMethodReply> handleInputMethodCall(QString method);

  // The window is going: no later call reaches Windows, and a show in progress stops at its next wait.
  void release();
  bool released() const;
  NativeWindow boundWindow() const;

  QCoro::Task<void> showOsk() override;
  QCoro::Task<void> hideOsk() override;
  QCoro::Task<double> getOskInset() override;
  QCoro::Task<bool> hasExternalKeyboard() override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The first keyboard window that exists and is visible: the touch keyboard's panel, the classic
// on-screen keyboard, then the newer touch keyboard host. 0 when none is.
NativeWindow findVisibleTouchKeyboard(TouchKeyboardSystem& system);

// How many logical pixels of `mainWindow` the visible keyboard covers, counting only the vertical
// overlap; 0.0 when there is no window, no keyboard or no overlap.
double touchKeyboardInset(TouchKeyboardSystem& system, NativeWindow mainWindow);

// The full paths the touch keyboard is started from, in the order tried: under the common program files
// folders Windows reports. Never a bare name looked up through the search path.
std::vector<std::wstring> touchKeyboardStartPaths(TouchKeyboardSystem& system);
// The classic on-screen keyboard under the system folder; nothing when Windows does not say where that is.
std::optional<std::wstring> onScreenKeyboardPath(TouchKeyboardSystem& system);

}  // namespace orvo
