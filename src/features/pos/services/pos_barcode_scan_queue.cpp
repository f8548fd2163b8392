/*
 * Runs scans strictly one after another: submit only appends while a drain runs, and that drain
 * picks the code up in its loop. running_ stays true from the first code until the queue is empty.
 */
#include "features/pos/services/pos_barcode_scan_queue.h"

#include "features/pos/services/pos_product_entry.h"
#include "platform/async/spawn.h"

namespace orvo {

PosBarcodeScanQueue::PosBarcodeScanQueue(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                         bool useModern, QObject* parent)
    : QObject(parent), view_(std::move(view)), container_(&container), useModern_(useModern) {}

void PosBarcodeScanQueue::submit(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return;
  pending_.push_back(trimmed);
  if (running_) return;
  running_ = true;
  spawn(this, [&] { return drain(QPointer<PosBarcodeScanQueue>(this)); }, "selling.barcodeScan");
}

// Static, with a guarded pointer, because the queue may be destroyed during the wait or by a slot
// of scanFinished; self is tested again after both.
QCoro::Task<> PosBarcodeScanQueue::drain(QPointer<PosBarcodeScanQueue> self) {
  while (self && !self->pending_.empty()) {
    if (!self->view_->isMounted()) {
      self->pending_.clear();
      break;
    }
    const QString code = self->pending_.front();
    self->pending_.pop_front();
    const bool added = co_await handlePosBarcodeScan(self->view_, *self->container_, code, self->useModern_);
    if (!self) co_return;
    Q_EMIT self->scanFinished(code, added);
  }
  if (!self) co_return;
  self->running_ = false;
  Q_EMIT self->idle();
}

}  // namespace orvo
