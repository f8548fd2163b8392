#pragma once

// A tap as it reaches a running program: from inside the event loop, so that what the tap hands to a later
// turn meets what it deleted in the order the program meets them (a widget's deleteLater before a call
// queued after it). A test that pumps events by hand runs such queued calls first and hides the fault.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace orvo::test {

// Taps the centre of `target` from inside a running event loop and waits, up to `ms`, for `sender` to
// emit `signal`; true when it did.
template <typename Sender, typename Signal>
bool tapInRunningLoopUntil(QWidget* target, Sender* sender, Signal signal, int ms = 60000) {
  QSignalSpy heard(sender, signal);
  QTimer::singleShot(0, target, [target] {
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  });
  return heard.wait(ms);
}

}  // namespace orvo::test
