// The start of the program: the window with the application inside, the touch keyboard channel bound
// to the window before the application is built and released when the window goes, and a failing
// start that ends with exit code 1 and a line on standard error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <sstream>
#include <stdexcept>

#include "app/app_entry.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/app_directories.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "platform/system/fake_touch_keyboard_channel.h"
#include "platform/system/input_method_channel.h"
#include "recording_runner_system.h"
#include "runner/runner_start.h"
#include "runner/runner_window.h"
#include "support/test_paths.h"

namespace orvo::runner {
namespace {

// No keyboard anywhere: enough for a channel to be made and bound.
class NoKeyboard : public TouchKeyboardSystem {
 public:
  NativeWindow findWindow(const std::wstring&, const std::wstring*) override { return 0; }
  bool isWindowVisible(NativeWindow) override { return false; }
  void showWindow(NativeWindow, ShowCommand) override {}
  void setForegroundWindow(NativeWindow) override {}
  void postClose(NativeWindow) override {}
  bool toggleTouchKeyboard(NativeWindow) override { return false; }
  std::optional<NativeRect> windowRect(NativeWindow) override { return std::nullopt; }
  unsigned dpiForWindow(NativeWindow) override { return 96; }
  std::optional<std::vector<NativeProcess>> runningProcesses() override { return std::nullopt; }
  void endProcess(std::uint32_t) override {}
  std::optional<std::wstring> knownFolder(KnownFolder) override { return std::nullopt; }
  bool openProgram(const std::wstring&) override { return false; }
};

class LabelContent : public RunnerContent {
 public:
  QWidget* createRootView(QWidget* parent) override { return new QLabel(QStringLiteral("root"), parent); }
};

class ThrowingRootView : public RunnerContent {
 public:
  QWidget* createRootView(QWidget*) override { throw std::runtime_error("the root view could not be built"); }
};

bool anyVisibleWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) return true;
  }
  return false;
}

TEST(StartRunner, OpensTheWindowMaximisedWithTheArgumentsAndAChannelBoundToIt) {
  test::RecordingRunnerSystem system;
  system.line = std::vector<std::u16string>{u"pos.exe", u"--a", u"b c"};
  QStringList seenArguments;
  std::shared_ptr<TouchKeyboardChannel> seenChannel;
  const RunnerStart start{system, std::make_shared<NoKeyboard>(), QStringLiteral("/opt/pos"),
                          [&](const QString&, const QStringList& arguments, std::shared_ptr<TouchKeyboardChannel> channel) {
                            seenArguments = arguments;
                            seenChannel = channel;
                            return std::make_unique<LabelContent>();
                          }};
  std::unique_ptr<RunningProgram> program = startRunner(start);

  RunnerWindow& window = *program->window;
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMaximized());
  EXPECT_EQ(window.normalGeometry().size(), QSize(1280, 720));
  ASSERT_NE(qobject_cast<QLabel*>(window.centralWidget()), nullptr);
  EXPECT_EQ(seenArguments, (QStringList{"--a", "b c"}));

  auto* channel = dynamic_cast<InputMethodChannel*>(seenChannel.get());
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->boundWindow(), static_cast<NativeWindow>(window.winId()));
  EXPECT_FALSE(channel->released());

  program.reset();
  EXPECT_TRUE(channel->released());
}

TEST(StartRunner, ClosingTheWindowReleasesTheChannel) {
  test::RecordingRunnerSystem system;
  std::shared_ptr<TouchKeyboardChannel> seenChannel;
  const RunnerStart start{system, std::make_shared<NoKeyboard>(), QString(),
                          [&](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel> channel) {
                            seenChannel = channel;
                            return std::make_unique<LabelContent>();
                          }};
  std::unique_ptr<RunningProgram> program = startRunner(start);
  auto* channel = dynamic_cast<InputMethodChannel*>(seenChannel.get());
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(program->window->close());
  EXPECT_TRUE(channel->released());
}

TEST(StartRunner, WithoutATouchKeyboardTheContentGetsNoChannel) {
  test::RecordingRunnerSystem system;
  bool built = false;
  std::shared_ptr<TouchKeyboardChannel> seenChannel = std::make_shared<FakeTouchKeyboardChannel>();
  const RunnerStart start{system, nullptr, QString(),
                          [&](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel> channel) {
                            built = true;
                            seenChannel = channel;
                            return std::make_unique<LabelContent>();
                          }};
  std::unique_ptr<RunningProgram> program = startRunner(start);
  EXPECT_TRUE(built);
  EXPECT_EQ(seenChannel, nullptr);
}

TEST(RunPos, AFailingStartEndsWithExitCodeOneAndALineOnStandardError) {
  struct Case {
    const char* name;
    ContentFactory factory;
    std::string line;
  };
  const Case cases[] = {
      {"the application's entry throws",
       [](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>) -> std::unique_ptr<RunnerContent> {
         throw std::runtime_error("SQLite could not be loaded");
       },
       "OrvoPos could not start: SQLite could not be loaded\n"},
      {"the root view throws",
       [](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>) -> std::unique_ptr<RunnerContent> {
         return std::make_unique<ThrowingRootView>();
       },
       "OrvoPos could not start: the root view could not be built\n"},
      {"something that is not an exception class",
       [](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>) -> std::unique_ptr<RunnerContent> {
         throw 7;
       },
       "OrvoPos could not start: an unknown error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingRunnerSystem system;
    std::ostringstream errors;
    EXPECT_EQ(runPos(RunnerStart{system, std::make_shared<NoKeyboard>(), QString(), c.factory}, errors), 1);
    EXPECT_EQ(errors.str(), c.line);
    EXPECT_FALSE(anyVisibleWindow());
  }
}

// One copy of the program a data folder: a second one, started while the first runs, does not start and
// says why; once the first has ended the next starts.
TEST(AppEntry, ASecondCopyOnTheSameDataFolderDoesNotStart) {
  PosSoftKeyboard::setChannel(nullptr);
  {
    app::AppEntry first(test::sourceDir(), {});
    try {
      app::AppEntry second(test::sourceDir(), {});
      ADD_FAILURE() << "a second copy started";
    } catch (const app::AlreadyRunning& running) {
      EXPECT_EQ(QString::fromStdString(running.what()), tr(QStringLiteral("app.already_running")));
    }
  }
  EXPECT_NO_THROW(app::AppEntry again(test::sourceDir(), {}));
  PosSoftKeyboard::setChannel(nullptr);
}

// A data folder that cannot be written (here: a file stands where a folder of its path should be) is said as
// such, with where it is, never as another copy being open.
TEST(AppEntry, ADataFolderThatCannotBeWrittenIsSaidAsSuchNotAsAnotherCopy) {
  PosSoftKeyboard::setChannel(nullptr);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString blocker = home.filePath(QStringLiteral("not-a-folder"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString dataFolder = blocker + QStringLiteral("/OrvoPos");
  AppDirectories::setOverride(AppDirectories(home.path(), home.path(), dataFolder));
  try {
    app::AppEntry entry(test::sourceDir(), {});
    ADD_FAILURE() << "started on a folder it cannot write";
  } catch (const app::DataFolderNotWritable& unwritable) {
    EXPECT_TRUE(QString::fromStdString(unwritable.what()).contains(QDir::toNativeSeparators(dataFolder))) << unwritable.what();
  } catch (const app::AlreadyRunning& running) {
    ADD_FAILURE() << "said to be open already: " << running.what();
  }
  AppDirectories::setOverride(std::nullopt);
  PosSoftKeyboard::setChannel(nullptr);
}

// The application puts the runner's channel in place, and its own stand-in only when there is none.
TEST(AppEntry, TakesTheRunnersTouchKeyboardChannelOverItsStandIn) {
  PosSoftKeyboard::setChannel(nullptr);
  auto runnerChannel = std::make_shared<InputMethodChannel>(std::make_shared<NoKeyboard>(), 42);
  {
    app::AppEntry entry(test::sourceDir(), {}, runnerChannel);
    EXPECT_EQ(PosSoftKeyboard::channel(), runnerChannel);
  }
  PosSoftKeyboard::setChannel(nullptr);
  {
    app::AppEntry entry(test::sourceDir(), {});
    EXPECT_NE(dynamic_cast<FakeTouchKeyboardChannel*>(PosSoftKeyboard::channel().get()), nullptr);
  }
  PosSoftKeyboard::setChannel(nullptr);
}

}  // namespace
}  // namespace orvo::runner
