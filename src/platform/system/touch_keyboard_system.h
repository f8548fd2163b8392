#pragma once

// The Windows calls behind the touch keyboard, one operation each, so that what the program decides
// (which keyboard window counts, what to try in which order, how much of the window is covered) is
// plain code over this interface. Plain C++ without Qt: the Windows side lives in
// windows_touch_keyboard_system.cpp; tests use a recording fake.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

// A top-level window handle; 0 for none.
using NativeWindow = std::uintptr_t;

// A window rectangle in screen pixels.
struct NativeRect {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;
  bool operator==(const NativeRect&) const = default;
};

struct NativeProcess {
  std::uint32_t id = 0;
  std::wstring executable;  // the executable's file name, as the process list gives it
};

// Folders whose place Windows reports (never written out as "C:\...").
enum class KnownFolder { CommonProgramFiles, CommonProgramFilesX86, System };

enum class ShowCommand { Show, Restore };

class TouchKeyboardSystem {
 public:
  virtual ~TouchKeyboardSystem() = default;

  // The top-level window of that class (and that title, when one is given); 0 when none exists.
  virtual NativeWindow findWindow(const std::wstring& className, const std::wstring* title) = 0;
  virtual bool isWindowVisible(NativeWindow window) = 0;
  virtual void showWindow(NativeWindow window, ShowCommand command) = 0;
  virtual void setForegroundWindow(NativeWindow window) = 0;
  // Posts the system command "close" to the window.
  virtual void postClose(NativeWindow window) = 0;
  // Creates the touch keyboard's toggle object and toggles the keyboard for `owner` (the desktop window
  // when 0), then releases the object. False when the object could not be created.
  virtual bool toggleTouchKeyboard(NativeWindow owner) = 0;
  virtual std::optional<NativeRect> windowRect(NativeWindow window) = 0;
  // The window's DPI; 0 when Windows does not say.
  virtual unsigned dpiForWindow(NativeWindow window) = 0;
  // The running processes; nothing when the list cannot be taken.
  virtual std::optional<std::vector<NativeProcess>> runningProcesses() = 0;
  // Opens the process with terminate rights only and ends it with exit code 0.
  virtual void endProcess(std::uint32_t id) = 0;
  // Where Windows keeps that folder, without a trailing separator; nothing when it does not say.
  virtual std::optional<std::wstring> knownFolder(KnownFolder folder) = 0;
  // The shell's "open" on a program given by its full path, shown normally. True when it started.
  virtual bool openProgram(const std::wstring& path) = 0;
};

// The Windows calls on Windows; nothing elsewhere (no touch keyboard to drive).
std::unique_ptr<TouchKeyboardSystem> createPlatformTouchKeyboardSystem();

}  // namespace orvo
