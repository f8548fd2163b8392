/*
 * Holds a foreground flag set by hand.
 */
#include "platform/system/fake_app_lifecycle.h"

namespace orvo {

FakeAppLifecycle::FakeAppLifecycle(bool foreground, QObject* parent)
    : AppLifecycle(parent), foreground_(foreground) {}

void FakeAppLifecycle::setForeground(bool foreground) {
  if (foreground == foreground_) return;
  // Stored before the signal, so a slot that calls isForeground() sees the new value.
  foreground_ = foreground;
  Q_EMIT foregroundChanged(foreground_);
}

}  // namespace orvo
