#pragma once

// Scanned codes of one selling view, handled one at a time in the order they were scanned. A scanner
// can send the next code while the previous one is still being looked up on the back end; that code waits
// its turn instead of being lost.
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>

#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

class PosBarcodeScanQueue : public QObject {
  Q_OBJECT

public:
  // The container must outlive the queue.
  PosBarcodeScanQueue(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool useModern = false,
                      QObject* parent = nullptr);

  // Queues the code (a blank one is ignored) and starts handling when nothing runs. Codes still waiting
  // when the view goes away are dropped.
  void submit(const QString& code);

  bool isBusy() const { return running_; }
  int pendingCount() const { return static_cast<int>(pending_.size()); }

Q_SIGNALS:
  // After each code: whether a product was found and added.
  void scanFinished(const QString& code, bool added);
  // Nothing is left to handle.
  void idle();

private:
  static QCoro::Task<> drain(QPointer<PosBarcodeScanQueue> self);

  std::shared_ptr<PosViewContext> view_;
  ProviderContainer* container_;
  bool useModern_;
  std::deque<QString> pending_;
  bool running_ = false;
};

}  // namespace orvo
