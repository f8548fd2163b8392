/*
 * Carries out each touch keyboard operation with a direct Windows call, translating between the
 * interface's plain integers and strings and the Windows types. The class holds no state, and
 * handles, snapshots and COM objects opened by a method are released before it returns. Which
 * window or process to act on is left to the caller.
 */
#include "platform/system/windows_touch_keyboard_system.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace orvo {

namespace {

// The touch keyboard's toggle, an interface Windows does not publish: the three operations every COM
// interface has, then the toggle for a window.
struct TipInvocation : IUnknown {
  // Calls go by position in the interface's function table, so this must stay the first method
  // after those of IUnknown; another one placed before it would make the call land on the wrong
  // function.
  virtual HRESULT STDMETHODCALLTYPE Toggle(HWND window) = 0;
};

constexpr CLSID kTipInvocationClass = {0x4CE576FA, 0x83DC, 0x4F88, {0x95, 0x1C, 0x9D, 0x07, 0x82, 0xB4, 0xE3, 0x76}};
constexpr IID kTipInvocationInterface = {0x37C994E7, 0x432B, 0x4834, {0xA2, 0xF0, 0xDE, 0xFC, 0x8E, 0x99, 0x80, 0xCB}};

HWND toWindow(NativeWindow window) { return reinterpret_cast<HWND>(window); }
NativeWindow fromWindow(HWND window) { return reinterpret_cast<NativeWindow>(window); }

class WindowsTouchKeyboardSystem final : public TouchKeyboardSystem {
 public:
  NativeWindow findWindow(const std::wstring& className, const std::wstring* title) override {
    // A null title matches any title, whereas an empty string would match only a window without
    // one.
    return fromWindow(FindWindowW(className.c_str(), title ? title->c_str() : nullptr));
  }

  bool isWindowVisible(NativeWindow window) override { return IsWindowVisible(toWindow(window)) != FALSE; }

  void showWindow(NativeWindow window, ShowCommand command) override {
    ShowWindow(toWindow(window), command == ShowCommand::Restore ? SW_RESTORE : SW_SHOW);
  }

  void setForegroundWindow(NativeWindow window) override { SetForegroundWindow(toWindow(window)); }

  // Posting returns at once, so a window that does not respond cannot hold up the caller.
  void postClose(NativeWindow window) override { PostMessageW(toWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0); }

  bool toggleTouchKeyboard(NativeWindow owner) override {
    TipInvocation* toggle = nullptr;
    // COM must already be initialized on the calling thread; otherwise creation fails and the
    // method returns false.
    const HRESULT created = CoCreateInstance(kTipInvocationClass, nullptr, CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                             kTipInvocationInterface, reinterpret_cast<void**>(&toggle));
    if (FAILED(created) || !toggle) return false;
    // The result of the toggle itself is not looked at: true from this method means only that the
    // object was created.
    toggle->Toggle(owner ? toWindow(owner) : GetDesktopWindow());
    toggle->Release();
    return true;
  }

  std::optional<NativeRect> windowRect(NativeWindow window) override {
    RECT rect{};
    if (!GetWindowRect(toWindow(window), &rect)) return std::nullopt;
    // Right and bottom lie just outside the window, so left 100 and right 500 mean a width of 400.
    return NativeRect{rect.left, rect.top, rect.right, rect.bottom};
  }

  unsigned dpiForWindow(NativeWindow window) override { return GetDpiForWindow(toWindow(window)); }

  std::optional<std::vector<NativeProcess>> runningProcesses() override {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // This call signals failure with INVALID_HANDLE_VALUE, not with null as OpenProcess does.
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<NativeProcess> processes;
    PROCESSENTRY32W entry{};
    // Windows checks this size first, and Process32FirstW fails if it is not set.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      processes.push_back({entry.th32ProcessID, entry.szExeFile});
    }
    CloseHandle(snapshot);
    return processes;
  }

  void endProcess(std::uint32_t id) override {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    // A process that has already ended, or that may not be opened, is passed over silently.
    if (!process) return;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }

  std::optional<std::wstring> knownFolder(KnownFolder folder) override {
    const KNOWNFOLDERID& id = folder == KnownFolder::CommonProgramFiles      ? FOLDERID_ProgramFilesCommon
                              : folder == KnownFolder::CommonProgramFilesX86 ? FOLDERID_ProgramFilesCommonX86
                                                                             : FOLDERID_System;
    PWSTR path = nullptr;
    const HRESULT found = SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::optional<std::wstring> result;
    if (SUCCEEDED(found) && path) result = std::wstring(path);
    // The path has to be freed whether or not the lookup succeeded; null is accepted.
    CoTaskMemFree(path);
    return result;
  }

  bool openProgram(const std::wstring& path) override {
    const HINSTANCE started = ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
    // The returned value is not a real handle but a status: above 32 means started, while 2, for
    // example, means file not found.
    return reinterpret_cast<INT_PTR>(started) > 32;
  }
};

}  // namespace

std::unique_ptr<TouchKeyboardSystem> createWindowsTouchKeyboardSystem() {
  return std::make_unique<WindowsTouchKeyboardSystem>();
}

}  // namespace orvo
