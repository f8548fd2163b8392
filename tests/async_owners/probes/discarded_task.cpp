// A task thrown away where it is made: every spelling of "ignore it" that compiles.
#include <tuple>

#include "probes/probe_panel.h"

namespace probe {

void discard(Panel* panel, RemoteStore& store) {
  std::ignore = panel->save();             // expect: dropped-task
  (void)(panel->save());                   // expect: dropped-task
  void(panel->save());                     // expect: dropped-task
  (void)panel->save();                     // expect: dropped-task
  static_cast<void>(panel->count());       // expect: dropped-task
  (void)store.get(1);                      // expect: dropped-task
  static_cast<void>(store.get(2));         // expect: dropped-task
  (void)saveAll();                         // expect: dropped-task
  (void)panel->save().isReady();           // expect: dropped-task
  panel->refresh(), (void)panel->save();   // expect: dropped-task
}

// The same name on a class whose get makes no task is no finding.
void readCache(const LocalCache& cache) { (void)cache.get(1); }

}  // namespace probe
