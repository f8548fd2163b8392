// The program's window: where it opens and restores, that it is shown once and maximised from the
// start, and the title bar that follows the app theme.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QTest>

#include "recording_runner_system.h"
#include "runner/runner_window.h"

namespace orvo::runner {
namespace {

// Remembers the window's state at each Show event.
class ShowWatcher : public QObject {
 public:
  QList<Qt::WindowStates> statesAtShow;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) statesAtShow << static_cast<QWidget*>(watched)->windowState();
    return false;
  }
};

// Hands the window a native message as Qt does on Windows.
class MessageWindow : public RunnerWindow {
 public:
  using RunnerWindow::RunnerWindow;
  void deliver(const QByteArray& eventType, std::uint32_t message) {
    qintptr result = 0;
    nativeEvent(eventType, &message, &result);
  }
};

constexpr std::uint32_t kSettingChange = 0x001A;
constexpr std::uint32_t kThemeChanged = 0x031A;
constexpr std::uint32_t kFontChange = 0x001D;

TEST(RunnerWindow, ShowsOnceMaximisedAndRestoresToItsOpeningPlaceAndSize) {
  test::RecordingRunnerSystem system;
  RunnerWindow window(system);
  ShowWatcher watcher;
  window.installEventFilter(&watcher);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("OrvoPos"));
  EXPECT_FALSE(window.isVisible());

  ASSERT_TRUE(window.showMaximizedOnce());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMaximized());
  ASSERT_EQ(watcher.statesAtShow.size(), 1);
  EXPECT_TRUE(watcher.statesAtShow.first().testFlag(Qt::WindowMaximized));  // never shown normal first
  EXPECT_EQ(window.normalGeometry().size(), QSize(1280, 720));

  window.showNormal();
  EXPECT_EQ(window.pos(), QPoint(10, 10));  // the frame's corner
  EXPECT_EQ(window.size(), QSize(1280, 720));
  EXPECT_FALSE(window.showMaximizedOnce());
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(watcher.statesAtShow.size(), 1);
}

TEST(ApplyTitleBarTheme, IsDarkExactlyWhenAppsUseTheDarkTheme) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> lightTheme;
    QStringList calls;
  };
  const Case cases[] = {
      {"dark theme (0)", 0u, {"dark title bar 42"}},
      {"light theme (1)", 1u, {"light title bar 42"}},
      {"any other value", 2u, {"light title bar 42"}},
      {"no value: unchanged", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingRunnerSystem system;
    system.lightTheme = c.lightTheme;
    applyTitleBarTheme(system, 42);
    EXPECT_EQ(system.calls, c.calls);
  }
}

TEST(RunnerWindow, ColoursItsTitleBarWhenCreatedAndAgainOnlyWhenTheColorisationChanges) {
  test::RecordingRunnerSystem system;
  system.lightTheme = 0;
  MessageWindow window(system);
  const std::uintptr_t handle = window.createNativeWindow();
  EXPECT_EQ(handle, static_cast<std::uintptr_t>(window.winId()));
  EXPECT_EQ(system.calls, QStringList{QStringLiteral("dark title bar %1").arg(handle)});

  for (const std::uint32_t other : {kSettingChange, kThemeChanged, kFontChange}) {
    window.deliver("windows_generic_MSG", other);
  }
  window.deliver("xcb_generic_event_t", kColorizationColorChanged);  // not a Windows message
  EXPECT_EQ(system.themeReads, 1);

  system.lightTheme = 1;
  window.deliver("windows_generic_MSG", kColorizationColorChanged);
  EXPECT_EQ(system.themeReads, 2);
  EXPECT_EQ(system.calls.last(), QStringLiteral("light title bar %1").arg(handle));
}

// What closing would lose is asked about first, without blocking the event loop: the window stays until the
// cashier confirms, and closes then; with nothing to lose it closes at once.
TEST(RunnerWindow, AsksBeforeClosingWhenClosingWouldLoseSomething) {
  test::RecordingRunnerSystem system;
  RunnerWindow window(system);
  std::optional<QString> warning = QStringLiteral("A sale's record lives in memory only.");
  window.setCloseWarning([&] { return warning; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  window.close();
  EXPECT_TRUE(window.isVisible()) << "closed without asking";
  QMessageBox* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = window.findChild<QMessageBox*>(QStringLiteral("closeWarning"))) && question->isVisible(); }, 60000));
  EXPECT_EQ(question->text(), *warning);
  question->button(QMessageBox::Cancel)->click();
  EXPECT_TRUE(window.isVisible()) << "closed although the cashier stayed";

  window.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = window.findChild<QMessageBox*>(QStringLiteral("closeWarning"))) && question->isVisible(); }, 60000));
  question->button(QMessageBox::Yes)->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 60000));

  RunnerWindow quiet(system);
  warning.reset();
  quiet.setCloseWarning([&] { return warning; });
  quiet.show();
  quiet.close();
  EXPECT_FALSE(quiet.isVisible());
}

}  // namespace
}  // namespace orvo::runner
