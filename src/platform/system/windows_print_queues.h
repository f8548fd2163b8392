#pragma once

// The machine's print queues on Windows: listed and fed RAW jobs through the spooler API
// (windows_spooler.h), PNG pages printed through QPrinter. Every call runs on a worker thread, so a queue
// or print server that hangs never blocks the event loop; the caller bounds the wait. Built on Windows only.
#include "platform/system/print_queues.h"

namespace orvo {

class WindowsPrintQueues : public PrintQueues {
 public:
  QCoro::Task<QStringList> queueNames() override;
  QCoro::Task<void> submitRaw(QString queue, QByteArray bytes) override;
  QCoro::Task<void> submitPng(QString queue, QList<QByteArray> pngPages) override;
};

}  // namespace orvo
