#pragma once

// Event-loop waits that need nothing but QtCore: run the loop until a condition holds (within a generous
// limit), or until nothing is pending any more. A test that expects something NOT to happen lets the work
// already under way be delivered first, never a fixed time pass.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvo::test {

// Runs the event loop until `done()` holds or `limit` passes; answers whether it held.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  if (done()) return true;
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  tick.start(1);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Runs the event loop until nothing is pending: the calls and events posted so far, those they post in
// turn, the timers already due and the deferred deletions have all been delivered. A check that something
// did NOT happen runs after this. Answers false if the loop was still busy when `limit` passed.
inline bool runUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const QDeadlineTimer deadline(limit);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  do {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!dispatcher->processEvents(QEventLoop::AllEvents)) return true;
  } while (!deadline.hasExpired());
  return false;
}

}  // namespace orvo::test
