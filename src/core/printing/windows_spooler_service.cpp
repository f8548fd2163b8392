/*
 * Sends receipts to the machine's print queues, as raw bytes or as a PNG page, and checks which
 * queues exist. A raw job for a document queue is passed on to the PNG path when a page came with
 * it. Each call to the platform runs under its own time limit inside a try block, so a thrown
 * error or a timeout comes back as a failure result, or as an empty list when listing. verifyQueue
 * relies on that listing to find a name.
 */
#include "core/printing/windows_spooler_service.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

#include "platform/async/timeout_exception.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/platform_error.h"
#include "platform/system/print_queues.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSpooler, "orvo.printing")

const char* const kDocumentMarkers[] = {"microsoft print to pdf", "print to pdf", "pdf", "xps document writer",
                                        "onenote", "fax", "send to onenote"};

QString routeOf(const QString& queue) { return QStringLiteral("Windows queue \"%1\"").arg(queue); }

// Rethrows the stored exception to sort it by type. The specific types are caught before
// std::exception, which would otherwise take any of them derived from it. A blank message gives
// the fallback, so the user never gets an empty reason.
QString failureText(std::exception_ptr error, const QString& fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformError& e) {
    return e.message().trimmed().isEmpty() ? fallback : e.message().trimmed();
  } catch (const TimeoutException&) {
    return orvo::tr(QStringLiteral("settings.print.queue_no_answer"));
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what()).trimmed();
    return text.isEmpty() ? fallback : text;
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// Uses the default limits: 20 seconds for a raw job, 60 for a PNG job and 10 for a listing.
WindowsSpoolerService::WindowsSpoolerService(std::shared_ptr<PrintQueues> queues)
    : WindowsSpoolerService(std::move(queues), Limits{}) {}

WindowsSpoolerService::WindowsSpoolerService(std::shared_ptr<PrintQueues> queues, Limits limits)
    : queues_(std::move(queues)), limits_(limits) {}

// A marker may stand anywhere in the name, so "Office PDF Writer" is a document queue through
// "pdf". An empty name is not one; the senders refuse it before asking.
bool WindowsSpoolerService::isDocumentPrinter(const QString& queue) {
  const QString name = queue.trimmed().toLower();
  if (name.isEmpty()) return false;
  for (const char* marker : kDocumentMarkers) {
    if (name.contains(QLatin1String(marker))) return true;
  }
  return false;
}

// The size is tested first so that the indexes below are valid. The cast is needed because char
// may be signed, and 137 would then read as -119.
bool WindowsSpoolerService::looksLikePng(const QByteArray& bytes) {
  return bytes.size() >= 8 && static_cast<unsigned char>(bytes[0]) == 137 && bytes[1] == 'P' && bytes[2] == 'N' &&
         bytes[3] == 'G';
}

// The parameters are taken by value, so they stay valid while the coroutine is suspended. The page
// matters only for a document queue; an ordinary queue gets the bytes and the page is ignored.
QCoro::Task<PrinterPrintResult> WindowsSpoolerService::sendRawBytes(QString queue, QByteArray bytes,
                                                                    std::optional<QByteArray> pngPage) const {
  queue = queue.trimmed();
  if (queue.isEmpty()) co_return PrinterPrintResult::failure(QStringLiteral("No Windows printer queue selected"));
  if (isDocumentPrinter(queue)) {
    if (pngPage && !pngPage->isEmpty()) co_return co_await sendPngBytes(queue, *pngPage);
    // No route is given here, since nothing was sent to the queue; failures of a job that was
    // tried carry one.
    co_return PrinterPrintResult::failure(
        QStringLiteral("Microsoft Print to PDF cannot print RAW ESC/POS. Receipt will be rendered from the template "
                       "and sent as an image."));
  }
  const QString route = routeOf(queue);
  // Both starting the job and waiting for it are inside the block, so an error thrown by either
  // becomes a failure result.
  try {
    // Named first: GCC 12 destroys values built inside a co_await expression twice.
    auto job = withTimeout(queues_->submitRaw(queue, bytes), limits_.rawJob, QStringLiteral("RAW print job"));
    co_await std::move(job);
  } catch (...) {
    // The exception must be fetched inside the handler, where it is still the current one.
    const QString message = failureText(std::current_exception(), QStringLiteral("RAW print failed"));
    qCInfo(lcSpooler) << "queue print failed:" << queue;
    co_return PrinterPrintResult::failure(message, route);
  }
  co_return PrinterPrintResult::ok(route + QStringLiteral(" (RAW)"));
}

// Repeats the trimming and the empty-name check because callers can come here directly as well as
// through sendRawBytes. The data is checked before the queue is touched, so an empty or non-PNG
// payload starts no job.
QCoro::Task<PrinterPrintResult> WindowsSpoolerService::sendPngBytes(QString queue, QByteArray png) const {
  queue = queue.trimmed();
  if (queue.isEmpty()) co_return PrinterPrintResult::failure(QStringLiteral("No Windows printer queue selected"));
  if (png.isEmpty()) co_return PrinterPrintResult::failure(QStringLiteral("Empty PNG payload"));
  if (!looksLikePng(png)) co_return PrinterPrintResult::failure(QStringLiteral("Invalid PNG data for document printer."));
  const QString route = routeOf(queue);
  try {
    // The platform call takes a list of pages; a receipt is sent as a single page, whatever its
    // length.
    QList<QByteArray> pages;
    pages.append(png);
    auto job = withTimeout(queues_->submitPng(queue, std::move(pages)), limits_.pngJob, QStringLiteral("PNG print job"));
    co_await std::move(job);
  } catch (...) {
    const QString message = failureText(std::current_exception(), QStringLiteral("PNG print failed"));
    qCInfo(lcSpooler) << "queue page failed:" << queue;
    co_return PrinterPrintResult::failure(message, route);
  }
  co_return PrinterPrintResult::ok(route + QStringLiteral(" (PNG)"));
}

QCoro::Task<QStringList> WindowsSpoolerService::listQueueNames() const {
  QStringList listed;
  try {
    auto listing = withTimeout(queues_->queueNames(), limits_.listing, QStringLiteral("print queue list"));
    listed = co_await std::move(listing);
  } catch (...) {
    // A failed or timed-out listing looks the same to the caller as a machine without queues.
    co_return QStringList();
  }
  QStringList out;
  for (const QString& name : std::as_const(listed)) {
    const QString trimmed = name.trimmed();
    // Names of blanks only are dropped, so an entry in the result can always be passed back as a
    // queue.
    if (!trimmed.isEmpty()) out << trimmed;
  }
  co_return out;
}

// Looks the name up in a fresh listing and sends nothing to the printer. "front desk" finds "Front
// Desk", and the message repeats the name as the caller wrote it.
QCoro::Task<PrinterConnectResult> WindowsSpoolerService::verifyQueue(QString queue) const {
  queue = queue.trimmed();
  if (queue.isEmpty()) co_return PrinterConnectResult::failure(QStringLiteral("Select a Windows printer"));
  const QStringList names = co_await listQueueNames();
  for (const QString& name : names) {
    if (name.compare(queue, Qt::CaseInsensitive) == 0) {
      QString message = QStringLiteral("Queue \"%1\" is ready").arg(queue);
      if (isDocumentPrinter(queue)) message += QStringLiteral(" (document/PDF — receipt prints as image)");
      co_return PrinterConnectResult::ok(message);
    }
  }
  // Also the answer when the queues could not be listed, because the list is then empty.
  co_return PrinterConnectResult::failure(QStringLiteral("Printer \"%1\" was not found in Windows").arg(queue));
}

}  // namespace orvo
