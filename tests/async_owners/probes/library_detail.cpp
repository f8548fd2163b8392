// The async library's own drivers, and work that belongs to nothing without saying why, or without saying
// what ends it.
#include "platform/async/spawn.h"
#include "probes/probe_panel.h"

namespace probe {

void startByHand(Panel* panel) {
  orvo::detail::guardSpawned(panel->save(), "save");  // expect: restricted-call
  orvo::detail::runDetached(panel->save());           // expect: restricted-call
}

void unownedWithoutReason(Panel* panel) {
  // expect@+1: unowned-reason
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned:
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: later
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // A reason that does not say what ends the work.
  // expect@+2: unowned-reason
  // unowned: to be fixed
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+1: unowned-reason
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");  // unowned: the panel's work, not ours
}

}  // namespace probe
