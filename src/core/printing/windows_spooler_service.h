#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/settings/printers/printer_results.h"

namespace orvo {

class PrintQueues;

// Printers of the kind usb: the machine's print queues, whatever port a queue drives. ESC/POS bytes go to
// a queue as one RAW spooler job; queues that cannot take RAW bytes (PDF, XPS, OneNote and fax queues:
// "document queues") get a PNG page instead. The queues are the platform's (print_queues.h); every job
// and listing is bounded by a limit, and nothing here throws.
class WindowsSpoolerService {
public:
  struct Limits {
    std::chrono::milliseconds rawJob{20000};
    // A document queue may first ask where to save the file.
    std::chrono::milliseconds pngJob{60000};
    std::chrono::milliseconds listing{10000};
  };

  explicit WindowsSpoolerService(std::shared_ptr<PrintQueues> queues);
  WindowsSpoolerService(std::shared_ptr<PrintQueues> queues, Limits limits);

  // A RAW job, or for a document queue the PNG page when one is given. Routes: "Windows queue \"name\""
  // with " (RAW)" on success.
  QCoro::Task<PrinterPrintResult> sendRawBytes(QString queue, QByteArray bytes,
                                               std::optional<QByteArray> pngPage = std::nullopt) const;
  // The page on the queue; route ending " (PNG)" on success.
  QCoro::Task<PrinterPrintResult> sendPngBytes(QString queue, QByteArray png) const;
  // The queue's name, trimmed and lower-cased, names a PDF, XPS, OneNote or fax queue.
  static bool isDocumentPrinter(const QString& queue);
  // The queue names, trimmed, without empty ones; empty when they cannot be listed.
  QCoro::Task<QStringList> listQueueNames() const;
  // Whether a listed queue has the name, ignoring case.
  QCoro::Task<PrinterConnectResult> verifyQueue(QString queue) const;

  static bool looksLikePng(const QByteArray& bytes);

private:
  std::shared_ptr<PrintQueues> queues_;
  Limits limits_;
};

}  // namespace orvo
