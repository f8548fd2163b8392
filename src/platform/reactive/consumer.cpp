#include "platform/reactive/consumer.h"

#include <QMetaObject>

namespace orvo {

Consumer::Consumer(QObject* owner, ProviderContainer& container) : QObject(owner), container_(&container) {}

Consumer::~Consumer() {
  // Subscriptions first, so nothing reaches a callback of a widget that is going away.
  subscriptions_.clear();
}

void Consumer::scheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  // Posted to this object: dropped by Qt if the Consumer is destroyed first.
  QMetaObject::invokeMethod(this, &Consumer::flush, Qt::QueuedConnection);
}

void Consumer::flush() {
  flushScheduled_ = false;
  const QPointer<Consumer> alive(this);
  const auto slots = slots_;  // a callback may add watches
  for (const auto& slot : slots) {
    slot->deliver();
    if (!alive) return;  // a callback deleted the widget (and with it this Consumer)
  }
}

}  // namespace orvo
