// A SharedTask starts its work where it is made and lets it run on detached. Made in a plain function, that
// work belongs to whatever happened to call the function: when the panel goes while the work waits, nothing
// drops it, and it resumes into a panel that is gone. Its work is given an owner as it is made (startOwned),
// or it is made inside a coroutine, whose chain owns it.
#include <functional>
#include <memory>

#include "platform/async/shared_task.h"
#include "platform/async/spawn.h"
#include "probes/probe_panel.h"

#define START_SHARED(work) orvo::SharedTask<>(work)

namespace probe {

void keep(orvo::SharedTask<> task);

class SharingPanel : public QObject {
 public:
  void keepInALocal(Panel* panel) {
    orvo::SharedTask<> saving(panel->save());  // expect: unowned-shared-task, unawaited-task
  }

  void keepInAMember(Panel* panel) {
    pending_ = orvo::SharedTask<>(panel->save());  // expect: unowned-shared-task
  }

  void handOnByTheNextStatement(Panel* panel) {
    orvo::SharedTask<> saving(panel->save());  // expect: unowned-shared-task
    keep(saving);
  }

  void makeByAMacro(Panel* panel) {
    pending_ = START_SHARED(panel->save());  // expect: unowned-shared-task
  }

  void fromACoroutineLambdaKeptInAMember() {
    pending_ = orvo::SharedTask<>(work_());  // expect: unowned-shared-task
  }

  orvo::SharedTask<int> returnedFromAPlainFunction(Panel* panel) {
    return orvo::SharedTask<int>(panel->count());  // expect: unowned-shared-task
  }

  // Awaited later by the panel's own coroutine, but the work itself still started outside any owner.
  void startForLater(Panel* panel) {
    later_ = orvo::SharedTask<>(panel->save());  // expect: unowned-shared-task
  }
  QCoro::Task<> waitForLater() { co_await later_; }

  // On the heap, made by the standard library's code or by new.
  void keepOnTheHeap(Panel* panel) {
    heap_ = std::make_shared<orvo::SharedTask<>>(panel->save());  // expect: unowned-shared-task
    raw_ = new orvo::SharedTask<>(panel->save());                  // expect: unowned-shared-task
  }
  QCoro::Task<> waitOnTheHeap() {
    co_await *heap_;
    co_await *raw_;
  }

  // A lambda called later is a plain function of its own, even inside a coroutine.
  QCoro::Task<> insideAPlainLambda(Panel* panel) {
    const auto start = [this, panel] { pending_ = orvo::SharedTask<>(panel->save()); };  // expect: unowned-shared-task
    start();
    co_await pending_;
  }

 private:
  orvo::SharedTask<> pending_;
  orvo::SharedTask<> later_;
  std::shared_ptr<orvo::SharedTask<>> heap_;
  orvo::SharedTask<>* raw_ = nullptr;
  std::function<QCoro::Task<>()> work_ = [this]() -> QCoro::Task<> { co_await pending_; };
};

// A plain function of this unit alone (a private member, a function with internal linkage) runs under the
// chain of whatever calls it: when only coroutines (or other such functions) call it, that chain is an
// owner's. Named for anything but a call (a slot, a callback), or called from a plain function or a lambda a
// signal runs, it is not.
class Helpers : public QObject {
 public:
  QCoro::Task<> refresh(Panel* panel) {
    co_await startSaving(panel);
    co_await keep(panel);
    timerEvent(nullptr);
    reload();
  }
  void wire(Panel* panel, QTimer* timer) {
    connect(timer, &QTimer::timeout, this, [this, panel] { keepSaving(panel); });
    connect(timer, &QTimer::timeout, this, &Helpers::tick);
  }
  QCoro::Task<> waitSaved() { co_await kept_; }

 private:
  orvo::SharedTask<> startSaving(Panel* panel) { return orvo::SharedTask<>(panel->save()); }
  orvo::SharedTask<> keep(Panel* panel) { return startSaving(panel); }
  void keepSaving(Panel* panel) { kept_ = orvo::SharedTask<>(panel->save()); }  // expect: unowned-shared-task
  void tick() { kept_ = orvo::SharedTask<>(saveAll()); }                         // expect: unowned-shared-task
  // Called by the base class's code too, or by Qt by name.
  void timerEvent(QTimerEvent*) override { kept_ = orvo::SharedTask<>(saveAll()); }  // expect: unowned-shared-task
 private Q_SLOTS:
  void reload() { kept_ = orvo::SharedTask<>(saveAll()); }  // expect: unowned-shared-task

 private:

  orvo::SharedTask<> kept_;
};

namespace {
orvo::SharedTask<int> countLater(Panel* panel) { return orvo::SharedTask<int>(panel->count()); }
}  // namespace

QCoro::Task<int> countNow(Panel* panel) { co_return co_await countLater(panel); }

static orvo::SharedTask<> kStartedAtLoad = orvo::SharedTask<>(saveAll());  // expect: unowned-shared-task, task-storage

}  // namespace probe
