// QCoro's own waits reached through its headers, in every spelling: each resumes the chain after its owner
// is gone, so the program includes none of them and waits through the async library. The task's header
// may be included however it is written.
#include <QCoroTask>
#include <qcoro/qcorotask.h>

#include <QCoroTimer>         // expect: qcoro-wait
#include <QCoroCore>          // expect: qcoro-wait
#include <QCoro/QCoroSignal>  // expect: qcoro-wait
#include <qcorofuture.h>      // expect: qcoro-wait
#include <qcoro/qcorotimer.h> // expect: qcoro-wait
#include <QObject>
#include <QTimer>
#include <chrono>

#include "platform/async/spawn.h"
#include "probes/probe_panel.h"

namespace probe {

using namespace std::chrono_literals;

class Waiter : public QObject {
 public:
  void start() {
    orvo::spawn(this, [] { return sleepThenSave(); }, "sleep");
    orvo::spawn(this, [this] { return waitOnTimer(this); }, "timer");
  }

 private:
  static QCoro::Task<> sleepThenSave() { co_await QCoro::sleepFor(50ms); }
  static QCoro::Task<> waitOnTimer(QObject* parent) {
    QTimer timer(parent);
    timer.start(50ms);
    co_await timer;
  }
};

}  // namespace probe
