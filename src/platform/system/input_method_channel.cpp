/*
 * Answers the channel's calls by driving a TouchKeyboardSystem. The four overrides pass their name
 * to handleInputMethodCall, which checks the released flag and then works on a State shared with
 * any show in progress. That sharing lets a show outlive the channel object and still notice a
 * release after each of its waits. The helper functions ask the system afresh each time, because
 * keyboard windows come and go between calls. Only showTouchKeyboard waits on timers, so it has to
 * read the flag again before it goes on.
 */
#include "platform/system/input_method_channel.h"

#include <algorithm>
#include <cwctype>

#include "platform/async/delay.h"
#include "platform/async/shared_task.h"
#include "platform/system/platform_error.h"

#ifdef _WIN32
#include "platform/system/windows_touch_keyboard_system.h"
#endif

namespace orvo {

struct InputMethodChannel::State {
  std::shared_ptr<TouchKeyboardSystem> system;
  NativeWindow window = 0;
  // Not owned: the clock must outlive the channel and any show still waiting on it.
  const Clock* clock = nullptr;
  bool released = false;
  SharedTask<void> showing;  // the show in progress: a second "showOsk" joins it
};

namespace {

struct KeyboardWindowKind {
  const wchar_t* className;
  const wchar_t* title;  // nullptr: any title
};

// In the order they are looked for.
constexpr KeyboardWindowKind kKeyboardWindows[] = {
    {L"IPTip_Main_Window", nullptr},
    {L"OSKMainClass", nullptr},
    {L"ApplicationFrameWindow", L"Microsoft Text Input Application"},
};

// The same class as the first entry above. That search passes over a hidden panel, so the restore
// step looks the panel up by class itself.
constexpr const wchar_t* kTouchKeyboardPanelClass = L"IPTip_Main_Window";
constexpr const wchar_t* kTouchKeyboardProcesses[] = {L"TabTip.exe", L"TabTip32.exe"};
// Starts with a backslash because it is appended directly to a folder path.
constexpr const wchar_t* kTouchKeyboardUnderCommonFiles = L"\\microsoft shared\\ink\\TabTip.exe";

bool sameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // The sizes are compared first because this form of std::equal reads as many characters of b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

bool isTouchKeyboardProcess(const std::wstring& executable) {
  return std::any_of(std::begin(kTouchKeyboardProcesses), std::end(kTouchKeyboardProcesses),
                     [&](const wchar_t* name) { return sameNameIgnoringCase(executable, name); });
}

// Ends every running touch keyboard process; nothing when the process list cannot be taken.
void endTouchKeyboardProcesses(TouchKeyboardSystem& system) {
  const std::optional<std::vector<NativeProcess>> processes = system.runningProcesses();
  if (!processes) return;
  for (const NativeProcess& process : *processes) {
    if (isTouchKeyboardProcess(process.executable)) system.endProcess(process.id);
  }
}

// Shows the touch keyboard, stopping at the first way that works: raise a keyboard already visible;
// toggle it through its COM object; restore its hidden panel; else close what is there, end its
// processes and start it again (the classic on-screen keyboard when it cannot be started).
QCoro::Task<void> showTouchKeyboard(std::shared_ptr<InputMethodChannel::State> state) {
  // The reference stays valid across the waits because the coroutine holds its own shared pointer
  // to the state, which owns the system.
  TouchKeyboardSystem& system = *state->system;
  if (const NativeWindow visible = findVisibleTouchKeyboard(system)) {
    system.showWindow(visible, ShowCommand::Show);
    system.setForegroundWindow(visible);
    co_return;
  }

  if (system.toggleTouchKeyboard(state->window)) {
    // The toggle reporting success does not yet mean a window is there, so the keyboard gets time
    // to appear before it is looked for.
    co_await delay(InputMethodChannel::kToggleWait, *state->clock);
    // The released flag is tested first, so after a release the search does not reach the system.
    // With no visible keyboard the next way is tried.
    if (state->released || findVisibleTouchKeyboard(system)) co_return;
  }

  if (const NativeWindow panel = system.findWindow(kTouchKeyboardPanelClass, nullptr)) {
    system.showWindow(panel, ShowCommand::Restore);
    system.showWindow(panel, ShowCommand::Show);
    // Visibility decides, not the two show commands: a panel that stays hidden leads on to the
    // restart below.
    if (system.isWindowVisible(panel)) {
      system.setForegroundWindow(panel);
      co_return;
    }
  }

  // Looked up again, since what was found or missing at the start may have changed during the
  // toggle wait.
  if (const NativeWindow visible = findVisibleTouchKeyboard(system)) system.postClose(visible);
  endTouchKeyboardProcesses(system);

  // Gives the ended processes time to go before a new one is started.
  co_await delay(InputMethodChannel::kRestartWait, *state->clock);
  if (state->released) co_return;

  for (const std::wstring& path : touchKeyboardStartPaths(system)) {
    // The first path that opens ends the show, so the classic keyboard is reached only when none
    // did.
    if (system.openProgram(path)) co_return;
  }
  if (const std::optional<std::wstring> osk = onScreenKeyboardPath(system)) system.openProgram(*osk);
}

}  // namespace

NativeWindow findVisibleTouchKeyboard(TouchKeyboardSystem& system) {
  for (const KeyboardWindowKind& kind : kKeyboardWindows) {
    const std::wstring title = kind.title ? std::wstring(kind.title) : std::wstring();
    // A null pointer, not an empty string, stands for any title; the local string keeps the
    // characters alive during the call.
    const NativeWindow window = system.findWindow(kind.className, kind.title ? &title : nullptr);
    // A window that exists but is hidden does not end the search; the next kind is tried.
    if (window && system.isWindowVisible(window)) return window;
  }
  return 0;
}

double touchKeyboardInset(TouchKeyboardSystem& system, NativeWindow mainWindow) {
  if (!mainWindow) return 0.0;
  const NativeWindow keyboard = findVisibleTouchKeyboard(system);
  if (!keyboard) return 0.0;
  const std::optional<NativeRect> keyboardRect = system.windowRect(keyboard);
  if (!keyboardRect) return 0.0;
  const std::optional<NativeRect> mainRect = system.windowRect(mainWindow);
  if (!mainRect) return 0.0;
  // The overlap runs from the lower of the two tops to the higher of the two bottoms. A keyboard
  // from 700 to 1080 over a window from 0 to 1000 overlaps from 700 to 1000, which is 300 physical
  // pixels.
  const long top = std::max(keyboardRect->top, mainRect->top);
  const long bottom = std::min(keyboardRect->bottom, mainRect->bottom);
  if (bottom <= top) return 0.0;
  unsigned dpi = system.dpiForWindow(mainWindow);
  // An unknown density counts as 96, a scale of 1, which also keeps the division below from
  // dividing by zero.
  if (dpi == 0) dpi = 96;
  // 96 dpi is one physical pixel to a logical one: 300 pixels at 144 dpi are 300 / 1.5 = 200
  // logical pixels.
  return static_cast<double>(bottom - top) / (dpi / 96.0);
}

std::vector<std::wstring> touchKeyboardStartPaths(TouchKeyboardSystem& system) {
  std::vector<std::wstring> paths;
  for (const KnownFolder folder : {KnownFolder::CommonProgramFiles, KnownFolder::CommonProgramFilesX86}) {
    const std::optional<std::wstring> base = system.knownFolder(folder);
    // A folder that is unknown or empty is skipped; an empty base would leave a path without its
    // root folder.
    if (!base || base->empty()) continue;
    std::wstring path = *base + kTouchKeyboardUnderCommonFiles;
    // On a 32-bit Windows both folders are the same one.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
  }
  return paths;
}

std::optional<std::wstring> onScreenKeyboardPath(TouchKeyboardSystem& system) {
  const std::optional<std::wstring> base = system.knownFolder(KnownFolder::System);
  if (!base || base->empty()) return std::nullopt;
  return *base + L"\\osk.exe";
}

InputMethodChannel::InputMethodChannel(std::shared_ptr<TouchKeyboardSystem> system, NativeWindow boundWindow,
                                       const Clock& clock)
    : state_(std::make_shared<State>()) {
  state_->system = std::move(system);
  state_->window = boundWindow;
  state_->clock = &clock;
}

// Only sets the flag and cancels nothing: a show that is waiting ends itself once its current wait
// is over.
void InputMethodChannel::release() { state_->released = true; }

bool InputMethodChannel::released() const { return state_->released; }

NativeWindow InputMethodChannel::boundWindow() const { return state_->window; }

QCoro::Task<InputMethodReply> InputMethodChannel::handleInputMethodCall(QString method) {
  // A copy of the pointer, so the coroutine can finish even if the channel is destroyed while it
  // waits.
  const std::shared_ptr<State> state = state_;
  // Checked before the name is looked at, so after a release even an unknown method throws.
  if (state->released) throw PlatformError(QStringLiteral("The main window is closed."));
  TouchKeyboardSystem& system = *state->system;
  if (method == QLatin1String("hideOsk")) {
    if (const NativeWindow visible = findVisibleTouchKeyboard(system)) system.postClose(visible);
    co_return InputMethodReply::success();
  }
  if (method == QLatin1String("showOsk")) {
    // A new show starts only when there has been none or the last one is done; otherwise this call
    // falls through to join the one under way.
    if (!state->showing.isValid() || state->showing.isDone()) state->showing = SharedTask<void>(showTouchKeyboard(state));
    // Awaited through a local copy, because a later call may replace the shared member once this
    // show is done.
    const SharedTask<void> showing = state->showing;
    co_await showing;
    co_return InputMethodReply::success();
  }
  if (method == QLatin1String("getOskInset")) co_return InputMethodReply::success(touchKeyboardInset(system, state->window));
  if (method == QLatin1String("hasExternalKeyboard")) co_return InputMethodReply::success(true);
  co_return InputMethodReply::notImplemented();
}

QCoro::Task<void> InputMethodChannel::showOsk() { co_await handleInputMethodCall(QStringLiteral("showOsk")); }

QCoro::Task<void> InputMethodChannel::hideOsk() { co_await handleInputMethodCall(QStringLiteral("hideOsk")); }

QCoro::Task<double> InputMethodChannel::getOskInset() {
  const InputMethodReply reply = co_await handleInputMethodCall(QStringLiteral("getOskInset"));
  // Null when the reply holds no number, which then reads as an inset of 0.0.
  const double* inset = std::get_if<double>(&reply.value);
  co_return inset ? *inset : 0.0;
}

QCoro::Task<bool> InputMethodChannel::hasExternalKeyboard() {
  const InputMethodReply reply = co_await handleInputMethodCall(QStringLiteral("hasExternalKeyboard"));
  const bool* present = std::get_if<bool>(&reply.value);
  co_return present && *present;
}

std::unique_ptr<TouchKeyboardSystem> createPlatformTouchKeyboardSystem() {
#ifdef _WIN32
  return createWindowsTouchKeyboardSystem();
#else
  // Callers must check for null before making an InputMethodChannel, which uses its system without
  // testing it.
  return nullptr;
#endif
}

}  // namespace orvo
