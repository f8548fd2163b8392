// A task awaited only inside a coroutine lambda: nothing makes sure the lambda is ever called.
#include "probes/probe_panel.h"

namespace probe {

QCoro::Task<> byReference(Panel* panel) {
  auto saving = panel->save();  // expect: unawaited-task
  auto finish = [&saving]() -> QCoro::Task<> { co_await std::move(saving); };
  co_return;
}

void byInitCapture(Panel* panel) {
  auto finish = [saving = panel->save()]() mutable -> QCoro::Task<> { co_await std::move(saving); };  // expect: task-storage
}

void movedIntoACapture(Panel* panel) {
  auto saving = panel->save();  // expect: unawaited-task
  auto finish = [saving = std::move(saving)]() mutable -> QCoro::Task<> { co_await std::move(saving); };  // expect: task-storage
}

}  // namespace probe
