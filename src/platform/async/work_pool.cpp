/*
 * Creates the shared pool on first use, with at most one thread per logical processor.
 */
#include "platform/async/work_pool.h"

#include <QThread>

namespace orvo {

namespace {

struct WorkPool : QThreadPool {
  WorkPool() {
    setObjectName(QStringLiteral("orvo work"));
    setMaxThreadCount(QThread::idealThreadCount());
  }
};

Q_GLOBAL_STATIC(WorkPool, pool)

}  // namespace

QThreadPool& workPool() { return *pool(); }

}  // namespace orvo
