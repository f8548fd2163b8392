#pragma once

// Print queues kept in memory: the stand-in where the platform's spooler is not driven yet, and the
// recording double of tests. A job for a queue that is not listed fails as the spooler would.
#include <QList>

#include <optional>

#include "platform/async/completer.h"
#include "platform/system/print_queues.h"

namespace orvo {

class FakePrintQueues : public PrintQueues {
 public:
  struct Job {
    QString queue;
    QByteArray raw;            // a RAW job's bytes
    QList<QByteArray> pages;   // a PNG job's pages
    bool operator==(const Job&) const = default;
  };

  explicit FakePrintQueues(QStringList names = {});

  QCoro::Task<QStringList> queueNames() override;
  QCoro::Task<void> submitRaw(QString queue, QByteArray bytes) override;
  QCoro::Task<void> submitPng(QString queue, QList<QByteArray> pngPages) override;

  void setQueueNames(const QStringList& names) { names_ = names; }
  // Every later listing and job fails with this message (nothing: they work again).
  void setFailure(std::optional<QString> message) { failure_ = std::move(message); }
  // Every later listing and job never finishes, as a spooler that hangs (false: later ones finish again).
  // The hung ones are released, without an answer, when stalling ends or the queues go.
  void setStalled(bool stalled) {
    if (!stalled) {
      stall_.reset();
    } else if (!stall_) {
      stall_.emplace();
    }
  }
  const QList<Job>& jobs() const { return jobs_; }

 private:
  void requireQueue(const QString& queue) const;
  QCoro::Task<void> answer() const;

  QStringList names_;
  QList<Job> jobs_;
  std::optional<QString> failure_;
  std::optional<Completer<bool>> stall_;  // never completed
};

}  // namespace orvo
