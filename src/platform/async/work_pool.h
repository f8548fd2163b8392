#pragma once

// The program's own work off the screen thread runs on this pool, never on Qt's global one. The raster engine
// cuts a large fill, scale or conversion the screen thread makes into parts on the global pool and waits for
// them all: parts queued there behind the program's work (a blur, a catalogue's chunks) would hold the screen
// for as long as that work runs.
#include <QThreadPool>

namespace orvo {

QThreadPool& workPool();

}  // namespace orvo
