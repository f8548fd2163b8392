#include "platform/async/post_to_event_loop.h"

#include <QMetaObject>
#include <utility>

namespace orvo {

void postToEventLoop(QObject* context, std::function<void()> fn) {
  if (!context || !fn) return;
  // A queued call is a posted event to `context`; Qt discards it when `context` is destroyed.
  QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace orvo
