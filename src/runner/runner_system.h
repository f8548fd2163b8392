#pragma once

// The Windows calls the pos program makes around its window, one operation each, so that what it
// decides (which console, which arguments, which title bar) is plain code over this interface. Plain
// C++ without Qt: the Windows side lives in windows_runner_system.cpp, elsewhere a portable stand-in
// serves, and tests use a recording fake.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvo::runner {

class RunnerSystem {
 public:
  virtual ~RunnerSystem() = default;

  // Attaches to the console of the process that started the program; false when there is none.
  virtual bool attachParentConsole() = 0;
  virtual bool debuggerPresent() = 0;
  // Opens a console of the program's own and points standard output and error at it.
  virtual void openDebugConsole() = 0;

  // COM for this thread as a single-threaded apartment (the touch keyboard's toggle is a COM object),
  // and its end once the window is gone.
  virtual void initializeCom() = 0;
  virtual void uninitializeCom() = 0;

  // The command line split into arguments, the program name first; nothing when it cannot be split.
  virtual std::optional<std::vector<std::u16string>> commandLine() = 0;

  // The user's "AppsUseLightTheme" value; nothing when it cannot be read.
  virtual std::optional<std::uint32_t> appsUseLightTheme() = 0;
  // Gives the window's title bar the dark or the light colours.
  virtual void setDarkTitleBar(std::uintptr_t window, bool dark) = 0;

  // The id of a native window message (what the toolkit hands over as a "windows_generic_MSG").
  virtual std::uint32_t messageId(const void* message) = 0;
};

// The message Windows sends when the colorisation colour (and with it the app theme) changes.
inline constexpr std::uint32_t kColorizationColorChanged = 0x0320;

// The Windows calls on Windows; elsewhere a stand-in without console or title bar that reads the
// arguments the program was started with.
std::unique_ptr<RunnerSystem> createRunnerSystem(int argc, char** argv);

}  // namespace orvo::runner
