/*
 * Sends finished byte streams and connection checks to the Windows spooler or the TCP client,
 * chosen by the saved device's kind, and answers fixed results for the kinds neither of them
 * serves. The test print builds its own bytes, plus a page image for a document queue, and then
 * takes the same sending path as any other job. The object holds the two shared clients and no
 * state of a single job.
 */
#include "core/printing/pos_receipt_transport.h"

#include <exception>
#include <utility>

#include "core/printing/arabic_print_test_builder.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"

namespace orvo {

PosReceiptTransport::PosReceiptTransport(std::shared_ptr<WindowsSpoolerService> spooler,
                                         std::shared_ptr<TcpPrinterClient> tcp)
    : spooler_(std::move(spooler)), tcp_(std::move(tcp)) {}

QString PosReceiptTransport::queueOf(const SavedPrinterDevice& device) {
  // A queue name made of blanks counts as missing, while a usable one is returned exactly as
  // saved, untrimmed.
  if (device.queueName && !device.queueName->trimmed().isEmpty()) return *device.queueName;
  return device.displayName;
}

QCoro::Task<PrinterPrintResult> PosReceiptTransport::sendRaw(SavedPrinterDevice device, QByteArray bytes,
                                                             std::optional<QByteArray> pngFallback) const {
  // Calls are named before they are awaited: GCC 12 destroys values built inside a co_await expression twice.
  const QString queue = queueOf(device);
  // A device without a host gives an empty string here, and it is passed on to the TCP client as
  // it is.
  const QString host = device.host.value_or(QString());
  switch (device.kind) {
    case PrinterConnectionKind::usb: {
      auto sending = spooler_->sendRawBytes(queue, std::move(bytes), std::move(pngFallback));
      co_return co_await std::move(sending);
    }
    case PrinterConnectionKind::tcp: {
      auto sending = tcp_->sendRaw(host, device.port, std::move(bytes));
      co_return co_await std::move(sending);
    }
    case PrinterConnectionKind::bluetooth:
      co_return PrinterPrintResult::failure(QStringLiteral("Bluetooth printing is supported on Android builds only."),
                                            QStringLiteral("Bluetooth"));
    case PrinterConnectionKind::internal:
      co_return PrinterPrintResult::failure(QStringLiteral("Built-in printing is supported on Android builds only."),
                                            QStringLiteral("Built-in"));
  }
  // Each case above returns, so this answers only for a kind that has no case of its own.
  co_return PrinterPrintResult::failure(QStringLiteral("Print failed"));
}

QCoro::Task<PrinterConnectResult> PosReceiptTransport::verify(SavedPrinterDevice device) const {
  const QString queue = queueOf(device);
  const QString host = device.host.value_or(QString());
  switch (device.kind) {
    case PrinterConnectionKind::usb: {
      auto checking = spooler_->verifyQueue(queue);
      co_return co_await std::move(checking);
    }
    case PrinterConnectionKind::tcp: {
      auto checking = tcp_->testConnection(host, device.port);
      co_return co_await std::move(checking);
    }
    case PrinterConnectionKind::bluetooth: {
      // The host stands in only when no Bluetooth address is set at all. An address that is set
      // but blank is not replaced, and it fails the check below.
      const QString address = device.bluetoothAddress.value_or(device.host.value_or(QString())).trimmed();
      if (address.isEmpty()) co_return PrinterConnectResult::failure(QStringLiteral("Enter Bluetooth address or device name"));
      co_return PrinterConnectResult::ok(QStringLiteral("Saved (Bluetooth prints on Android builds)"));
    }
    case PrinterConnectionKind::internal:
      co_return PrinterConnectResult::ok(QStringLiteral("Saved (built-in prints on Android builds)"));
  }
  co_return PrinterConnectResult::failure(QStringLiteral("Unknown printer kind"));
}

QCoro::Task<PrinterPrintResult> PosReceiptTransport::printArabicTest(SavedPrinterDevice device,
                                                                     ArabicPrintMode mode) const {
  const QString label = printer_connection_kind::code(device.kind) + QStringLiteral(" · ") + device.routeLabel();
  QByteArray bytes;
  std::optional<QByteArray> page;
  try {
    bytes = co_await ArabicPrintTestBuilder::build(label, mode, device.paperWidth);
    // The page stays unset for other queues, so the second build is skipped for them.
    if (WindowsSpoolerService::isDocumentPrinter(queueOf(device))) {
      page = co_await ArabicPrintTestBuilder::buildPng(label, mode, device.paperWidth);
    }
  } catch (const std::exception& e) {
    // An exception while building becomes an ordinary failure with its message, and nothing has
    // been sent by then.
    co_return PrinterPrintResult::failure(QString::fromUtf8(e.what()));
  }
  co_return co_await sendRaw(std::move(device), std::move(bytes), std::move(page));
}

}  // namespace orvo
