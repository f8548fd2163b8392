#pragma once

// The operating system's print queues: list them and hand them jobs by queue name.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace orvo {

class PrintQueues {
 public:
  virtual ~PrintQueues() = default;

  // The queue names in the system's order; empty when there are none or they cannot be listed.
  virtual QCoro::Task<QStringList> queueNames() = 0;

  // Sends the bytes unchanged to the queue as one RAW job. Throws PlatformError on failure.
  virtual QCoro::Task<void> submitRaw(QString queue, QByteArray bytes) = 0;

  // Prints the PNG images on the queue, one image a page, as one job. Throws PlatformError on failure.
  virtual QCoro::Task<void> submitPng(QString queue, QList<QByteArray> pngPages) = 0;
};

}  // namespace orvo
