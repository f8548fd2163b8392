/*
 * Brings the program up, runs its event loop and turns a failed start into an exit code. runPos()
 * calls startRunner(), which builds the window first, then the content that fills it, and ties the
 * two together with callbacks. Those callbacks hold plain pointers to the content, so
 * RunningProgram must take the window down before the content. The content is made by the factory
 * in RunnerStart, which by default wraps the application's entry in AppContent.
 */
#include "runner/runner_start.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <exception>
#include <ostream>

#include "app/app_entry.h"
#include "platform/system/input_method_channel.h"
#include "runner/command_line.h"
#include "runner/runner_system.h"
#include "runner/runner_window.h"

namespace orvo::runner {

namespace {

// Adapts the application's entry to RunnerContent by forwarding each call, so the start code
// depends only on the interface.
class AppContent final : public RunnerContent {
public:
  AppContent(const QString& programFolder, const QStringList& arguments,
             std::shared_ptr<TouchKeyboardChannel> touchKeyboard)
      : entry_(programFolder, arguments, std::move(touchKeyboard)) {}
  QWidget* createRootView(QWidget* parent) override { return entry_.createRootView(parent); }
  std::optional<QString> closeWarning() override { return entry_.closeWarning(); }
  void atStop() override { entry_.keepSalesAtStop(); }

private:
  app::AppEntry entry_;
};

QStringList toStrings(const std::vector<std::string>& arguments) {
  QStringList result;
  for (const std::string& argument : arguments) result << QString::fromStdString(argument);
  return result;
}

// Gives 0, which callers read as no timer, when the variable is unset, not a number, zero or
// negative: "250" gives 250, "-5" gives 0.
int quitAfterMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("ORVO_QUIT_AFTER_MS", &ok);
  return ok && ms > 0 ? ms : 0;
}

// Tells the cashier why nothing opened; a run without a screen only writes it.
void showStartRefused(const QString& text) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen") || QGuiApplication::platformName().isEmpty()) return;
  if (const int ms = quitAfterMs()) QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
  QMessageBox::warning(nullptr, QStringLiteral("OrvoPos"), text);
}

}  // namespace

std::unique_ptr<RunnerContent> createAppContent(const QString& programFolder, const QStringList& arguments,
                                                std::shared_ptr<TouchKeyboardChannel> touchKeyboard) {
  return std::make_unique<AppContent>(programFolder, arguments, std::move(touchKeyboard));
}

RunningProgram::~RunningProgram() {
  window.reset();  // the root view watches the content's state: it goes first
  content.reset();
}

void attachConsole(RunnerSystem& system) {
  // The debugger is asked about only after attaching has failed, so a parent's console wins even
  // in a debugged run.
  if (!system.attachParentConsole() && system.debuggerPresent()) system.openDebugConsole();
}

std::unique_ptr<RunningProgram> startRunner(const RunnerStart& start) {
  // Filled step by step: if a later step throws, this pointer destroys what exists so far, in the
  // destructor's order.
  auto program = std::make_unique<RunningProgram>();
  const QStringList arguments = toStrings(readCommandLineArguments(start.system));
  program->window = std::make_unique<RunnerWindow>(start.system);
  // The native handle has to exist before the channel below, which is built with it.
  const std::uintptr_t handle = program->window->createNativeWindow();

  // Stays null without a touch keyboard system, and the content then receives a null channel.
  // Otherwise the window and the content share the same one.
  std::shared_ptr<InputMethodChannel> channel;
  if (start.touchKeyboard) {
    channel = std::make_shared<InputMethodChannel>(start.touchKeyboard, handle);
    program->window->setInputChannel(channel);
  }

  program->content = start.makeContent(start.programFolder, arguments, channel);
  program->window->setCentralWidget(program->content->createRootView(program->window.get()));
  // The plain pointer stays valid because the content outlives the window. The connection below
  // relies on the same order: the window is its context object, so destroying the window also ends
  // it.
  program->window->setCloseWarning([content = program->content.get()] { return content->closeWarning(); });
  // Emitted however the program stops, also when Windows ends the session (and ends the process right after).
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, program->window.get(),
                   [content = program->content.get()] { content->atStop(); });
  program->window->showMaximizedOnce();
  return program;
}

int runPos(const RunnerStart& start, std::ostream& errors) {
  std::unique_ptr<RunningProgram> program;
  try {
    program = startRunner(start);
  } catch (const app::AlreadyRunning& running) {
    errors << "OrvoPos could not start: " << running.what() << std::endl;
    showStartRefused(QString::fromStdString(running.what()));
    return 3;
  } catch (const app::DataFolderNotWritable& unwritable) {
    errors << "OrvoPos could not start: " << unwritable.what() << std::endl;
    showStartRefused(QString::fromStdString(unwritable.what()));
    return 4;
  } catch (const std::exception& failure) {
    errors << "OrvoPos could not start: " << failure.what() << std::endl;
    return 1;
  } catch (...) {
    errors << "OrvoPos could not start: an unknown error" << std::endl;
    return 1;
  }

  // Scripted runs (CI, screenshots) ask the program to close after a while.
  if (const int ms = quitAfterMs()) QTimer::singleShot(ms, qApp, &QCoreApplication::quit);

  // The program is destroyed when this function returns, after the loop has ended, so the window
  // and content are gone before main() uninitializes COM.
  return QApplication::exec();
}

}  // namespace orvo::runner
