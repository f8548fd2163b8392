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

// A reason has to name what ends the work (an owner, a signal, a timer), and is read from comments only.
void reasonsThatNameNothing(Panel* panel) {
  // expect@+1: unowned-reason
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save // unowned: it ends when the panel goes");

  // expect@+1: unowned-reason
  const char* note = "unowned: it ends when the panel goes"; orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, note);

  // expect@+2: unowned-reason
  // unowned: the save never ends, so nothing has to
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: the save is fine; it ends when it ends
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: it simply ends when the work is done
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: nothing ends it before the program does not
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
}

}  // namespace probe
