// A task whose result is a task: awaiting the outer one hands over the inner one, which is held to the same
// rule as any task made there.
#include "probes/probe_panel.h"

namespace probe {

QCoro::Task<QCoro::Task<>> prepareSave(Panel* panel);

QCoro::Task<> dropTheInnerTask(Panel* panel) {
  co_await prepareSave(panel);  // expect: dropped-task
}

QCoro::Task<> keepTheInnerTask(Panel* panel) {
  auto inner = co_await prepareSave(panel);  // expect: unawaited-task
  co_await panel->save();
}

QCoro::Task<> awaitBoth(Panel* panel) {
  co_await co_await prepareSave(panel);
  auto inner = co_await prepareSave(panel);
  co_await std::move(inner);
}

QCoro::Task<> handTheInnerTaskOn(Panel* panel) { return prepareSave(panel).then([](QCoro::Task<> inner) { return inner; }); }

}  // namespace probe
