// A named task handed on by a statement that throws before it gets there: the task is left behind, running
// on unowned. A throw that can only come after the task is handed on (in a branch of the `if` its condition
// awaits it in) leaves nothing behind.
#include <chrono>
#include <stdexcept>

#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "probes/probe_panel.h"

namespace probe {

using namespace std::chrono_literals;

QCoro::Task<> throwInAnArgument(Panel* panel, bool late) {
  auto saving = panel->save();  // expect: unawaited-task
  co_await orvo::withTimeout(std::move(saving), late ? throw std::runtime_error("late") : 5s, QStringLiteral("save"));
}

QCoro::Task<> throwInALambdaCalledThere(Panel* panel, int seconds) {
  auto saving = panel->save();  // expect: unawaited-task
  co_await orvo::withTimeout(std::move(saving), [seconds] {
    if (seconds <= 0) throw std::invalid_argument("seconds");
    return std::chrono::seconds(seconds);
  }(), QStringLiteral("save"));
}

QCoro::Task<int> throwInAComma(Panel* panel, bool broken) {
  auto counting = panel->count();  // expect: unawaited-task
  co_return co_await (broken ? throw std::logic_error("broken") : void(), std::move(counting));
}

QCoro::Task<> throwInTheConditionOfAnIf(Panel* panel, bool late) {
  auto counting = panel->count();  // expect: unawaited-task
  if ((late ? throw std::runtime_error("late") : 0) + co_await std::move(counting) > 2) co_return;
}

QCoro::Task<> parameterWithAThrow(QCoro::Task<> work, bool late) {  // expect: unawaited-task
  co_await orvo::withTimeout(std::move(work), late ? throw std::runtime_error("late") : 5s, QStringLiteral("work"));
}

// Thrown only after the task is awaited: nothing is left behind.
QCoro::Task<> throwAfterwards(Panel* panel) {
  auto counting = panel->count();
  if (co_await std::move(counting) == 0) throw std::runtime_error("nothing counted");
  auto again = panel->count();
  switch (co_await std::move(again)) {
    case 0:
      throw std::runtime_error("nothing counted");
    default:
      break;
  }
}

// A lambda in the statement that is not called there throws only when it runs.
class Starter : public QObject {
 public:
  void start(Panel* panel) {
    orvo::spawn(this, [panel]() -> QCoro::Task<> {
      auto saving = panel->save();
      co_await std::move(saving);
      throw std::runtime_error("saved");
    }, "save");
  }
};

}  // namespace probe
