// An "unowned:" reason names what ends the work with "end" as a verb: the panel ends it, it ends when the timer
// fires. "The end", "in the end" or "the end of the story" is a noun, and names nothing that ends the work.
#include "platform/async/spawn.h"
#include "probes/probe_panel.h"

namespace probe {

void reasonsWithEndAsANoun(Panel* panel) {
  // expect@+2: unowned-reason
  // unowned: the end of the story
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: in the end the panel's work
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: it ends at the end of the story
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // expect@+2: unowned-reason
  // unowned: saving has its ends, like the panel
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
}

void reasonsWithEndAsAVerb(Panel* panel) {
  // unowned: the panel's destroyed signal ends it
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // unowned: it ends at the timer's timeout
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");

  // unowned: the save may outlive the screen; the step's end signal ends it
  orvo::spawn(orvo::Lifetime::unowned(), [panel] { return panel->save(); }, "save");
}

}  // namespace probe
