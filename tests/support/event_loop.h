#pragma once

// Event-loop waits that need nothing but QtCore: run the loop until a condition holds (within a generous
// limit, or for as long as the work it waits for moves), or until nothing is pending any more. A test that
// expects something NOT to happen lets the work already under way be delivered first, never a fixed time
// pass.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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

// Runs the event loop until `done()` holds, for as long as the work it waits for moves: answers false only
// once `progress()` (anything that changes while that work goes on: a count of what arrived, the size of
// what a child process wrote) has stood still for `stall`. For long work on a machine that may be starved:
// there is no limit on the whole wait, which a loaded machine could reach, only on a time without any
// progress, which only a hang reaches.
template <typename Progress>
bool waitWhileProgressing(const std::function<bool()>& done, const Progress& progress,
                          std::chrono::milliseconds stall = std::chrono::minutes(2)) {
  if (done()) return true;
  QEventLoop loop;
  QTimer tick;
  auto last = progress();
  QElapsedTimer still;
  still.start();
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done()) {
      loop.quit();
      return;
    }
    auto now = progress();
    if (now != last) {
      last = std::move(now);
      still.restart();
    } else if (still.hasExpired(stall.count())) {
      loop.quit();
    }
  });
  tick.start(10);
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
