#pragma once

// Saved printers and ports shared by the printing tests that talk to fake printers.
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include "core/printing/thermal_paper_width.h"
#include "core/settings/printers/saved_printer_device.h"
#include "platform/system/fake_print_queues.h"
#include "platform/system/platform_error.h"
#include "support/closed_port.h"

namespace orvo::test {

// A network printer on this machine at `port`.
inline SavedPrinterDevice tcpPrinter(const QString& id, quint16 port,
                                     ThermalPaperWidth paper = ThermalPaperWidth::mm80) {
  SavedPrinterDevice device;
  device.id = id;
  device.kind = PrinterConnectionKind::tcp;
  device.displayName = id;
  device.host = QStringLiteral("127.0.0.1");
  device.port = port;
  device.paperWidth = paper;
  return device;
}

// A printer reached through the print queue named `queue`.
inline SavedPrinterDevice queuePrinter(const QString& id, const QString& queue) {
  SavedPrinterDevice device;
  device.id = id;
  device.kind = PrinterConnectionKind::usb;
  device.displayName = queue;
  device.queueName = queue;
  return device;
}


// The recorded print queues, where the next RAW jobs can be refused, as a printer out of paper for a
// moment refuses them; every other job is kept as the recorded queues keep it.
class RefusingPrintQueues : public FakePrintQueues {
public:
  using FakePrintQueues::FakePrintQueues;

  int refuseRaw = 0;  // how many RAW jobs from now on are refused

  QCoro::Task<void> submitRaw(QString queue, QByteArray bytes) override {
    if (refuseRaw > 0) {
      --refuseRaw;
      throw PlatformError(QStringLiteral("Paper out"));
    }
    auto submitting = FakePrintQueues::submitRaw(std::move(queue), std::move(bytes));
    co_await std::move(submitting);
  }
};

}  // namespace orvo::test
