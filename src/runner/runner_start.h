#pragma once

// The start of the pos program, in order: the console, the arguments, the window with its native
// handle, the touch keyboard channel bound to that handle (before the application would put its
// stand-in in place), the application's entry and root view, then the window shown maximised. A start
// that fails ends the program with exit code 1 and a line on standard error.
#include <QString>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

namespace orvo {
class TouchKeyboardChannel;
class TouchKeyboardSystem;
}  // namespace orvo

namespace orvo::runner {

class RunnerSystem;
class RunnerWindow;

// What runs inside the window: the application's entry, or a stand-in in tests.
class RunnerContent {
public:
  virtual ~RunnerContent() = default;
  // Builds the root view, owned by `parent`.
  virtual QWidget* createRootView(QWidget* parent) = 0;
  // What closing the program now would lose, as the question that asks first; none when nothing is lost.
  virtual std::optional<QString> closeWarning() { return std::nullopt; }
  // The program is about to stop, whether the window was closed or not (the system's session ends, a
  // terminate signal, a timed quit): the last moment to keep what would be lost.
  virtual void atStop() {}
};

// Builds the content from the program folder, the arguments after the program name and the touch
// keyboard channel (none where the platform has no touch keyboard). Throws when it cannot.
using ContentFactory = std::function<std::unique_ptr<RunnerContent>(
    const QString& programFolder, const QStringList& arguments, std::shared_ptr<TouchKeyboardChannel> touchKeyboard)>;

// The application's entry as the content.
std::unique_ptr<RunnerContent> createAppContent(const QString& programFolder, const QStringList& arguments,
                                                std::shared_ptr<TouchKeyboardChannel> touchKeyboard);

struct RunnerStart {
  RunnerSystem& system;
  // The touch keyboard's Windows calls; none where there is no touch keyboard to drive.
  std::shared_ptr<TouchKeyboardSystem> touchKeyboard;
  QString programFolder;
  ContentFactory makeContent = createAppContent;
};

// The started program: the content and the window it lives in (the window goes first).
struct RunningProgram {
  std::unique_ptr<RunnerContent> content;
  std::unique_ptr<RunnerWindow> window;
  ~RunningProgram();
};

// Attaches the console of the process that started the program; only when there is none and a debugger
// runs the program, opens a console of its own.
void attachConsole(RunnerSystem& system);

// Starts the program up to its shown window; the content hears when the application is about to quit.
// Throws when the start fails.
std::unique_ptr<RunningProgram> startRunner(const RunnerStart& start);

// Starts the program and runs the event loop; the exit code: the loop's, or 1 with a line on `errors`
// when the start fails.
int runPos(const RunnerStart& start, std::ostream& errors);

}  // namespace orvo::runner
