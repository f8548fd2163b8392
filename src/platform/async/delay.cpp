#include "platform/async/delay.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>
#include <algorithm>

namespace orvo {

QCoro::Task<> delay(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setSingleShot(true);
  // Retry and focus delays are short and meant exactly; a coarse timer may fire a few percent early.
  timer.setTimerType(Qt::PreciseTimer);
  timer.start(std::max(duration, std::chrono::milliseconds{0}));
  co_await timer;
}

}  // namespace orvo
