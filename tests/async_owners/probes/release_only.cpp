// Code that only one configuration compiles, a Release build's (NDEBUG, QT_NO_DEBUG) or a Debug build's, is
// read all the same.
#include "probes/probe_panel.h"

namespace probe {

void releaseOnly(Panel* panel) {
#ifdef NDEBUG
  (void)panel->save();  // expect: dropped-task
#else
  panel->refresh();
#endif
}

void releaseOnlyByQt(Panel* panel) {
#if defined(QT_NO_DEBUG)
  (void)panel->count();  // expect: dropped-task
#endif
}

void debugOnly(Panel* panel) {
#ifndef NDEBUG
  (void)saveAll();  // expect: dropped-task
#endif
}

}  // namespace probe
