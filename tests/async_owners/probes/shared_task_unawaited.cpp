// A SharedTask made inside a coroutine belongs to the coroutine's owners, but a handle nobody awaits leaves its
// work unwatched: what it throws is never heard. It is held to the rule of a task: awaited, returned or handed
// on where it is made, or kept by something that awaits it.
#include <optional>
#include <vector>

#include "platform/async/shared_task.h"
#include "probes/probe_panel.h"

namespace probe {

class Refreshing : public QObject {
 public:
  QCoro::Task<> keepInAMemberNobodyAwaits(Panel* panel) {
    unwatched_ = orvo::SharedTask<>(panel->save());  // expect: unawaited-task
    co_return;
  }

  QCoro::Task<> keepInAMemberAwaitedThroughACopy(Panel* panel) {
    if (!watched_.isValid() || watched_.isDone()) watched_ = orvo::SharedTask<>(panel->save());
    const orvo::SharedTask<> pending = watched_;
    co_await pending;
  }

 private:
  orvo::SharedTask<> unwatched_;
  orvo::SharedTask<> watched_;
};

QCoro::Task<> keepInALocal(Panel* panel) {
  orvo::SharedTask<int> counting(panel->count());  // expect: unawaited-task
  co_await panel->save();
}

QCoro::Task<> dropWhereItIsMade(Panel* panel) {
  orvo::SharedTask<>(panel->save());  // expect: dropped-task
  co_return;
}

QCoro::Task<> keepInALocalContainer(Panel* panel) {
  std::vector<orvo::SharedTask<int>> running;  // expect: unawaited-task
  running.push_back(orvo::SharedTask<int>(panel->count()));
  co_await panel->save();
}

QCoro::Task<> awaitedOnlyInsideALambda(Panel* panel) {
  orvo::SharedTask<> saving(panel->save());  // expect: unawaited-task
  auto later = [saving]() -> QCoro::Task<> { co_await saving; };
  co_return;
}

// Taken as a parameter and never awaited.
QCoro::Task<> ignoreParameter(orvo::SharedTask<> previous, Panel* panel) {  // expect: unawaited-task
  co_await panel->save();
}

}  // namespace probe
