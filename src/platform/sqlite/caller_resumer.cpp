/*
 * Carries a coroutine's resumption to the resumer's own thread as a Qt event posted to itself.
 */
#include "platform/sqlite/caller_resumer.h"

#include <QCoreApplication>
#include <QEvent>

namespace orvo::detail {

namespace {

// The static registers the type once, so post() and event() agree on the same number.
QEvent::Type resumeEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

void CallerResumer::post() { QCoreApplication::postEvent(this, new QEvent(resumeEventType())); }

bool CallerResumer::event(QEvent* event) {
  if (event->type() != resumeEventType()) return QObject::event(event);
  // A copy, so the resumption does not rely on this object's member once its deletion is
  // scheduled.
  const SuspendedCoroutine awaiting = awaiting_;
  deleteLater();
  awaiting.resume();
  return true;
}

}  // namespace orvo::detail
