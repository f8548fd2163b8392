#include "platform/system/fake_print_queues.h"

#include <utility>

#include "platform/system/platform_error.h"

namespace orvo {

FakePrintQueues::FakePrintQueues(QStringList names) : names_(std::move(names)) {}

void FakePrintQueues::requireQueue(const QString& queue) const {
  if (!names_.contains(queue)) {
    throw PlatformError(QStringLiteral("Print queue \"%1\" was not found.").arg(queue));
  }
}

QCoro::Task<void> FakePrintQueues::answer() const {
  if (stall_) {
    // Only the queues hold the completer, so that their end releases this wait.
    QCoro::Task<bool> never = stall_->future();
    co_await std::move(never);
  }
  if (failure_) throw PlatformError(*failure_);
}

QCoro::Task<QStringList> FakePrintQueues::queueNames() {
  co_await answer();
  // A copy on purpose: `co_return` of a non-const member would move out of it.
  co_return QStringList(names_);
}

QCoro::Task<void> FakePrintQueues::submitRaw(QString queue, QByteArray bytes) {
  co_await answer();
  requireQueue(queue);
  jobs_.append({queue, bytes, {}});
  co_return;
}

QCoro::Task<void> FakePrintQueues::submitPng(QString queue, QList<QByteArray> pngPages) {
  co_await answer();
  requireQueue(queue);
  if (pngPages.isEmpty()) throw PlatformError(QStringLiteral("No page to print."));
  jobs_.append({queue, {}, pngPages});
  co_return;
}

}  // namespace orvo
