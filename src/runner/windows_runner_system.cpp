/*
 * Puts the runner's system interface onto Win32 calls, so that callers handle only standard C++
 * types: window handles travel as integers, messages as untyped pointers, and wide text as UTF-16
 * strings. The class holds no state, so what lasts between calls belongs to the process or the
 * thread: its console, its standard streams and its COM apartment. Callers get it through the
 * factory at the end, as the interface alone.
 */
#include "runner/windows_runner_system.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <io.h>

#include <cstdio>
#include <iostream>

namespace orvo::runner {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older headers.
constexpr DWORD kUseImmersiveDarkMode = 20;

// The command line's reinterpret_cast relies on both character types having the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

class WindowsRunnerSystem final : public RunnerSystem {
 public:
  bool attachParentConsole() override { return AttachConsole(ATTACH_PARENT_PROCESS) != FALSE; }

  bool debuggerPresent() override { return IsDebuggerPresent() != FALSE; }

  void openDebugConsole() override {
    // AllocConsole fails when the process already has a console; the streams are then left as they
    // are.
    if (!AllocConsole()) return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
  }

  void initializeCom() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

  // COM is counted per thread, so this belongs on the thread that initialized it.
  void uninitializeCom() override { CoUninitialize(); }

  std::optional<std::vector<std::u16string>> commandLine() override {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return std::nullopt;
    std::vector<std::u16string> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) result.emplace_back(reinterpret_cast<const char16_t*>(arguments[i]));
    // The array and its strings are one block, freed only after the copies are made.
    LocalFree(arguments);
    return result;
  }

  // RRF_RT_REG_DWORD refuses a value of another type, which gives nullopt just as a missing one
  // does.
  std::optional<std::uint32_t> appsUseLightTheme() override {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (read != ERROR_SUCCESS) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }

  void setDarkTitleBar(std::uintptr_t window, bool dark) override {
    const BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window), kUseImmersiveDarkMode, &value, sizeof(value));
  }

  std::uint32_t messageId(const void* message) override {
    // A null message reads as 0, which is WM_NULL.
    return message ? static_cast<std::uint32_t>(static_cast<const MSG*>(message)->message) : 0;
  }
};

}  // namespace

std::unique_ptr<RunnerSystem> createWindowsRunnerSystem() { return std::make_unique<WindowsRunnerSystem>(); }

}  // namespace orvo::runner
