#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/printing/arabic_print_mode.h"
#include "core/settings/printers/printer_results.h"
#include "core/settings/printers/saved_printer_device.h"

namespace orvo {

class TcpPrinterClient;
class WindowsSpoolerService;

// Where every byte stream for a printer leaves the program: by the saved printer's kind, to a Windows
// print queue or over raw TCP. Bluetooth and built-in printers answer fixed texts on this platform.
// Nothing here throws; each send opens its own connection or job.
class PosReceiptTransport {
public:
  PosReceiptTransport(std::shared_ptr<WindowsSpoolerService> spooler, std::shared_ptr<TcpPrinterClient> tcp);

  // `pngFallback` is the page for a Windows document queue; raw TCP never sends it.
  QCoro::Task<PrinterPrintResult> sendRaw(SavedPrinterDevice device, QByteArray bytes,
                                          std::optional<QByteArray> pngFallback = std::nullopt) const;
  // Checks the printer before it is saved.
  QCoro::Task<PrinterConnectResult> verify(SavedPrinterDevice device) const;
  // The Arabic test page, labelled with the kind and route; a document queue gets it as a PNG page.
  QCoro::Task<PrinterPrintResult> printArabicTest(SavedPrinterDevice device, ArabicPrintMode mode) const;

  // The queue a usb printer prints on: its queue name, else its display name.
  static QString queueOf(const SavedPrinterDevice& device);

private:
  std::shared_ptr<WindowsSpoolerService> spooler_;
  std::shared_ptr<TcpPrinterClient> tcp_;
};

}  // namespace orvo
