// Every way the program gives a task an owner: none of these is a finding.
#include <QMetaObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/async/shared_task.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "probes/probe_panel.h"

namespace probe {

using namespace std::chrono_literals;
using orvo::spawn;

QCoro::Task<> awaitParameter(QCoro::Task<> task) { co_await std::move(task); }

// A task parameter awaited by the first statement of a try block, its answer kept.
QCoro::Task<int> awaitParameterInTry(QCoro::Task<int> task) {
  try {
    const int answer = co_await std::move(task);
    co_return answer;
  } catch (...) {
    co_return -1;
  }
}

QCoro::Task<int> handParameterOn(QCoro::Task<int> task) { return awaitParameterInTry(std::move(task)); }

QCoro::Task<> forward(Panel* panel) { return panel->save(); }

QCoro::Task<int> awaitEveryForm(Panel* panel, bool flag) {
  co_await panel->save();
  auto task = panel->save();
  co_await std::move(task);
  auto counted = panel->count();
  const int first = co_await counted;
  QCoro::Task<int> moved = panel->count();
  QCoro::Task<int> target = std::move(moved);
  co_await std::move(target);
  co_await (flag ? panel->save() : saveAll());
  co_await awaitParameter(panel->save());
  co_await orvo::withTimeout(panel->save(), 5s, QStringLiteral("save"));
  orvo::SharedTask<int> shared(panel->count());
  co_await shared;
  co_await orvo::startOwned(panel, [panel] { return panel->save(); });
  QCoro::Task<> assigned = saveAll();
  co_await std::move(assigned);
  int total = first;
  auto more = panel->count();
  total = co_await std::move(more);
  auto timed = panel->save();
  co_await orvo::withTimeout(std::move(timed), 5s, QStringLiteral("save"));
  for (int i = 0; i < 2; ++i) {
    auto again = panel->count();
    total += co_await std::move(again);
  }
  co_return total + co_await panel->count();
}

// A named task awaited by the condition of the next statement, or past declarations that run nothing that
// could fail, or in the branch an `if constexpr` keeps.
QCoro::Task<bool> awaitInConditions(Panel* panel) {
  auto counting = panel->count();
  if (!co_await std::move(counting)) co_return false;
  auto again = panel->count();
  if (const int total = co_await std::move(again); total > 2) co_return true;
  auto once = panel->count();
  switch (co_await std::move(once)) {
    case 0:
      co_return false;
    default:
      break;
  }
  auto saving = panel->save();
  int attempts = 0;
  std::optional<int> kept;
  co_await std::move(saving);
  co_return attempts == 0 && !kept;
}

template <typename T>
QCoro::Task<int> awaitWhatTheBranchKeeps(QCoro::Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    co_return 0;
  } else {
    co_return co_await std::move(task);
  }
}

QCoro::Task<int> useBothBranches(Panel* panel) {
  co_await awaitWhatTheBranchKeeps(panel->save());
  co_return co_await awaitWhatTheBranchKeeps(panel->count());
}

// Started together, awaited in turn: a SharedTask each, which belongs to the owners of the chain that
// started it however many of them are awaited.
QCoro::Task<> awaitTogether(Panel* panel, bool both) {
  std::vector<orvo::SharedTask<int>> running;
  running.push_back(orvo::SharedTask<int>(panel->count()));
  running.push_back(orvo::SharedTask<int>(panel->count()));
  for (const orvo::SharedTask<int>& task : running) co_await task;
  std::optional<orvo::SharedTask<>> second;
  if (both) second = orvo::SharedTask<>(panel->save());
  co_await panel->save();
  if (second) co_await *second;
}

// Callables whose call makes a task: called, stored, or handed to the library.
class Loader {
 public:
  explicit Loader(std::function<QCoro::Task<>()> load) : load_(std::move(load)) {}
  QCoro::Task<> run() { return load_(); }
  void replace(std::function<QCoro::Task<>()> load) { load_ = std::move(load); }

 private:
  std::function<QCoro::Task<>()> load_;
};

template <typename Start>
void later(QObject* owner, Start start) {
  orvo::spawn(owner, std::move(start), "later");
}

class Screen : public QObject {
 public:
  void wire(Panel* panel, QTimer* timer) {
    spawn(this, [panel] { return panel->save(); }, "save");
    // A plain slot that spawns the work is how a signal starts a coroutine.
    connect(timer, &QTimer::timeout, this, [this, panel] { spawn(this, [panel] { return panel->save(); }, "save"); });
    QTimer::singleShot(0, this, [this, panel] { spawn(this, [panel] { return panel->save(); }, "save"); });
    connect(timer, &QTimer::timeout, panel, &Panel::refresh);
    auto save = [panel]() -> QCoro::Task<> { co_await panel->save(); };
    spawn(this, save, "save");
    later(this, [panel] { return panel->save(); });
    loader_ = std::make_unique<Loader>([panel] { return panel->save(); });
    loader_->replace(save);
    spawn(this, [this] { return loader_->run(); }, "load");
    spawn(this, std::bind(&Panel::save, panel), "bound save");
    // unowned: the save outlives the screen on purpose; it ends when the panel's own owners go
    spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
  }

 private:
  std::unique_ptr<Loader> loader_;
};

QCoro::Task<> callStoredLambda(Panel* panel) {
  auto save = [panel]() -> QCoro::Task<> { co_await panel->save(); };
  co_await save();
  QCoro::Task<> (Panel::*member)() = &Panel::save;
  co_await (panel->*member)();
}

QCoro::Task<> then(Panel* panel) { return panel->count().then([](int) {}); }

// Shared work an object keeps for several callers: started on behalf of the object (startOwned) wherever it is
// made, or made inside a coroutine, whose chain owns it; and awaited by something, or handed on.
template <typename Work>
QCoro::Task<> waitAtMost(Work work) {
  co_await orvo::withTimeout(std::move(work), 5s, QStringLiteral("work"));
}

class Loads : public QObject {
 public:
  orvo::SharedTask<> ensureStarted(Panel* panel) {
    if (!run_.isValid() || run_.isDone()) run_ = orvo::SharedTask<>(orvo::startOwned(this, [panel] { return panel->save(); }));
    return run_;
  }

  orvo::SharedTask<int> counting(Panel* panel) {
    orvo::SharedTask<int> counted(orvo::startOwned(this, [panel] { return panel->count(); }));
    counted_ = counted;
    return counted;
  }

  orvo::SharedTask<> behind() const { return behind_; }

  QCoro::Task<> reorder(Panel* panel) {
    orvo::SharedTask<> mine(runAfter(last_, panel));
    last_ = mine;
    co_await mine;
  }

  QCoro::Task<> refresh(Panel* panel) {
    if (!loading_.isValid() || loading_.isDone()) loading_ = orvo::SharedTask<>(panel->save());
    const orvo::SharedTask<> pending = loading_;
    co_await pending;
    behind_ = orvo::SharedTask<>(panel->save());
  }

  QCoro::Task<> printBoth(Panel* panel, bool kitchen, bool receipt) {
    std::optional<orvo::SharedTask<>> first;
    std::optional<orvo::SharedTask<>> second;
    if (kitchen) first = orvo::SharedTask<>(panel->save());
    if (receipt) second = orvo::SharedTask<>(panel->save());
    if (first) co_await *first;
    if (second) co_await *second;
  }

  QCoro::Task<> waitForSync(Panel* panel) {
    orvo::SharedTask<> sync(panel->save());
    auto waiting = waitAtMost(sync);
    co_await std::move(waiting);
    co_await orvo::withTimeout(orvo::SharedTask<int>(panel->count()), 5s, QStringLiteral("count"));
  }

 private:
  static QCoro::Task<> runAfter(orvo::SharedTask<> previous, Panel* panel) {
    if (previous.isValid()) co_await previous;
    co_await panel->save();
  }

  orvo::SharedTask<> run_;
  orvo::SharedTask<int> counted_;
  orvo::SharedTask<> last_;
  orvo::SharedTask<> loading_;
  orvo::SharedTask<> behind_;
};

void reasonsThatNameWhatEndsTheWork(Panel* panel, QTimer* timer) {
  // unowned: the timer's timeout ends it, whichever comes first
  spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
  spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");  // unowned: it ends with the panel's destroyed signal
  /* unowned: nothing of the screen's owns it; it ends when the step does */
  spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
}

}  // namespace probe
