#pragma once

#include <QObject>
#include <functional>

namespace orvo {

// Queues `fn` to run on the next turn of `context`'s event loop (in `context`'s thread). It does not run
// if `context` is destroyed first; a null context runs nothing. Calls queued from one thread run in order.
void postToEventLoop(QObject* context, std::function<void()> fn);

}  // namespace orvo
