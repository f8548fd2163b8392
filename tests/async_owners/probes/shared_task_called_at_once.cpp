// A lambda that a coroutine calls where it is written, or hands to a standard algorithm that calls it before
// it returns (std::transform, std::for_each, …), runs under the coroutine's chain: a SharedTask it makes has
// an owner. Called later, or from a plain function, it has none.
#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/async/shared_task.h"
#include "probes/probe_panel.h"

namespace probe {

void later(std::function<orvo::SharedTask<QString>(int)> load);

class Loader : public QObject {
 public:
  QCoro::Task<QString> loadAll(RemoteStore* store, const std::vector<int>& keys) {
    std::vector<orvo::SharedTask<QString>> loads;
    std::transform(keys.begin(), keys.end(), std::back_inserter(loads),
                   [store](int key) { return orvo::SharedTask<QString>(store->get(key)); });
    QString all;
    for (auto& load : loads) all += co_await load;
    co_return all;
  }

  QCoro::Task<> saveOne(Panel* panel, bool quick) {
    orvo::SharedTask<> saving = [&] { return orvo::SharedTask<>(quick ? panel->save() : saveAll()); }();
    co_await saving;
  }

  QCoro::Task<> eachKey(RemoteStore* store, const std::vector<int>& keys) {
    std::vector<orvo::SharedTask<QString>> loads;
    std::for_each(keys.begin(), keys.end(), [&](int key) { loads.push_back(orvo::SharedTask<QString>(store->get(key))); });
    for (auto& load : loads) co_await load;
  }

  // A generic lambda called where it is written, inside another one called there too.
  QCoro::Task<int> nested(Panel* panel) {
    co_return co_await [&] { return [&](auto* target) { return orvo::SharedTask<int>(target->count()); }(panel); }();
  }

  // From a plain function, the lambda runs under whatever called the function.
  std::vector<orvo::SharedTask<QString>> loadFromAPlainFunction(RemoteStore* store, const std::vector<int>& keys) {
    std::vector<orvo::SharedTask<QString>> loads;
    std::transform(keys.begin(), keys.end(), std::back_inserter(loads),
                   [store](int key) { return orvo::SharedTask<QString>(store->get(key)); });  // expect: unowned-shared-task
    return loads;
  }

  orvo::SharedTask<> calledAtOnceInAPlainFunction(Panel* panel) {
    return [panel] { return orvo::SharedTask<>(panel->save()); }();  // expect: unowned-shared-task
  }

  // Kept, or handed to something that calls it later: the coroutine's chain is gone by then.
  QCoro::Task<> handedAway(RemoteStore* store) {
    later([store](int key) { return orvo::SharedTask<QString>(store->get(key)); });  // expect: unowned-shared-task
    co_return;
  }

  QCoro::Task<> handedToATimer(Panel* panel) {
    QTimer::singleShot(0, this, [this, panel] { kept_ = orvo::SharedTask<>(panel->save()); });  // expect: unowned-shared-task
    co_await kept_;
  }

  QCoro::Task<> keptThenCalled(Panel* panel) {
    const std::function<orvo::SharedTask<>()> make = [panel] { return orvo::SharedTask<>(panel->save()); };  // expect: unowned-shared-task
    co_await make();
  }

  // Inside a lambda that runs later, a lambda called at once runs later too.
  void wire(Panel* panel, QTimer* timer) {
    connect(timer, &QTimer::timeout, this, [this, panel] {
      kept_ = [panel] { return orvo::SharedTask<>(panel->save()); }();  // expect: unowned-shared-task
    });
  }
  QCoro::Task<> waitKept() { co_await kept_; }

 private:
  orvo::SharedTask<> kept_;
};

}  // namespace probe
