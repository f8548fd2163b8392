/*
 * Moves blocking print work onto pool threads and brings the result back to the awaiting
 * coroutine. The worker functions report spooler and page errors as text, where an empty string
 * means success, and the coroutines turn any text into a PlatformError once the future is done.
 * The coroutines share no state with each other.
 */
#include "platform/system/windows_print_queues.h"

#include <QPainter>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>
#include <string>
#include <vector>

#include "platform/async/next_signal.h"
#include "platform/system/platform_error.h"
#include "platform/system/png_page_painter.h"
#include "platform/system/windows_spooler.h"

namespace orvo {

namespace {

// A failure text for the event loop: empty when the work succeeded.
QString fromWide(const std::wstring& text) { return QString::fromStdWString(text); }

QStringList listOnWorker(QString* error) {
  std::vector<std::wstring> names;
  const winspool::SpoolOutcome outcome = winspool::listPrinters(names);
  if (!outcome.ok) {
    *error = fromWide(outcome.error);
    return {};
  }
  QStringList out;
  for (const std::wstring& name : names) out << fromWide(name);
  return out;
}

QString rawOnWorker(const QString& queue, const QByteArray& bytes) {
  const winspool::SpoolOutcome outcome =
      winspool::writeRawJob(queue.toStdWString(), L"OrvoPos", reinterpret_cast<const unsigned char*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()));
  return outcome.ok ? QString() : fromWide(outcome.error);
}

QString pngOnWorker(const QString& queue, const QList<QByteArray>& pages) {
  try {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    // A name that matches no installed queue leaves the printer invalid, so it is caught before a
    // job is opened.
    if (!printer.isValid()) return QStringLiteral("Printer not valid: ") + queue;
    printer.setDocName(QStringLiteral("OrvoPos Receipt"));
    printer.setFullPage(true);
    const int dpi = printer.resolution();
    QRect bounds = printer.pageLayout().paintRectPixels(dpi);
    // Without a usable printable area the whole sheet serves as the drawing area.
    if (bounds.width() <= 0 || bounds.height() <= 0) bounds = printer.pageLayout().fullRectPixels(dpi);
    QPainter painter;
    if (!painter.begin(&printer)) return QStringLiteral("Could not start a print job on ") + queue;
    try {
      paintPngPages(painter, bounds, pages, [&printer] { return printer.newPage(); });
    } catch (...) {
      // The abort must come before end(), which would otherwise finish the job and let the pages
      // painted so far go to the printer.
      printer.abort();
      painter.end();
      throw;
    }
    // The job is completed only here, so a late failure shows up as a false end() after all pages
    // were painted.
    if (!painter.end()) return QStringLiteral("The print job on %1 did not finish").arg(queue);
    return {};
  } catch (const PlatformError& error) {
    return error.message();
  }
}

}  // namespace

QCoro::Task<QStringList> WindowsPrintQueues::queueNames() {
  // Shared with the worker, so the string stays alive for a listing that is still running if this
  // coroutine is destroyed first. It is read only after the future is done, so the two sides never
  // touch it at once.
  auto error = std::make_shared<QString>();
  QFuture<QStringList> listing = QtConcurrent::run([error] { return listOnWorker(error.get()); });
  QStringList names = co_await awaitFuture(listing);
  if (!error->isEmpty()) throw PlatformError(*error);
  co_return names;
}

QCoro::Task<void> WindowsPrintQueues::submitRaw(QString queue, QByteArray bytes) {
  // The lambda holds its own copies, since the job may outlast the coroutine's frame.
  QFuture<QString> job = QtConcurrent::run([queue, bytes] { return rawOnWorker(queue, bytes); });
  const QString error = co_await awaitFuture(job);
  if (!error.isEmpty()) throw PlatformError(error);
}

QCoro::Task<void> WindowsPrintQueues::submitPng(QString queue, QList<QByteArray> pngPages) {
  if (pngPages.isEmpty()) throw PlatformError(QStringLiteral("No page to print."));
  QFuture<QString> job = QtConcurrent::run([queue, pngPages] { return pngOnWorker(queue, pngPages); });
  const QString error = co_await awaitFuture(job);
  if (!error.isEmpty()) throw PlatformError(error);
}

}  // namespace orvo
