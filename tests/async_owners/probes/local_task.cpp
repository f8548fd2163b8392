// A task kept in a local variable and never awaited runs on unowned once the function returns.
#include "probes/probe_panel.h"

namespace probe {

void keepInLocal(Panel* panel) {
  auto task = panel->save();  // expect: unawaited-task
}

void silenceUnused(Panel* panel) {
  QCoro::Task<> task = panel->save();  // expect: unawaited-task
  Q_UNUSED(task)  // expect: dropped-task
}

void movedOnButNeverAwaited(Panel* panel) {
  QCoro::Task<int> first = panel->count();
  QCoro::Task<int> second = std::move(first);  // expect: unawaited-task
}

QCoro::Task<> checkedButNotAwaited(Panel* panel) {
  auto task = panel->save();  // expect: unawaited-task
  if (task.isReady()) co_return;
}

}  // namespace probe
