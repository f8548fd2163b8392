// The touch keyboard channel of the main window over a recording stand-in for the Windows calls: which
// keyboard window counts, what showing tries in which order (and where it stops), the waits as timers,
// the covered part of the window, the exact method names, and silence once the window is gone.
#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <set>

#include "platform/async/fake_clock.h"
#include "platform/system/input_method_channel.h"
#include "platform/system/platform_error.h"
#include "platform_failure.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// Plain numbers chosen by the test. The recorded calls contain them, so "show 7" means the panel
// and "toggle 100" the main window.
constexpr NativeWindow kMain = 100;
constexpr NativeWindow kPanel = 7;      // the touch keyboard's panel
constexpr NativeWindow kClassic = 8;    // the classic on-screen keyboard
constexpr NativeWindow kInputHost = 9;  // the newer touch keyboard host

// Windows as the test sets it up; records every call that changes something, reads apart.
class RecordingTouchKeyboardSystem : public TouchKeyboardSystem {
 public:
  struct Window {
    std::wstring className;
    std::wstring title;
    bool visible = false;
    bool showable = false;  // becomes visible when shown
    std::optional<NativeRect> rect;
  };

  // Sorted by handle, so a search that fits several windows finds the lowest handle first.
  std::map<NativeWindow, Window> windows;
  // The calls in the order they were made. Tests compare the whole list, so an extra call fails
  // them just as a missing one does.
  QStringList calls;
  // Separate from toggleShows, because the toggle can succeed as a call and still bring up no
  // keyboard.
  bool toggleObject = false;            // the toggle object can be created
  std::optional<NativeWindow> toggleShows;  // the window the toggle makes visible
  // An empty list means that no process is running; nullopt means that the list could not be read.
  std::optional<std::vector<NativeProcess>> processes = std::vector<NativeProcess>{};
  std::map<KnownFolder, std::wstring> folders;
  // Full paths that can be started. The comparison is exact, including the case of letters.
  std::set<std::wstring> startable;
  unsigned dpi = 96;

  // A null title accepts any title, while an empty string would accept only an untitled window.
  // Returns 0 when nothing matches, which is also the handle for no window.
  NativeWindow findWindow(const std::wstring& className, const std::wstring* title) override {
    for (const auto& [handle, window] : windows) {
      if (window.className == className && (!title || window.title == *title)) return handle;
    }
    return 0;
  }
  // Looks the handle up first, because the index operator would add an entry for an unknown one.
  bool isWindowVisible(NativeWindow window) override { return windows.count(window) && windows[window].visible; }
  // Restoring is recorded but never makes a window visible; only Show does, and only for a window
  // marked showable.
  void showWindow(NativeWindow window, ShowCommand command) override {
    calls << QStringLiteral("%1 %2").arg(command == ShowCommand::Show ? "show" : "restore").arg(window);
    if (command == ShowCommand::Show && windows[window].showable) windows[window].visible = true;
  }
  void setForegroundWindow(NativeWindow window) override { calls << QStringLiteral("foreground %1").arg(window); }
  void postClose(NativeWindow window) override { calls << QStringLiteral("close %1").arg(window); }
  // Recorded even when there is no toggle object. The result tells whether the object could be
  // used, not whether a keyboard appeared, so the channel has to look for the window itself.
  bool toggleTouchKeyboard(NativeWindow owner) override {
    calls << QStringLiteral("toggle %1").arg(owner);
    if (toggleObject && toggleShows) windows[*toggleShows].visible = true;
    return toggleObject;
  }
  // An unknown window and one whose rectangle cannot be read give the same empty answer.
  std::optional<NativeRect> windowRect(NativeWindow window) override {
    return windows.count(window) ? windows[window].rect : std::nullopt;
  }
  unsigned dpiForWindow(NativeWindow) override { return dpi; }
  std::optional<std::vector<NativeProcess>> runningProcesses() override { return processes; }
  void endProcess(std::uint32_t id) override { calls << QStringLiteral("end %1").arg(id); }
  std::optional<std::wstring> knownFolder(KnownFolder folder) override {
    const auto found = folders.find(folder);
    return found == folders.end() ? std::nullopt : std::optional<std::wstring>(found->second);
  }
  // Recorded before the outcome is known, so failed attempts appear in the list too.
  bool openProgram(const std::wstring& path) override {
    calls << QStringLiteral("open ") + QString::fromStdWString(path);
    return startable.count(path) > 0;
  }
};

// Deliberately unusual folders: a path built into the channel instead of asked from the system
// would not match the expected calls.
const std::wstring kCommon = L"E:\\Programs\\Common Files";
const std::wstring kCommonX86 = L"E:\\Programs (x86)\\Common Files";
const std::wstring kSystem = L"E:\\Win\\System32";
const QString kTabTip = QStringLiteral("open E:\\Programs\\Common Files\\microsoft shared\\ink\\TabTip.exe");
const QString kTabTipX86 = QStringLiteral("open E:\\Programs (x86)\\Common Files\\microsoft shared\\ink\\TabTip.exe");
const QString kOsk = QStringLiteral("open E:\\Win\\System32\\osk.exe");

class InputMethodChannelTest : public ::testing::Test {
 protected:
  InputMethodChannelTest() { resetSystem(); }

  // The main window on a 1920 by 1080 screen, the folders Windows reports, no keyboard.
  void resetSystem() {
    // A new object drops the windows, calls and settings of the case before. It must be in place
    // before channel() is called, since a channel is given the system that is current at that
    // moment.
    system_ = std::make_shared<RecordingTouchKeyboardSystem>();
    system_->windows[kMain] = {L"Qt", L"OrvoPos", true, false, NativeRect{0, 0, 1920, 1080}};
    system_->folders = {{KnownFolder::CommonProgramFiles, kCommon},
                        {KnownFolder::CommonProgramFilesX86, kCommonX86},
                        {KnownFolder::System, kSystem}};
  }

  RecordingTouchKeyboardSystem& system() { return *system_; }
  // Passing 0 gives a channel that is bound to no window.
  InputMethodChannel channel(NativeWindow bound = kMain) { return InputMethodChannel(system_, bound, clock_); }

  // Runs showOsk to its end, moving the clock past every wait it starts.
  void showToTheEnd(InputMethodChannel& channel) {
    // The task runs up to its first wait at once. Each round then moves the clock exactly to the
    // next timer, so no real time passes, and the loop ends when the task is done or no timer is
    // left.
    QCoro::Task<void> show = channel.showOsk();
    while (!show.isReady() && clock_.nextTimerIn()) clock_.advance(*clock_.nextTimerIn());
    // A show that is stuck without a timer fails here, before runTask would wait for it.
    ASSERT_TRUE(show.isReady());
    test::runTask(std::move(show));
  }

  std::shared_ptr<RecordingTouchKeyboardSystem> system_;
  FakeClock clock_;
};

TEST_F(InputMethodChannelTest, AVisibleKeyboardIsOnlyRaisedAndHideClosesIt) {
  system().windows[kPanel] = {L"IPTip_Main_Window", L"", true};
  InputMethodChannel input = channel();

  QCoro::Task<void> show = input.showOsk();
  ASSERT_TRUE(show.isReady());  // no wait, no toggle, no restart
  test::runTask(std::move(show));
  EXPECT_EQ(system().calls, (QStringList{"show 7", "foreground 7"}));

  system().calls.clear();
  // Goes through the method name, so the name and the closing are checked together.
  EXPECT_EQ(test::runTask(input.handleInputMethodCall(QStringLiteral("hideOsk"))), InputMethodReply::success());
  EXPECT_EQ(system().calls, QStringList{"close 7"});
}

TEST_F(InputMethodChannelTest, KeyboardWindowsAreLookedForInOrderAndOnlyVisibleOnesCount) {
  struct Case {
    const char* name;
    std::map<NativeWindow, RecordingTouchKeyboardSystem::Window> keyboards;
    NativeWindow expected;
  };
  // The order is by kind of window: panel, classic keyboard, input host. ApplicationFrameWindow is
  // a class that other programs use as well, so there the title decides, and the calculator does
  // not count.
  const Case cases[] = {
      {"none", {}, 0},
      {"hidden panel, visible classic keyboard",
       {{kPanel, {L"IPTip_Main_Window", L"", false}}, {kClassic, {L"OSKMainClass", L"", true}}},
       kClassic},
      {"panel first when both are visible",
       {{kClassic, {L"OSKMainClass", L"", true}}, {kPanel, {L"IPTip_Main_Window", L"", true}}},
       kPanel},
      {"input host with its title",
       {{kInputHost, {L"ApplicationFrameWindow", L"Microsoft Text Input Application", true}}},
       kInputHost},
      {"another application frame", {{kInputHost, {L"ApplicationFrameWindow", L"Calculator", true}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A system of its own without a main window, as the search is a free function that needs no
    // channel.
    RecordingTouchKeyboardSystem fake;
    fake.windows = c.keyboards;
    EXPECT_EQ(findVisibleTouchKeyboard(fake), c.expected);
  }
}

TEST_F(InputMethodChannelTest, ShowStopsAtTheFirstStepThatWorks) {
  struct Case {
    const char* name;
    std::function<void(RecordingTouchKeyboardSystem&)> arrange;
    QStringList calls;
  };
  // Each list is the full path through the steps: toggle, bring back a hidden panel, end the
  // keyboard's processes, start it from the common folders, and last the classic keyboard. A list
  // that ends early shows that the later steps were skipped.
  const Case cases[] = {
      {"the toggle shows the keyboard",
       [](RecordingTouchKeyboardSystem& s) {
         s.toggleObject = true;
         s.windows[kInputHost] = {L"ApplicationFrameWindow", L"Microsoft Text Input Application", false};
         // The window becomes visible during the toggle, so the check after it finds the keyboard
         // and nothing else is tried.
         s.toggleShows = kInputHost;
       },
       {"toggle 100"}},
      {"no toggle object, the hidden panel comes back",
       [](RecordingTouchKeyboardSystem& s) { s.windows[kPanel] = {L"IPTip_Main_Window", L"", false, true}; },
       {"toggle 100", "restore 7", "show 7", "foreground 7"}},
      {"nothing shows: the keyboard's processes end and it starts from the first folder",
       [](RecordingTouchKeyboardSystem& s) {
         // The toggle reports success but no window appears, so the show has to go on to the
         // restart.
         s.toggleObject = true;
         // Names are compared without regard to case, so 42 and 43 are ended. TabTipX.exe only
         // begins alike and is left running.
         s.processes = std::vector<NativeProcess>{{42, L"TabTip.exe"}, {43, L"tabtip32.EXE"}, {44, L"TabTipX.exe"}};
         s.startable = {kCommon + L"\\microsoft shared\\ink\\TabTip.exe"};
       },
       {"toggle 100", "end 42", "end 43", kTabTip}},
      {"the panel stays hidden: it is tried, then the next folder starts it",
       [](RecordingTouchKeyboardSystem& s) {
         // Neither visible nor showable: the panel is restored and shown but stays hidden. It is
         // therefore not brought to the foreground, and the restart follows.
         s.windows[kPanel] = {L"IPTip_Main_Window", L"", false, false};
         // Only the second folder works, so the failed attempt in the first one is recorded before
         // it.
         s.startable = {kCommonX86 + L"\\microsoft shared\\ink\\TabTip.exe"};
       },
       {"toggle 100", "restore 7", "show 7", kTabTip, kTabTipX86}},
      {"no process list, nothing starts: the classic keyboard from the system folder",
       [](RecordingTouchKeyboardSystem& s) { s.processes = std::nullopt; },
       {"toggle 100", kTabTip, kTabTipX86, kOsk}},
      {"Windows names no folder: nothing is started by a bare name",
       [](RecordingTouchKeyboardSystem& s) { s.folders.clear(); },
       {"toggle 100"}},
      {"one common folder on a 32-bit system: tried once",
       [](RecordingTouchKeyboardSystem& s) { s.folders[KnownFolder::CommonProgramFilesX86] = kCommon; },
       {"toggle 100", kTabTip, kOsk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetSystem();
    // Arranged on the fresh system, before the channel is made.
    c.arrange(system());
    InputMethodChannel input = channel();
    showToTheEnd(input);
    EXPECT_EQ(system().calls, c.calls);
  }
}

TEST_F(InputMethodChannelTest, TheWaitsAreTimersThatLeaveTheEventLoopFree) {
  system().toggleObject = true;
  system().startable = {kCommon + L"\\microsoft shared\\ink\\TabTip.exe"};
  InputMethodChannel input = channel();

  QCoro::Task<void> show = input.showOsk();
  EXPECT_FALSE(show.isReady());
  EXPECT_EQ(system().calls, QStringList{"toggle 100"});
  // The first wait is 100 ms: at 99 nothing new may have happened.
  clock_.advance(99ms);
  EXPECT_EQ(system().calls, QStringList{"toggle 100"});
  clock_.advance(1ms);  // the toggle did not show it: restart
  EXPECT_FALSE(show.isReady());
  // The second wait, between ending the old processes and starting the program, is 150 ms. At 149
  // the program has not been started, and one more millisecond starts it, 250 ms after the show
  // began.
  clock_.advance(149ms);
  EXPECT_FALSE(system().calls.contains(kTabTip));
  clock_.advance(1ms);
  ASSERT_TRUE(show.isReady());
  test::runTask(std::move(show));
  EXPECT_EQ(system().calls.last(), kTabTip);
}

TEST_F(InputMethodChannelTest, AShowAskedForDuringAWaitJoinsTheOneUnderWay) {
  system().toggleObject = true;
  system().processes = std::vector<NativeProcess>{{42, L"TabTip.exe"}};
  system().startable = {kCommon + L"\\microsoft shared\\ink\\TabTip.exe"};
  InputMethodChannel input = channel();

  QCoro::Task<void> first = input.showOsk();
  // The first wait ends at 100 ms, so this is 20 ms into the second one.
  clock_.advance(120ms);  // in the wait before the restart
  // A run of its own would record a second "toggle 100"; the list below has only one.
  QCoro::Task<void> second = input.showOsk();
  // Now at 270 ms, past the end at 250, so both tasks are done together.
  clock_.advance(150ms);
  ASSERT_TRUE(first.isReady());
  ASSERT_TRUE(second.isReady());
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  EXPECT_EQ(system().calls, (QStringList{"toggle 100", "end 42", kTabTip}));

  system().calls.clear();  // once over, the next show starts afresh
  showToTheEnd(input);
  EXPECT_EQ(system().calls, (QStringList{"toggle 100", "end 42", kTabTip}));
}

// The inset is the lower of the two bottom edges minus the higher of the two top edges, never
// below 0, times 96 and divided by the dpi. For the first case: 1080 - 780 = 300 pixels, and 300 *
// 96 / 144 = 200.
TEST_F(InputMethodChannelTest, InsetIsTheVerticalOverlapInLogicalPixels) {
  struct Case {
    const char* name;
    std::optional<NativeRect> keyboard;
    std::optional<NativeRect> main;
    unsigned dpi;
    double inset;
  };
  const NativeRect screen{0, 0, 1920, 1080};
  const NativeRect bottom300{0, 780, 1920, 1080};
  // A keyboard at 1100 under a window ending at 1080 would give -20, which counts as 0. A keyboard
  // from 600 to 900 covers 300, not the 480 down to the window's bottom edge. Horizontal position
  // is ignored, so a keyboard beside the window still gives 300.
  const Case cases[] = {
      {"300 px at 144 dpi", bottom300, screen, 144, 200.0},
      {"300 px at 96 dpi", bottom300, screen, 96, 300.0},
      {"no dpi reported counts as 96", bottom300, screen, 0, 300.0},
      {"keyboard below the window", NativeRect{0, 1100, 1920, 1400}, screen, 96, 0.0},
      {"keyboard touching the bottom edge", NativeRect{0, 1080, 1920, 1380}, screen, 96, 0.0},
      {"keyboard beside the window at the same height", NativeRect{2000, 780, 2600, 1080}, screen, 96, 300.0},
      {"window reaching below the keyboard", NativeRect{0, 600, 1920, 900}, screen, 96, 300.0},
      {"keyboard rectangle unreadable", std::nullopt, screen, 96, 0.0},
      {"window rectangle unreadable", bottom300, std::nullopt, 96, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system().windows[kPanel] = {L"IPTip_Main_Window", L"", true, false, c.keyboard};
    system().windows[kMain].rect = c.main;
    system().dpi = c.dpi;
    InputMethodChannel input = channel();
    // The call by name and the direct method must agree on the same value.
    EXPECT_EQ(test::runTask(input.handleInputMethodCall(QStringLiteral("getOskInset"))),
              InputMethodReply::success(c.inset));
    EXPECT_EQ(test::runTask(input.getOskInset()), c.inset);
  }
}

TEST_F(InputMethodChannelTest, NoInsetWithoutAKeyboardOrABoundWindow) {
  InputMethodChannel input = channel();
  EXPECT_EQ(test::runTask(input.getOskInset()), 0.0);  // no keyboard
  // The keyboard is now visible with a readable rectangle, so the 0 below can only come from the
  // missing main window.
  system().windows[kPanel] = {L"IPTip_Main_Window", L"", true, false, NativeRect{0, 780, 1920, 1080}};
  InputMethodChannel unbound = channel(0);
  EXPECT_EQ(test::runTask(unbound.getOskInset()), 0.0);
}

TEST_F(InputMethodChannelTest, MethodsAreAnsweredByTheirExactName) {
  // With a visible keyboard, a name wrongly accepted as show or hide would leave a recorded call.
  system().windows[kPanel] = {L"IPTip_Main_Window", L"", true};
  InputMethodChannel input = channel();
  struct Case {
    const char* method;
    InputMethodReply reply;
  };
  // Different capitals, a trailing space and an empty name are all unknown methods. They are
  // answered as not implemented, not as failures.
  const Case cases[] = {
      {"hasExternalKeyboard", InputMethodReply::success(true)},
      {"ShowOsk", InputMethodReply::notImplemented()},
      {"hideosk", InputMethodReply::notImplemented()},
      {"getOskInset ", InputMethodReply::notImplemented()},
      {"", InputMethodReply::notImplemented()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(test::runTask(input.handleInputMethodCall(QString::fromLatin1(c.method))), c.reply);
  }
  EXPECT_TRUE(system().calls.isEmpty());  // none of them touched the keyboard
  EXPECT_TRUE(test::runTask(input.hasExternalKeyboard()));
}

TEST_F(InputMethodChannelTest, HideWithNoKeyboardChangesNothing) {
  InputMethodChannel input = channel();
  // Hiding a keyboard that is not there counts as success, so callers need not check first.
  EXPECT_EQ(test::runTask(input.handleInputMethodCall(QStringLiteral("hideOsk"))), InputMethodReply::success());
  EXPECT_TRUE(system().calls.isEmpty());
}

TEST_F(InputMethodChannelTest, NothingReachesWindowsOnceTheWindowIsGone) {
  // A visible keyboard with a rectangle, so each of the three calls would have something to do if
  // the window were still there.
  system().windows[kPanel] = {L"IPTip_Main_Window", L"", true, false, NativeRect{0, 780, 1920, 1080}};
  InputMethodChannel input = channel();
  input.release();
  // The failure arrives through the task as a platform failure, so a caller can tell it from an
  // ordinary answer.
  EXPECT_TRUE(test::platformFailureOf(input.showOsk()).has_value());
  EXPECT_TRUE(test::platformFailureOf(input.hideOsk()).has_value());
  EXPECT_TRUE(test::platformFailureOf(input.getOskInset()).has_value());
  EXPECT_TRUE(system().calls.isEmpty());
}

TEST_F(InputMethodChannelTest, AShowUnderWayStopsWhenTheWindowGoesDuringAWait) {
  system().toggleObject = true;
  system().startable = {kCommon + L"\\microsoft shared\\ink\\TabTip.exe"};
  InputMethodChannel input = channel();
  QCoro::Task<void> show = input.showOsk();
  // The toggle has been called and the show is in its 100 ms wait. The release does not end it at
  // once; it notices when the timer fires.
  input.release();
  clock_.advance(100ms);
  ASSERT_TRUE(show.isReady());
  // Unlike a show asked for after the release, one already under way ends quietly, without going
  // on to the restart.
  test::runTask(std::move(show));
  EXPECT_EQ(system().calls, QStringList{"toggle 100"});
}

}  // namespace
}  // namespace orvo
