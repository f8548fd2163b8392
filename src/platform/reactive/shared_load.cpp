/*
 * Defers resuming coroutines through the application's event queue.
 */
#include "platform/reactive/shared_load.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orvo::detail {

void postResume(std::function<void()> resume) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    resume();
    return;
  }
  // Queued even on the application's own thread, so the settling call returns first.
  QMetaObject::invokeMethod(app, std::move(resume), Qt::QueuedConnection);
}

}  // namespace orvo::detail
