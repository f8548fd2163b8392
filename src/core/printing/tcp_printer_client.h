#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

#include "core/settings/printers/printer_results.h"

namespace orvo {

// Raw TCP to a network printer (port 9100 as a rule): one connection per send, closed when the bytes
// are out. Never throws: every failure is a result. Every wait has a limit, the close included, so a
// printer that never answers costs at most the connect, flush and close limits.
class TcpPrinterClient {
public:
  struct Limits {
    std::chrono::milliseconds connect{8000};
    std::chrono::milliseconds flush{8000};
    std::chrono::milliseconds close{8000};
    std::chrono::milliseconds test{5000};  // a connection test, to connect
  };

  TcpPrinterClient() = default;
  explicit TcpPrinterClient(Limits limits) : limits_(limits) {}

  const Limits& limits() const { return limits_; }

  // Connects, writes every byte, waits until they are handed to the network and closes. Success and
  // failure both carry the route "TCP host:port" (none for a missing host). A flush that outlasts its
  // limit is "Printer connection timed out"; a connection attempt that does "Connection timed out";
  // socket errors give the socket's own message.
  QCoro::Task<PrinterPrintResult> sendRaw(QString host, int port, QByteArray bytes) const;

  // Connects and closes again: "Connected to host:port", or why not.
  QCoro::Task<PrinterConnectResult> testConnection(QString host, int port) const;

private:
  Limits limits_;
};

}  // namespace orvo
